/*
 * memimg_paint.cpp - the software renderer's drawing: PaintMemImg (an image
 * at a position), PaintMemImgScaled (into a rectangle, stretched or
 * mirrored), PaintMemImgTriangle (a textured or one-colour triangle) and
 * FillMemImgBlended (a box in one colour) and FillMemImgSpans (rows of
 * pixels in one colour: lines, triangles, circles).
 *
 * Every (pixel type, source kind, operation, tint, blend image,
 * transparency) combination is one instance of MemPaint_Row, collected in
 * one table and chosen once per call, so the pixel loop holds no decision
 * besides the transparency test. The operation is the blend mode already
 * resolved against its value: mode 1 at 255 is a copy, value 128 the
 * shift-and-mask average, value 255 of add and subtract the unscaled form.
 *
 * Channel arithmetic: d' = d + floor(W * (s' - d) / 256) for one weight,
 * with further weights each adding a factor and 8 bits of shift. Add and
 * subtract work on whole pixels with carry masks (see MemPaint_AddCarry).
 */
#include <string.h>

#include <type_traits>

#include "../core/memory.h"
#include "../core/sysinfo.h"
#include "memimg.h"
#include "memimg_paint.h"
#include "spans.h"

// Draws images, triangles and one-colour fills into 16- or 32-bit pixel memory, mostly by handing
// rows to a routine picked from a table. Each entry point checks its images, fills a PaintContext,
// resolves blend mode and value into an operation, clips to the draw area and the destination,
// then runs the chosen routine row by row. Scaled and textured drawing first gather source pixels
// into a scratch row, so they share the same routines. The row tables are built at the first
// selection, while BlendTables must already be filled. This palette scratch is shared, so two
// drawing calls must not overlap.
static uint32_t MemPaint_Palette[256]; /* scratch copy of the source palette */

/* ---- pixel types --------------------------------------------------------- */

struct Pix32 {
  typedef uint32_t Word;
  enum { BYTES = 4 };
  // CLEAR_LOW drops bits 8 and 16, the lowest bits of green and red, which frees them for the
  // carry out of the channel below. CARRY names those two bits plus bit 24, where the carry out of
  // red lands.
  static const uint32_t CLEAR_LOW = 0xFEFEFF, CARRY = 0x1010100, COLOR = 0xFFFFFF;
  // LOW_BITS are the bits that CLEAR_LOW removes. HALF_MASK clears, after a shift right by one,
  // the top bit of each channel, which would otherwise hold the lowest bit of its upper neighbour.
  static const uint32_t LOW_BITS = 0x010100, HALF_MASK = 0x7F7F7F;
  static int Red(uint32_t p) { return (int)(p >> 16 & 255); }
  static int Green(uint32_t p) { return (int)(p >> 8 & 255); }
  static int Blue(uint32_t p) { return (int)(p & 255); }
  static int Max(int) { return 255; }
  static uint32_t Pack(int r, int g, int b) { return (uint32_t)r << 16 | (uint32_t)g << 8 | b; }
  /* channel width in bits above 8 is none: tint and weights use these values. */
  static uint32_t CarryMask(uint32_t c) { return c - (c >> 8); }
  // Multiply divides by 256 rather than 255, so 255 times 255 gives 65025 >> 8 = 254, one below
  // full.
  static int MulShift(int) { return 8; }
};

// The 5:6:5 counterpart of Pix32, with the same member names so that the templates accept either.
// Green and red start at bits 5 and 11, so carries land in bits 5, 11 and 16.
struct Pix16 {
  typedef uint16_t Word;
  enum { BYTES = 2 };
  static const uint32_t CLEAR_LOW = 0xF7DF, CARRY = 0x10820, COLOR = 0xFFFF;
  static const uint32_t LOW_BITS = 0x0820, HALF_MASK = 0x7BEF;
  static int Red(uint32_t p) { return (int)(p >> 11 & 31); }
  static int Green(uint32_t p) { return (int)(p >> 5 & 63); }
  static int Blue(uint32_t p) { return (int)(p & 31); }
  static int Max(int ch) { return ch == 1 ? 63 : 31; }
  static uint32_t Pack(int r, int g, int b) { return (uint32_t)r << 11 | (uint32_t)g << 5 | b; }
  // Spreads each carry bit over the channel it came out of: bit 5 fills blue, bit 11 green and bit
  // 16 red. The channels differ in width, so the single shift and subtraction of Pix32 does not
  // work here.
  static uint32_t CarryMask(uint32_t c) {
    return ((c >> 5) & 1) * 0x1F | ((c >> 11) & 1) * 0x7E0 | ((c >> 16) & 1) * 0xF800;
  }
  static int MulShift(int ch) { return ch == 1 ? 6 : 5; }
};

/* ---- per-pixel pieces ---------------------------------------------------- */

template <class P>
static int MemPaint_Ch(uint32_t p, int ch) {
  return ch == 0 ? P::Red(p) : ch == 1 ? P::Green(p) : P::Blue(p);
}

/* d + floor(W * (s - d) / 2^shift) per channel. */
template <class P>
static uint32_t MemPaint_Weigh(uint32_t s, uint32_t d, int64_t w, int shift) {
  int out[3];
  // With shift 16 the largest product is 255 * 255 * 255 = 16581375. A third weight would pass the
  // range of int32_t, hence the 64-bit loop below.
  if (shift <= 16) { /* two weights at most: the products fit 32 bits */
    int32_t w32 = (int32_t)w;
    for (int ch = 0; ch < 3; ch++) {
      int sc = MemPaint_Ch<P>(s, ch), dc = MemPaint_Ch<P>(d, ch);
      // The right shift rounds towards minus infinity, so darkening rounds down as well: s = 0, d
      // = 255, w = 128, shift 8 gives -32640 >> 8 = -128 and a result of 127.
      out[ch] = dc + ((w32 * (sc - dc)) >> shift);
    }
    return P::Pack(out[0], out[1], out[2]);
  }
  for (int ch = 0; ch < 3; ch++) {
    int sc = MemPaint_Ch<P>(s, ch), dc = MemPaint_Ch<P>(d, ch);
    out[ch] = dc + (int)((w * (sc - dc)) >> shift);
  }
  return P::Pack(out[0], out[1], out[2]);
}

/* Whole-pixel add with carry masks: the operands lose the lowest bit of green
 * and red so each channel's carry lands in a bit of its own; carried channels
 * become the channel maximum. */
template <class P>
static uint32_t MemPaint_AddCarry(uint32_t t, uint32_t d, int scaled) {
  // Blue 0xFF plus 0x01 gives 0x100: bit 8 is free because green lost its lowest bit, so the carry
  // does not disturb green. CarryMask turns that bit into 0xFF and blue ends at its maximum.
  uint32_t sum = (t & P::CLEAR_LOW) + (d & P::CLEAR_LOW);
  uint32_t mask = P::CarryMask(sum & P::CARRY);
  uint32_t r = ((sum & P::CLEAR_LOW) | mask) & P::COLOR;
  // Gives green and red a lowest bit again, set when either operand had it. It is an OR and not a
  // sum, so the result may differ from exact addition by the lost carry.
  if (scaled) r |= (t | d) & P::LOW_BITS;
  return r;
}

