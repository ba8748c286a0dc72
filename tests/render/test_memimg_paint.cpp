/*
 * test_memimg_paint.cpp - PaintMemImg and FillMemImgBlended against a
 * per-pixel reference written here from the blend formulas: each channel on
 * its own, no tables, no carry masks (add and subtract are described per
 * channel: green and red lose their lowest bit before the sum, saturation
 * per channel, the low bits ORed back for scaled sources).
 */
#include <doctest/doctest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "render/memimg.h"

namespace {

/* The parameters every call below draws with. */
DrawParams P;

// White brightness means no tint. The draw area is empty, so a caller has to set DrawArea before
// it draws with these parameters.
DrawParams PlainParams() {
  DrawParams p = {{0, 0, 0, 0}, BLEND_NONE, 0, 0xFFFFFF};
  return p;
}

// The main test loops over these as the integers 0 to 2, so a new kind also needs a higher loop
// limit there.
enum { PLAIN, ALPHA, PALETTE };

// Channels are in the order red, green, blue, the order Split and Join rely on.
struct Chans {
  int c[3];
};

// In 16-bit pixels green, channel 1, has six bits and the others five. The saturation limit is
// derived from this: 63 for green and 31 for red and blue.
int Width(bool t32, int ch) { return t32 ? 8 : ch == 1 ? 6 : 5; }

// Takes a pixel apart by fixed positions. Bits above the colour, such as the top byte of a 32-bit
// pixel, are dropped, so RefPixel has to carry them separately.
Chans Split(bool t32, uint32_t p) {
  Chans r;
  if (t32)
    r = {{(int)(p >> 16 & 255), (int)(p >> 8 & 255), (int)(p & 255)}};
  else
    r = {{(int)(p >> 11 & 31), (int)(p >> 5 & 63), (int)(p & 31)}};
  return r;
}

// The inverse of Split. Nothing is masked, so each channel must already be in range or it would
// spill into its neighbour. The top byte comes out as 0.
uint32_t Join(bool t32, const Chans &k) {
  return t32 ? (uint32_t)(k.c[0] << 16 | k.c[1] << 8 | k.c[2])
             : (uint32_t)(k.c[0] << 11 | k.c[1] << 5 | k.c[2]);
}

// Rounds down for negative numbers too, where plain integer division would cut toward zero; d must
// be positive. For example -1 over 256 gives -1 and not 0, which matters whenever the source
// channel is darker than the destination.
int FloorDiv(long long n, long long d) { return (int)(n >= 0 ? n / d : -((-n + d - 1) / d)); }

// One combination of the drawing options. The mmx flag is handed to BuildBlendTables by SetState,
// and RefPixel uses it to choose between exact and low-bit-losing saturation.
struct Setup {
  bool t32;
  int src;
  int mode, value;
  uint32_t bright;
  bool trans, mmx;
  bool blendImg;
};

/* One destination pixel after drawing source value `raw` (index for
 * palettes) over it; `w` is the blend-image weight. Returns false when the
 * pixel is left alone. */
bool RefPixel(const Setup &S, uint32_t d, uint32_t raw, const uint32_t *palette,
              uint32_t transColor, int w, uint32_t *out) {
  int mode = S.mode, value = S.value;
  // Modes 0 to 4 have formulas here. The tests pass 8 and 9 to prove that an unknown mode leaves
  // the destination as it was.
  if (mode > 4) return false;
  // Mode 4 is not in this condition because its formula does not use the value at all.
  if ((mode == 1 || mode == 2 || mode == 3) && value == 0) return false;
  // Full strength becomes a copy. The blend formula divides by 256, so a weight of 255 would turn
  // 255 over black into 254.
  if (mode == 1 && value == 255) mode = 0;
  uint32_t s;
  int a = 255;
  if (S.src == PALETTE) {
    s = palette[raw];
  } else if (S.src == ALPHA) {
    // A 16-bit alpha source keeps its colour in the low half and alpha in bits 16 to 23. The byte
    // above is ignored, and MakeSource fills it with 0xAB to show that.
    s = raw & (S.t32 ? 0xFFFFFF : 0xFFFF);
    a = S.t32 ? (int)(raw >> 24) : (int)(raw >> 16 & 255);
  } else {
    s = raw;
  }
  // Multiply is the exception: a pixel of alpha 0 is still drawn there, and the formula below
  // turns its colour to black.
  if (S.trans && mode != 4 && S.src == ALPHA && a == 0) return false;
  // The comparison uses the stored value, so for a palette image it is the index that is
  // transparent, not the colour it leads to.
  if (S.trans && S.src != ALPHA && raw == transColor) return false;
  bool tint = (S.bright & 0xFFFFFF) != 0xFFFFFF;
  // The top byte of a 32-bit destination survives the channel formulas. The two early returns
  // below build their result without it.
  uint32_t spare = S.t32 ? d & 0xFF000000 : 0;
  // This case copies the stored pixel whole, including a 32-bit pixel's top byte. An alpha source
  // lands here only with transparency off, and on a 16-bit screen its alpha byte is cut away.
  if (mode == 0 && !tint && !S.blendImg &&
      (S.src != ALPHA || !S.trans)) { /* plain copy of the pixel */
    *out = S.src == PALETTE ? s : S.t32 ? raw : (raw & 0xFFFF);
    return true;
  }
  Chans sc = Split(S.t32, s), dc = Split(S.t32, d), r;
  int br[3] = {(int)(S.bright >> 16 & 255), (int)(S.bright >> 8 & 255), (int)(S.bright & 255)};
  // Tinting comes after the transparency test, so darkening a pixel can never make it transparent.
  // The product is divided by 255 and cut: 255 at brightness 0x80 gives 128.
  if (tint)
    for (int i = 0; i < 3; i++) sc.c[i] = sc.c[i] * br[i] / 255;
  uint32_t sT = Join(S.t32, sc);
  if (mode == 1 && value == 128 && S.src != ALPHA && !S.blendImg) {
    // Each half is masked to remove the bit that shifting pushed in from the channel above.
    // Halving before adding means two odd values lose one: 255 with 255 gives 127 + 127 = 254. The
    // top byte becomes 0.
    uint32_t m = S.t32 ? 0x7F7F7F : 0x7BEF;
    *out = ((sT >> 1) & m) + ((d >> 1) & m);
    return true;
  }
  for (int i = 0; i < 3; i++) {
    int sv = sc.c[i], dv = dc.c[i], max = (1 << Width(S.t32, i)) - 1;
    // The weight is kept as a fraction W / den and divided once at the end. Rounding after each
    // factor would give other results when alpha, image weight and value combine.
    long long W = 1, den = 1;
    switch (mode) {
      case 0:
        if (S.blendImg) W *= w, den *= 256;
        // A fully opaque pixel keeps weight 1 only when there is no blend image. With one, alpha
        // 255 counts as 255/256 like any other alpha.
        if (S.src == ALPHA && !(a == 255 && !S.blendImg)) W *= a, den *= 256;
        r.c[i] = dv + FloorDiv(W * (sv - dv), den);
        break;
      case 1:
        if (!S.t32 && S.src != ALPHA && !S.blendImg) {
          // Plain and palette pixels on a 16-bit screen use a weight of 0 to 63. A value of 200
          // gives 50, so the result is (50 * source + 13 * destination) / 63.
          int k = value / 4;
          r.c[i] = (k * sv + (63 - k) * dv) / 63;
          break;
        }
        if (S.blendImg) W *= w, den *= 256;
        if (S.src == ALPHA) W *= a, den *= 256;
        W *= value, den *= 256;
        // With value 200, source 0 and destination 100 the change is -20000 / 256, floored to -79,
        // which leaves 21. Cutting toward zero would leave 22.
        r.c[i] = dv + FloorDiv(W * (sv - dv), den);
        break;
      case 2:
      case 3: {
        bool full = value == 255 && (S.src != ALPHA || a == 255);
        // The source's share is found first. Partial alpha multiplies by value and alpha and
        // divides by 65536: 200 * 128 * 255 gives 99. Otherwise the value alone scales it over
        // 255.
        int t = S.src == ALPHA && a != 255 ? value * a * sv / 65536 : sv * value / 255;
        bool scaled = value != 255 || S.src == ALPHA;
        // An alpha source always counts as scaled, so even its opaque pixels miss this branch,
        // which is for plain and palette images on 32-bit screens.
        if (full && !scaled && S.mmx && S.t32) { /* exact saturation */
          int v = mode == 2 ? dv + t : dv - t;
          r.c[i] = v < 0 ? 0 : v > max ? max : v;
          break;
        }
        int low = i < 2 ? 1 : 0; /* red and green lose their lowest bit */
        // Clearing the low bit of both operands is what makes green 101 plus 100 come out as 200
        // and not 201. Blue has nothing cleared.
        int tv = t & ~low, dm = dv & ~low;
        int v = mode == 2 ? tv + dm : dm - tv;
        bool over = v > max || v < 0;
        r.c[i] = v > max ? max : v < 0 ? 0 : v;
        // The lost bit returns only when the channel did not saturate. Without that test a
        // subtraction clamped to 0 could end up as 1.
        if (scaled && !over) r.c[i] |= (t | dv) & low;
        break;
      }
      default: {
        // The shift is the channel's width, so the product is divided by 256, 64 or 32 and not by
        // the maximum: 255 times 255 gives 254, slightly below white.
        int shift = S.t32 ? 8 : i == 1 ? 6 : 5;
        r.c[i] = S.src == ALPHA && a != 255 ? (int)((long long)sv * dv * a >> (shift + 8))
                                            : sv * dv >> shift;
      }
    }
  }
  *out = Join(S.t32, r) | spare;
  return true;
}

/* Images of the table: source SW x SH, destination DW x DH. Narrow: a 6x4
 * source on 10x8; wide: 37x3 on 44x6 (AVX2 blocks hold 8 or 16 pixels). */
int SW = 6, SH = 4, DW = 10, DH = 8;

// MakeSource, MakeDest and the reference loops read these globals, so the sizes must be set before
// images are made and stay fixed until they have been compared.
void SetGeometry(bool wide) {
  SW = wide ? 37 : 6;
  SH = wide ? 3 : 4;
  DW = wide ? 44 : 10;
  DH = wide ? 6 : 8;
}

const struct {
  int path;
  const char *name;
} kPaths[] = {
    {MEMIMG_PATH_PORTABLE, "portable"},
    {MEMIMG_PATH_SSE2, "SSE2"},
    {MEMIMG_PATH_AVX2, "AVX2"},
};

/* Runs fn(wide) on both geometries for every path the processor has; a
 * missing path is reported, not passed. */
template <class Fn>
void ForEachPathAndGeometry(Fn fn) {
  for (const auto &path : kPaths) {
    // The chosen path is shared state that later paint calls follow, so it is set before the
    // callback runs. A non-zero result means this processor cannot run it.
    if (SetMemImgPath(path.path) != 0) {
      MESSAGE(path.name << " path skipped: this processor lacks it");
      continue;
    }
    CAPTURE(path.name);
    for (int wide = 0; wide < 2; wide++) {
      CAPTURE(wide);
      SetGeometry(wide != 0);
      fn(wide != 0);
    }
  }
  // Puts back the automatic choice and the narrow sizes, so the tests that follow do not inherit
  // the last path tried.
  SetMemImgPath(MEMIMG_PATH_BEST);
  SetGeometry(false);
}

// Makes a source whose content depends only on position and setup, so a failing case repeats
// exactly. The record is zeroed first because SetUpMemImg looks at what it is given.
void MakeSource(MEMIMG *m, const Setup &S, bool runs) {
  memset(m, 0, sizeof(*m));
  REQUIRE(SetUpMemImg(m, SW, SH, -1, 0, S.t32 ? MEMIMG_RGB32 : MEMIMG_RGB16, S.src == PALETTE,
                      S.src == ALPHA, 1) == 0);
  int bpp = GetMemImgBytesPerPixel(m);
  // Includes both ends of the range and their neighbours, where the opaque and transparent
  // shortcuts begin and end. A row is at least six pixels wide, so each row contains all six
  // values.
  static const uint8_t alphas[] = {0, 255, 128, 1, 254, 64};
  // The key has to be in place before the run table is built, since the runs of images without
  // alpha depend on it.
  m->TransColor = S.src == PALETTE ? 2 : S.t32 ? 0x00102030u : 0x1234u;
  for (int y = 0; y < SH; y++)
    for (int x = 0; x < SW; x++) {
      uint8_t *p = (uint8_t *)m->Pixels + y * m->Pitch + x * bpp;
      uint32_t seed = (uint32_t)(x * 2654435761u ^ y * 40503u) * 2246822519u;
      uint32_t v;
      if (S.src == PALETTE) {
        // The indices stay between 0 and 6, matching the count of 7 set below, and include the
        // transparent index 2.
        v = (x + y * SW) % 7;
      } else if (S.src == ALPHA) {
        uint32_t a = alphas[(x + y) % 6];
        v = S.t32 ? (seed & 0xFFFFFF) | a << 24 : (seed & 0xFFFF) | a << 16 | 0xAB000000;
      } else {
        // Every fifth diagonal holds the key colour. The bits of 0x5A in the top byte ensure that
        // no other 32-bit pixel equals the key by chance, as the key's top byte is 0.
        v = (x + y) % 5 == 0 ? m->TransColor : S.t32 ? seed | 0x5A000000 : seed & 0xFFFF;
        if (y == 1 && x == 3) v = S.t32 ? 0xFFC865 : 0xFFFF; /* bright pixels that carry */
      }
      memcpy(p, &v, (size_t)bpp);
    }
  if (S.src == PALETTE) {
    // The palette is written directly and not loaded, so the count has to be set by hand.
    m->PaletteCount = 7;
    for (int i = 0; i < 256; i++) {
      uint32_t e = (uint32_t)i * 0x9E3779B9u;
      if (S.t32)
        ((uint32_t *)m->Palette)[i] = e & 0xFFFFFF;
      else
        ((uint16_t *)m->Palette)[i] = (uint16_t)e;
    }
  }
  // The runs describe the finished pixels, so they are built last and then marked valid by hand.
  // Without them the same pixels must still be drawn alike, which the main test compares.
  if (runs) {
    BuildMemImgRuns(m);
    m->RunsValid = 1;
  }
}

// The value starts at 0, so for one- and two-byte pixels the upper bytes stay clear. Copying into
// the lowest bytes relies on little-endian order.
uint32_t Get(const MEMIMG &m, int x, int y, int bpp) {
  uint32_t v = 0;
  memcpy(&v, (const uint8_t *)m.Pixels + y * m.Pitch + x * bpp, (size_t)bpp);
  return v;
}

// The pattern depends only on x and y. A second call therefore gives an identical image, which the
// tests use as the picture before drawing.
void MakeDest(MEMIMG *d, bool t32) {
  REQUIRE(CreateScreenMemImg(d, DW, DH, t32) == 0);
  for (int y = 0; y < DH; y++)
    for (int x = 0; x < DW; x++) {
      uint32_t v = (uint32_t)(x * 7919 + y * 104729) * 2654435761u;
      memcpy((uint8_t *)d->Pixels + y * d->Pitch + x * (t32 ? 4 : 2), &v, t32 ? 4 : 2);
    }
}

void SetState(const Setup &S, RectInt area) {
  P = PlainParams();
  P.BlendMode = S.mode;
  P.BlendValue = S.value;
  P.BrightColor = S.bright;
  P.DrawArea = area;
  // The tables are rebuilt only when missing or made for the other saturation variant. A caller
  // that needs a certain blend ramp must set it after this call.
  if (!BlendTables.Built || BlendTables.UseMmx != (int)S.mmx) BuildBlendTables(S.mmx);
}

}  // namespace

