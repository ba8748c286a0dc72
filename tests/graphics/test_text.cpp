/*
 * Checks software text drawing by comparing pixels in small memory images with values worked out
 * separately from the raw test glyphs. CellValue turns a glyph into cache values and Expected
 * turns those into pixels, so a test can build a whole reference image; other tests compare two
 * draws with each other. Images start filled with a sentinel, so a stray write shows up as well as
 * a missing one. Each test opens a FontScope for its colour depth before it creates fonts or
 * images, and the software target test also points the global display state at its own image.
 */
#include <doctest/doctest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "font_test_util.h"
#include "graphics/text.h"

namespace {

// All four bytes of the sentinel are equal, so cutting it to a 16-bit or 8-bit pixel gives the
// same pattern at every position.
enum { IMG_W = 48, IMG_H = 24, SENTINEL = 0x5A5A5A5A };

// Owns the pixels of m from constructor to destructor. Pass it by reference: a copy would share m
// and release it a second time.
struct Image {
  MEMIMG m;
  Image(int type, int alpha) {
    memset(&m, 0, sizeof(m));
    REQUIRE(SetUpMemImg(&m, IMG_W, IMG_H, -1, 0, type, 0, alpha, 0) == 0);
    Fill(SENTINEL);
  }
  ~Image() { ReleaseMemImg(&m); }
  void Fill(uint32_t v) {
    RectInt all = {0, 0, IMG_W, IMG_H};
    FillMemImg(&m, &all, v);
  }
  // Steps rows by Pitch, which need not equal width times pixel size, and widens the pixel to 32
  // bits with zeros. Coordinates are not checked, so callers must stay inside the image.
  uint32_t At(int x, int y) const {
    const uint8_t *p = (const uint8_t *)m.Pixels + y * m.Pitch;
    int bytes = GetMemImgBytesPerPixel(&m);
    if (bytes == 2) return ((const uint16_t *)p)[x];
    if (bytes == 1) return p[x];
    return ((const uint32_t *)p)[x];
  }
};

// Cuts the sentinel to the pixel size At reads, so the two can be compared directly.
uint32_t Sentinel(const Image &img) {
  int bytes = GetMemImgBytesPerPixel(&img.m);
  return bytes == 2 ? SENTINEL & 0xFFFF : bytes == 1 ? SENTINEL & 0xFF : SENTINEL;
}

/* The memory-cache value of a glyph at a cell position, by the cache rules:
 * plain bits, edge 1/2, antialiased level - 1, antialiased edge nibbles. */
int CellValue(const TestGlyph &g, int32_t type, int32_t edge, int32_t cx, int32_t cy) {
  // Positions outside the glyph count as empty, which lets the edge search below look past its
  // borders.
  auto level = [&](int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < g.Width && y < g.Height ? g.At(x, y) : 0;
  };
  if (type == 0) return level(cx, cy) ? 1 : 0;
  // Level 1 becomes 0 here, the same value as an empty cell.
  if (type == 2) return level(cx, cy) ? level(cx, cy) - 1 : 0;
  // An edge font's cell has a margin of edge cells on each side, so the glyph body starts at
  // (edge, edge).
  int32_t bx = cx - edge, by = cy - edge;
  int body = level(bx, by);
  // Starts at -1 because a level 1 pixel in reach gives 0, which type 1 must still count as edge.
  int high = -1;
  for (int32_t dy = -edge; dy <= edge; dy++)
    for (int32_t dx = -edge; dx <= edge; dx++) {
      // Looks back from the cell to each glyph pixel whose edge shape would cover it, and keeps
      // the strongest.
      int l = level(bx - dx, by - dy);
      if (l && IsEdgeShapePoint(edge, dx, dy)) high = std::max(high, l - 1);
    }
  if (type == 1) return body ? 1 : high >= 0 ? 2 : 0;
  // The body goes in the low nibble and the edge in the high one: body level 6 with a strongest
  // level of 10 in reach gives 5 | 0x90 = 0x95.
  return (body ? body - 1 : 0) | (high > 0 ? high << 4 : 0);
}

/* The pixel for a cache value, straight from the table of values. */
uint32_t Expected(int depth, int32_t type, int v, uint32_t t, uint32_t e) {
  // Alpha sits directly above the colour bits: from bit 16 over a 16-bit colour, from bit 24 over
  // a 24-bit one.
  uint32_t alphaShift = depth == 16 ? 16 : 24;
  uint32_t colourMask = depth == 16 ? 0xFFFF : 0xFFFFFF;
  switch (type) {
    case 0:
      return t;
    case 1:
      // At depth 32 the edge colour loses its top byte, while the text colour is kept whole.
      return v == 1 ? t : (depth == 32 ? e & 0xFFFFFF : e);
    case 2:
      return depth == 16 ? ((uint32_t)v << 20) | t : (t & 0xFFFFFF) | ((uint32_t)v << 28);
  }
  int b = v & 15, ed = v >> 4;
  if (b == 15) return (t & colourMask) | (255u << alphaShift);
  // Edge alone: the colour is not mixed and alpha is 16 times the edge value. The caller skips v
  // == 0, so ed is above 0 here.
  if (b == 0) return (e & colourMask) | ((uint32_t)ed * 16 << alphaShift);
  // The body covers first and the edge fills what is left: b = 5 and ed = 9 give 10 * 9 + 80 =
  // 170. As b is at least 1 here, a is at least 16 and the division below cannot be by zero.
  int a = (15 - b) * ed + 16 * b;
  uint32_t out = (uint32_t)a << alphaShift;
  const uint32_t masks16[] = {0xF800, 0x07E0, 0x001F}, masks32[] = {0xFF0000, 0xFF00, 0xFF};
  for (int i = 0; i < 3; i++) {
    uint32_t mask = depth == 16 ? masks16[i] : masks32[i];
    int shift = __builtin_ctz(mask);
    int tc = (int)((t & mask) >> shift), ec = (int)((e & mask) >> shift);
    // The body's weight is in 256ths. With b = 5 and a = 170 it is 20480 / 170 = 120, so a channel
    // going from edge 10 to text 250 becomes 10 + (240 * 120 >> 8) = 122. Keep this order of
    // integer steps, as the comparison is exact.
    out |= ((uint32_t)(ec + (((tc - ec) * (b * 4096 / a)) >> 8)) << shift) & mask;
  }
  return out;
}

// Draws unscaled horizontal text and returns what RenderText returns: the advance width, or -1
// when refused. A limit of -1 takes the whole string.
int32_t Draw(int32_t font, const char *text, Image &img, int32_t x, int32_t y, uint32_t t,
             uint32_t e, int skipEmpty = 1, int32_t limit = -1, const RectInt *clip = nullptr) {
  return RenderText(1, x, y, 0, 1, 1, text, t, &img.m, clip, skipEmpty, font, e, limit, 0, nullptr);
}

}  // namespace

