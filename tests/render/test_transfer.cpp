/*
 * test_transfer.cpp - TransferPixels between the layouts it knows. Every
 * expected value is worked out here from the conversion formulas (direct
 * formulas, the general per-channel rule, dithering, keys), never by
 * calling the code under test.
 */
#include <doctest/doctest.h>

#include <string.h>

#include <functional>
#include <vector>

#include "render/transfer.h"

typedef std::vector<uint32_t> Pixels;

// The struct is zeroed before the masks are applied, so no stack garbage can reach a test through
// a field. Green in 565 has 6 bits, the other colours 5.
static ColorFormat Fmt(int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  ColorFormat f;
  memset(&f, 0, sizeof(f));
  SetFormatFromMasks(&f, bits, r, g, b, a);
  return f;
}

static const ColorFormat k565 = Fmt(16, 0xF800, 0x07E0, 0x001F, 0);
// k555 and k1555 share their colour masks and differ only in bit 15: spare here, alpha there. That
// alone decides which expected formula applies to them below.
static const ColorFormat k555 = Fmt(16, 0x7C00, 0x03E0, 0x001F, 0);
static const ColorFormat k1555 = Fmt(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
static const ColorFormat k4444 = Fmt(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
static const ColorFormat k888 = Fmt(24, 0xFF0000, 0xFF00, 0xFF, 0);
static const ColorFormat kX888 = Fmt(32, 0xFF0000, 0xFF00, 0xFF, 0); /* spare 0xFF000000 */
static const ColorFormat kA888 = Fmt(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);

/* An 8-bit palette whose entry i is 0x00RRGGBB = i * 0x010305 (mod 2^24). */
static ColorFormat Palette() {
  ColorFormat f;
  memset(&f, 0, sizeof(f));
  SetPalette8Format(&f);
  for (int i = 0; i < 256; i++) {
    // The low bytes carry into the higher ones: entry 77 is 0x4DE881, its blue 385 leaving 0x81
    // and adding 1 to green. Entries 254 and 255 pass 24 bits, so the mask is needed; 255 becomes
    // 0x0201FB.
    uint32_t e = (uint32_t)i * 0x010305u & 0xFFFFFF;
    // The table holds blue first, then green, then red.
    f.ColorTable[i][0] = e & 0xFF, f.ColorTable[i][1] = (e >> 8) & 0xFF,
    f.ColorTable[i][2] = (e >> 16) & 0xFF;
  }
  return f;
}
static const ColorFormat kPal = Palette();
static uint32_t Entry(uint32_t i) { return i * 0x010305u & 0xFFFFFF; }

/* ---- reference formulas ------------------------------------------------ */

static uint32_t Ch(uint32_t v, uint32_t mask) {
  // Moves the mask down to bit 0 and the value with it: Ch(0x1234, 0x07E0) is 0x91 & 0x3F = 0x11.
  // The test for a zero mask keeps the loop from running forever; such a channel reads as 0.
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, s++;
  return (v >> s) & mask;
}
// Cuts the low bits without rounding: 0x123456 gives 2, 13 and 10, packed as 0x11AA.
static uint32_t To565(uint32_t c) {
  return (Ch(c, 0xFF0000) >> 3) << 11 | (Ch(c, 0xFF00) >> 2) << 5 | Ch(c, 0xFF) >> 3;
}
// Bit 15 stays 0 here; callers add 0x8000 where the target sets it.
static uint32_t To555(uint32_t c) {
  return (Ch(c, 0xFF0000) >> 3) << 10 | (Ch(c, 0xFF00) >> 3) << 5 | Ch(c, 0xFF) >> 3;
}
/* The general rule's widening and narrowing of one channel. */
static uint32_t Fit(uint32_t v, int from, int to) {
  // Narrowing drops the low bits, and equal widths pass through unchanged.
  if (to <= from) return v >> (from - to);
  int d = to - from;
  // The shifted value gets a share of the new low bits in proportion to its size, so 0 stays 0 and
  // full stays full. From 5 to 8 bits, 31 gives 248 + 7 = 255 and 16 gives 128 + 3 = 131. `from`
  // must not be 0, or this divides by zero.
  return (v << d) + v * ((1u << d) - 1) / ((1u << from) - 1);
}

/* ---- harness ----------------------------------------------------------- */

struct Request {
  // The formats are only pointed to and must outlive the request. The pixel count must be a
  // multiple of `width`, since Run takes the height from their quotient and sizes its buffers by
  // it. An empty `options` leaves the defaults of Run.
  const ColorFormat *src, *dst;
  Pixels pixels; /* source values, one row of `width` (or more rows) */
  int width;
  std::function<void(PixelTransfer &)> options;
};

// Pixels are read and written a byte at a time, lowest first, so one pair of helpers serves 1 to 4
// bytes per pixel, the unaligned 3-byte ones included.
static uint32_t Get(const unsigned char *p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; i++) v |= (uint32_t)p[i] << (8 * i);
  return v;
}
static void Put(unsigned char *p, int n, uint32_t v) {
  for (int i = 0; i < n; i++) p[i] = (unsigned char)(v >> (8 * i));
}

/* Runs the transfer of the whole source into a destination prefilled with
 * 0xA5 bytes; returns its result and the destination values. */
static int Run(const Request &q, Pixels *out, uint32_t fill = 0xA5A5A5A5) {
  int sb = q.src->BytesPerPixel, db = q.dst->BytesPerPixel;
  int w = q.width, h = (int)q.pixels.size() / w;
  std::vector<unsigned char> src((size_t)w * h * sb), dst((size_t)w * h * db);
  for (size_t i = 0; i < q.pixels.size(); i++) Put(&src[i * sb], sb, q.pixels[i]);
  // Put cuts the fill to the pixel size, so an untouched 16-bit pixel reads back as 0xA5A5.
  for (size_t i = 0; i < (size_t)w * h; i++) Put(&dst[i * db], db, fill);
  PixelTransfer t;
  // Zeroing turns every option off and puts the rectangle and the destination at 0,0; the tests
  // set only what they need.
  memset(&t, 0, sizeof(t));
  // Pitches count bytes, not pixels, and rows here have no padding.
  t.Dest = dst.data(), t.DestPitch = w * db, t.DestFormat = q.dst;
  t.Src = src.data(), t.SrcPitch = w * sb, t.SrcFormat = q.src;
  t.Right = w, t.Bottom = h;
  // Options run after the defaults so that they can replace them, as the empty rectangle test does
  // with Right.
  if (q.options) q.options(t);
  int r = TransferPixels(&t);
  // The destination is read back whatever the result, which lets a test check that a refused
  // transfer wrote nothing.
  out->clear();
  for (size_t i = 0; i < (size_t)w * h; i++) out->push_back(Get(&dst[i * db], db));
  return r;
}

// The expected value depends on the source value alone, so position-dependent work such as
// dithering and mirroring has tests of its own.
struct Case {
  const char *name;
  Request q;
  std::function<uint32_t(uint32_t)> expect; /* from the source value */
};

// Includes the key colour magenta, and 0x070F1F, whose channels end in ones: rounding instead of
// cutting would turn its red 0x07 into 1 in 5 bits.
static const Pixels kRgb = {0x000000, 0xFFFFFF, 0x123456, 0xFF00FF, 0x84C3E7, 0x070F1F};
// Read as either 565 or 555. 0xF81F is magenta in 565, and 0x0060 has green 3, an odd value that
// shows what happens to the low green bit.
static const Pixels k16 = {0x0000, 0xFFFF, 0x1234, 0xF81F, 0x07E0, 0x8421, 0x0060};
static const Pixels kIdx = {0, 1, 2, 77, 200, 255};

// The key is given as 0xRRGGBB even when the source is 565 or a palette.
static void KeyMagenta(PixelTransfer &t) { t.KeyToAlpha = 1, t.KeyColor = 0xFF00FF; }

TEST_CASE("direct formulas for the pairs met when loading into 16- and 32-bit targets") {
  const Case cases[] = {
      {"24 888 -> 32 888 with alpha",
       {&k888, &kA888, kRgb, 6, {}},
       [](uint32_t v) { return v | 0xFF000000; }},
      {"24 888 -> 565", {&k888, &k565, kRgb, 6, {}}, To565},
      {"24 888 -> 555 sets bit 15",
       {&k888, &k555, kRgb, 6, {}},
       [](uint32_t v) { return 0x8000 | To555(v); }},
      {"8 -> 32 888 without alpha",
       {&kPal, &kX888, kIdx, 6, {}},
       [](uint32_t i) { return Entry(i) | 0xFF000000; }},
      {"8 -> 555",
       {&kPal, &k555, kIdx, 6, {}},
       [](uint32_t i) { return 0x8000 | To555(Entry(i)); }},
      {"8 -> 565", {&kPal, &k565, kIdx, 6, {}}, [](uint32_t i) { return To565(Entry(i)); }},
      {"32 888 -> 565", {&kX888, &k565, kRgb, 6, {}}, To565},
      {"555 -> 565 repeats the low green bit",
       {&k555, &k565, k16, 7, {}},
       [](uint32_t v) {
         // Green 3 becomes 7. The general rule would give 6, since it adds the extra 1 only at 31,
         // so this case tells the two apart.
         uint32_t g = Ch(v, 0x03E0);
         return Ch(v, 0x7C00) << 11 | (g << 1 | (g & 1)) << 5 | Ch(v, 0x1F);
       }},
      {"565 -> 32 888 leaves the top byte 0",
       {&k565, &kX888, k16, 7, {}},
       [](uint32_t v) { return Ch(v, 0xF800) << 19 | Ch(v, 0x07E0) << 10 | Ch(v, 0x1F) << 3; }},
      {"565 -> 555 leaves bit 15 0",
       {&k565, &k555, k16, 7, {}},
       [](uint32_t v) { return Ch(v, 0xF800) << 10 | (Ch(v, 0x07E0) >> 1) << 5 | Ch(v, 0x1F); }},
      {"565 -> 24 888",
       {&k565, &k888, k16, 7, {}},
       [](uint32_t v) { return Ch(v, 0xF800) << 19 | Ch(v, 0x07E0) << 10 | Ch(v, 0x1F) << 3; }},
      {"key: 8 -> 32 888 alpha",
       {&kPal, &kA888, kIdx, 6, [](PixelTransfer &t) { t.KeyToAlpha = 1, t.KeyColor = Entry(77); }},
       [](uint32_t i) { return i == 77 ? Entry(i) : Entry(i) | 0xFF000000; }},
      {"key: 8 -> 1555",
       {&kPal, &k1555, kIdx, 6, [](PixelTransfer &t) { t.KeyToAlpha = 1, t.KeyColor = Entry(2); }},
       [](uint32_t i) { return To555(Entry(i)) | (i == 2 ? 0 : 0x8000); }},
      {"key: 565 -> 1555",
       {&k565, &k1555, k16, 7, KeyMagenta},
       [](uint32_t v) {
         // The key is compared after narrowing to 555, so colours that fall together there are
         // keyed together: 565 values 0xF81F and 0xF83F both become 0x7C1F and get alpha 0.
         uint32_t p = Ch(v, 0xF800) << 10 | (Ch(v, 0x07E0) >> 1) << 5 | Ch(v, 0x1F);
         return p == To555(0xFF00FF) ? p : p | 0x8000;
       }},
      {"key: 24 888 -> 32 888 alpha, magenta gets alpha 0",
       {&k888, &kA888, kRgb, 6, KeyMagenta},
       [](uint32_t v) { return v == 0xFF00FF ? v : v | 0xFF000000; }},
      {"key: 24 888 -> 1555",
       {&k888, &k1555, kRgb, 6, KeyMagenta},
       [](uint32_t v) { return To555(v) == To555(0xFF00FF) ? To555(v) : To555(v) | 0x8000; }},
  };
  for (const Case &c : cases) {
    CAPTURE(c.name);
    Pixels out;
    // A failed transfer ends the test case here, while the CHECKs below go on and report each
    // wrong pixel.
    REQUIRE(Run(c.q, &out) == 0);
    for (size_t i = 0; i < c.q.pixels.size(); i++) {
      CAPTURE(i);
      CHECK(out[i] == c.expect(c.q.pixels[i]));
    }
  }
}

/* The general rule without dithering, channel by channel. */
static uint32_t General(const ColorFormat &s, const ColorFormat &d, uint32_t v) {
  uint32_t r = Fit(Ch(v, s.RedBitmask), s.RedBits, d.RedBits);
  uint32_t g = Fit(Ch(v, s.GreenBitmask), s.GreenBits, d.GreenBits);
  uint32_t b = Fit(Ch(v, s.BlueBitmask), s.BlueBits, d.BlueBits);
  // A source without alpha counts as opaque and gets the target's full alpha, 15 for 4444. This
  // also keeps Fit from being called with 0 source bits.
  uint32_t a = s.AlphaBits ? Fit(Ch(v, s.AlphaBitmask), s.AlphaBits, d.AlphaBits)
                           : d.AlphaBitmask >> d.AlphaShift;
  if (!d.AlphaBits) a = 0;
  // Spare bits of the target come out as ones under this rule.
  return r << d.RedShift | g << d.GreenShift | b << d.BlueShift | a << d.AlphaShift |
         d.SpareBitmask;
}

TEST_CASE("the general rule scales channels so that full values stay full") {
  const Case cases[] = {
      {"565 -> 32 with alpha",
       {&k565, &kA888, k16, 7, {}},
       [](uint32_t v) { return General(k565, kA888, v); }},
      {"32 ARGB -> 4444",
       {&kA888, &k4444, {0x00000000, 0xFFFFFFFF, 0x80F01E3C, 0x7F0FE1C3}, 4, {}},
       [](uint32_t v) { return General(kA888, k4444, v); }},
      {"4444 -> 32 ARGB",
       {&k4444, &kA888, k16, 7, {}},
       [](uint32_t v) { return General(k4444, kA888, v); }},
      {"1555 -> 4444",
       {&k1555, &k4444, k16, 7, {}},
       [](uint32_t v) { return General(k1555, k4444, v); }},
      {"24 888 -> 4444 with key to alpha",
       {&k888, &k4444, kRgb, 6, KeyMagenta},
       [](uint32_t v) {
         // Here the key is matched on the full 24-bit source value. The mask clears only the alpha
         // digit, so magenta becomes 0x0F0F and keeps its colour.
         uint32_t p = General(k888, k4444, v);
         return v == 0xFF00FF ? p & 0x0FFF : p;
       }},
  };
  for (const Case &c : cases) {
    CAPTURE(c.name);
    Pixels out;
    REQUIRE(Run(c.q, &out) == 0);
    for (size_t i = 0; i < c.q.pixels.size(); i++) {
      CAPTURE(i);
      CHECK(out[i] == c.expect(c.q.pixels[i]));
    }
  }
  /* white 565 is white through the general rule, not through the direct formula */
  Pixels out;
  // The two transfers differ only in whether the target has alpha, and that selects the rule: 31
  // widens to 0xFF in the first and to 31 << 3 = 0xF8 in the second.
  Run({&k565, &kA888, {0xFFFF}, 1, {}}, &out);
  CHECK((out[0] & 0xFFFFFF) == 0xFFFFFFu);
  Run({&k565, &kX888, {0xFFFF}, 1, {}}, &out);
  CHECK(out[0] == 0x00F8FCF8u);
}

TEST_CASE("ordered dither of a flat grey into 5 bits repeats every 4 pixels and 4 rows") {
  // Cells 0 to 7 raise the channel and 8 to 15 do not: 7 gives 56 >> 4 = 3, below 4, while 8 gives
  // 4. Half the pixels are 17 and half 16, averaging 16.5, which is 0x84 / 8.
  const int M[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  Pixels grey(8 * 8, 0x848484);
  Pixels out;
  REQUIRE(Run({&k888, &k555, grey, 8, [](PixelTransfer &t) { t.Dither = DITHER_ORDERED; }}, &out) ==
          0);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      /* 0x84 >> 3 = 16, lost bits 4 of 3; +1 when 4 > (M * 8) >> 4 */
      uint32_t c = 16 + (4u > (uint32_t)(M[y & 3][x & 3] * 8) >> 4 ? 1 : 0);
      INFO(x, ",", y);
      CHECK(out[y * 8 + x] == (0x8000 | c << 10 | c << 5 | c));
    }
}

TEST_CASE("error-carry dither adds 1 each time the lost bits add up past the channel step") {
  // The results alternate 16, 17. With an odd width the second row starts on 17; a carry reset at
  // each row would start it on 16.
  Pixels grey(5 * 3, 0x848484); /* lost 4 of 8 each pixel */
  Pixels out;
  REQUIRE(Run({&k888, &k555, grey, 5, [](PixelTransfer &t) { t.Dither = DITHER_CARRY; }}, &out) ==
          0);
  uint32_t sum = 0;
  for (size_t i = 0; i < grey.size(); i++) {
    uint32_t c = 16;
    sum += 4;
    if (sum > 7) c++, sum &= 7; /* carried across rows too */
    CHECK(out[i] == (0x8000 | c << 10 | c << 5 | c));
  }
}

TEST_CASE("alpha sources, red as alpha and zero colour") {
  ColorFormat grey;
  SetGrey8Format(&grey);
  std::vector<unsigned char> alphaImage = {0, 0x40, 0x80, 0xFF};
  Pixels out;
  // Captures by reference, so the alpha bytes and their format must live until Run returns. The
  // pitch of 4 is one row of 8-bit values.
  auto withAlpha = [&](PixelTransfer &t) {
    t.AlphaSrc = alphaImage.data(), t.AlphaPitch = 4, t.AlphaFormat = &grey;
  };
  const Pixels rgb = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  REQUIRE(Run({&k888, &kA888, rgb, 4, withAlpha}, &out) == 0);
  for (int i = 0; i < 4; i++) CHECK(out[i] == (rgb[i] | (uint32_t)alphaImage[i] << 24));

  /* into 4444 the alpha image's red is narrowed like a colour channel */
  REQUIRE(Run({&k888, &k4444, rgb, 4, withAlpha}, &out) == 0);
  // General fills in opaque alpha for a source without any, so that digit is masked off before the
  // image's own goes in: 0x40 gives 4.
  for (int i = 0; i < 4; i++)
    CHECK(out[i] ==
          ((General(k888, k4444, rgb[i]) & 0x0FFF) | (uint32_t)(alphaImage[i] >> 4) << 12));

  REQUIRE(Run({&k888, &kA888, rgb, 4, [](PixelTransfer &t) { t.RedAsAlpha = 1; }}, &out) == 0);
  for (int i = 0; i < 4; i++) CHECK(out[i] == (rgb[i] | (rgb[i] >> 16) << 24));

  REQUIRE(Run({&k888, &kA888, rgb, 4, [](PixelTransfer &t) { t.RedAsAlpha = 1, t.ZeroColor = 1; }},
              &out) == 0);
  // The alpha still comes from the source's red although the colour is written as 0: 0x102030
  // gives 0x10000000.
  for (int i = 0; i < 4; i++) CHECK(out[i] == (rgb[i] >> 16) << 24);
}

TEST_CASE("same layouts: copies, mirror, skip key, key to alpha, 8-bit indices") {
  Pixels out;
  SUBCASE("mirror writes A B C as C B A") {
    REQUIRE(Run({&k565, &k565, {0xA, 0xB, 0xC}, 3, [](PixelTransfer &t) { t.Mirror = 1; }}, &out) ==
            0);
    CHECK(out == Pixels{0xC, 0xB, 0xA});
    /* through the general rule too */
    REQUIRE(Run({&k888,
                 &k565,
                 {0x0000FF, 0x00FF00, 0xFF0000},
                 3,
                 [](PixelTransfer &t) { t.Mirror = 1; }},
                &out) == 0);
    CHECK(out == Pixels{0xF800, 0x07E0, 0x001F});
  }
  SUBCASE("skip key leaves pixels of the key untouched") {
    REQUIRE(Run({&k565,
                 &k565,
                 {1, 2, 1, 3},
                 4,
                 [](PixelTransfer &t) { t.SkipKey = 1, t.KeyColor = 0xFFFF0001; }},
                &out) == 0);
    CHECK(out == Pixels{0xA5A5, 2, 0xA5A5, 3}); /* key cut to 16 bits */
    REQUIRE(Run({&k888,
                 &k565,
                 {0x123456, 0xFF00FF},
                 2,
                 [](PixelTransfer &t) { t.SkipKey = 1, t.KeyColor = 0xFF00FF; }},
                &out) == 0);
    CHECK(out == Pixels{To565(0x123456), 0xA5A5});
  }
  SUBCASE("key to alpha between the same colour layout") {
    // The top byte of the source takes no part in the comparison: 0x77FF00FF matches the key and
    // its 0x77 is not carried over.
    REQUIRE(Run({&kX888, &kA888, {0x00FF00FF, 0x00123456, 0x77FF00FF}, 3, KeyMagenta}, &out) == 0);
    CHECK(out == Pixels{0x00FF00FF, 0xFF123456, 0x00FF00FF});
  }
  SUBCASE("8-bit copy returns the highest index") {
    // Success is therefore not always 0: for 8-bit copies the result is an index, and only -1
    // means refusal.
    REQUIRE(Run({&kPal, &kPal, {3, 200, 7}, 3, {}}, &out) == 200);
    CHECK(out == Pixels{3, 200, 7});
  }
  SUBCASE("8-bit destination with a 16-bit source is refused") {
    CHECK(Run({&k565, &kPal, {1, 2}, 2, {}}, &out) == -1);
  }
  SUBCASE("an empty rectangle is refused and writes nothing") {
    CHECK(Run({&k565, &k565, {1, 2}, 2, [](PixelTransfer &t) { t.Right = t.Left; }}, &out) == -1);
    CHECK(out == Pixels{0xA5A5, 0xA5A5});
  }
}

TEST_CASE("a rectangle inside larger blocks lands at the destination position") {
  /* 4 x 3 source of 16-bit values y * 16 + x; copy (1,1)-(3,3) to (2,0) of a 5 x 2 block */
  std::vector<uint16_t> src(12), dst(10, 0);
  for (int i = 0; i < 12; i++) src[i] = (uint16_t)((i / 4) * 16 + i % 4);
  PixelTransfer t;
  memset(&t, 0, sizeof(t));
  t.Dest = dst.data(), t.DestPitch = 10, t.DestFormat = &k565;
  t.Src = src.data(), t.SrcPitch = 8, t.SrcFormat = &k555;
  // Right and Bottom are exclusive, so 2 x 2 pixels are copied. DestY stays 0 from the memset. The
  // zeros expected around them show that nothing outside the target area is written.
  t.DestX = 2, t.Left = 1, t.Top = 1, t.Right = 3, t.Bottom = 3;
  REQUIRE(TransferPixels(&t) == 0);
  /* 555 -> 565: 0x21 has green 1 and blue 1, so green becomes 1 << 1 | 1 */
  CHECK(dst == std::vector<uint16_t>{0, 0, 0x11, 0x12, 0, 0, 0, 0x61, 0x62, 0});
}