TEST_CASE("PaintMemImg matches the per-pixel reference") {
  ForEachPathAndGeometry([](bool wide) {
    static const int modes[] = {0, 1, 2, 3, 4, 8};
    // Picks the values where the formulas switch: 0 draws nothing in modes 1 to 3, 128 is the
    // halving shortcut and 255 is full strength. 1, 200 and 254 take the general route.
    static const int values[] = {0, 1, 128, 200, 254, 255};
    static const uint32_t brights[] = {0xFFFFFF, 0x80C040};
    /* Positions: inside, and past every edge of the draw area (narrow:
     * (2,1)-(9,7); wide: (2,1)-(41,5)). */
    static const int narrowPos[][2] = {{3, 2}, {-2, -1}, {6, 5}, {0, 4}, {5, 0}};
    static const int widePos[][2] = {{3, 1}, {-5, -1}, {9, 4}, {0, 2}, {6, 0}};
    const int(*pos)[2] = wide ? widePos : narrowPos;
    const RectInt area = wide ? RectInt{2, 1, 41, 5} : RectInt{2, 1, 9, 7};
    MEMIMG blendImage;
    memset(&blendImage, 0, sizeof(blendImage));
    REQUIRE(SetUpMemImg(&blendImage, SW, SH, -1, 0, MEMIMG_MONO8, 0, 0, 0) == 0);
    // The cast wraps sums above 255, so the wide image repeats through the range: x = 6 gives 300,
    // stored as 44.
    for (int y = 0; y < SH; y++)
      for (int x = 0; x < SW; x++)
        ((uint8_t *)blendImage.Pixels)[y * blendImage.Pitch + x] = (uint8_t)(x * 50 + y * 13);
    BuildBlendImageRamp(40, 200);
    uint8_t ramp[256];
    // Expected weights are read from this copy. SetState may rebuild the tables, so the copy is
    // written back before each paint, and the painter and the reference use the same ramp.
    memcpy(ramp, BlendTables.BlendImageRamp, 256);

    int cases = 0;
    for (int t32 = 0; t32 < 2; t32++)
      for (int src = 0; src < 3; src++)
        for (int mode : modes)
          for (int value : values)
            for (uint32_t bright : brights)
              for (int flags = 0; flags < 16; flags++) {
                // The four low bits of flags switch transparency, saturation variant, blend image
                // and run table, so 0 to 15 covers each combination.
                Setup S = {
                    t32 != 0,        src, mode, value, bright, (flags & 1) != 0, (flags & 2) != 0,
                    (flags & 4) != 0};
                bool runs = (flags & 8) != 0;
                // The reference looks at this flag only when adding or subtracting; in other modes
                // the case would repeat one already run.
                if (mode != 2 && mode != 3 && S.mmx) continue;
                MEMIMG source;
                MakeSource(&source, S, runs);
                uint32_t pal[256];
                for (int i = 0; i < 256; i++)
                  pal[i] =
                      S.t32 ? ((uint32_t *)source.Palette)[i] : ((uint16_t *)source.Palette)[i];
                for (int pi = 0; pi < 5; pi++) {
                  const int *p = pos[pi];
                  MEMIMG dest, before;
                  MakeDest(&dest, S.t32);
                  // Drawing changes dest, so the untouched twin supplies the old value of each
                  // pixel for the reference.
                  MakeDest(&before, S.t32);
                  SetState(S, area);
                  memcpy(BlendTables.BlendImageRamp, ramp, 256);
                  PaintMemImg(&dest, &source, p[0], p[1], S.trans,
                              S.blendImg ? &blendImage : nullptr, &P);
                  int bpp = S.t32 ? 4 : 2;
                  for (int y = 0; y < DH; y++)
                    for (int x = 0; x < DW; x++) {
                      uint32_t expect = Get(before, x, y, bpp);
                      // Converts the screen position to a source position. It is negative or too
                      // large where the image does not reach, and the condition below then expects
                      // the old pixel.
                      int sx = x - p[0], sy = y - p[1];
                      if (x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom &&
                          sx >= 0 && sx < SW && sy >= 0 && sy < SH) {
                        uint32_t raw = Get(source, sx, sy, GetMemImgBytesPerPixel(&source));
                        // The weight is looked up even without a blend image; the reference
                        // ignores it then.
                        int w = ramp[((uint8_t *)blendImage.Pixels)[sy * blendImage.Pitch + sx]];
                        uint32_t out;
                        // A false result leaves the expectation at the old pixel, so skipped
                        // pixels are checked as strictly as drawn ones.
                        if (RefPixel(S, expect, raw, pal, source.TransColor, w, &out))
                          expect = out & (S.t32 ? 0xFFFFFFFF : 0xFFFF);
                      }
                      uint32_t got = Get(dest, x, y, bpp);
                      // Details are captured only once a pixel differs, as this comparison runs
                      // for each pixel of every combination.
                      if (got != expect) {
                        CAPTURE(S.t32);
                        CAPTURE(S.src);
                        CAPTURE(S.mode);
                        CAPTURE(S.value);
                        CAPTURE(S.bright);
                        CAPTURE(S.trans);
                        CAPTURE(S.mmx);
                        CAPTURE(S.blendImg);
                        CAPTURE(runs);
                        CAPTURE(p[0]);
                        CAPTURE(p[1]);
                        CAPTURE(x);
                        CAPTURE(y);
                        CAPTURE(got);
                        CAPTURE(expect);
                        FAIL("pixel differs");
                      }
                    }
                  ReleaseMemImg(&dest);
                  ReleaseMemImg(&before);
                  cases++;
                }
                ReleaseMemImg(&source);
              }
    // Guards the loops themselves: a skip condition that dropped too many combinations would
    // otherwise let the test pass without drawing much.
    CHECK(cases > 1000);
    ReleaseMemImg(&blendImage);
  });
}