// The subtracting twin of MemPaint_AddCarry: d - t on the whole pixel, with channels that would go
// below zero set to 0.
template <class P>
static uint32_t MemPaint_SubBorrow(uint32_t t, uint32_t d, int scaled) {
  // The CARRY bits are set as guards before subtracting, and a channel that goes negative borrows
  // its guard. Blue 1 minus 2 leaves 0xFF with bit 8 cleared, so the mask below covers blue and
  // turns it into 0.
  uint32_t diff = ((d & P::CLEAR_LOW) | P::CARRY) - (t & P::CLEAR_LOW);
  uint32_t mask = P::CarryMask(~diff & P::CARRY);
  uint32_t r = diff & P::CLEAR_LOW & ~mask & P::COLOR;
  // The mask is applied here too, otherwise a channel clamped to 0 could get its lowest bit back.
  if (scaled) r |= (t | d) & P::LOW_BITS & ~mask;
  return r;
}

// Exact per-channel add (sign 1) or subtract (sign -1) with clamping. Unlike the carry forms it
// keeps the lowest bits of green and red, so the two forms can differ slightly in those channels.
template <class P>
static uint32_t MemPaint_Saturate(uint32_t t, uint32_t d, int sign) {
  int out[3];
  for (int ch = 0; ch < 3; ch++) {
    int v = MemPaint_Ch<P>(d, ch) + sign * MemPaint_Ch<P>(t, ch);
    out[ch] = v < 0 ? 0 : v > P::Max(ch) ? P::Max(ch) : v;
  }
  return P::Pack(out[0], out[1], out[2]);
}

/* t for add and subtract: value (and alpha) applied to each channel. */
template <class P, int Src>
static uint32_t MemPaint_AddSource(uint32_t s, int a, const PaintContext *c) {
  int out[3];
  for (int ch = 0; ch < 3; ch++) {
    int sc = MemPaint_Ch<P>(s, ch);
    // A translucent pixel multiplies value and alpha and divides by 65536: value 128, alpha 128
    // and channel 255 give 4177920 >> 16 = 63. Full alpha goes through the table, which divides by
    // 255, so value 255 leaves the channel unchanged.
    if (Src == SRC_ALPHA && a != 255)
      out[ch] = (int)((int64_t)c->Value * a * sc >> 16);
    else
      out[ch] = BlendTables.ScaleTable[c->Value][sc];
  }
  return P::Pack(out[0], out[1], out[2]);
}

// Product of source and destination channels scaled back to the channel width; in 16-bit red, 31 *
// 31 >> 5 = 30. Alpha below 255 is a further factor that darkens the result rather than fading
// towards d, so alpha 0 gives black.
template <class P, int Src>
static uint32_t MemPaint_Multiply(uint32_t s, uint32_t d, int a) {
  int out[3];
  for (int ch = 0; ch < 3; ch++) {
    int prod = MemPaint_Ch<P>(s, ch) * MemPaint_Ch<P>(d, ch);
    int shift = P::MulShift(ch);
    out[ch] =
        Src == SRC_ALPHA && a != 255 ? (int)(((int64_t)prod * a) >> (shift + 8)) : prod >> shift;
  }
  return P::Pack(out[0], out[1], out[2]);
}

/* ---- one row ------------------------------------------------------------- */

