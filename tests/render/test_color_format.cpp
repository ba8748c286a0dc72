/*
 * test_color_format.cpp - format presets, formats from masks, composing and
 * re-packing pixels, GraphImage blocks and alpha companion names.
 */
#include <doctest/doctest.h>

#include <string.h>

#include <string>

#include "render/color_format.h"

// Clears the whole record before the masks go in, so a field that SetFormatFromMasks left alone
// would read as 0 and not as stack contents.
static ColorFormat Masks(int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  ColorFormat f;
  memset(&f, 0, sizeof(f));
  SetFormatFromMasks(&f, bits, r, g, b, a);
  return f;
}

TEST_CASE("presets set every channel field") {
  struct Case {
    const char *name;
    void (*set)(ColorFormat *);
    int depth;
    uint32_t alphaMask, spare;
  };
  const Case cases[] = {{"palette", SetPalette8Format, 8, 0, 0xFF000000},
                        {"grey", SetGrey8Format, 8, 0, 0xFF000000},
                        {"rgb24", SetRgb24Format, 24, 0, 0},
                        {"argb32", SetArgb32Format, 32, 0xFF000000, 0}};
  for (const Case &c : cases) {
    CAPTURE(c.name);
    ColorFormat f;
    // The 0xEE fill makes a field that the preset forgets stand out; with zeroed memory a missing
    // write to BlueShift or AlphaBits would pass unnoticed.
    memset(&f, 0xEE, sizeof(f));
    c.set(&f);
    CHECK(f.ColorBitDepth == c.depth);
    CHECK(f.BytesPerPixel == c.depth / 8);
    CHECK(f.RedBitmask == 0x00FF0000);
    CHECK(f.RedShift == 16);
    CHECK(f.GreenShift == 8);
    CHECK(f.BlueShift == 0);
    CHECK(f.RedBits == 8);
    CHECK(f.AlphaBitmask == c.alphaMask);
    CHECK(f.AlphaBits == (c.alphaMask ? 8 : 0));
    CHECK(f.AlphaShift == (c.alphaMask ? 24 : 0));
    CHECK(f.SpareBitmask == c.spare);
  }
  ColorFormat g;
  SetGrey8Format(&g);
  CHECK(g.ColorTable[0x84][0] == 0x84);
  CHECK(g.ColorTable[0x84][2] == 0x84);
  CHECK(g.ColorTable[0x84][3] == 0);
}

TEST_CASE("formats from masks find shifts, widths and the spare bits") {
  // The three masks cover 0x7FFF, so of 16 bits only bit 15 is left over: spare mask 0x8000, shift
  // 15, width 1.
  ColorFormat f = Masks(16, 0x7C00, 0x03E0, 0x001F, 0);
  CHECK(f.RedShift == 10);
  CHECK(f.RedBits == 5);
  CHECK(f.SpareBitmask == 0x8000);
  CHECK(f.SpareShift == 15);
  CHECK(f.SpareBits == 1);

  // Widths of 10, 10, 10 and 2 add up to the full 32 bits, which leaves no spare bit.
  f = Masks(32, 0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000);
  CHECK(f.GreenShift == 10);
  CHECK(f.BlueBits == 10);
  CHECK(f.AlphaShift == 30);
  CHECK(f.AlphaBits == 2);
  CHECK(f.SpareBitmask == 0);
  CHECK(f.SpareBits == 0);

  f = Masks(32, 0xFF0000, 0xFF00, 0xFF, 0);
  CHECK(f.SpareBitmask == 0xFF000000);
  CHECK(f.SpareShift == 24);

  /* a zero mask gives shift 0 and width 0 */
  f = Masks(8, 0xE0, 0x1C, 0x03, 0);
  CHECK(f.BlueBits == 2);
  CHECK(f.AlphaShift == 0);
  CHECK(f.AlphaBits == 0);
}

