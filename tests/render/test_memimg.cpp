/*
 * test_memimg.cpp - MEMIMG housekeeping and the arithmetic tables: pitch
 * rule, formats, views, fills, loading with run tables, and table entries
 * recomputed here from their defining formulas.
 */
#include <doctest/doctest.h>

#include <string.h>

#include <vector>

#include "core/memory.h"
#include "render/memimg.h"

// SetUpMemImg reads the record it is given: an init mark makes it refuse, and a Pixels pointer
// counts as caller memory. A record therefore has to be zeroed before its first set-up.
static MEMIMG Blank(void) {
  MEMIMG m;
  memset(&m, 0, sizeof(m));
  return m;
}

// Steps between rows by Pitch and not by width times 4, because rows are padded. Coordinates are
// not checked, so they must lie inside the image.
static uint32_t Px32(const MEMIMG &m, int x, int y) {
  uint32_t v;
  memcpy(&v, (const uint8_t *)m.Pixels + y * m.Pitch + x * 4, 4);
  return v;
}

// Fits images with two bytes per pixel. A 16-bit image with alpha stores four bytes per pixel and
// has to be read with Px32.
static uint16_t Px16(const MEMIMG &m, int x, int y) {
  uint16_t v;
  memcpy(&v, (const uint8_t *)m.Pixels + y * m.Pitch + x * 2, 2);
  return v;
}

/* Reads the run table of one image back as (kind, count) pairs per row. */
static std::vector<std::vector<int> > Runs(const MEMIMG &m) {
  // One row exists from the start, since a row is otherwise added only after an end byte with more
  // rows to follow.
  std::vector<std::vector<int> > rows(1);
  const uint8_t *p = m.RunTable;
  // The pointer moves on at each pass but y only at an end byte, so the table must hold one end
  // byte per image row for the loop to stop.
  for (int y = 0; y < m.Height; p++) {
    // The end byte is tested before decoding, because splitting it into kind and count would add a
    // false pair to the row.
    if (*p == MEMIMG_RUN_END) {
      if (++y < m.Height) rows.push_back(std::vector<int>());
      continue;
    }
    // The top two bits are the kind and the low six the length less one. A byte can thus describe
    // 1 to 64 pixels, and a longer run needs several bytes.
    rows.back().push_back(*p >> 6);
    rows.back().push_back((*p & 63) + 1);
  }
  return rows;
}

TEST_CASE("SetUpMemImg: pitch, pitch shift and bytes per pixel") {
  struct Case {
    int w, type, palette, alpha, pitchArg;
    int pitch, shift, bpp;
  } cases[] = {
      {16, MEMIMG_RGB16, 0, 0, -1, 32, 5, 2},  /* 32 bytes: a power of two */
      {17, MEMIMG_RGB16, 0, 0, -1, 48, -1, 2}, /* 34 -> 48, not a power of two */
      {5, MEMIMG_MONO8, 0, 0, -1, 16, -1, 1},  /* row shorter than 16: 8 != 16 */
      {8, MEMIMG_RGB32, 0, 0, -1, 32, 5, 4},
      {8, MEMIMG_RGB16, 0, 1, -1, 32, 5, 4},   /* 16-bit with alpha is 32 bits wide */
      {8, MEMIMG_RGB32, 1, 1, -1, 16, -1, 1},  /* palette wins over alpha: 8 -> 16 */
      {10, MEMIMG_MONO16, 1, 1, -1, 32, 5, 2}, /* flags forced off for single channels */
      {10, MEMIMG_RGB32, 0, 0, 64, 64, 6, 4},  /* given pitch, power of two */
      {10, MEMIMG_RGB32, 0, 0, 48, 48, -1, 4},
  };
  for (const Case &c : cases) {
    CAPTURE(c.w);
    CAPTURE(c.type);
    MEMIMG m = Blank();
    // A pitch argument of -1 asks for the computed pitch. For instance 17 pixels of two bytes take
    // 34 bytes, rounded up to 48; the shift is -1 because 48 is no power of two.
    REQUIRE(SetUpMemImg(&m, c.w, 3, c.pitchArg, 0, c.type, c.palette, c.alpha, 0) == 0);
    CHECK(m.InitMark == MEMIMG_INIT_MARK);
    CHECK(m.Pitch == c.pitch);
    CHECK(m.PitchShift == c.shift);
    CHECK(GetMemImgBytesPerPixel(&m) == c.bpp);
    CHECK(m.Format->BytesPerPixel == c.bpp);
    CHECK(m.ExternalPixels == 0);
    CHECK(m.Palette == m.PaletteStore);
    if (c.type >= MEMIMG_MONO8) CHECK((m.UsePalette == 0 && m.UseAlpha == 0));
    if (c.palette) CHECK(m.UseAlpha == 0);
    ReleaseMemImg(&m);
    // Release has to remove the mark, or the same record could not be set up again.
    CHECK(m.InitMark != MEMIMG_INIT_MARK);
    CHECK(m.Pixels == nullptr);
  }
}