TEST_CASE("PaintMemImg: the design's worked examples") {
  MEMIMG d, s;
  REQUIRE(CreateScreenMemImg(&d, 1, 1, 1) == 0);
  REQUIRE(CreateScreenMemImg(&s, 1, 1, 1) == 0);
  RectInt all = {0, 0, 1, 1};
  struct Case {
    int mode, value, mmx;
    uint32_t src, dst, expect;
  } cases[] = {
      {1, 254, 0, 0xFFFFFF, 0x000000, 0xFDFDFD},     /* floor(254 * 255 / 256) = 253 */
      {1, 128, 0, 0xFFFFFFFF, 0xFF000000, 0x7F7F7F}, /* spare byte cleared */
      {2, 255, 1, 0xC86533, 0x646464, 0xFFC997},     /* (255, 201, 151) */
      {2, 255, 0, 0xC86533, 0x646464, 0xFFC897},     /* (255, 200, 151): green loses its low bit */
      {3, 255, 1, 0x102030, 0x0A3010, 0x001000},
  };
  for (const Case &c : cases) {
    CAPTURE(c.mode);
    CAPTURE(c.mmx);
    P = PlainParams();
    P.DrawArea = all;
    P.BlendMode = c.mode;
    P.BlendValue = c.value;
    // Rebuilt for each case because the two saturation variants are mixed in the list.
    BuildBlendTables(c.mmx);
    *(uint32_t *)s.Pixels = c.src;
    *(uint32_t *)d.Pixels = c.dst;
    PaintMemImg(&d, &s, 0, 0, 0, nullptr, &P);
    // Compares the whole word, top byte included. In the last case red is 10 - 16 and blue 16 -
    // 48, both held at 0, while green is 48 - 32 = 16.
    CHECK(*(uint32_t *)d.Pixels == c.expect);
  }
  /* A 32-bit image on a 16-bit screen draws nothing. */
  MEMIMG d16;
  REQUIRE(CreateScreenMemImg(&d16, 1, 1, 0) == 0);
  *(uint16_t *)d16.Pixels = 0x1234;
  P = PlainParams();
  P.DrawArea = all;
  PaintMemImg(&d16, &s, 0, 0, 0, nullptr, &P);
  CHECK(*(uint16_t *)d16.Pixels == 0x1234);
  ReleaseMemImg(&d16);
  ReleaseMemImg(&d);
  ReleaseMemImg(&s);
}

