/*
 * Text through the texture glyph cache under Wine (wined3d on Mesa's
 * software OpenGL) against the same text drawn from the memory glyph cache
 * by the software paths: the same strings in a plain, an edge and an
 * antialiased font, in several blend modes and tints, over the same
 * background; then a cache smaller than the string, and a display rebuild
 * after which the cache is filled again.
 *
 * Tolerance: the chart's (d3d_chart.h), 4 units per channel, for
 * the same reasons: the texture path draws each glyph as an image, so the
 * tint, the blend and the subtraction's inverting boxes round as Direct3D
 * does. Opaque text (mode 0 of plain and edge fonts) must match exactly.
 * Two differences come from the caches themselves, not from rounding:
 * - Antialiased glyphs: the memory cache gives level L (1-16) the alpha
 *   byte 16 (L - 1), at most 240, while the texture cache keeps L - 1 in a
 *   4-bit alpha that the device reads as 17 (L - 1), up to 255. At full
 *   contrast that is 15 units more, so antialiased text is held to 4 + 15.
 * - Edge fonts with blending: the texture path draws the edge (which also
 *   lies under the body) and then the body, each blended with the target;
 *   the memory path blends one pixel that is either body or edge. Only the
 *   opaque draws can be equal; blended ones must cover the same pixels.
 */
#include "d3d_chart.h"
#include "graphics/font.h"
#include "graphics/text.h"

namespace {

enum { ANTIALIAS_TOLERANCE = CHART_TOLERANCE + 15 };

/* The chart's display; font settings put back before it shuts down. */
struct TextDisplay {
  ChartDisplay display;
  ~TextDisplay() {
    Locked l;
    SetNoTextureCache(0);
    SetFontCacheSize(0);
  }
};

/* The chart's background as a 2D graph. */
int32_t BackgroundGraph(void) {
  TestPicture p = Background();
  return Build(p, 0);
}

/* Pixels that differ from the background: the text was drawn. */
int Touched(const std::vector<uint32_t> &after, const std::vector<uint32_t> &before) {
  int n = 0;
  for (size_t i = 0; i < after.size(); i++) n += after[i] != before[i];
  return n;
}

struct Fonts {
  int32_t textured, memory;
};

/* The same font twice: with the texture cache and with the memory cache. */
Fonts MakeFonts(int type) {
  Fonts f;
  Locked l;
  SetNoTextureCache(0);
  f.textured = CreateFontToHandle("", 16, 6, type, -1, -1, 0, -1, -1);
  SetNoTextureCache(1);
  f.memory = CreateFontToHandle("", 16, 6, type, -1, -1, 0, -1, -1);
  SetNoTextureCache(0);
  REQUIRE(f.textured >= 0);
  REQUIRE(f.memory >= 0);
  REQUIRE(GetFontRecord(f.textured)->TextureCache == 1);
  REQUIRE(GetFontRecord(f.memory)->TextureCache == 0);
  return f;
}

struct Drawn {
  std::vector<uint32_t> before, after;
};

/* The text over the background in the draw state given. */
Drawn DrawOver(int32_t background, int32_t font, const char *text, int mode, int value,
               uint32_t bright) {
  Drawn d;
  {
    Locked l;
    SetBlendState(BLEND_NONE, 0);
    SetTintRgb(255, 255, 255);
    Draw_Image(0, 0, background, 0);
  }
  d.before = ReadBack();
  {
    Locked l;
    SetBlendState(mode, value);
    SetTintRgb((int)(bright >> 16), (int)(bright >> 8 & 0xFF), (int)(bright & 0xFF));
    REQUIRE(DrawTextWithFont(12, 20, text, Display_MakeColor(255, 220, 40), font,
                             Display_MakeColor(20, 40, 200), 0) == 0);
    REQUIRE(DrawTextWithFont(4, 90, text, Display_MakeColor(250, 250, 250), font,
                             Display_MakeColor(120, 0, 60), 0) == 0);
    SetBlendState(BLEND_NONE, 0);
    SetTintRgb(255, 255, 255);
  }
  d.after = ReadBack();
  return d;
}

/* Pixels one drawing changed and the other did not. */
int ShapeDifference(const Drawn &a, const Drawn &b) {
  int n = 0;
  for (size_t i = 0; i < a.after.size(); i++)
    n += (a.after[i] != a.before[i]) != (b.after[i] != b.before[i]);
  return n;
}

/* Draws the text with both fonts and compares; the largest difference.
 * tolerance -1: only the pixels covered are compared. */
int CompareFonts(int32_t background, const Fonts &f, const char *text, int mode, int value,
                 uint32_t bright, int tolerance) {
  const Drawn want = DrawOver(background, f.memory, text, mode, value, bright);
  const Drawn got = DrawOver(background, f.textured, text, mode, value, bright);
  CHECK(Touched(want.after, want.before) > 200);
  if (tolerance < 0) {
    CHECK(ShapeDifference(got, want) == 0);
    return 0;
  }
  const Difference d = Compare(got.after, want.after);
  CAPTURE(d.x);
  CAPTURE(d.y);
  CAPTURE(d.got);
  CAPTURE(d.want);
  CAPTURE(d.changed);
  CHECK(d.most <= tolerance);
  return d.most;
}

const char kText[] = "Zemlo 123 あいう漢字 ok!";

}  // namespace