TEST_CASE("memory-cache glyphs become pixels by depth and font type") {
  for (int depth : {16, 32}) {
    for (int32_t type = 0; type < 4; type++) {
      for (int32_t edge : {1, 2}) {
        // The expected values of types without an edge do not depend on the edge size, so one pass
        // is enough for them.
        if (!(type & 1) && edge > 1) continue;
        CAPTURE(depth);
        CAPTURE(type);
        CAPTURE(edge);
        FontScope scope(depth);
        int32_t font = CreateFontToHandle("", 16, 6, type, -1, edge, 0, -1, -1);
        REQUIRE(font != -1);
        FontRecord *f = GetFontRecord(font);
        int32_t e = (type & 1) ? edge : 0;
        uint32_t t = Display_MakeColor(250, 200, 40), ec = Display_MakeColor(10, 60, 200);
        int r, g, b;
        GetColorComponents(t, &r, &g, &b);
        REQUIRE(Display_MakeColor(r, g, b) == t); /* white bright colour keeps the colour */

        // Types 2 and 3 put alpha above the colour, so they need an image with alpha.
        Image img(depth == 16 ? MEMIMG_RGB16 : MEMIMG_RGB32, (type & 2) ? 1 : 0);
        const char *text = "A\x88\x9F";
        // A double-byte character's code holds its first byte in the low half: bytes 88 9F are
        // looked up as 0x9F88.
        const int32_t codes[] = {'A', 0x9F88};
        const int32_t x0 = 3, y0 = 2;
        int32_t width = Draw(font, text, img, x0, y0, t, ec);
        // Each of the two glyphs advances by 2 * e more than its plain width, so edge 2 gives 8 +
        // 16 + 8 = 32.
        CHECK(width == 8 + 16 + 4 * e);

        /* Expected image: sentinel everywhere but inked glyph pixels. */
        std::vector<uint32_t> want(IMG_W * IMG_H, Sentinel(img));
        int32_t pen = 0;
        for (int32_t code : codes) {
          TestGlyph glyph = FetchGlyph(font, code);
          GlyphSlot *s = f->CodeTable[code].Slot;
          REQUIRE(s);
          CHECK(s->Width == glyph.Width + 2 * e);
          CHECK(s->Height == glyph.Height + 2 * e);
          CHECK(s->OffsetX == glyph.Metrics.OriginX);
          CHECK(s->OffsetY == f->Ascent - glyph.Metrics.OriginY);
          for (int32_t cy = 0; cy < s->Height; cy++)
            for (int32_t cx = 0; cx < s->Width; cx++) {
              int v = CellValue(glyph, type, e, cx, cy);
              int32_t px = x0 + pen + s->OffsetX + cx, py = y0 + s->OffsetY + cy;
              // Cells of value 0 keep the sentinel because Draw skips empty pixels by default.
              if (v && px < IMG_W && py < IMG_H)
                want[py * IMG_W + px] = Expected(depth, type, v, t, ec);
            }
          pen += s->Advance;
        }
        // Every mismatch is counted, but only the first five are reported one by one, which keeps
        // a broken glyph from flooding the log.
        int mismatches = 0;
        for (int y = 0; y < IMG_H; y++)
          for (int x = 0; x < IMG_W; x++)
            if (img.At(x, y) != want[y * IMG_W + x] && mismatches++ < 5) {
              CAPTURE(x);
              CAPTURE(y);
              CHECK(img.At(x, y) == want[y * IMG_W + x]);
            }
        CHECK(mismatches == 0);
      }
    }
  }
}