TEST_CASE("FillMemImgBlended matches the per-pixel reference") {
  ForEachPathAndGeometry([](bool wide) {
    static const int modes[] = {0, 1, 2, 3, 4, 9};
    static const int values[] = {0, 128, 77, 255};
    static const uint32_t brights[] = {0xFFFFFF, 0x80C040};
    const int right = wide ? 42 : 8; /* the area's right edge */
    const RectInt area = {1, 1, right, 7};
    /* corners out of order, reaching past the area */
    const RectInt rect = {right + 1, 5, 0, 2};
    for (int t32 = 0; t32 < 2; t32++)
      for (int mode : modes)
        for (int value : values)
          for (uint32_t bright : brights) {
            CAPTURE(t32);
            CAPTURE(mode);
            CAPTURE(value);
            CAPTURE(bright);
            // The fill is treated as a plain source of one colour, so the same reference serves
            // both functions.
            Setup S = {t32 != 0, PLAIN, mode, value, bright, false, false, false};
            MEMIMG dest, before;
            MakeDest(&dest, S.t32);
            MakeDest(&before, S.t32);
            SetState(S, area);
            uint32_t colour = t32 ? 0xC08040u : 0xA5F3u;
            CHECK(FillMemImgBlended(&dest, &rect, colour, &P) == 0);
            /* The fill's tint: channel x bright / 256. */
            Chans k = Split(S.t32, colour);
            int br[3] = {(int)(bright >> 16 & 255), (int)(bright >> 8 & 255), (int)(bright & 255)};
            // The fill divides by 256 where painting divides by 255, so 255 at brightness 0x80
            // becomes 127 here and 128 there.
            for (int i = 0; i < 3; i++) k.c[i] = k.c[i] * br[i] / 256;
            uint32_t tinted = Join(S.t32, k);
            // The tint is already in the colour. White brightness stops the reference from
            // applying it a second time.
            S.bright = 0xFFFFFF;
            int bpp = t32 ? 4 : 2;
            for (int y = 0; y < DH; y++)
              for (int x = 0; x < DW; x++) {
                uint32_t expect = Get(before, x, y, bpp);
                // Sorting the corners gives x from 0 to right + 1 and y from 2 to 5. The area then
                // cuts off column 0 and everything from its right edge on.
                if (x >= 1 && x < right && y >= 2 && y < 5) {
                  uint32_t out;
                  // A copying fill keeps the destination's top byte, while the reference's plain
                  // copy takes the source's. The two copying cases are therefore put together here
                  // by hand.
                  if (RefPixel(S, expect, tinted, nullptr, 0, 0, &out))
                    expect = (S.mode == 0 || (S.mode == 1 && S.value == 255))
                                 ? tinted | (expect & (t32 ? 0xFF000000 : 0))
                                 : out & (t32 ? 0xFFFFFFFF : 0xFFFF);
                }
                CAPTURE(x);
                CAPTURE(y);
                REQUIRE(Get(dest, x, y, bpp) == expect);
              }
            ReleaseMemImg(&dest);
            ReleaseMemImg(&before);
          }
    MEMIMG pal;
    memset(&pal, 0, sizeof(pal));
    REQUIRE(SetUpMemImg(&pal, 2, 2, -1, 0, MEMIMG_RGB32, 1, 0, 0) == 0);
    // A palette image cannot be filled with a blended colour: the call answers 1 and not 0. P
    // still holds the settings of the last loop pass.
    CHECK(FillMemImgBlended(&pal, nullptr, 0, &P) == 1);
    ReleaseMemImg(&pal);
  });
}