template <class P, int Src, int Op, int Tint, int BlendImg, int Trans>
static void MemPaint_Row(uint8_t *dst, const uint8_t *src, const uint8_t *blend, int32_t count,
                         const PaintContext *c) {
  // Src, Op, Tint, BlendImg and Trans are template constants, so every test on them below
  // disappears from the finished loop. Code for combinations that MemPaint_ResolveOp does not
  // choose must still compile.
  typedef typename P::Word Word;
  if (Op == OP_COPY && Src == SRC_PLAIN && !Trans) {
    /* A run of a keyed image's opaque pixels: the bytes themselves. */
    memmove(dst, src, (size_t)count * P::BYTES);
    return;
  }
  if (Op == OP_MIX64 && Src == SRC_PLAIN && !Tint && !BlendImg && !Trans && P::BYTES == 2) {
    /* The common 16-bit alpha blend, in a form the compiler vectorises:
     * 16-bit lanes throughout (k s + (63 - k) d <= 3969), and x / 63 as
     * (x + (x >> 6) + 1) >> 6, exact over that range. */
    uint16_t *__restrict d = (uint16_t *)(void *)dst;
    const uint16_t *__restrict s = (const uint16_t *)(const void *)src;
    // Mix is value / 4, so k runs from 0 to 63: values 1 to 3 leave the destination as it was, and
    // 252 to 254 store the source colour in full.
    const uint16_t k = (uint16_t)c->Mix, j = (uint16_t)(63 - k);
    for (int32_t i = 0; i < count; i++) {
      const uint16_t sp = s[i], dp = d[i];
      uint16_t r = (uint16_t)(k * (sp >> 11) + j * (dp >> 11));
      uint16_t g = (uint16_t)(k * (sp >> 5 & 63) + j * (dp >> 5 & 63));
      uint16_t b = (uint16_t)(k * (sp & 31) + j * (dp & 31));
      // Checking the division at its edges: 62 gives 63 >> 6 = 0, 63 gives 64 >> 6 = 1, and 3969
      // gives (3969 + 62 + 1) >> 6 = 63.
      r = (uint16_t)((r + (r >> 6) + 1) >> 6);
      g = (uint16_t)((g + (g >> 6) + 1) >> 6);
      b = (uint16_t)((b + (b >> 6) + 1) >> 6);
      d[i] = (uint16_t)(r << 11 | g << 5 | b);
    }
    return;
  }
  // Alpha images use 4 bytes per pixel for either destination type, and a solid colour does not
  // advance src, so the caller may pass a pointer to a single byte.
  const int srcBytes = Src == SRC_ALPHA     ? 4
                       : Src == SRC_PALETTE ? 1
                       : Src == SRC_SOLID   ? 0
                                            : P::BYTES;
  for (int32_t i = 0; i < count; i++, dst += P::BYTES, src += srcBytes, blend += c->BlendStep) {
    uint32_t raw, s;
    int a = 255;
    if (Src == SRC_SOLID) {
      raw = s = c->Solid;
    } else if (Src == SRC_PALETTE) {
      // raw stays the palette index while s becomes the colour, because the transparency test
      // below compares indices and not colours.
      raw = src[0];
      s = MemPaint_Palette[raw];
    } else if (Src == SRC_ALPHA) {
      memcpy(&raw, src, 4);
      s = raw & P::COLOR;
      // In a 16-bit image with alpha, the colour sits in the low 16 bits and alpha in bits 16 to
      // 23; in a 32-bit one alpha is the top byte.
      a = (int)(P::BYTES == 4 ? raw >> 24 : raw >> 16 & 255);
    } else {
      Word w;
      memcpy(&w, src, sizeof(w));
      raw = s = w;
    }
    if (Trans) {
      // Images with alpha ignore the transparent colour; their skipped pixels are those with alpha
      // 0. The continue still runs the loop's increments, so all three pointers stay in step.
      if (Src == SRC_ALPHA ? a == 0 : raw == c->TransColor) continue;
    }
    Word dw;
    memcpy(&dw, dst, sizeof(dw));
    uint32_t d = dw;
    // The spare top byte of a 32-bit destination survives the operations that OR keep in. The
    // 16-bit layout has no spare bits.
    uint32_t keep = P::BYTES == 4 ? d & 0xFF000000 : 0;
    if (Tint)
      s = P::Pack(BlendTables.ScaleTable[c->Bright[0]][P::Red(s)],
                  BlendTables.ScaleTable[c->Bright[1]][P::Green(s)],
                  BlendTables.ScaleTable[c->Bright[2]][P::Blue(s)]);
    uint32_t out;
    switch (Op) { /* resolved at compile time */
      case OP_COPY:
        // A copy carries the source's bits above the colour along, including the alpha byte of a
        // 32-bit image. For 16-bit destinations the cast to Word below cuts them off.
        out = Src == SRC_ALPHA && P::BYTES == 4 ? raw : s | (raw & ~P::COLOR);
        break;
      case OP_SET:
        out = (s & P::COLOR) | keep;
        break;
      case OP_WEIGHT: {
        // Each weight that applies multiplies w and adds 8 to shift. Value 128 with alpha 128
        // gives w = 16384 and shift 16, so s = 200 over d = 100 becomes 100 + (1638400 >> 16) =
        // 125.
        int64_t w = 1;
        int shift = 0;
        if (BlendImg) w *= BlendTables.BlendImageRamp[*blend], shift += 8;
        if (Src == SRC_ALPHA) w *= a, shift += 8;
        if (c->Value >= 0) w *= c->Value, shift += 8; /* mode 1: the blend value */
        // An opaque pixel with no other weight is stored directly, because weighing by 255 / 256
        // would fall short: 255 over 0 would give 254.
        out = (Src == SRC_ALPHA && a == 255 && c->Value < 0 && !BlendImg
                   ? s
                   : MemPaint_Weigh<P>(s, d, w, shift)) |
              keep;
        break;
      }
      case OP_MIX64: {
        /* Mix64Table[k][s][d] = (k s + (63 - k) d) / 63, computed: for sums
         * up to 63 * 63, x / 63 = (x * 2081) >> 17 exactly, and arithmetic
         * vectorises where three table reads per pixel do not. */
        const uint32_t k = (uint32_t)c->Mix, j = 63 - k;
        out = P::Pack((int)((k * P::Red(s) + j * P::Red(d)) * 2081 >> 17),
                      (int)((k * P::Green(s) + j * P::Green(d)) * 2081 >> 17),
                      (int)((k * P::Blue(s) + j * P::Blue(d)) * 2081 >> 17));
        break;
      }
      case OP_HALF:
        // Both pixels are halved before adding, so no channel can overflow into the next. The lost
        // halves round down: 3 and 5 give 1 + 2 = 3. HALF_MASK also clears the spare top byte of a
        // 32-bit pixel.
        out = ((s >> 1) & P::HALF_MASK) + ((d >> 1) & P::HALF_MASK);
        break;
      case OP_ADD:
      case OP_SUB: {
        // A source with alpha counts as scaled even at value 255, since its alpha may still reduce
        // the channels.
        uint32_t t = c->Scaled || Src == SRC_ALPHA ? MemPaint_AddSource<P, Src>(s, a, c) : s;
        out = (Op == OP_ADD ? MemPaint_AddCarry<P>(t, d, c->Scaled || Src == SRC_ALPHA)
                            : MemPaint_SubBorrow<P>(t, d, c->Scaled || Src == SRC_ALPHA)) |
              keep;
        break;
      }
      case OP_ADD_SAT:
        out = MemPaint_Saturate<P>(s, d, 1) | keep;
        break;
      case OP_SUB_SAT:
        out = MemPaint_Saturate<P>(s, d, -1) | keep;
        break;
      default:
        out = MemPaint_Multiply<P, Src>(s, d, a) | keep;
        break;
    }
    dw = (Word)out;
    memcpy(dst, &dw, sizeof(dw));
  }
}

/* ---- the table of instances ---------------------------------------------- */

template <int I>
struct MemPaint_Portable {
  typedef MemPaint_Key<I> K;
  typedef typename std::conditional<K::T32 != 0, Pix32, Pix16>::type P;
  static void Set(PaintRowFn *table) {
    table[I] = MemPaint_Row<P, K::SRC, K::OP, K::TINT, K::BLEND, K::TRANS>;
  }
};

/* One table per path: the portable rows, then SSE2 over a copy of them, then
 * AVX2 over a copy of SSE2's, so each path falls back to the next simpler
 * one where it has no row of its own. */
static struct {
  PaintRowFn Rows[MEMIMG_PATH_COUNT][ROW_TABLE_SIZE];
  PaintGather Gather[MEMIMG_PATH_COUNT]; /* null members: the portable gather */
  // Set once the row and gather tables are filled; they depend on no processor test, so changing
  // the path does not rebuild them.
  int Built;
  int Checked; /* Supported read from the processor */
  int Supported[MEMIMG_PATH_COUNT];
  int Path; /* the path in use */
} MemPaint;

// Reads the processor's abilities once and picks the fastest path. Checked guards the result, so a
// path chosen later through SetMemImgPath survives further calls.
static void MemPaint_CheckProcessor(void) {
  if (MemPaint.Checked) return;
  int vec = SysInfo_VectorSupport();
  MemPaint.Supported[MEMIMG_PATH_PORTABLE] = 1;
  MemPaint.Supported[MEMIMG_PATH_SSE2] = (vec & VECTOR_SSE2) != 0;
  MemPaint.Supported[MEMIMG_PATH_AVX2] = (vec & VECTOR_AVX2) != 0;
  MemPaint.Path = MemPaint.Supported[MEMIMG_PATH_AVX2]   ? MEMIMG_PATH_AVX2
                  : MemPaint.Supported[MEMIMG_PATH_SSE2] ? MEMIMG_PATH_SSE2
                                                         : MEMIMG_PATH_PORTABLE;
  MemPaint.Checked = 1;
}