TEST_CASE("spaces advance without drawing; empty pixels are written without skip-empty") {
  FontScope scope(16);
  int32_t font = CreateFontToHandle("", 16, 6, 0, -1, -1, 0, -1, -1);
  Image img(MEMIMG_RGB16, 0);
  uint32_t t = Display_MakeColor(255, 255, 255);
  CHECK(Draw(font, " ", img, 0, 0, t, 0) == 8);
  CHECK(Draw(font, "\x81\x40", img, 0, 0, t, 0) == 16);
  // Two single-byte spaces, a double-byte one and another single: 8 + 8 + 16 + 8 = 40.
  CHECK(Draw(font, "  \x81\x40 ", img, 0, 0, t, 0) == 40);
  for (int y = 0; y < IMG_H; y++)
    for (int x = 0; x < IMG_W; x++) REQUIRE(img.At(x, y) == (SENTINEL & 0xFFFF));

  /* "A B": B sits two advances on; the gap stays untouched. */
  CHECK(Draw(font, "A B", img, 0, 0, t, 0) == 24);
  Image single(MEMIMG_RGB16, 0);
  Draw(font, "B", single, 16, 0, t, 0);
  Draw(font, "A", single, 0, 0, t, 0);
  for (int y = 0; y < IMG_H; y++)
    for (int x = 0; x < IMG_W; x++) REQUIRE(img.At(x, y) == single.At(x, y));

  /* Without skip-empty the glyph box is written whole, 0 where empty. */
  Image whole(MEMIMG_RGB16, 0);
  Draw(font, "A", whole, 0, 0, t, 0, 0);
  GlyphSlot *s = GetFontRecord(font)->CodeTable['A'].Slot;
  int zeros = 0;
  for (int y = s->OffsetY; y < s->OffsetY + s->Height; y++)
    for (int x = s->OffsetX; x < s->OffsetX + s->Width; x++) {
      CHECK((whole.At(x, y) == 0 || whole.At(x, y) == t));
      zeros += whole.At(x, y) == 0;
    }
  // Without at least one empty pixel in the box, the loop above would not have tested the writing
  // of zeros.
  CHECK(zeros > 0);
  CHECK(whole.At(s->OffsetX + s->Width, s->OffsetY) == (SENTINEL & 0xFFFF));
}