TEST_CASE("PaintMemImgScaled matches a nearest-sample reference") {
  ForEachPathAndGeometry([](bool wide) {
    /* Rectangles over the source: enlarged, shrunk, mirrored on either axis
     * or both, same size mirrored, and reaching past the draw area. */
    static const RectInt narrowRects[] = {
        {1, 1, 10, 8}, {3, 2, 6, 4}, {9, 1, 0, 7}, {2, 7, 8, 3}, {8, 5, 2, 1}, {-4, -3, 12, 11},
    };
    static const RectInt wideRects[] = {
        {1, 1, 44, 6}, {3, 2, 23, 4}, {43, 1, 0, 5}, {2, 5, 39, 2}, {38, 4, 1, 1}, {-9, -3, 50, 9},
    };
    const RectInt *rects = wide ? wideRects : narrowRects;
    // A small set that covers each source kind, both depths and modes 0 to 4; the full set of
    // combinations belongs to the unscaled test.
    static const Setup setups[] = {
        {true, PLAIN, 0, 0, 0xFFFFFF, true, false, false},
        {false, ALPHA, 1, 200, 0x80C040, true, false, true},
        {true, PALETTE, 2, 100, 0xFFFFFF, true, false, false},
        {false, PLAIN, 3, 255, 0xFFFFFF, false, false, true},
        {true, ALPHA, 4, 0, 0xFFFFFF, true, false, false},
    };
    const RectInt area = wide ? RectInt{1, 0, 42, 6} : RectInt{1, 0, 9, 7};
    MEMIMG blendImage;
    memset(&blendImage, 0, sizeof(blendImage));
    REQUIRE(SetUpMemImg(&blendImage, SW, SH, -1, 0, MEMIMG_MONO8, 0, 0, 0) == 0);
    for (int y = 0; y < SH; y++)
      for (int x = 0; x < SW; x++)
        ((uint8_t *)blendImage.Pixels)[y * blendImage.Pitch + x] = (uint8_t)(x * 40 + y * 21);
    for (const Setup &S : setups)
      for (int ri = 0; ri < 6; ri++) {
        const RectInt &rc = rects[ri];
        CAPTURE(S.src);
        CAPTURE(S.mode);
        CAPTURE(rc.Left);
        CAPTURE(rc.Right);
        CAPTURE(rc.Top);
        CAPTURE(rc.Bottom);
        MEMIMG source, dest, before;
        MakeSource(&source, S, false);
        MakeDest(&dest, S.t32);
        MakeDest(&before, S.t32);
        SetState(S, area);
        // Must follow SetState, which may rebuild the tables. The reference below reads its
        // weights straight from this ramp.
        BuildBlendImageRamp(30, 180);
        PaintMemImgScaled(&dest, &source, &rc, S.trans, S.blendImg ? &blendImage : nullptr, &P);
        // A right edge left of the left edge means mirrored in x, and likewise for y. The edges
        // are then sorted so that l, t, w and h describe an ordinary rectangle.
        bool mx = rc.Right < rc.Left, my = rc.Bottom < rc.Top;
        int l = mx ? rc.Right : rc.Left, t = my ? rc.Bottom : rc.Top;
        int w = mx ? rc.Left - rc.Right : rc.Right - rc.Left;
        int h = my ? rc.Top - rc.Bottom : rc.Bottom - rc.Top;
        int bpp = S.t32 ? 4 : 2;
        uint32_t pal[256];
        for (int i = 0; i < 256; i++)
          pal[i] = S.t32 ? ((uint32_t *)source.Palette)[i] : ((uint16_t *)source.Palette)[i];
        for (int y = 0; y < DH; y++)
          for (int x = 0; x < DW; x++) {
            uint32_t expect = Get(before, x, y, bpp);
            if (x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom && x >= l &&
                x < l + w && y >= t && y < t + h) {
              /* Source pixel i of the destination run: floor(i * 65536 / step). */
              long long stepX = ((long long)w << 16) / SW, stepY = ((long long)h << 16) / SH;
              int cx = (int)(((long long)(x - l) << 16) / stepX);
              int cy = (int)(((long long)(y - t) << 16) / stepY);
              // Keeps the index inside the source whatever the cut-off step yields.
              if (cx > SW - 1) cx = SW - 1;
              if (cy > SH - 1) cy = SH - 1;
              // The index is flipped after sampling, so a mirrored image picks the same source
              // pixels as an unmirrored one, in reverse order.
              if (mx) cx = SW - 1 - cx;
              if (my) cy = SH - 1 - cy;
              uint32_t raw = Get(source, cx, cy, GetMemImgBytesPerPixel(&source));
              int wgt =
                  BlendTables
                      .BlendImageRamp[((uint8_t *)blendImage.Pixels)[cy * blendImage.Pitch + cx]];
              uint32_t out;
              if (RefPixel(S, expect, raw, pal, source.TransColor, wgt, &out))
                expect = out & (S.t32 ? 0xFFFFFFFF : 0xFFFF);
            }
            CAPTURE(x);
            CAPTURE(y);
            REQUIRE(Get(dest, x, y, bpp) == expect);
          }
        ReleaseMemImg(&source);
        ReleaseMemImg(&dest);
        ReleaseMemImg(&before);
      }
    ReleaseMemImg(&blendImage);
  });
}