TEST_CASE("SetUpMemImg refuses a set-up record; caller memory stays external") {
  // Block counts are compared with this starting value, so blocks that other code already holds do
  // not disturb the checks.
  int32_t blocks = TrackedMemory.blockCount;
  MEMIMG m = Blank();
  REQUIRE(SetUpMemImg(&m, 4, 4, -1, 0, MEMIMG_RGB32, 0, 0, 1) == 0);
  CHECK(TrackedMemory.blockCount == blocks + 2); /* pixels and run table */
  // The refusal protects the first set-up: writing new pointers over the old ones would lose the
  // pixel block and the run table.
  CHECK(SetUpMemImg(&m, 4, 4, -1, 0, MEMIMG_RGB32, 0, 0, 1) == -1);
  ReleaseMemImg(&m);
  CHECK(TrackedMemory.blockCount == blocks);
  ReleaseMemImg(&m); /* a second release does nothing */

  uint32_t outside[16];
  MEMIMG e = Blank();
  // Storing a pointer before set-up is how the caller supplies its own pixels. The pitch of 16 is
  // given to match: 4 pixels of 4 bytes.
  e.Pixels = outside;
  REQUIRE(SetUpMemImg(&e, 4, 4, 16, 0, MEMIMG_RGB32, 0, 0, 0) == 0);
  CHECK(e.ExternalPixels == 1);
  CHECK(TrackedMemory.blockCount == blocks);
  ReleaseMemImg(&e);
  CHECK(TrackedMemory.blockCount == blocks);
}

TEST_CASE("standard formats") {
  const ColorFormat *f = GetMemImgFormat(MEMIMG_RGB16, 0, 0);
  CHECK((f->ColorBitDepth == 16 && f->RedBitmask == 0xF800 && f->GreenBitmask == 0x07E0 &&
         f->BlueBitmask == 0x1F && f->AlphaBitmask == 0));
  f = GetMemImgFormat(MEMIMG_RGB16, 1, 0);
  // With alpha, the 16-bit colour stays in the low two bytes, alpha takes byte 2 and byte 3 is
  // spare, which makes the depth 32.
  CHECK((f->ColorBitDepth == 32 && f->RedBitmask == 0xF800 && f->AlphaBitmask == 0xFF0000 &&
         f->SpareBitmask == 0xFF000000));
  f = GetMemImgFormat(MEMIMG_RGB32, 0, 0);
  CHECK((f->RedBitmask == 0xFF0000 && f->AlphaBitmask == 0 && f->SpareBitmask == 0xFF000000));
  CHECK(GetMemImgFormat(MEMIMG_RGB32, 1, 0)->AlphaBitmask == 0xFF000000);
  // With both flags set the palette wins, so the format is 8 bits deep and not 32.
  CHECK(GetMemImgFormat(MEMIMG_RGB32, 1, 1)->ColorBitDepth == 8);
  f = GetMemImgFormat(MEMIMG_MONO8, 0, 0);
  // In a single-channel format the colour and alpha masks name the same bits, so the value can be
  // read through either and no spare bits remain.
  CHECK((f->BytesPerPixel == 1 && f->RedBitmask == 0xFF && f->AlphaBitmask == 0xFF &&
         f->RedBits == 8 && f->RedShift == 0 && f->SpareBitmask == 0));
  f = GetMemImgFormat(MEMIMG_MONO16, 0, 0);
  CHECK((f->BytesPerPixel == 2 && f->GreenBitmask == 0xFFFF && f->BlueBits == 16));
  /* Shared: the same record every time. */
  CHECK(GetMemImgFormat(MEMIMG_RGB32, 0, 0) == GetMemImgFormat(MEMIMG_RGB32, 0, 0));
}