TEST_CASE("byte limit and clipping") {
  FontScope scope(32);
  int32_t font = CreateFontToHandle("", 16, 6, 0, -1, -1, 0, -1, -1);
  uint32_t t = Display_MakeColor(255, 255, 255);
  Image limited(MEMIMG_RGB32, 0), first(MEMIMG_RGB32, 0);
  // Only the first byte counts, so the result must match "A" alone in both width and pixels.
  CHECK(Draw(font, "AB", limited, 0, 0, t, 0, 1, 1) == 8);
  CHECK(Draw(font, "A", first, 0, 0, t, 0) == 8);
  CHECK(memcmp(limited.m.Pixels, first.m.Pixels, IMG_H * limited.m.Pitch) == 0);
  /* A double-byte character that starts before the limit is whole. */
  CHECK(Draw(font,
             "A\x88\x9F"
             "B",
             limited, 0, 0, t, 0, 1, 2) == 24);

  /* Across and turned: a clip inside the text, and one cutting each side. */
  const RectInt clips[] = {{4, 5, 12, 11},   {0, 0, 5, IMG_H},     {6, 0, IMG_W, IMG_H},
                           {0, 0, IMG_W, 4}, {0, 7, IMG_W, IMG_H}, {-9, -9, 8, 99}};
  for (int vertical = 0; vertical < 2; vertical++)
    for (const RectInt &clip : clips) {
      CAPTURE(vertical);
      CAPTURE(clip.Left);
      CAPTURE(clip.Top);
      Image clipped(MEMIMG_RGB32, 0), full(MEMIMG_RGB32, 0);
      // RenderText gets the clip as listed, and only the expectation uses the cut one: {-9, -9, 8,
      // 99} becomes {0, 0, 8, 24}.
      RectInt whole = {0, 0, IMG_W, IMG_H}, cut = clip;
      ClipRectangle(&cut, &whole); /* a clip is never wider than the image */
      CHECK(RenderText(1, 1, 1, 0, 1, 1, "AB", t, &clipped.m, &clip, 1, font, 0, -1, vertical,
                       nullptr) == 16);
      CHECK(RenderText(1, 1, 1, 0, 1, 1, "AB", t, &full.m, nullptr, 1, font, 0, -1, vertical,
                       nullptr) == 16);
      // Guards against a clip that leaves no text visible, where the comparison would pass without
      // testing any ink.
      int inked = 0;
      for (int y = 0; y < IMG_H; y++)
        for (int x = 0; x < IMG_W; x++) {
          bool inside = x >= cut.Left && x < cut.Right && y >= cut.Top && y < cut.Bottom;
          CHECK(clipped.At(x, y) == (inside ? full.At(x, y) : (uint32_t)SENTINEL));
          inked += inside && clipped.At(x, y) == t;
        }
      CHECK(inked > 0);
    }
  /* Text far outside the image writes nothing. */
  Image far(MEMIMG_RGB32, 0);
  CHECK(Draw(font, "AB", far, -100, 500, t, 0) == 16);
  // Positions near the ends of the int32_t range must still give the full advance and write no
  // pixel.
  CHECK(Draw(font, "AB", far, 2000000000, -2000000000, t, 0) == 16);
  for (int y = 0; y < IMG_H; y++)
    for (int x = 0; x < IMG_W; x++) REQUIRE(far.At(x, y) == (uint32_t)SENTINEL);
}