// Returns the row routine for a combination on the current path, building the tables on first use.
// The fill order matters: each path's table is copied from the simpler one after that has its own
// rows, and only then overwritten.
static PaintRowFn MemPaint_Select(int type32, int src, int op, int tint, int blend, int trans) {
  if (!MemPaint.Built) {
    MemPaint_FillTable<MemPaint_Portable>(MemPaint.Rows[MEMIMG_PATH_PORTABLE]);
    memcpy(MemPaint.Rows[MEMIMG_PATH_SSE2], MemPaint.Rows[MEMIMG_PATH_PORTABLE],
           sizeof(MemPaint.Rows[0]));
    MemPaintSse2_Fill(MemPaint.Rows[MEMIMG_PATH_SSE2]);
    memcpy(MemPaint.Rows[MEMIMG_PATH_AVX2], MemPaint.Rows[MEMIMG_PATH_SSE2],
           sizeof(MemPaint.Rows[0]));
    MemPaintAvx2_Fill(MemPaint.Rows[MEMIMG_PATH_AVX2]);
    MemPaint.Gather[MEMIMG_PATH_AVX2] = MemPaintAvx2_Gather();
    MemPaint.Built = 1;
  }
  MemPaint_CheckProcessor();
  return MemPaint.Rows[MemPaint.Path][MemPaint_Index(type32, src, op, tint, blend, trans)];
}

// The range test comes before the array access, so MEMIMG_PATH_BEST and out-of-range numbers
// simply give 0.
int IsMemImgPathSupported(int path) {
  MemPaint_CheckProcessor();
  return path >= 0 && path < MEMIMG_PATH_COUNT && MemPaint.Supported[path];
}

int SetMemImgPath(int path) {
  MemPaint_CheckProcessor();
  if (path == MEMIMG_PATH_BEST) {
    // Clearing Checked makes the next call detect again and overwrite Path, which is what drops an
    // earlier explicit choice.
    MemPaint.Checked = 0;
    MemPaint_CheckProcessor();
    return 0;
  }
  if (!IsMemImgPathSupported(path)) return -1;
  MemPaint.Path = path;
  return 0;
}

int GetMemImgPath(void) {
  MemPaint_CheckProcessor();
  return MemPaint.Path;
}

/* ---- choosing the operation ---------------------------------------------- */

/* Resolves the draw state into an operation: -1 when nothing is drawn. */
static int MemPaint_ResolveOp(const DrawParams *p, int type32, int src, int tint, int blend,
                              int trans, PaintContext *c) {
  int mode = p->BlendMode, value = p->BlendValue;
  // The order of the blend mode constants matters here, since the range test relies on none being
  // the lowest and multiply the highest.
  if (mode < BLEND_NONE || mode > BLEND_MULTIPLY) return -1;
  // A value of zero or less cancels alpha, add and subtract alone; plain drawing and multiply do
  // not look at the value.
  if (value <= 0 && (mode == BLEND_ALPHA || mode == BLEND_ADD || mode == BLEND_SUBTRACT)) return -1;
  // Value indexes the 256 rows of ScaleTable, so the upper limit is needed for memory as well as
  // for the result.
  if (value > 255) value = 255;
  if (mode == BLEND_ALPHA && value == 255) mode = BLEND_NONE;
  // A negative Value tells OP_WEIGHT that there is no blend value to multiply in. It stays so for
  // plain drawing, including alpha mode at 255.
  c->Value = -1;
  c->Scaled = 0;
  switch (mode) {
    case BLEND_NONE:
      // Plain drawing needs weights when a blend image or per-pixel alpha is to take effect. An
      // alpha image drawn without tint, blend image or transparency is copied raw, its alpha not
      // applied.
      if (blend) return OP_WEIGHT;
      if (tint) return src == SRC_ALPHA ? OP_WEIGHT : OP_SET;
      if (src == SRC_ALPHA && trans) return OP_WEIGHT;
      return OP_COPY;
    case BLEND_ALPHA:
      c->Value = value;
      c->Mix = value / 4;
      // With neither alpha nor blend image the weight is the same for the whole call, so cheaper
      // forms serve: the average at 128, otherwise sixty-fourths for 16-bit and the 8-bit weight
      // for 32-bit pixels.
      if (src != SRC_ALPHA && !blend) {
        if (value == 128) return OP_HALF;
        return type32 ? OP_WEIGHT : OP_MIX64;
      }
      return OP_WEIGHT;
    case BLEND_ADD:
    case BLEND_SUBTRACT:
      // Add, subtract and multiply do not use the blend image; OP_WEIGHT is the one operation that
      // reads it.
      c->Value = value;
      c->Scaled = value != 255;
      // The exact clamped form is chosen for unscaled 32-bit drawing when the tables were built
      // with UseMmx set. Other cases use the carry-mask form.
      if (!c->Scaled && src != SRC_ALPHA && type32 && BlendTables.UseMmx)
        return mode == BLEND_ADD ? OP_ADD_SAT : OP_SUB_SAT;
      return mode == BLEND_ADD ? OP_ADD : OP_SUB;
    default:
      return OP_MUL;
  }
}

/* Tint, solid colour and palette preparation shared by the entry points. */
static int MemPaint_Prepare(PaintContext *c, const MEMIMG *dest, const DrawParams *p) {
  // Clearing the context first matters because ResolveOp leaves Mix and Scaled alone on some
  // routes, and TransColor and Solid are filled just by the callers that need them.
  memset(c, 0, sizeof(*c));
  uint32_t bright = p->BrightColor & 0xFFFFFF;
  c->Bright[0] = (int32_t)(bright >> 16 & 255);
  c->Bright[1] = (int32_t)(bright >> 8 & 255);
  c->Bright[2] = (int32_t)(bright & 255);
  c->BlendStep = 1;
  c->Palette = MemPaint_Palette;
  return dest->PixelType == MEMIMG_RGB32;
}

static int MemPaint_IsColourTarget(const MEMIMG *dest) {
  return dest->InitMark == MEMIMG_INIT_MARK && !dest->UsePalette && !dest->UseAlpha &&
         (dest->PixelType == MEMIMG_RGB16 || dest->PixelType == MEMIMG_RGB32);
}

/* Walks one row of run codes: transparent runs are skipped, the others drawn
 * without a per-pixel test, neighbouring drawn runs in one call. Returns the
 * code after the row's end byte. */
static const uint8_t *MemPaint_RunRow(PaintRowFn row, uint8_t *dst, const uint8_t *src,
                                      const uint8_t *blend, const uint8_t *code, int32_t dBytes,
                                      int32_t sBytes, const PaintContext *c) {
  // The top two bits of a code are the run kind and the low six its length less one: 0x83 is a
  // partial run of 4 pixels. The end byte 0xC0 would be kind 3, which no run uses.
  while (*code != MEMIMG_RUN_END) {
    const int drawn = *code >> 6 != RUN_TRANSPARENT;
    int32_t count = (*code++ & 63) + 1;
    if (drawn) {
      // Opaque and partial runs join here, as do long runs split at 64 pixels. The inner loop
      // stops at the end byte without consuming it, so the outer loop and the return value still
      // see it.
      for (; *code != MEMIMG_RUN_END && *code >> 6 != RUN_TRANSPARENT; code++)
        count += (*code & 63) + 1;
      row(dst, src, blend, count, c);
    }
    dst += count * dBytes;
    src += count * sBytes;
    blend += count * c->BlendStep;
  }
  return code + 1;
}