TEST_CASE("PaintMemImgScaled: from x1 = 100 to x2 = 36 draws 64 columns mirrored") {
  MEMIMG s, d;
  REQUIRE(CreateScreenMemImg(&s, 64, 1, 1) == 0);
  REQUIRE(CreateScreenMemImg(&d, 128, 1, 1) == 0);
  // Values start at 1, so source pixel 0 can be told from the cleared background.
  for (int x = 0; x < 64; x++) ((uint32_t *)s.Pixels)[x] = (uint32_t)x + 1;
  FillMemImg(&d, nullptr, 0);
  P = PlainParams();
  P.DrawArea = {0, 0, 128, 1};
  RectInt r = {100, 0, 36, 1};
  PaintMemImgScaled(&d, &s, &r, 0, nullptr, &P);
  for (int x = 0; x < 128; x++) {
    CAPTURE(x);
    // Column 99 shows source pixel 0, value 1, and column 36 shows source pixel 63, value 64.
    // Column 100 is the excluded edge and stays 0.
    CHECK(((uint32_t *)d.Pixels)[x] == (x >= 36 && x < 100 ? (uint32_t)(100 - x) : 0u));
  }
  RectInt empty = {5, 0, 5, 1};
  PaintMemImgScaled(&d, &s, &empty, 0, nullptr, &P); /* nothing, no crash */
  ReleaseMemImg(&s);
  ReleaseMemImg(&d);
}