TEST_CASE("the bright colour tints text") {
  // The text is pure red, so only the red byte of the bright colour can show: 0x80FF40 gives 128
  // and its green and blue have no effect.
  struct Case {
    int depth;
    uint32_t bright;
    int r, g, b;
  } cases[] = {{32, 0xFF8000, 255, 0, 0},
               {32, 0x808080, 128, 0, 0},
               {16, 0xFF8000, 255, 0, 0},
               {16, 0x808080, 128, 0, 0},
               {32, 0x80FF40, 128, 0, 0}};
  for (const Case &c : cases) {
    CAPTURE(c.bright);
    CAPTURE(c.depth);
    FontScope scope(c.depth);
    int32_t font = CreateFontToHandle("", 16, 6, 0, -1, -1, 0, -1, -1);
    Image img(c.depth == 16 ? MEMIMG_RGB16 : MEMIMG_RGB32, 0);
    DrawState.BrightColor = c.bright;
    Draw(font, "A", img, 0, 0, Display_MakeColor(255, 0, 0), 0);
    GlyphSlot *s = GetFontRecord(font)->CodeTable['A'].Slot;
    /* The stand-in glyph's top-left pixel is always inked. */
    CHECK(img.At(s->OffsetX, s->OffsetY) == Display_MakeColor(c.r, c.g, c.b));
  }
}

TEST_CASE("measuring: advances, spacing and the size out") {
  FontScope scope(16);
  int32_t font = CreateFontToHandle("", 16, 6, 1, -1, 2, 0, -1, -1);
  int32_t size[2] = {0, 0};
  CHECK(RenderText(0, 0, 0, 0, 1, 1, "AB\x88\x9F", 0, nullptr, nullptr, 0, font, 0, -1, 0, size) ==
        8 + 8 + 16 + 3 * 4);
  CHECK(size[0] == 44);
  // The height grows by the edge on both sides: 16 + 2 * 2 = 20.
  CHECK(size[1] == 20);
  SetFontSpacing(-3, font);
  // Each advance is now 8 + 4 - 3 = 9, so two make 18. The vertical flag swaps the sizes: the
  // line's thickness comes first, then its length.
  CHECK(RenderText(0, 0, 0, 0, 1, 1, "AB", 0, nullptr, nullptr, 0, font, 0, -1, 1, size) == 18);
  CHECK(size[0] == 20);
  CHECK(size[1] == 18);
  CHECK(RenderText(0, 0, 0, 0, 1, 1, "", 0, nullptr, nullptr, 0, font, 0, -1, 0, size) == 0);
  CHECK(RenderText(0, 0, 0, 0, 1, 1, "A", 0, nullptr, nullptr, 0, font + 1, 0, -1, 0, size) == -1);
  /* Drawing into an image of the wrong pixel size is refused. */
  Image wide(MEMIMG_RGB32, 0);
  CHECK(Draw(font, "A", wide, 0, 0, 0, 0) == -1);
}

/* The draw area is set here as SetClipArea leaves it on a target this size:
 * the area in force and the one asked for. */