TEST_CASE("screen and depth images") {
  MEMIMG s, d;
  // Ten pixels of 4 bytes are 40, rounded up to a pitch of 48. The 16-bit screen below needs 20
  // bytes, which round up to 32, a power of two with shift 5.
  REQUIRE(CreateScreenMemImg(&s, 10, 4, 1) == 0);
  CHECK((s.PixelType == MEMIMG_RGB32 && s.Pitch == 48 && s.RunTable == nullptr));
  ReleaseMemImg(&s);
  REQUIRE(CreateScreenMemImg(&s, 10, 4, 0) == 0);
  CHECK((s.PixelType == MEMIMG_RGB16 && s.Pitch == 32 && s.PitchShift == 5));
  ReleaseMemImg(&s);
  // Seven depth values of two bytes take 14 bytes, padded to 16, so the shift is 4.
  REQUIRE(CreateDepthMemImg(&d, 7, 2) == 0);
  CHECK((d.PixelType == MEMIMG_MONO16 && d.Pitch == 16 && d.PitchShift == 4));
  ReleaseMemImg(&d);
}

TEST_CASE("views and plain fills") {
  MEMIMG m;
  REQUIRE(CreateScreenMemImg(&m, 8, 6, 0) == 0);
  FillMemImg(&m, nullptr, 0x1234);
  MEMIMG v;
  // The view points into the pixels of m and owns nothing: m must outlive it, and only m is
  // released at the end.
  ViewMemImg(&v, &m, 2, 1, 4, 3);
  CHECK((v.Width == 4 && v.Height == 3 && v.Pitch == m.Pitch && v.Format == m.Format));
  // The start address is two pixels of two bytes plus one full row into the parent.
  CHECK(v.Pixels == (uint8_t *)m.Pixels + 2 * 2 + 1 * m.Pitch);
  CHECK(v.RunTable == nullptr);
  /* A rectangle reaching past the view's edges is clipped to the view. */
  RectInt r = {-3, 1, 10, 9};
  FillMemImg(&v, &r, 0xABCD);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 8; x++) {
      CAPTURE(x);
      CAPTURE(y);
      // The rectangle counts from the view's corner. Clipped to the 4x3 view it covers x 0 to 3
      // and y 1 to 2; adding the view's origin (2, 1) gives x 2 to 5 and y 2 to 3 in m.
      bool inside = x >= 2 && x < 6 && y >= 2 && y < 4;
      CHECK(Px16(m, x, y) == (inside ? 0xABCD : 0x1234));
    }
  // Left equals Right, so the rectangle holds no column, and the fill must leave even its corner
  // pixel alone.
  RectInt empty = {5, 5, 5, 9};
  FillMemImg(&m, &empty, 0);
  CHECK(Px16(m, 5, 5) == 0x1234);
  ReleaseMemImg(&m);
}

// Wraps the vector's memory without copying it. The vector must stay alive and keep its size while
// the image is in use, and the image must not be released as a block of its own. Rows are packed,
// so the pitch is exactly four bytes per pixel.
static GraphImage Argb(int w, int h, const std::vector<uint32_t> &px) {
  GraphImage g;
  memset(&g, 0, sizeof(g));
  SetArgb32Format(&g.Format);
  g.Width = w;
  g.Height = h;
  g.Pitch = w * 4;
  g.Pixels = (void *)px.data();
  return g;
}

TEST_CASE("loading an alpha image builds the run table") {
  /* 70 pixels wide: the opaque run is cut at 64. */
  const int w = 70;
  std::vector<uint32_t> px(w * 2);
  for (int x = 0; x < w; x++) {
    px[x] = 0xFF102030;                                               /* row 0 opaque */
    px[w + x] = x < 3 ? 0x00000000 : x < 5 ? 0x80FFFFFF : 0xFF000000; /* row 1 */
  }
  GraphImage g = Argb(w, 2, px);
  MEMIMG m = Blank();
  REQUIRE(SetUpMemImg(&m, w, 2, -1, 0, MEMIMG_RGB32, 0, 1, 1) == 0);
  REQUIRE(LoadMemImgFromImage(&m, &g, nullptr, 0, 0, w, 2, 0, 0, 0) == 0);
  CHECK(m.RunsValid == 1);
  CHECK(Px32(m, 0, 0) == 0xFF102030);
  std::vector<std::vector<int> > runs = Runs(m);
  // Kind 1 is opaque. The row of 70 is stored as 64 and 6, since one byte cannot hold a longer
  // run.
  CHECK(runs[0] == std::vector<int>({1, 64, 1, 6}));
  // Kind 0 is fully transparent and kind 2 partly transparent. After 3 and 2 pixels of those, 65
  // opaque ones remain and are split into 64 and 1.
  CHECK(runs[1] == std::vector<int>({0, 3, 2, 2, 1, 64, 1, 1}));

  /* A part of the image leaves the runs invalid. */
  REQUIRE(LoadMemImgFromImage(&m, &g, nullptr, 0, 0, 10, 2, 0, 0, 0) == 0);
  CHECK(m.RunsValid == 0);
  ReleaseMemImg(&m);
}