// Draws unscaled. After clipping there are three routes: run codes for a whole image with
// transparency, block moves for a plain opaque copy, and a per-pixel row routine for the rest.
void PaintMemImg(MEMIMG *dest, const MEMIMG *source, int32_t x, int32_t y, int trans,
                 const MEMIMG *blendImage, const DrawParams *params) {
  if (!MemPaint_IsColourTarget(dest) || source->InitMark != MEMIMG_INIT_MARK ||
      source->PixelType != dest->PixelType)
    return;
  if (blendImage &&
      (blendImage->InitMark != MEMIMG_INIT_MARK || blendImage->PixelType != MEMIMG_MONO8 ||
       blendImage->Width < source->Width || blendImage->Height < source->Height))
    blendImage = NULL; /* a blend image that does not cover the source is not read */
  PaintContext c;
  int type32 = MemPaint_Prepare(&c, dest, params);
  int src = source->UsePalette ? SRC_PALETTE : source->UseAlpha ? SRC_ALPHA : SRC_PLAIN;
  int tint = (params->BrightColor & 0xFFFFFF) != 0xFFFFFF;
  int blend = blendImage != NULL;
  if (src == SRC_ALPHA && params->BlendMode == BLEND_MULTIPLY) trans = 0; /* a = 0 is drawn */
  int op = MemPaint_ResolveOp(params, type32, src, tint, blend, trans, &c);
  if (op < 0) return;
  // The key is cut to the bits a raw pixel can hold, or the comparison could not match. For 32-bit
  // images without palette the whole word is compared, so the top byte counts too.
  c.TransColor = source->UsePalette ? (source->TransColor & 0xFF)
                 : type32           ? source->TransColor
                                    : (source->TransColor & 0xFFFF);
  // All 256 entries are read whatever PaletteCount says, and their size follows the destination
  // type. The source palette must therefore have room for 256 entries in that layout.
  if (src == SRC_PALETTE) {
    for (int i = 0; i < 256; i++)
      MemPaint_Palette[i] =
          type32 ? ((const uint32_t *)source->Palette)[i] : ((const uint16_t *)source->Palette)[i];
  }

  RectInt r = {x, y, x + source->Width, y + source->Height};
  RectInt area = params->DrawArea;
  RectInt bounds = {0, 0, dest->Width, dest->Height};
  ClipRectangle(&area, &bounds); /* never outside the destination's memory */
  ClipRectangle(&r, &area);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  // What clipping removed on the left and top is skipped in the source as well: an image 32 wide
  // at x = -10 starts at source column 10 and draws 22 pixels.
  int32_t sx = r.Left - x, sy = r.Top - y, w = r.Right - r.Left;
  int32_t dBytes = type32 ? 4 : 2, sBytes = GetMemImgBytesPerPixel(source);
  uint8_t *dRow =
      (uint8_t *)dest->Pixels + (intptr_t)r.Top * dest->Pitch + (intptr_t)r.Left * dBytes;
  const uint8_t *sRow =
      (const uint8_t *)source->Pixels + (intptr_t)sy * source->Pitch + (intptr_t)sx * sBytes;
  static const uint8_t noBlend = 0;
  const uint8_t *bRow =
      blend ? (const uint8_t *)blendImage->Pixels + (intptr_t)sy * blendImage->Pitch + sx
            : &noBlend;
  // With no blend image both pitch and step are zero, so the pointer stays on the single noBlend
  // byte for the whole drawing.
  int32_t bPitch = blend ? blendImage->Pitch : 0;
  if (!blend) c.BlendStep = 0;

  // Run codes have no index by row or column and must be read from the first one on, so a clipped
  // image falls back to the per-pixel test.
  int whole = w == source->Width && r.Bottom - r.Top == source->Height;
  if (trans && source->RunsValid && source->RunTable && whole) {
    // The row is selected without transparency because the runs already leave those pixels out. op
    // was resolved with it, however, so partial pixels of an alpha image are still weighed by
    // their alpha.
    PaintRowFn row = MemPaint_Select(type32, src, op, tint, blend, 0);
    const uint8_t *code = source->RunTable;
    for (int32_t j = r.Top; j < r.Bottom; j++) {
      code = MemPaint_RunRow(row, dRow, sRow, bRow, code, dBytes, sBytes, &c);
      dRow += dest->Pitch, sRow += source->Pitch, bRow += bPitch;
    }
    return;
  }
  if (op == OP_COPY && src == SRC_PLAIN && !trans) { /* untinted opaque copy: block moves */
    size_t rowBytes = (size_t)w * dBytes;
    // When a row fills the pitch on both sides there are no gaps between rows, so all of them form
    // one continuous block.
    if (rowBytes == (size_t)dest->Pitch && rowBytes == (size_t)source->Pitch) {
      memcpy(dRow, sRow, rowBytes * (size_t)(r.Bottom - r.Top)); /* one block */
      return;
    }
    for (int32_t j = r.Top; j < r.Bottom; j++, dRow += dest->Pitch, sRow += source->Pitch)
      memcpy(dRow, sRow, rowBytes);
    return;
  }
  PaintRowFn row = MemPaint_Select(type32, src, op, tint, blend, trans);
  for (int32_t j = r.Top; j < r.Bottom; j++) {
    row(dRow, sRow, bRow, w, &c);
    dRow += dest->Pitch, sRow += source->Pitch, bRow += bPitch;
  }
}

/* Source column (or row) for each destination step, nearest sample: the
 * 16.16 counter walk, with the step (dest size << 16) / source size. */
static void MemPaint_ScaleMap(int32_t *map, int32_t count, int32_t skipped, int32_t destSize,
                              int32_t srcSize, int mirror) {
  // step is the width of one source pixel in destination pixels, with 16 fraction bits. Stretching
  // 2 to 4 gives 131072, and the walk yields 0, 0, 1, 1.
  uint32_t step = (uint32_t)(((uint64_t)destSize << 16) / (uint32_t)srcSize);
  // A source more than 65536 times the destination size rounds to 0, which would divide by zero
  // below and leave the counter loop without progress.
  if (step == 0) step = 1;
  // Starts the walk where it would stand after the clipped pixels. Stretching 2 to 4 with 3
  // skipped gives column 1 and counter 65536, the same state as stepping there one by one.
  uint64_t o = (uint64_t)skipped << 16;
  int64_t col = (int64_t)(o / step);
  int64_t counter = (int64_t)step - (int64_t)(o % step);
  for (int32_t i = 0; i < count; i++) {
    int64_t c = col < srcSize ? col : srcSize - 1; /* rounding never reads past the edge */
    map[i] = (int32_t)(mirror ? srcSize - 1 - c : c);
    // Each destination pixel uses up 65536 of the counter. When shrinking, the inner loop passes
    // several source columns: 4 to 2 has step 32768 and yields 0, 2.
    counter -= 65536;
    while (counter < 1) counter += step, col++;
  }
}