TEST_CASE("text drawing into the software target, directly and through the text screen") {
  FontScope scope(16);
  Image target(MEMIMG_RGB16, 0), reference(MEMIMG_RGB16, 0);
  target.Fill(0);
  reference.Fill(0);
  // The global points at a local image, so it has to be cleared before this test ends.
  DisplayState.TargetMemImg = &target.m;
  DrawState.DrawArea = DrawState.RequestedArea = {0, 0, IMG_W, IMG_H};
  uint32_t white = Display_MakeColor(255, 255, 255);

  int32_t plain = CreateFontToHandle("", 16, 6, 0, -1, -1, 0, -1, -1);
  // Unlike RenderText, this returns 0 on success and not the width.
  CHECK(DrawTextWithFont(2, 1, "Ab", white, plain, 0, 0) == 0);
  Draw(plain, "Ab", reference, 2, 1, white, 0);
  CHECK(memcmp(target.m.Pixels, reference.m.Pixels, IMG_H * target.m.Pitch) == 0);

  /* The draw area clips. */
  target.Fill(0);
  DrawState.DrawArea = DrawState.RequestedArea = {0, 0, 6, IMG_H};
  CHECK(DrawTextWithFont(2, 1, "Ab", white, plain, 0, 0) == 0);
  for (int y = 0; y < IMG_H; y++)
    for (int x = 6; x < IMG_W; x++) REQUIRE(target.At(x, y) == 0);
  // A pixel left of the cut must still be inked, which shows that clipping did not drop the whole
  // text.
  CHECK(target.At(2 + 1, 1 + GetFontRecord(plain)->CodeTable['A'].Slot->OffsetY) == white);

  /* Antialiased text goes through the text screen and is blended in. */
  target.Fill(0);
  DrawState.DrawArea = DrawState.RequestedArea = {0, 0, IMG_W, IMG_H};
  int32_t smooth = CreateFontToHandle("", 16, 6, 2, -1, -1, 0, -1, -1);
  CHECK(DrawTextWithFont(2, 1, "A", white, smooth, 0, 0) == 0);
  GlyphSlot *s = GetFontRecord(smooth)->CodeTable['A'].Slot;
  // Blending may leave single pixels dark, so the test asks only for some light inside the glyph's
  // box and none outside it.
  int lit = 0;
  for (int y = 0; y < IMG_H; y++)
    for (int x = 0; x < IMG_W; x++) {
      bool inBox = x >= 2 + s->OffsetX && x < 2 + s->OffsetX + s->Width && y >= 1 + s->OffsetY &&
                   y < 1 + s->OffsetY + s->Height;
      if (!inBox) REQUIRE(target.At(x, y) == 0);
      lit += inBox && target.At(x, y) != 0;
    }
  CHECK(lit > 0);
  CHECK(DrawState.DrawArea.Right == IMG_W); /* put back */
  CHECK(DrawState.BrightColor == 0xFFFFFF);

  CHECK(DrawTextWithFont(0, 0, "", white, plain, 0, 0) == 0);
  CHECK(DrawTextWithFont(0, 0, nullptr, white, plain, 0, 0) == 0);
  CHECK(DrawTextWithFont(0, 0, "A", white, plain + 1, 0, 0) == -1);
  // The images are destroyed before scope, so the pointer must not outlive them into its clean-up.
  DisplayState.TargetMemImg = nullptr;
}

TEST_CASE("vertical text is the horizontal glyph turned a quarter turn, the pen running down") {
  FontScope scope(32);
  int32_t font = CreateFontToHandle("", 16, 6, 1, -1, 1, 0, -1, -1);
  FontRecord *f = GetFontRecord(font);
  uint32_t t = Display_MakeColor(255, 255, 255), e = Display_MakeColor(0, 0, 255);
  Image across(MEMIMG_RGB32, 0), down(MEMIMG_RGB32, 0);
  CHECK(Draw(font, "A", across, 0, 0, t, e) == 10);
  int32_t size[2];
  CHECK(RenderText(1, 0, 0, 0, 1, 1, "A", t, &down.m, nullptr, 1, font, e, -1, 1, size) == 10);
  CHECK(size[0] == f->CellHeight);
  CHECK(size[1] == 10);
  int inked = 0;
  // A column of the horizontal image becomes a row of the vertical one, so x too stops at IMG_H.
  for (int y = 0; y < IMG_H; y++)
    for (int x = 0; x < IMG_H; x++) {
      uint32_t v = across.At(x, y);
      if (v == (uint32_t)SENTINEL) continue;
      inked++;
      // At does not check its range, so a negative column has to end the test before it is read.
      REQUIRE(f->CellHeight - 1 - y >= 0);
      // Pixel (x, y) lands at (CellHeight - 1 - y, x): with a CellHeight of 18, (4, 0) goes to
      // (17, 4).
      CHECK(down.At(f->CellHeight - 1 - y, x) == v);
    }
  CHECK(inked > 10);
}