TEST_CASE("loading a 16-bit image: runs by transparent colour, alpha byte 2 with alpha") {
  std::vector<uint32_t> px = {0xFF000000, 0xFFFF0000, 0xFF000000, 0x40FF0000};
  GraphImage g = Argb(4, 1, px);
  MEMIMG m = Blank();
  REQUIRE(SetUpMemImg(&m, 4, 1, -1, 0, MEMIMG_RGB16, 0, 0, 1) == 0);
  REQUIRE(LoadMemImgFromImage(&m, &g, nullptr, 0, 0, 4, 1, 0, 0, 1) == 0);
  CHECK(Px16(m, 1, 0) == 0xF800);
  // Without an alpha channel the stored colour decides. Black equals the transparent colour 0
  // given at set-up, while the last pixel counts as drawn although its source alpha was 0x40.
  CHECK(Runs(m)[0] == std::vector<int>({0, 1, 1, 1, 0, 1, 1, 1}));
  ReleaseMemImg(&m);

  MEMIMG a = Blank();
  REQUIRE(SetUpMemImg(&a, 4, 1, -1, 0, MEMIMG_RGB16, 0, 1, 1) == 0);
  REQUIRE(LoadMemImgFromImage(&a, &g, nullptr, 0, 0, 4, 1, 0, 0, 0) == 0);
  // Alpha 0x40 moves into byte 2 above the 16-bit red, and the spare byte is filled with 0xFF.
  CHECK(Px32(a, 3, 0) == (0xFF000000u | 0x40u << 16 | 0xF800));
  // With an alpha channel the alpha decides instead: the two black pixels have alpha 255 and join
  // the opaque run of three, and the last pixel is a partial run of one.
  CHECK(Runs(a)[0] == std::vector<int>({1, 3, 2, 1}));
  ReleaseMemImg(&a);
}

TEST_CASE("loading a palette image converts the palette and counts its entries") {
  std::vector<uint8_t> idx = {0, 3, 3, 1};
  GraphImage g;
  memset(&g, 0, sizeof(g));
  SetPalette8Format(&g.Format);
  uint8_t colours[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {16, 132, 255}}; /* r, g, b */
  for (int i = 0; i < 4; i++) {
    // The colour table stores blue first and red third, the reverse of the r, g, b rows above.
    g.Format.ColorTable[i][0] = colours[i][2];
    g.Format.ColorTable[i][1] = colours[i][1];
    g.Format.ColorTable[i][2] = colours[i][0];
  }
  g.Width = 4;
  g.Height = 1;
  g.Pitch = 4;
  g.Pixels = idx.data();
  for (int type = 0; type < 2; type++) {
    CAPTURE(type);
    MEMIMG m = Blank();
    REQUIRE(SetUpMemImg(&m, 4, 1, -1, 3, type, 1, 0, 1) == 0);
    REQUIRE(LoadMemImgFromImage(&m, &g, nullptr, 0, 0, 4, 1, 0, 0, 0) == 0);
    CHECK(m.PaletteCount == 4); /* highest index 3, plus one */
    if (type == MEMIMG_RGB32) {
      // The colour (16, 132, 255) becomes 0x10, 0x84, 0xFF, with a top byte of 0.
      CHECK(((uint32_t *)m.Palette)[3] == 0x001084FF);
      // The copy must match over all 256 entries: 1024 bytes at four bytes each, and 512 below at
      // two bytes each.
      CHECK(memcmp(m.PaletteStore, m.PaletteCopyStore, 1024) == 0);
    } else {
      // The components shift down to 2, 33 and 31; the lost low bits are not rounded.
      CHECK(((uint16_t *)m.Palette)[3] == ((16 >> 3) << 11 | (132 >> 2) << 5 | (255 >> 3)));
      CHECK(memcmp(m.PaletteStore, m.PaletteCopyStore, 512) == 0);
    }
    /* Index 3 is the transparent one. */
    CHECK(Runs(m)[0] == std::vector<int>({1, 1, 0, 2, 1, 1}));
    ReleaseMemImg(&m);
  }
}