void PaintMemImgScaled(MEMIMG *dest, const MEMIMG *source, const RectInt *rect, int trans,
                       const MEMIMG *blendImage, const DrawParams *params) {
  int mirrorX = rect->Right < rect->Left, mirrorY = rect->Bottom < rect->Top;
  RectInt n = {mirrorX ? rect->Right : rect->Left, mirrorY ? rect->Bottom : rect->Top,
               mirrorX ? rect->Left : rect->Right, mirrorY ? rect->Top : rect->Bottom};
  int32_t dw = n.Right - n.Left, dh = n.Bottom - n.Top;
  if (dw <= 0 || dh <= 0) return;
  if (source->InitMark != MEMIMG_INIT_MARK || source->Width <= 0 || source->Height <= 0) return;
  // At natural size the unscaled routine gives the same placement and can use the run table, which
  // this function does not read. It makes its own checks, so the destination is tested after this
  // point.
  if (dw == source->Width && dh == source->Height && !mirrorX && !mirrorY) {
    PaintMemImg(dest, source, n.Left, n.Top, trans, blendImage, params);
    return;
  }
  if (!MemPaint_IsColourTarget(dest) || source->PixelType != dest->PixelType) return;
  if (blendImage &&
      (blendImage->InitMark != MEMIMG_INIT_MARK || blendImage->PixelType != MEMIMG_MONO8 ||
       blendImage->Width < source->Width || blendImage->Height < source->Height))
    blendImage = NULL;
  PaintContext c;
  int type32 = MemPaint_Prepare(&c, dest, params);
  int src = source->UsePalette ? SRC_PALETTE : source->UseAlpha ? SRC_ALPHA : SRC_PLAIN;
  int tint = (params->BrightColor & 0xFFFFFF) != 0xFFFFFF;
  int blend = blendImage != NULL;
  if (src == SRC_ALPHA && params->BlendMode == BLEND_MULTIPLY) trans = 0;
  int op = MemPaint_ResolveOp(params, type32, src, tint, blend, trans, &c);
  if (op < 0) return;
  c.TransColor = source->UsePalette ? (source->TransColor & 0xFF)
                 : type32           ? source->TransColor
                                    : (source->TransColor & 0xFFFF);
  if (src == SRC_PALETTE)
    for (int i = 0; i < 256; i++)
      MemPaint_Palette[i] =
          type32 ? ((const uint32_t *)source->Palette)[i] : ((const uint16_t *)source->Palette)[i];

  // n keeps the unclipped rectangle, since the maps need both the full size and the distance from
  // its edge to the first visible pixel.
  RectInt r = n;
  RectInt area = params->DrawArea;
  RectInt bounds = {0, 0, dest->Width, dest->Height};
  ClipRectangle(&area, &bounds);
  ClipRectangle(&r, &area);
  int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (w <= 0 || h <= 0) return;

  /* Column and row maps, then one gathered source row (and blend row) per
   * destination row, drawn by the same row loops as PaintMemImg. */
  int32_t sBytes = GetMemImgBytesPerPixel(source), dBytes = type32 ? 4 : 2;
  PaintRowFn row = MemPaint_Select(type32, src, op, tint, blend, trans);
  // This must follow MemPaint_Select, which fills the Gather table and settles Path on first use.
  const PaintGather gather = MemPaint.Gather[MemPaint.Path];
  int64_t planBytes = gather.Row ? gather.PlanBytes(w, sBytes) : 0;
  // One allocation holds the two maps, one gathered pixel row, one blend row and the gather plan.
  // The sum is made in 64 bits because the allocator takes a 32-bit size.
  int64_t scratch = (int64_t)(w + h) * 4 + (int64_t)w * sBytes + w + planBytes;
  if (scratch > INT32_MAX) return;
  uint8_t *block = (uint8_t *)TrackedAlloc((int32_t)scratch, __FILE__, __LINE__);
  if (!block) return;
  // The maps come first so that the int32_t arrays are aligned from the start of the block; the
  // byte rows behind them are accessed without such a need.
  int32_t *cols = (int32_t *)block, *rows = cols + w;
  uint8_t *gathered = (uint8_t *)(rows + h), *blendRow = gathered + (intptr_t)w * sBytes;
  uint8_t *plan = blendRow + w;
  MemPaint_ScaleMap(cols, w, r.Left - n.Left, dw, source->Width, mirrorX);
  MemPaint_ScaleMap(rows, h, r.Top - n.Top, dh, source->Height, mirrorY);
  // The plan depends on the columns and not on the row, so it is prepared once and reused for
  // every gathered row.
  if (gather.Row) gather.Plan(plan, cols, w, sBytes, source->Width);
  c.BlendStep = blend ? 1 : 0;
  uint8_t *dRow =
      (uint8_t *)dest->Pixels + (intptr_t)r.Top * dest->Pitch + (intptr_t)r.Left * dBytes;
  /* An opaque copy gathers straight into the destination and repeats a row
   * whose source row repeats. */
  const int direct = op == OP_COPY && src == SRC_PLAIN && !trans;
  for (int32_t j = 0; j < h; j++, dRow += dest->Pitch) {
    // Comparing with the previous map entry is enough, because the map moves in one direction and
    // equal source rows are neighbours. The row above has just been written and is copied as it
    // stands.
    if (direct && j > 0 && rows[j] == rows[j - 1]) {
      memcpy(dRow, dRow - dest->Pitch, (size_t)w * dBytes);
      continue;
    }
    const uint8_t *sRow = (const uint8_t *)source->Pixels + (intptr_t)rows[j] * source->Pitch;
    uint8_t *out = direct ? dRow : gathered;
    if (gather.Row)
      gather.Row(out, sRow, cols, w, sBytes, plan);
    else
      MemPaint_GatherPortable(out, sRow, cols, w, sBytes);
    if (direct) continue;
    if (blend) {
      const uint8_t *bRow =
          (const uint8_t *)blendImage->Pixels + (intptr_t)rows[j] * blendImage->Pitch;
      // The blend image is sampled through the same column map as the pixels, so each weight stays
      // with its source pixel under stretching and mirroring.
      for (int32_t i = 0; i < w; i++) blendRow[i] = bRow[cols[i]];
    }
    row(dRow, gathered, blendRow, w, &c);
  }
  TrackedFree(block);
}

/* ---- triangles ----------------------------------------------------------- */

enum { TRI_SHIFT = 18, TRI_ONE = 1 << TRI_SHIFT, TRI_HALF = 1 << (TRI_SHIFT - 1) };

/* Left and right crossings (14.18) of the row centre cy with the triangle's
 * edges; 0 when the row misses it. */