TEST_CASE("text from the texture glyph cache equals the memory cache's text") {
  TextDisplay d;
  const int32_t background = BackgroundGraph();
  REQUIRE(background >= 0);
  struct Kind {
    const char *name;
    int type;
  } kinds[] = {{"plain", 0}, {"edge", FONT_TYPE_EDGE}, {"antialiased", FONT_TYPE_ANTIALIAS}};
  struct State {
    int mode, value;
    uint32_t bright;
  } states[] = {
      {BLEND_NONE, 0, 0xFFFFFF},    {BLEND_NONE, 0, 0x80C040},  {BLEND_ALPHA, 128, 0xFFFFFF},
      {BLEND_ALPHA, 128, 0x80C040}, {BLEND_ADD, 200, 0xFFFFFF}, {BLEND_SUBTRACT, 200, 0xFFFFFF},
      {BLEND_ALPHA, 255, 0xFFFFFF},
  };
  int worst = 0, compared = 0;
  for (const Kind &k : kinds) {
    const Fonts f = MakeFonts(k.type);
    for (const State &s : states) {
      const std::string name = k.name;
      CAPTURE(name);
      CAPTURE(s.mode);
      CAPTURE(s.value);
      CAPTURE(s.bright);
      const bool opaque =
          s.mode == BLEND_NONE || (s.mode == BLEND_ALPHA && s.value == 255 && s.bright == 0xFFFFFF);
      int tolerance = CHART_TOLERANCE;
      if (k.type & FONT_TYPE_ANTIALIAS)
        tolerance = ANTIALIAS_TOLERANCE;
      else if (opaque)
        tolerance = 0;
      else if (k.type & FONT_TYPE_EDGE)
        tolerance = -1;
      const int most = CompareFonts(background, f, kText, s.mode, s.value, s.bright, tolerance);
      MESSAGE(name << " mode " << s.mode << " value " << s.value << " bright " << s.bright
                   << ": largest difference " << most);
      worst = most > worst ? most : worst;
      compared++;
    }
  }
  MESSAGE("text: " << compared << " draws compared, largest channel difference " << worst);
}

TEST_CASE("a string longer than the texture cache draws as the memory cache's") {
  TextDisplay d;
  const int32_t background = BackgroundGraph();
  {
    Locked l;
    SetFontCacheSize(1); /* four cells */
  }
  const Fonts f = MakeFonts(0);
  REQUIRE(GetFontRecord(f.textured)->SlotCount < 10);
  CompareFonts(background, f, "ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCabc", BLEND_NONE, 0, 0xFFFFFF, 0);
}

TEST_CASE("the glyph cache is filled again after a display rebuild") {
  TextDisplay d;
  int32_t background = BackgroundGraph();
  const Fonts plain = MakeFonts(0), smooth = MakeFonts(FONT_TYPE_ANTIALIAS);
  CompareFonts(background, plain, kText, BLEND_NONE, 0, 0xFFFFFF, 0);
  const Drawn first = DrawOver(background, smooth.textured, kText, BLEND_NONE, 0, 0xFFFFFF);
  {
    Locked l;
    RebuildDisplay();
  }
  REQUIRE(Direct3DStarted() == 1);
  /* The background has no file to come back from: made again. */
  {
    Locked l;
    RemoveGraph(background, 0);
  }
  background = BackgroundGraph();
  /* The handles stay; the caches start empty and fill again. */
  REQUIRE(GetFontRecord(plain.textured) != nullptr);
  CHECK(GetFontRecord(plain.textured)->TextureCache == 1);
  CHECK(GetFontRecord(plain.textured)->NextSlot == 0);
  CompareFonts(background, plain, kText, BLEND_NONE, 0, 0xFFFFFF, 0);
  CHECK(GetFontRecord(plain.textured)->NextSlot > 0);
  const Drawn again = DrawOver(background, smooth.textured, kText, BLEND_NONE, 0, 0xFFFFFF);
  CHECK(Compare(again.after, first.after).most == 0);
}
