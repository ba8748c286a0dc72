/*
 * The game's texts (its own tables) drawn by the running engine under Wine (software mode,
 * 256 x 160 x 16) into the back screen: every ink pixel lies in the black
 * box of one of the text's glyphs and has the text colour, every glyph box
 * that should show ink does, nothing outside changes; and one frame is
 * compared exactly with a reference picture.
 *
 * ZEMLO_WRITE_REFERENCE=FILE.bmp writes that frame instead (turned into the
 * PNG beside this file with ImageMagick, after a look at it).
 */
#include <doctest/doctest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/sys.h"
#include "display/display.h"
#include "display/display_state.h"
#include "engine_fixture.h"
#include "file/byte_source.h"
#include "flow.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/text.h"
#include "layout.h"
#include "test_support.h"
#include "zemlo.h"

namespace {

struct Text {
  const char *text;
  int x, y;
};

/* Every text the game draws, at its place (the credits at rest). */
std::vector<Text> GameTexts(void) {
  std::vector<Text> t = {
      {"Now Loading", LOADING_X, LOADING_Y},
      {"Now Loading.", LOADING_X, LOADING_Y},
      {"Now Loading..", LOADING_X, LOADING_Y},
      {"Now Loading...", LOADING_X, LOADING_Y},
  };
  const int lineY[2] = {TEXT_LINE1_Y, TEXT_LINE2_Y};
  // An entry may have only one line; its null pointer is skipped because the tests pass each text
  // on to strlen and the drawing code.
  for (int q = 0; q < QUIP_COUNT; q++)
    for (int line = 0; line < 2; line++)
      if (QuipLines[q][line]) t.push_back({QuipLines[q][line], TEXT_LEFT, lineY[line]});
  // Entry 0 is left out, so the loop starts at 1.
  for (int r = 1; r < 4; r++)
    for (int line = 0; line < 2; line++)
      if (ResultLines[r][line]) t.push_back({ResultLines[r][line], TEXT_LEFT, lineY[line]});
  // The first credit sits one gap below the top, unlike in the reference frame, where it starts at
  // 0. Lines may therefore begin below the screen, which the ink check allows for.
  for (int i = 0; i < CREDIT_LINES; i++)
    t.push_back({CreditLines[i], 0, CREDITS_LINE_GAP * (i + 1)});
  return t;
}

/* The game's screen in a window, log off; the reference frame is the
 * software renderer's 16-bit back screen. */
EngineOptions GameScreen(void) {
  EngineOptions o;
  o.Tag = "game-texts";
  o.Log = 0;
  o.Title = "ZemloGameTexts";
  o.Width = SCREEN_W, o.Height = SCREEN_H;
  o.Display = ENGINE_DISPLAY_SOFTWARE;
  o.BackScreen = 1;
  return o;
}

uint32_t Pixel(const MEMIMG *m, int x, int y) {
  // Pitch counts bytes, so the row is found on a byte pointer before the cast to 16-bit pixels.
  return ((const uint16_t *)((const uint8_t *)m->Pixels + y * m->Pitch))[x];
}

// Right and bottom are exclusive. The ink flag is false for spaces and for glyphs without width,
// which must not be expected to leave pixels.
struct Box {
  int left, top, right, bottom;
  bool ink;
};

/* The glyph boxes of a text as the default font lays them out. */
std::vector<Box> GlyphBoxes(const Text &t) {
  int32_t font = FontTable.DefaultFont;
  FontRecord *f = GetFontRecord(font);
  std::vector<int32_t> codes(strlen(t.text) + 1);
  int32_t n = 0;
  // This makes sure the glyphs are cached. The boxes are then read from their slots, so all glyphs
  // of the text must be in the cache together, or the check on Slot fails.
  PrepareGlyphs(font, t.text, -1, codes.data(), &n);
  std::vector<Box> boxes;
  int32_t pen = 0;
  for (int32_t i = 0; i < n; i++) {
    const GlyphSlot *s = f->CodeTable[codes[i]].Slot;
    REQUIRE(s);
    int left = t.x + pen + s->OffsetX, top = t.y + s->OffsetY;
    // 0x4081 is the full-width space, bytes 0x81 0x40 with the first one in the low half.
    bool space = codes[i] == 0x20 || codes[i] == 0x4081;
    boxes.push_back({left, top, left + s->Width, top + s->Height, !space && s->Width > 0});
    // The pen moves by the advance, not by the box width, so neighbouring boxes may leave a gap or
    // overlap.
    pen += s->Advance + f->Spacing;
  }
  return boxes;
}

void WriteBmp(const std::string &path, const MEMIMG *m) {
  FILE *out = fopen(path.c_str(), "wb");
  REQUIRE(out);
  // BMP rows must be a multiple of four bytes long. 256 * 3 = 768 already is, so no padding is
  // written; a screen width that is not a multiple of 4 would need some.
  int row = SCREEN_W * 3, size = 54 + row * SCREEN_H;
  uint8_t h[54] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; i++) h[at + i] = (uint8_t)(v >> (8 * i));
  };
  put32(2, size), put32(10, 54), put32(14, 40), put32(18, SCREEN_W), put32(22, SCREEN_H);
  h[26] = 1, h[28] = 24;
  fwrite(h, 1, 54, out);
  // With a positive height in the header, a BMP stores its bottom row first.
  for (int y = SCREEN_H - 1; y >= 0; y--)
    for (int x = 0; x < SCREEN_W; x++) {
      uint32_t v = Pixel(m, x, y);
      // Channels are shifted up with zeros below, so white is written as 248, 252, 248. The
      // comparison shifts the same amounts back down and recovers 31, 63, 31 exactly.
      uint8_t bgr[3] = {(uint8_t)((v & 31) << 3), (uint8_t)(((v >> 5) & 63) << 2),
                        (uint8_t)(((v >> 11) & 31) << 3)};
      fwrite(bgr, 1, 3, out);
    }
  fclose(out);
}

}  // namespace