static int MemPaint_TriSpan(const int64_t *X, const int64_t *Y, int64_t cy, int64_t *xl,
                            int64_t *xr) {
  int found = 0;
  for (int e = 0; e < 3; e++) {
    int a = e, b = (e + 1) % 3;
    // Orders the edge so that a is its upper end, which keeps the divisor below positive.
    if (Y[a] > Y[b]) a = b, b = e;
    // An edge covers its upper end but not its lower one. Horizontal edges therefore match no row,
    // which also rules out a division by zero.
    if (!(Y[a] <= cy && cy < Y[b])) continue;
    int64_t x = X[a] + (X[b] - X[a]) * (cy - Y[a]) / (Y[b] - Y[a]);
    // Taking the smallest and largest crossing gives left and right without knowing the order of
    // the vertices.
    if (!found || x < *xl) *xl = x;
    if (!found || x > *xr) *xr = x;
    found = 1;
  }
  return found;
}

// Walks the rows between the highest and lowest vertex, finds each row's span, gathers its texels
// and passes them to a row routine. Without a source the span is drawn in the solid colour.
void PaintMemImgTriangle(MEMIMG *dest, const MEMIMG *source, const MemImgVertex *v, int trans,
                         const MEMIMG *blendImage, uint32_t colour, const DrawParams *params) {
  if (!MemPaint_IsColourTarget(dest)) return;
  if (source && (source->InitMark != MEMIMG_INIT_MARK || source->PixelType != dest->PixelType ||
                 source->Width <= 0 || source->Height <= 0))
    return;
  // The blend image is read at texel positions, so a one-colour triangle has none to read and
  // ignores it.
  if (!source ||
      (blendImage &&
       (blendImage->InitMark != MEMIMG_INIT_MARK || blendImage->PixelType != MEMIMG_MONO8 ||
        blendImage->Width < source->Width || blendImage->Height < source->Height)))
    blendImage = NULL;
  /* Orientation in whole pixels: zero area draws nothing. */
  int64_t D = (int64_t)(v[1].x - v[0].x) * (v[2].y - v[0].y) -
              (int64_t)(v[2].x - v[0].x) * (v[1].y - v[0].y);
  // D is twice the signed area. Either sign is accepted, since dividing the gradients by D cancels
  // the direction in which the vertices run.
  if (D == 0) return;
  PaintContext c;
  int type32 = MemPaint_Prepare(&c, dest, params);
  int src = !source              ? SRC_SOLID
            : source->UsePalette ? SRC_PALETTE
            : source->UseAlpha   ? SRC_ALPHA
                                 : SRC_PLAIN;
  if (src == SRC_SOLID) trans = 0;
  int tint = (params->BrightColor & 0xFFFFFF) != 0xFFFFFF;
  int blend = blendImage != NULL;
  if (src == SRC_ALPHA && params->BlendMode == BLEND_MULTIPLY) trans = 0;
  int op = MemPaint_ResolveOp(params, type32, src == SRC_SOLID ? SRC_PLAIN : src, tint, blend,
                              trans, &c);
  if (op < 0) return;
  // OP_SET keeps the spare top byte of a 32-bit destination, where OP_COPY would overwrite it with
  // zero.
  if (src == SRC_SOLID && op == OP_COPY) op = OP_SET;
  c.Solid = colour & (type32 ? 0xFFFFFFu : 0xFFFFu);
  if (source) {
    c.TransColor = source->UsePalette ? (source->TransColor & 0xFF)
                   : type32           ? source->TransColor
                                      : (source->TransColor & 0xFFFF);
    if (src == SRC_PALETTE)
      for (int i = 0; i < 256; i++)
        MemPaint_Palette[i] = type32 ? ((const uint32_t *)source->Palette)[i]
                                     : ((const uint16_t *)source->Palette)[i];
  }

  /* Texture gradients per pixel, in 14.18. */
  double du1 = v[1].u - v[0].u, du2 = v[2].u - v[0].u, dv1 = v[1].v - v[0].v, dv2 = v[2].v - v[0].v;
  double dx1 = v[1].x - v[0].x, dx2 = v[2].x - v[0].x, dy1 = v[1].y - v[0].y, dy2 = v[2].y - v[0].y;
  // The gradients solve the plane through the three vertices. With pixels (0,0), (10,0), (0,10)
  // and u of 0, 20, 0, D is 100 and dUdx is 200 / 100 = 2 texels per pixel, stored as 524288.
  int64_t dUdx = (int64_t)((du1 * dy2 - du2 * dy1) * TRI_ONE / (double)D);
  int64_t dUdy = (int64_t)((du2 * dx1 - du1 * dx2) * TRI_ONE / (double)D);
  int64_t dVdx = (int64_t)((dv1 * dy2 - dv2 * dy1) * TRI_ONE / (double)D);
  int64_t dVdy = (int64_t)((dv2 * dx1 - dv1 * dx2) * TRI_ONE / (double)D);

  int64_t X[3], Y[3];
  int32_t top = v[0].y, bottom = v[0].y;
  for (int i = 0; i < 3; i++) {
    X[i] = (int64_t)v[i].x * TRI_ONE;
    Y[i] = (int64_t)v[i].y * TRI_ONE;
    if (v[i].y < top) top = v[i].y;
    if (v[i].y > bottom) bottom = v[i].y;
  }
  RectInt area = params->DrawArea;
  RectInt bounds = {0, 0, dest->Width, dest->Height};
  ClipRectangle(&area, &bounds);
  if (top < area.Top) top = area.Top;
  if (bottom > area.Bottom) bottom = area.Bottom;
  // No clipped span can be wider than the draw area, so a buffer of this many pixels serves every
  // row.
  int32_t maxSpan = area.Right - area.Left;
  if (maxSpan <= 0 || top >= bottom) return;

  int32_t sBytes = source ? GetMemImgBytesPerPixel(source) : 0, dBytes = type32 ? 4 : 2;
  uint8_t *block = (uint8_t *)TrackedAlloc(maxSpan * (sBytes + 1) + 1, __FILE__, __LINE__);
  if (!block) return;
  uint8_t *gathered = block, *blendRow = block + (intptr_t)maxSpan * sBytes;
  c.BlendStep = blend ? 1 : 0;
  PaintRowFn row = MemPaint_Select(type32, src, op, tint, blend, trans);
  for (int32_t py = top; py < bottom; py++) {
    int64_t cy = (int64_t)py * TRI_ONE + TRI_HALF, xl = 0, xr = 0;
    if (!MemPaint_TriSpan(X, Y, cy, &xl, &xr)) continue;
    /* Pixels whose centres lie in [xl, xr). */
    int64_t first = (xl - TRI_HALF + TRI_ONE - 1) >> TRI_SHIFT;
    // Both ends are rounded up after taking off half a pixel. Crossings at 2.0 and 5.0 draw pixels
    // 2, 3 and 4. A centre exactly on the edge belongs to the triangle on its right, so two
    // triangles sharing an edge do not both draw it.
    int64_t end = (xr - TRI_HALF + TRI_ONE - 1) >> TRI_SHIFT;
    if (first < area.Left) first = area.Left;
    if (end > area.Right) end = area.Right;
    if (first >= end) continue;
    int32_t count = (int32_t)(end - first);
    if (source) {
      // The texture position is worked out afresh for each row from vertex 0 to the first pixel's
      // centre, so rounding in the gradients does not add up from row to row.
      double ox = first + 0.5 - v[0].x, oy = py + 0.5 - v[0].y;
      int64_t U = (int64_t)v[0].u * TRI_ONE + (int64_t)(dUdx * ox) + (int64_t)(dUdy * oy);
      int64_t V = (int64_t)v[0].v * TRI_ONE + (int64_t)(dVdx * ox) + (int64_t)(dVdy * oy);
      for (int32_t i = 0; i < count; i++, U += dUdx, V += dVdx) {
        int64_t tu = U >> TRI_SHIFT, tv = V >> TRI_SHIFT;
        tu = tu < 0 ? 0 : tu >= source->Width ? source->Width - 1 : tu; /* stay inside */
        tv = tv < 0 ? 0 : tv >= source->Height ? source->Height - 1 : tv;
        memcpy(
            gathered + (intptr_t)i * sBytes,
            (const uint8_t *)source->Pixels + (intptr_t)tv * source->Pitch + (intptr_t)tu * sBytes,
            (size_t)sBytes);
        if (blend) blendRow[i] = ((const uint8_t *)blendImage->Pixels)[tv * blendImage->Pitch + tu];
      }
    }
    row((uint8_t *)dest->Pixels + (intptr_t)py * dest->Pitch + (intptr_t)first * dBytes, gathered,
        blendRow, count, &c);
  }
  TrackedFree(block);
}