TEST_CASE("UpdateSpareBitmask: 0 when the channels fill the depth, else the unused bits") {
  ColorFormat f = Masks(16, 0xF800, 0x07E0, 0x001F, 0);
  // A stale value is planted so that the test proves a write. The masks join to 0xFFFF, the full
  // depth, so the result has to return to 0.
  f.SpareBitmask = 0x1234;
  UpdateSpareBitmask(&f);
  CHECK(f.SpareBitmask == 0);
  f = Masks(16, 0x0F00, 0x00F0, 0x000F, 0);
  f.SpareBitmask = 0;
  // The channels cover 0x0FFF, so the top four of the 16 bits are unused and become 0xF000.
  UpdateSpareBitmask(&f);
  CHECK(f.SpareBitmask == 0xF000);
}

TEST_CASE("ComposePixel truncates components and adds the spare bits") {
  ColorFormat f555 = Masks(16, 0x7C00, 0x03E0, 0x001F, 0);
  ColorFormat f4444 = Masks(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
  ColorFormat argb;
  SetArgb32Format(&argb);
  /* 0xFF >> 3 = 31, 0x87 >> 3 = 16, 0x07 >> 3 = 0 */
  CHECK(ComposePixel(&f555, 0xFF, 0x87, 0x07, 0x12) == (0x8000u | 31 << 10 | 16 << 5 | 0));
  // Each component keeps its top four bits: 0x1F gives 1, 0x2F gives 2, 0x3F gives 3 and alpha
  // 0xAF gives A. Alpha sits in the highest nibble.
  CHECK(ComposePixel(&f4444, 0x1F, 0x2F, 0x3F, 0xAF) == 0xA123u);
  CHECK(ComposePixel(&argb, 1, 2, 3, 4) == 0x04010203u);
}

TEST_CASE("RepackPixel shifts channels without rounding and fills a missing alpha") {
  ColorFormat f565 = Masks(16, 0xF800, 0x07E0, 0x001F, 0);
  ColorFormat f1555 = Masks(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
  ColorFormat argb;
  SetArgb32Format(&argb);
  ColorFormat xrgb = Masks(32, 0xFF0000, 0xFF00, 0xFF, 0);
  // Red 31 << 3 is 0xF8 and green 63 << 2 is 0xFC: the low bits stay 0, so white does not widen to
  // 0xFF.
  CHECK(RepackPixel(&argb, &f565, 0xFFFF) == 0xFFF8FCF8u); /* full alpha added */
  // 0xFF >> 3 is 31, 0x80 >> 2 is 32 and 0x40 >> 3 is 8; the target has no alpha bits, so alpha
  // 0x80 is dropped.
  CHECK(RepackPixel(&f565, &argb, 0x80FF8040) == (31u << 11 | 32u << 5 | 8u));
  CHECK(RepackPixel(&f1555, &argb, 0x00FFFFFF) == 0x7FFFu);              /* alpha 0 kept */
  CHECK(RepackPixel(&xrgb, &f565, 0x0821) == (0xFF000000u | 0x080408u)); /* spare bits set */
}

TEST_CASE("GraphImage blocks: RGB 24 creation, fill and release") {
  GraphImage im;
  REQUIRE(CreateRgb24GraphImage(5, 3, &im) == 0);
  // Five pixels of three bytes need 15 bytes, and the row is padded to 16.
  CHECK(im.Pitch == 16);
  CHECK(im.Format.ColorBitDepth == 24);
  FillGraphImage(&im, 0x11, 0x22, 0x33, 0);
  // The last pixel lies in row 2, column 4, with its bytes in the order blue, green, red.
  const unsigned char *last = (const unsigned char *)im.Pixels + 2 * 16 + 4 * 3;
  CHECK(last[0] == 0x33);
  CHECK(last[1] == 0x22);
  CHECK(last[2] == 0x11);
  ReleaseGraphImage(&im);
  CHECK(im.Pixels == nullptr);
  CHECK(im.Width == 0);
  CHECK(CreateRgb24GraphImage(0, 3, &im) == -1);
}