TEST_CASE("each game text lies in its glyph boxes in the text colour, nothing outside") {
  EngineFixture engine(GameScreen());
  MEMIMG *back = &DisplayState.BackMemImg;
  REQUIRE(back->Width == SCREEN_W);
  // The backdrop is grey so that both the white texts and the nearly black version text stand out,
  // and a pixel that still has this value was not touched.
  const uint32_t grey = MakeColor(96, 96, 96), white = MakeColor(255, 255, 255);
  std::vector<Text> texts = GameTexts();
  texts.push_back({"Vre 1.0.0", VERSION_X, VERSION_Y});
  for (const Text &t : texts) {
    CAPTURE(t.text);
    // The version text is recognised by its x alone; another text placed at that x would be drawn
    // dark too.
    uint32_t colour = t.x == VERSION_X ? MakeColor(1, 1, 1) : white; /* the version text */
    RectInt all = {0, 0, SCREEN_W, SCREEN_H};
    FillMemImg(back, &all, grey);
    REQUIRE(DrawTextAt(t.x, t.y, t.text, colour, 0) == 0);
    std::vector<Box> boxes = GlyphBoxes(t);
    std::vector<int> inkPerBox(boxes.size(), 0);
    int stray = 0, wrongColour = 0;
    for (int y = 0; y < SCREEN_H; y++)
      for (int x = 0; x < SCREEN_W; x++) {
        uint32_t v = Pixel(back, x, y);
        if (v == grey) continue;
        // The colour must match exactly, so a blended pixel at a glyph's rim would count as wrong.
        wrongColour += v != colour;
        bool inside = false;
        for (size_t i = 0; i < boxes.size(); i++)
          if (x >= boxes[i].left && x < boxes[i].right && y >= boxes[i].top &&
              y < boxes[i].bottom) {
            inside = true;
            // There is no break after a hit: where boxes overlap, the pixel counts for each of
            // them.
            inkPerBox[i]++;
          }
        stray += !inside;
      }
    CHECK(stray == 0);
    CHECK(wrongColour == 0);
    for (size_t i = 0; i < boxes.size(); i++) {
      // A box that starts beyond the right or bottom of the screen cannot show ink. One that is
      // only partly cut off still has to.
      bool visible = boxes[i].left < SCREEN_W && boxes[i].top < SCREEN_H;
      if (boxes[i].ink && visible) {
        CAPTURE(i);
        CHECK(inkPerBox[i] > 0);
      }
    }
  }
}

TEST_CASE("a frame of game texts matches the reference picture") {
  EngineFixture engine(GameScreen());
  MEMIMG *back = &DisplayState.BackMemImg;
  REQUIRE(ClearDrawTarget() == 0);
  const uint32_t white = MakeColor(255, 255, 255);
  for (int i = 0; i < CREDIT_LINES; i++)
    DrawTextAt(0, CREDITS_LINE_GAP * i, CreditLines[i], white, 0);
  DrawTextAt(LOADING_X, LOADING_Y, "Now Loading...", white, 0);
  // The back screen is read after this call, so presenting must leave its pixels as they were
  // drawn.
  REQUIRE(PresentScreen() == 0);

  const char *write = getenv("ZEMLO_WRITE_REFERENCE");
  if (write) {
    WriteBmp(write, back);
    MESSAGE("reference frame written to " << write);
    // Writing the reference ends the test here, so such a run compares nothing.
    return;
  }
  // Wine maps drive Z: to the root of the host's file system, which makes the Unix path of the
  // test data usable.
  std::string png = ReadFileBytes(std::string("Z:") + ZEMLO_TEST_DATA + "/game_texts.png");
  REQUIRE(!png.empty());
  MemorySource *source = OpenMemorySource(png.data(), (int32_t)png.size());
  ByteSource bytes = {GetMemoryByteSourceOps(), source};
  GraphImage image;
  memset(&image, 0, sizeof(image));
  REQUIRE(DecodePng(&bytes, &image) == 0);
  CloseMemorySource(source);
  REQUIRE(image.Width == SCREEN_W);
  REQUIRE(image.Height == SCREEN_H);
  int differences = 0;
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++) {
      const uint8_t *p =
          (const uint8_t *)image.Pixels + y * image.Pitch + x * image.Format.BytesPerPixel;
      // The value is cleared first because a pixel may have fewer than four bytes, and memcpy then
      // leaves the upper ones alone.
      uint32_t argb = 0;
      memcpy(&argb, p, image.Format.BytesPerPixel);
      int r = (argb & image.Format.RedBitmask) >> image.Format.RedShift;
      int g = (argb & image.Format.GreenBitmask) >> image.Format.GreenShift;
      int b = (argb & image.Format.BlueBitmask) >> image.Format.BlueShift;
      // The picture's eight-bit channels are reduced to 5, 6 and 5 bits, the layout of the back
      // screen, so that the two can be compared without tolerance.
      uint32_t want = (uint32_t)(r >> 3) << 11 | (uint32_t)(g >> 2) << 5 | (uint32_t)(b >> 3);
      differences += Pixel(back, x, y) != want;
    }
  CHECK(differences == 0);
  ReleaseGraphImage(&image);
}