namespace {

/* Signed distance of (px, py) from the edge a -> b, positive on the side of c. */
double EdgeDistance(const MemImgVertex &a, const MemImgVertex &b, const MemImgVertex &c, double px,
                    double py) {
  double ex = b.x - a.x, ey = b.y - a.y;
  // Which side c lies on fixes the sign, so the result does not depend on whether the vertices run
  // clockwise. The points a and b must differ, or the length below would be 0.
  double side = ex * (c.y - a.y) - ey * (c.x - a.x);
  double d = (ex * (py - a.y) - ey * (px - a.x)) / sqrt(ex * ex + ey * ey);
  return side > 0 ? d : -d;
}

}  // namespace

TEST_CASE("PaintMemImgTriangle: interior texels and untouched exterior") {
  /* Texture mappings whose gradients are whole numbers, so the texel of a
   * pixel centre is exact: identity shifted, mirrored, doubled. */
  struct Case {
    MemImgVertex v[3];
    bool textured;
  } cases[] = {
      {{{1, 1, 0, 0}, {31, 1, 30, 0}, {1, 21, 0, 20}}, true},
      {{{30, 2, 0, 0}, {2, 2, 28, 0}, {30, 20, 0, 18}}, true},  /* mirrored in x */
      {{{2, 2, 0, 0}, {16, 2, 28, 0}, {9, 22, 14, 20}}, true},  /* u doubled */
      {{{-10, 5, 0, 0}, {40, 0, 0, 0}, {15, 40, 0, 0}}, false}, /* past every edge */
  };
  MEMIMG tex;
  REQUIRE(CreateScreenMemImg(&tex, 32, 24, 1) == 0);
  // Each texel holds its own coordinates, y in the second byte and x in the lowest, so a wrong
  // pixel shows which texel was read.
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 32; x++)
      ((uint32_t *)((uint8_t *)tex.Pixels + y * tex.Pitch))[x] = (uint32_t)(y << 8 | x);
  const RectInt area = {0, 0, 32, 24};
  for (const Case &c : cases) {
    CAPTURE(c.v[0].x);
    CAPTURE(c.v[1].x);
    MEMIMG d;
    REQUIRE(CreateScreenMemImg(&d, 32, 24, 1) == 0);
    // The fill value matches neither a texel nor the flat colour, so any write outside the
    // triangle is visible.
    FillMemImg(&d, nullptr, 0xEEEEEEEE);
    P = PlainParams();
    P.DrawArea = area;
    PaintMemImgTriangle(&d, c.textured ? &tex : nullptr, c.v, 0, nullptr, 0x123456, &P);
    // Twice the signed area of the triangle, used as the divisor of the affine map. Its sign
    // follows the vertex order and cancels out there.
    double D = (double)(c.v[1].x - c.v[0].x) * (c.v[2].y - c.v[0].y) -
               (double)(c.v[2].x - c.v[0].x) * (c.v[1].y - c.v[0].y);
    int inside = 0;
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 32; x++) {
        double cx = x + 0.5, cy = y + 0.5;
        double e0 = EdgeDistance(c.v[0], c.v[1], c.v[2], cx, cy);
        double e1 = EdgeDistance(c.v[1], c.v[2], c.v[0], cx, cy);
        double e2 = EdgeDistance(c.v[2], c.v[0], c.v[1], cx, cy);
        // The smallest of the three distances is positive only for a point inside all three edges.
        double m = e0 < e1 ? (e0 < e2 ? e0 : e2) : (e1 < e2 ? e1 : e2);
        uint32_t got = ((uint32_t *)((uint8_t *)d.Pixels + y * d.Pitch))[x];
        CAPTURE(x);
        CAPTURE(y);
        // The band of 0.75 around the edges is left unchecked, so the test does not dictate which
        // border pixels are filled. Half a pixel's diagonal is about 0.71, so pixels beyond the
        // band lie wholly outside or wholly inside.
        if (m < -0.75) {
          CHECK(got == 0xEEEEEEEE);
        } else if (m > 0.75) {
          inside++;
          if (!c.textured) {
            CHECK((got & 0xFFFFFF) == 0x123456);
            continue;
          }
          /* Affine map from the vertices, at the pixel centre. */
          double ox = cx - c.v[0].x, oy = cy - c.v[0].y;
          double dx1 = c.v[1].x - c.v[0].x, dy1 = c.v[1].y - c.v[0].y;
          double dx2 = c.v[2].x - c.v[0].x, dy2 = c.v[2].y - c.v[0].y;
          double du1 = c.v[1].u - c.v[0].u, du2 = c.v[2].u - c.v[0].u;
          double dv1 = c.v[1].v - c.v[0].v, dv2 = c.v[2].v - c.v[0].v;
          // Solves for u from the two edge vectors. In the mirrored case D is -504 and the formula
          // reduces to u = -ox: pixel x = 20 has ox = -9.5, so u = 9.5 and texel 9 is expected.
          double u = c.v[0].u + ((du1 * dy2 - du2 * dy1) * ox + (du2 * dx1 - du1 * dx2) * oy) / D;
          double v = c.v[0].v + ((dv1 * dy2 - dv2 * dy1) * ox + (dv2 * dx1 - dv1 * dx2) * oy) / D;
          // With u doubled the coordinate falls exactly on a texel border: x = 5 gives ox = 3.5
          // and u = 7. The whole-number gradients keep this exact, so rounding down is still
          // unambiguous.
          CHECK(got == ((uint32_t)floor(v) << 8 | (uint32_t)floor(u)));
        }
      }
    // Shows that the inner check really ran; a triangle lying entirely in the unchecked band would
    // pass without testing anything.
    CHECK(inside > 50);
    ReleaseMemImg(&d);
  }

  /* Three vertices on one line draw nothing. */
  MEMIMG d;
  REQUIRE(CreateScreenMemImg(&d, 32, 24, 1) == 0);
  FillMemImg(&d, nullptr, 0);
  // The area is 10 * 15 - 30 * 5 = 0, so the gradients have no divisor. P keeps the draw area and
  // plain mode of the last case.
  MemImgVertex line[3] = {{0, 0, 0, 0}, {10, 5, 3, 3}, {30, 15, 5, 5}};
  PaintMemImgTriangle(&d, nullptr, line, 0, nullptr, 0xFFFFFF, &P);
  bool untouched = true;
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 32; x++)
      untouched = untouched && ((uint32_t *)((uint8_t *)d.Pixels + y * d.Pitch))[x] == 0;
  CHECK(untouched);
  ReleaseMemImg(&d);
  ReleaseMemImg(&tex);
}