// Fills a box, or the whole image when rect is null. A result of 0 does not promise that something
// was drawn: clipping, the blend state or an unsuitable image can also end the call with 0.
int FillMemImgBlended(MEMIMG *image, const RectInt *rect, uint32_t colour,
                      const DrawParams *params) {
  if (image->UsePalette || image->UseAlpha) return 1;
  if (!MemPaint_IsColourTarget(image)) return 0;
  PaintContext c;
  int type32 = MemPaint_Prepare(&c, image, params);
  /* The fill's own tint: channel x bright / 256 (16-bit: 5- or 6-bit channel). */
  if (type32)
    colour = Pix32::Pack(Pix32::Red(colour) * c.Bright[0] / 256,
                         Pix32::Green(colour) * c.Bright[1] / 256,
                         Pix32::Blue(colour) * c.Bright[2] / 256);
  else
    colour =
        Pix16::Pack(Pix16::Red(colour) * c.Bright[0] >> 8, Pix16::Green(colour) * c.Bright[1] >> 8,
                    Pix16::Blue(colour) * c.Bright[2] >> 8);
  // Tint is passed as 0 because the colour already includes the brightness; applying it in the row
  // as well would darken twice. That tint divides by 256, so channel 255 at brightness 255 becomes
  // 254.
  int op = MemPaint_ResolveOp(params, type32, SRC_SOLID, 0, 0, 0, &c);
  if (op < 0) return 0;
  if (op == OP_COPY) op = OP_SET;
  c.Solid = colour;
  c.BlendStep = 0;

  RectInt r = {0, 0, image->Width, image->Height};
  if (rect) {
    r = *rect;
    // Swapped corners are put in order, reading from rect because r is already being changed.
    // Unlike in the scaled drawing, the swap has no other effect.
    if (r.Right < r.Left) r.Left = rect->Right, r.Right = rect->Left;
    if (r.Bottom < r.Top) r.Top = rect->Bottom, r.Bottom = rect->Top;
  }
  RectInt area = params->DrawArea;
  RectInt bounds = {0, 0, image->Width, image->Height};
  ClipRectangle(&area, &bounds);
  ClipRectangle(&r, &area);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return 0;
  int32_t dBytes = type32 ? 4 : 2;
  uint8_t *dRow =
      (uint8_t *)image->Pixels + (intptr_t)r.Top * image->Pitch + (intptr_t)r.Left * dBytes;
  static const uint8_t none = 0;
  PaintRowFn row = MemPaint_Select(type32, SRC_SOLID, op, 0, 0, 0);
  row(dRow, &none, &none, r.Right - r.Left, &c);
  /* A 16-bit store leaves every row the same: copy the first. (32-bit
   * pixels keep their own spare bytes.) */
  const uint8_t *first = dRow;
  // Operations that read the destination give different rows, so they must be computed one by one.
  const int same = op == OP_SET && !type32;
  for (int32_t j = r.Top + 1; j < r.Bottom; j++) {
    dRow += image->Pitch;
    if (same)
      memcpy(dRow, first, (size_t)(r.Right - r.Left) * 2);
    else
      row(dRow, &none, &none, r.Right - r.Left, &c);
  }
  return 0;
}

// Draws many short rows with one operation and one row routine, chosen once before the loop.
// Unlike FillMemImgBlended it leaves the colour untinted.
int FillMemImgSpans(MEMIMG *image, const PixelSpan *spans, int32_t count, int32_t originX,
                    int32_t originY, uint32_t colour, const DrawParams *params) {
  if (image->UsePalette || image->UseAlpha) return 1;
  if (!MemPaint_IsColourTarget(image)) return 0;
  PaintContext c;
  const int type32 = MemPaint_Prepare(&c, image, params);
  int op = MemPaint_ResolveOp(params, type32, SRC_SOLID, 0, 0, 0, &c);
  if (op < 0) return 0;
  if (op == OP_COPY) op = OP_SET;
  // Bits outside the pixel layout are dropped, since the row routines take the solid colour as a
  // finished pixel value.
  c.Solid = colour & (type32 ? 0xFFFFFFu : 0xFFFFu);
  c.BlendStep = 0;
  RectInt area = params->DrawArea;
  const RectInt bounds = {0, 0, image->Width, image->Height};
  ClipRectangle(&area, &bounds);
  const int32_t dBytes = type32 ? 4 : 2;
  static const uint8_t none = 0;
  const PaintRowFn row = MemPaint_Select(type32, SRC_SOLID, op, 0, 0, 0);
  for (int32_t i = 0; i < count; i++) {
    /* In 64 bits: an origin far from the spans must not wrap them inside. */
    const int64_t y = (int64_t)spans[i].Y - originY;
    int64_t left = (int64_t)spans[i].Left - originX, right = (int64_t)spans[i].Right - originX;
    // Top and left belong to the area, bottom and right do not. Spans that are empty, reversed or
    // wholly outside are passed over, so their order and content need no preparation.
    if (y < area.Top || y >= area.Bottom) continue;
    if (left < area.Left) left = area.Left;
    if (right > area.Right) right = area.Right;
    if (left >= right) continue;
    uint8_t *d = (uint8_t *)image->Pixels + (intptr_t)y * image->Pitch + (intptr_t)left * dBytes;
    // The 64-bit length fits the cast because both ends now lie within the clipped draw area.
    row(d, &none, &none, (int32_t)(right - left), &c);
  }
  return 0;
}
