/*
 * transfer.cpp - TransferPixels.
 *
 * Four fast paths come before the general per-channel rule: the plain 8-bit
 * index copy, copies between identical layouts (with or without turning a
 * key colour into alpha), and direct formulas for the format pairs met when
 * images go into 16- and 32-bit screens and textures. The direct formulas
 * differ from the general rule in the low bits (they truncate where the
 * general rule scales), and callers rely on exactly those values. Each path
 * picks its row routine once per call; nothing switches per pixel.
 */
#include <string.h>

#include "transfer.h"

// Copies a rectangle of pixels from one colour format to another, optionally mirrored, dithered,
// keyed or given alpha from a second image. TransferPixels gathers the geometry and the flags that
// survive their conflicts in one XferRun, and the row routines read that through shared helpers
// for the source, alpha and destination rows. The paths are tried from the narrowest to the
// general one, so their order decides which arithmetic produces the low bits. The index copy
// returns the highest index it met, the other paths return 0, and -1 means that nothing was
// written.
enum { DITHER_MATRIX_SIZE = 4 };

// Holds 0 to 15 once each. The row and column used count from the corner of the copied rectangle,
// so the pattern moves with the copy and is not fixed to the destination.
static const int sDitherMatrix[DITHER_MATRIX_SIZE][DITHER_MATRIX_SIZE] = {
    {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

/* ---- pixel access ------------------------------------------------------ */

static inline uint32_t Xfer_Get(const unsigned char *p, int bytes) {
  // Bytes are joined lowest first, so the value does not depend on the host's byte order or on
  // alignment.
  switch (bytes) {
    case 1:
      return p[0];
    case 2:
      return (uint32_t)(p[0] | p[1] << 8);
    case 3:
      return (uint32_t)(p[0] | p[1] << 8 | p[2] << 16);
    default:
      return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
  }
}

// Writes exactly `bytes` bytes and drops the higher bits, so a 3-byte pixel leaves its neighbour's
// first byte alone.
static inline void Xfer_Put(unsigned char *p, int bytes, uint32_t v) {
  p[0] = (unsigned char)v;
  if (bytes > 1) p[1] = (unsigned char)(v >> 8);
  if (bytes > 2) p[2] = (unsigned char)(v >> 16);
  if (bytes > 3) p[3] = (unsigned char)(v >> 24);
}

// Byte 2 of an entry lands in bits 16 to 23: {0x10, 0x20, 0x30} becomes 0x302010. The direct
// formulas count on this layout for 8-bit sources.
static inline uint32_t Xfer_Entry(const ColorFormat *f, uint32_t index) {
  const uint8_t *e = f->ColorTable[index & 0xFF];
  return (uint32_t)e[2] << 16 | (uint32_t)e[1] << 8 | e[0];
}

/* A source pixel as a channel value: 8-bit pixels through the table. */
static inline uint32_t Xfer_Value(const ColorFormat *f, const unsigned char *p) {
  uint32_t v = Xfer_Get(p, f->BytesPerPixel);
  return f->ColorBitDepth == 8 ? Xfer_Entry(f, v) : v;
}

// Alpha is not compared, so callers that care must test AlphaBits or AlphaBitmask as well.
static int Xfer_Is(const ColorFormat *f, int depth, uint32_t r, uint32_t g, uint32_t b) {
  return f->ColorBitDepth == depth && f->RedBitmask == r && f->GreenBitmask == g &&
         f->BlueBitmask == b;
}
static int Xfer_Is888(const ColorFormat *f, int depth) {
  return Xfer_Is(f, depth, 0x00FF0000, 0x0000FF00, 0x000000FF);
}
static int Xfer_Is565(const ColorFormat *f) { return Xfer_Is(f, 16, 0xF800, 0x07E0, 0x001F); }
static int Xfer_Is555(const ColorFormat *f) { return Xfer_Is(f, 16, 0x7C00, 0x03E0, 0x001F); }

/* ---- call geometry ----------------------------------------------------- */

struct XferRun {
  const PixelTransfer *t;
  // af may be null; the paths dereference it under useAlphaSrc, which is set only when it is
  // present.
  const ColorFormat *sf, *df, *af;
  int32_t width, height;
  int sb, db, ab; /* bytes per pixel */
  int step;       /* destination bytes per pixel, negative when mirrored */
  // What is left of the request after conflicts are settled; the paths must test these and not
  // SkipKey or KeyToAlpha in t.
  int useAlphaSrc, keyToAlpha, skipKey;
  // Compared with raw source pixels when skipping, so for an 8-bit source it is an index and not a
  // colour.
  uint32_t key;
};

// The row number is widened to 64 bits before it meets the pitch, so large images do not overflow
// the offset.
static inline const unsigned char *Xfer_SrcRow(const XferRun *r, int32_t y) {
  return (const unsigned char *)r->t->Src + (int64_t)(r->t->Top + y) * r->t->SrcPitch +
         (int64_t)r->t->Left * r->sb;
}
// Shares Left and Top with the source, so the alpha image must cover the same coordinates.
static inline const unsigned char *Xfer_AlphaRow(const XferRun *r, int32_t y) {
  return (const unsigned char *)r->t->AlphaSrc + (int64_t)(r->t->Top + y) * r->t->AlphaPitch +
         (int64_t)r->t->Left * r->ab;
}
/* First destination pixel written for row y (the rightmost when mirrored). */
static inline unsigned char *Xfer_DestRow(const XferRun *r, int32_t y) {
  // With DestX 10 and width 4 a mirrored row starts at column 13, and the negative step brings it
  // down to 10.
  int32_t x = r->t->Mirror ? r->t->DestX + r->width - 1 : r->t->DestX;
  return (unsigned char *)r->t->Dest + (int64_t)(r->t->DestY + y) * r->t->DestPitch +
         (int64_t)x * r->db;
}

/* ---- paths 1-3: identical layouts -------------------------------------- */

static int Xfer_CopyIndices(const XferRun *r) {
  // Indices are copied without consulting either colour table. A rectangle of zeros returns 0.
  int highest = 0;
  for (int32_t y = 0; y < r->height; y++) {
    const unsigned char *s = Xfer_SrcRow(r, y);
    unsigned char *d = Xfer_DestRow(r, y);
    for (int32_t x = 0; x < r->width; x++, d += r->step) {
      *d = s[x];
      if (s[x] > highest) highest = s[x];
    }
  }
  return highest;
}

static void Xfer_CopySame(const XferRun *r) {
  for (int32_t y = 0; y < r->height; y++) {
    const unsigned char *s = Xfer_SrcRow(r, y);
    unsigned char *d = Xfer_DestRow(r, y);
    // A whole row can be copied at once only if the pixels keep their order and none is left out.
    if (!r->t->Mirror && !r->skipKey) {
      memcpy(d, s, (size_t)r->width * r->sb);
      continue;
    }
    for (int32_t x = 0; x < r->width; x++, s += r->sb, d += r->step)
      if (!r->skipKey || Xfer_Get(s, r->sb) != r->key) memcpy(d, s, (size_t)r->sb);
  }
}

static void Xfer_CopySameKeyed(const XferRun *r) {
  const ColorFormat *df = r->df;
  uint32_t rgb = df->RedBitmask | df->GreenBitmask | df->BlueBitmask;
  // The key arrives as 0x00RRGGBB and is brought into the pixel layout once, so that the loop can
  // compare bits directly.
  uint32_t k = ComposePixel(df, (r->t->KeyColor >> 16) & 0xFF, (r->t->KeyColor >> 8) & 0xFF,
                            r->t->KeyColor & 0xFF, 255);
  // In 4-byte pixels every bit outside the colour is set first; a key pixel then loses just its
  // alpha bits. In 2-byte pixels a spare bit passes through unchanged.
  uint32_t outside = r->sb == 4 ? ~rgb : 0;
  for (int32_t y = 0; y < r->height; y++) {
    const unsigned char *s = Xfer_SrcRow(r, y);
    unsigned char *d = Xfer_DestRow(r, y);
    for (int32_t x = 0; x < r->width; x++, s += r->sb, d += r->step) {
      uint32_t v = Xfer_Get(s, r->sb) | outside;
      /* The colour bits decide; a 16-bit source's spare bit does not. */
      v = (v & rgb) == (k & rgb) ? v & ~df->AlphaBitmask : v | df->AlphaBitmask;
      Xfer_Put(d, r->db, v);
    }
  }
}

/* ---- path 4: direct formulas ------------------------------------------- */

static inline uint32_t Xfer_To565(uint32_t c) {
  // Keeps the top 5, 6 and 5 bits without rounding: 0xFF8040 gives 31, 32 and 8, which is 0xFC08.
  return ((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F);
}
static inline uint32_t Xfer_To555(uint32_t c) {
  return ((c >> 19) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 | ((c >> 3) & 0x1F);
}

/* A direct formula: source pixel value (table entry for 8-bit sources) to
 * destination value; `keyed` formulas get the key as 0x00RRGGBB. */
typedef uint32_t (*XferFormula)(uint32_t v, uint32_t key);

static uint32_t F_888To32(uint32_t v, uint32_t) { return (v & 0xFFFFFF) | 0xFF000000; }
static uint32_t F_888To565(uint32_t v, uint32_t) { return Xfer_To565(v); }
// Bit 15 is set although this formula is picked for destinations without alpha; F_565To555 leaves
// it 0.
static uint32_t F_888To555(uint32_t v, uint32_t) { return 0x8000 | Xfer_To555(v); }
static uint32_t F_555To565(uint32_t v, uint32_t) {
  // Green grows to 6 bits by repeating its lowest bit: 16 becomes 32, 17 becomes 35 and 31 becomes
  // 63.
  uint32_t g = (v >> 5) & 0x1F;
  return (v & 0x7C00) << 1 | (g << 1 | (g & 1)) << 5 | (v & 0x1F);
}
static uint32_t F_565To32(uint32_t v, uint32_t) {
  // The low bits and the top byte stay zero, so white comes out as 0x00F8FCF8.
  return ((v >> 11) & 0x1F) << 19 | ((v >> 5) & 0x3F) << 10 | (v & 0x1F) << 3;
}
static uint32_t F_565To555(uint32_t v, uint32_t) {
  return (v >> 11 & 0x1F) << 10 | ((v >> 5 & 0x3F) >> 1) << 5 | (v & 0x1F);
}
static uint32_t F_Key888To32(uint32_t v, uint32_t key) {
  // The full 24 bits are compared, so a key with anything in its top byte matches no pixel.
  v &= 0xFFFFFF;
  return v == key ? v : v | 0xFF000000;
}
static uint32_t F_Key888To555(uint32_t v, uint32_t key) {
  // Compared after the cut to 5 bits, so near colours turn transparent too: with key 0xFF00FF,
  // 0xF807F8 also matches. F_Key8To555 compares all 24 bits instead.
  uint32_t p = Xfer_To555(v);
  return p == Xfer_To555(key) ? p : p | 0x8000;
}
static uint32_t F_Key8To555(uint32_t v, uint32_t key) {
  uint32_t p = Xfer_To555(v);
  return (v & 0xFFFFFF) == key ? p : p | 0x8000;
}
static uint32_t F_Key565To555(uint32_t v, uint32_t key) {
  uint32_t p = F_565To555(v, 0);
  return p == Xfer_To555(key) ? p : p | 0x8000;
}

static XferFormula Xfer_PickFormula(const XferRun *r) {
  const ColorFormat *s = r->sf, *d = r->df;
  int sAlpha = s->AlphaBits != 0, dAlpha = d->AlphaBits != 0;
  int s8 = s->ColorBitDepth == 8, s24 = Xfer_Is888(s, 24);
  if (!r->keyToAlpha) {
    if (s24 && Xfer_Is888(d, 32)) return F_888To32;
    if ((s24 || s8) && Xfer_Is565(d) && !dAlpha) return F_888To565;
    if ((s24 || s8) && Xfer_Is555(d) && !dAlpha) return F_888To555;
    // Unlike a 24-bit source, an 8-bit one is refused here when the destination has alpha, and
    // goes to the general rule.
    if (s8 && Xfer_Is888(d, 32) && !dAlpha) return F_888To32;
    if (Xfer_Is888(s, 32) && !sAlpha && Xfer_Is565(d) && !dAlpha) return F_888To565;
    if (Xfer_Is555(s) && !sAlpha && Xfer_Is565(d) && !dAlpha) return F_555To565;
    if (Xfer_Is565(s) && !sAlpha && Xfer_Is888(d, 32) && !dAlpha) return F_565To32;
    if (Xfer_Is565(s) && !sAlpha && Xfer_Is555(d) && !dAlpha) return F_565To555;
    return NULL;
  }
  // The keyed formulas have their alpha bits written in as constants, so the destination's alpha
  // mask must be exactly those bits.
  int d32a = Xfer_Is888(d, 32) && d->AlphaBitmask == 0xFF000000;
  int d555a = Xfer_Is555(d) && d->AlphaBitmask == 0x8000;
  if ((s8 || s24) && d32a) return F_Key888To32;
  if (s8 && d555a) return F_Key8To555;
  if (s24 && d555a) return F_Key888To555;
  if (Xfer_Is565(s) && !sAlpha && d555a) return F_Key565To555;
  return NULL;
}

static void Xfer_Direct(const XferRun *r, XferFormula formula) {
  for (int32_t y = 0; y < r->height; y++) {
    const unsigned char *s = Xfer_SrcRow(r, y);
    unsigned char *d = Xfer_DestRow(r, y);
    // Steps forward by db and tests no skip key, which holds because TransferPixels keeps mirrored
    // and key-skipping calls away from this path.
    for (int32_t x = 0; x < r->width; x++, s += r->sb, d += r->db)
      Xfer_Put(d, r->db, formula(Xfer_Value(r->sf, s), r->t->KeyColor));
  }
}

/* 565 to 24-bit 888 stores bytes, so it has its own row loop. */
static void Xfer_565To24(const XferRun *r) {
  for (int32_t y = 0; y < r->height; y++) {
    const unsigned char *s = Xfer_SrcRow(r, y);
    unsigned char *d = Xfer_DestRow(r, y);
    for (int32_t x = 0; x < r->width; x++, s += 2, d += 3) {
      uint32_t v = Xfer_Get(s, 2);
      // Blue goes first, the byte order Xfer_Put gives an 888 value. The low bits stay zero, so 31
      // becomes 248.
      d[0] = (unsigned char)((v & 0x1F) << 3);
      d[1] = (unsigned char)(((v >> 5) & 0x3F) << 2);
      d[2] = (unsigned char)(((v >> 11) & 0x1F) << 3);
    }
  }
}

/* ---- path 5: the general rule ------------------------------------------ */

struct XferChannel {
  // The mask is in its place within the pixel; shift brings the channel down to bit 0, where it is
  // `bits` wide.
  uint32_t mask;
  int shift, bits;
};

/* Fits v of `from` bits to `to` bits; lost receives the bits shifted out. */
static inline uint32_t Xfer_Fit(uint32_t v, int from, int to, uint32_t *lost) {
  *lost = 0;
  // Going from 8 to 5 bits, 183 gives 22 and leaves 7 in lost for the dither.
  if (to < from) {
    *lost = v & ((1u << (from - to)) - 1);
    return v >> (from - to);
  }
  if (to > from) {
    // A channel the source lacks gives 0, and the division below is kept from a zero divisor.
    if (from == 0) return 0;
    int d = to - from;
    // Adds a scaled share of v so that zero stays zero and full stays full: from 5 to 8 bits, 31
    // gives 248 + 7 = 255 and 16 gives 128 + 3 = 131.
    return (v << d) + (uint32_t)((uint64_t)v * ((1u << d) - 1) / ((1u << from) - 1));
  }
  return v;
}

static void Xfer_General(const XferRun *r) {
  const PixelTransfer *t = r->t;
  const ColorFormat *sf = r->sf, *df = r->df;
  const XferChannel src[3] = {{sf->RedBitmask, sf->RedShift, sf->RedBits},
                              {sf->GreenBitmask, sf->GreenShift, sf->GreenBits},
                              {sf->BlueBitmask, sf->BlueShift, sf->BlueBits}};
  const XferChannel dst[4] = {{df->RedBitmask, df->RedShift, df->RedBits},
                              {df->GreenBitmask, df->GreenShift, df->GreenBits},
                              {df->BlueBitmask, df->BlueShift, df->BlueBits},
                              {df->AlphaBitmask, df->AlphaShift, df->AlphaBits}};
  int dAlpha = df->AlphaBits != 0, sAlpha = sf->AlphaBits != 0;
  // Decided once per call from the channel widths; when it is 0 the fitted values are stored
  // without dither or clamping.
  int correct = df->RedBits != sf->RedBits || df->GreenBits != sf->GreenBits ||
                (r->useAlphaSrc && r->af->RedBits != df->AlphaBits);
  uint32_t fullAlpha = df->AlphaBitmask >> df->AlphaShift;
  uint32_t rgbMask = df->RedBitmask | df->GreenBitmask | df->BlueBitmask;
  // The key is held in destination bits because the test is made on the finished pixel, after
  // dither and clamping.
  uint32_t keyRgb = 0;
  if (r->keyToAlpha)
    keyRgb = ComposePixel(df, (t->KeyColor >> 16) & 0xFF, (t->KeyColor >> 8) & 0xFF,
                          t->KeyColor & 0xFF, 255) &
             rgbMask;
  // One remainder per channel, kept for the whole call: what is left at the end of a row flows
  // into the next one.
  uint32_t carry[4] = {0, 0, 0, 0};

  for (int32_t y = 0; y < r->height; y++) {
    const unsigned char *s = Xfer_SrcRow(r, y);
    const unsigned char *a = r->useAlphaSrc ? Xfer_AlphaRow(r, y) : NULL;
    unsigned char *d = Xfer_DestRow(r, y);
    for (int32_t x = 0; x < r->width;
         x++, s += r->sb, d += r->step, a += r->useAlphaSrc ? r->ab : 0) {
      uint32_t raw = Xfer_Get(s, r->sb);
      // Tested before the table lookup. The loop header still advances all pointers, so the
      // destination pixel is passed over and keeps its value.
      if (r->skipKey && raw == r->key) continue;
      uint32_t value = sf->ColorBitDepth == 8 ? Xfer_Entry(sf, raw) : raw;
      uint32_t c[4], lost[4] = {0, 0, 0, 0};
      int lostBits[4] = {0, 0, 0, 0};
      for (int i = 0; i < 3; i++) {
        c[i] = Xfer_Fit((value & src[i].mask) >> src[i].shift, src[i].bits, dst[i].bits, &lost[i]);
        lostBits[i] = src[i].bits > dst[i].bits ? src[i].bits - dst[i].bits : 0;
      }
      // Alpha comes from the alpha image's red channel, else is full for a source without alpha,
      // else is fitted from the source. RedAsAlpha below replaces any of these.
      if (r->useAlphaSrc) {
        const ColorFormat *af = r->af;
        uint32_t av = Xfer_Value(af, a);
        c[3] =
            Xfer_Fit((av & af->RedBitmask) >> af->RedShift, af->RedBits, df->AlphaBits, &lost[3]);
        lostBits[3] = af->RedBits > df->AlphaBits ? af->RedBits - df->AlphaBits : 0;
      } else if (!sAlpha) {
        c[3] = fullAlpha;
      } else if (!dAlpha) {
        c[3] = 0;
      } else {
        c[3] = Xfer_Fit((value & sf->AlphaBitmask) >> sf->AlphaShift, sf->AlphaBits, df->AlphaBits,
                        &lost[3]);
        lostBits[3] = sf->AlphaBits > df->AlphaBits ? sf->AlphaBits - df->AlphaBits : 0;
      }
      // Reads red from the source value and not from c[0], so it survives ZeroColor: together they
      // give black with red as its alpha.
      if (t->RedAsAlpha) {
        c[3] =
            Xfer_Fit((value & src[0].mask) >> src[0].shift, src[0].bits, df->AlphaBits, &lost[3]);
        lostBits[3] = src[0].bits > df->AlphaBits ? src[0].bits - df->AlphaBits : 0;
      }
      // The lost bit counts are cleared too, otherwise dither could lift the black channels to 1.
      if (t->ZeroColor) c[0] = c[1] = c[2] = 0, lostBits[0] = lostBits[1] = lostBits[2] = 0;

      if (correct) {
        for (int i = 0; i < 4; i++) {
          int dBits = lostBits[i];
          if (dBits > 0 && t->Dither == DITHER_ORDERED) {
            // Scales the matrix to the lost bits. With 3 lost, entry 8 gives threshold 4, so 5 to
            // 7 round up; entry 15 gives 7, which no remainder exceeds.
            uint32_t threshold = ((uint32_t)sDitherMatrix[y & 3][x & 3] << dBits) >> 4;
            if (lost[i] > threshold) c[i]++;
          } else if (dBits > 0 && t->Dither == DITHER_CARRY) {
            // With 3 lost bits, remainders 5 and 5 add up to 10, which is over 7: the second pixel
            // is raised by one and 2 is carried on.
            carry[i] += lost[i];
            if (carry[i] > (1u << dBits) - 1) {
              c[i]++;
              carry[i] &= (1u << dBits) - 1;
            }
          }
          // Dither can push a full channel one past its range, 31 to 32 in 5 bits, which the mask
          // would turn into 0.
          uint32_t max = dst[i].bits >= 32 ? 0xFFFFFFFFu : (1u << dst[i].bits) - 1;
          if (c[i] > max) c[i] = max;
        }
      }
      uint32_t out = 0;
      for (int i = 0; i < 4; i++) out |= (c[i] << dst[i].shift) & dst[i].mask;
      if (r->keyToAlpha)
        out = (out & rgbMask) == keyRgb ? out & ~df->AlphaBitmask : out | df->AlphaBitmask;
      // Comes after the key test, so spare bits end up set for key pixels as well.
      if (r->db == 2 || r->db == 4) out |= df->SpareBitmask;
      Xfer_Put(d, r->db, out);
    }
  }
}

/* ---- entry ------------------------------------------------------------- */

int TransferPixels(const PixelTransfer *t) {
  XferRun r;
  memset(&r, 0, sizeof(r));
  r.t = t;
  r.sf = t->SrcFormat;
  r.df = t->DestFormat;
  r.af = t->AlphaFormat;
  r.width = t->Right - t->Left;
  r.height = t->Bottom - t->Top;
  // An empty or inverted rectangle ends here, before any format is dereferenced.
  if (r.width <= 0 || r.height <= 0) return -1;
  r.sb = r.sf->BytesPerPixel;
  r.db = r.df->BytesPerPixel;
  r.ab = r.af ? r.af->BytesPerPixel : 0;
  r.step = t->Mirror ? -r.db : r.db;

  /* Flags that cancel others. */
  int dAlpha = r.df->AlphaBits != 0, sAlpha = r.sf->AlphaBits != 0;
  // The source's own alpha wins over the alpha image, which is ignored as well when the
  // destination cannot hold alpha.
  r.useAlphaSrc = t->AlphaSrc && r.af && dAlpha && !sAlpha;
  // Alpha from either image cancels both uses of the key. Mirroring cancels skipping too, so
  // mirrored copies write their key pixels.
  int srcAlpha = dAlpha && (sAlpha || t->AlphaSrc);
  r.keyToAlpha = t->KeyToAlpha && !srcAlpha && dAlpha && !t->RedAsAlpha;
  r.skipKey = t->SkipKey && !srcAlpha && !t->Mirror;
  r.key = t->KeyColor;
  // Narrow pixels have no higher bits to match, so a key of 0x105 becomes 5 for a 1-byte source.
  // Four bytes are left out because a shift by 32 is undefined.
  if (!r.keyToAlpha && r.sb < 4) r.key &= (1u << (8 * r.sb)) - 1;

  const ColorFormat *s = r.sf, *d = r.df;
  int sameDepth = s->ColorBitDepth == d->ColorBitDepth;
  int sameRgb = s->RedBitmask == d->RedBitmask && s->GreenBitmask == d->GreenBitmask &&
                s->BlueBitmask == d->BlueBitmask;
  int plain = !t->ZeroColor && !t->RedAsAlpha;

  // Must come before the identical-layout test, which could also accept two 8-bit formats but
  // would return 0 instead of the highest index.
  if (d->ColorBitDepth == 8 && !t->ZeroColor && !r.skipKey) {
    if (s->ColorBitDepth != 8) return -1;
    return Xfer_CopyIndices(&r);
  }
  // Mirroring and key skipping are allowed, as Xfer_CopySame handles both; dither is not tested
  // because equal layouts lose no bits.
  if (!r.keyToAlpha && !r.useAlphaSrc && plain && sameDepth && sameRgb &&
      s->AlphaBitmask == d->AlphaBitmask) {
    Xfer_CopySame(&r);
    return 0;
  }
  // The alpha masks may differ here, since every pixel's alpha is rewritten from the key test.
  if (!r.skipKey && dAlpha && r.keyToAlpha && plain && sameDepth && sameRgb) {
    Xfer_CopySameKeyed(&r);
    return 0;
  }
  // The direct formulas know nothing of these options. A given AlphaSrc rules them out even if
  // useAlphaSrc ended up 0.
  if (!r.skipKey && t->Dither == DITHER_NONE && plain && !t->Mirror && !t->AlphaSrc) {
    if (!r.keyToAlpha && Xfer_Is565(s) && !sAlpha && Xfer_Is888(d, 24)) {
      Xfer_565To24(&r);
      return 0;
    }
    XferFormula formula = Xfer_PickFormula(&r);
    if (formula) {
      Xfer_Direct(&r, formula);
      return 0;
    }
  }
  Xfer_General(&r);
  return 0;
}