TEST_CASE("copies between images and into a buffer") {
  MEMIMG a, b;
  REQUIRE(CreateScreenMemImg(&a, 4, 4, 1) == 0);
  REQUIRE(CreateScreenMemImg(&b, 4, 4, 0) == 0);
  FillMemImg(&a, nullptr, 0xFF00FF00);
  FillMemImg(&b, nullptr, 0);
  // Right and bottom are exclusive, so this is two pixels of one row. They land at (0, 3) and (1,
  // 3), and the checks on (2, 3) and (0, 2) catch a copy that is too wide or too high.
  RectInt r = {1, 1, 3, 2};
  CHECK(CopyMemImgRect(&b, &a, &r, 0, 3) == 0);
  CHECK(Px16(b, 0, 3) == 0x07E0);
  CHECK(Px16(b, 1, 3) == 0x07E0);
  CHECK(Px16(b, 2, 3) == 0);
  CHECK(Px16(b, 0, 2) == 0);

  uint32_t out[4] = {0, 0, 0, 0};
  WriteMemImgToBuffer(GetMemImgFormat(MEMIMG_RGB32, 0, 0), 8, out, &b, 0, 3, 2, 1);
  // The top byte is masked off, so this check says nothing about what the write puts there.
  CHECK((out[0] & 0xFFFFFF) == 0x00FC00); /* 6-bit green 63 widened by shifting */
  ReleaseMemImg(&a);
  ReleaseMemImg(&b);
}

TEST_CASE("arithmetic tables match their formulas") {
  BuildBlendTables(0);
  // The second index is a signed difference plus 255: 0 stands for -255, 255 for 0 and 510 for
  // +255. The entry is the first index times that difference over 255, cut toward zero.
  CHECK(BlendTables.DiffTable[255][0] == -255);
  CHECK(BlendTables.DiffTable[100][0] == -100);
  CHECK(BlendTables.DiffTable[254][254] == 0); /* -254/255 truncates to 0 */
  CHECK(BlendTables.DiffTable[128][510] == 128);
  CHECK(BlendTables.DiffTable[3][170] == -1); /* 3 * -85 / 255 = -1 exactly */
  CHECK(BlendTables.DiffTable[2][170] == 0);  /* -170/255 toward zero */
  for (int a = 0; a < 256; a += 17)
    for (int j = 0; j < 511; j += 7) {
      double exact = a * (j - 255) / 255.0;
      // The small term keeps a quotient that should be whole from being cut to the number below.
      // It is far less than 1/255, the nearest another quotient can come to a whole number.
      // Negative values are negated first so that they too are cut toward zero.
      int expect = exact < 0 ? -(int)(-exact + 1e-9) : (int)(exact + 1e-9);
      REQUIRE(BlendTables.DiffTable[a][j] == expect);
    }
  CHECK(BlendTables.ScaleTable[255][200] == 200);
  CHECK(BlendTables.ScaleTable[128][255] == 128);
  CHECK(BlendTables.ScaleTable[128][100] == 50); /* 12800 / 255 = 50.19 */
  // The first index is the weight, out of 63, of the second index; the third gets the rest. Weight
  // 31 between 0 and 63 gives 32 * 63 / 63 = 32.
  CHECK(BlendTables.Mix64Table[63][10][50] == 10);
  CHECK(BlendTables.Mix64Table[0][10][50] == 50);
  CHECK(BlendTables.Mix64Table[32][63][0] == 32);
  CHECK(BlendTables.Mix64Table[31][0][63] == 32);
}

TEST_CASE("blend image ramp") {
  struct Case {
    int v1, v2, i, expect;
  } cases[] = {
      {0, 255, 0, 255},                         /* a = 0: 256 clamps to 255 */
      {0, 255, 128, 255},   {128, 255, 0, 0},   /* a = 128*(256+256)/256 = 256: 0 - 256 + 256 = 0 */
      {128, 255, 100, 100}, {255, 255, 100, 0}, /* a = 510, lower clamp */
      {255, 255, 255, 1},                       /* 255 - 510 + 256 */
      {10, 63, 5, 226}, /* r = 64, a = 10*(1024+256)/256 = 50: 20 - 50 + 256 */
  };
  for (const Case &c : cases) {
    CAPTURE(c.v1);
    CAPTURE(c.v2);
    CAPTURE(c.i);
    // The ramp is one shared table that each call overwrites, so the check has to follow before
    // the next case.
    BuildBlendImageRamp(c.v1, c.v2);
    int r = c.v2 + 1;
    // The inner division is cut first and the order matters for the result. For 128 and 255, r is
    // 256 and a is 128 * 512 / 256 = 256, so index 100 yields 100 - 256 + 256 = 100.
    int a = c.v1 * (65536 / r + 256) / 256;
    int e = c.i * 256 / r - a + 256;
    e = e < 0 ? 0 : e > 255 ? 255 : e;
    // The formula is checked against the written number first, which tells a mistake in the case
    // list from a wrong table entry.
    CHECK(e == c.expect);
    CHECK(BlendTables.BlendImageRamp[c.i] == c.expect);
  }
}
