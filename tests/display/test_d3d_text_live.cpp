/*
 * Text through the texture glyph cache under Wine (wined3d on Mesa's
 * software OpenGL) against the same text drawn from the memory glyph cache
 * by the software paths: the same strings in a plain, an edge and an
 * antialiased font, in several blend modes and tints, over the same
 * background; then a cache smaller than the string, and a display rebuild
 * after which the cache is filled again.
 *
 * Tolerance: the chart's (test_d3d_chart_live), 4 units per channel, for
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
#include <doctest/doctest.h>

#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/sys.h"
#include "display/direct3d.h"
#include "display/display.h"
#include "display/display_surface.h"
#include "graphics/draw.h"
#include "graphics/draw_state.h"
#include "graphics/font.h"
#include "graphics/graph.h"
#include "graphics/text.h"
#include "test_support.h"
#include "window/window.h"
#include "zemlo.h"

namespace {

enum { TOLERANCE = 4, ANTIALIAS_TOLERANCE = TOLERANCE + 15, W = 256, H = 160 };

struct Locked {
  Locked() { EnterApiLock(); }
  ~Locked() { LeaveApiLock(); }
};

struct TextDisplay {
  std::string folder;
  char previous[FOLDER_TEXT_SIZE];
  TextDisplay() {
    DisplayState.SoftwareRenderMode = 0;
    DisplayState.NoDirect3D = 0;
    SetNoDirect3D(0);
    folder = MakeTempFolder("d3d-text");
    Sys_GetWorkingFolder(previous, sizeof(previous));
    Sys_SetWorkingFolder(folder.c_str());
    SetLogOutputEnabled(1);
    SetWindowTitleText("ZemloD3DText");
    ChangeWindowMode(1);
    REQUIRE(SetScreenMode(W, H, 32, 60) == 0);
    REQUIRE(InitializeEngine() == 0);
    REQUIRE(DisplayState.SoftwareRenderMode == 0);
    REQUIRE(Direct3DStarted() == 1);
    SetDrawTarget(ZEMLO_BACK_SCREEN);
  }
  ~TextDisplay() {
    {
      Locked l;
      SetNoTextureCache(0);
      SetFontCacheSize(0);
    }
    ShutdownEngine();
    Sys_SetWorkingFolder(previous);
  }
};

/* The background: smooth colours and hard stripes, a 2D graph. */
int32_t Background(void) {
  std::vector<uint32_t> pixels((size_t)W * H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      pixels[(size_t)y * W + x] = (uint32_t)x << 16 | (uint32_t)(y * 255 / (H - 1)) << 8 |
                                  ((x / 8 + y / 8) % 2 ? 0xE0u : 0x20u);
  GraphImage image;
  memset(&image, 0, sizeof(image));
  SetFormatFromMasks(&image.Format, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  image.Width = W, image.Height = H, image.Pitch = W * 4;
  image.Pixels = pixels.data();
  Locked l;
  return BuildGraphFromImage(&image, nullptr, 0);
}

/* The back surface as 0x00RRGGBB, after finishing pending drawing. */
std::vector<uint32_t> ReadBack(void) {
  Locked l;
  EndSceneIfNeeded();
  std::vector<uint32_t> out((size_t)W * H);
  void *pixels;
  int32_t pitch;
  REQUIRE(DispSurf_Lock(DisplayState.BackSurface, nullptr, 0, &pixels, &pitch) == 0);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      uint32_t v;
      memcpy(&v, (uint8_t *)pixels + y * pitch + x * 4, 4);
      out[(size_t)y * W + x] = v & 0xFFFFFF;
    }
  DispSurf_Unlock(DisplayState.BackSurface, nullptr);
  return out;
}

struct Difference {
  int most = 0, x = -1, y = -1, changed = 0;
  uint32_t got = 0, want = 0;
};

Difference Compare(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want) {
  Difference d;
  for (size_t i = 0; i < got.size(); i++) {
    d.changed += got[i] != want[i];
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = (int)(got[i] >> shift & 0xFF), b = (int)(want[i] >> shift & 0xFF);
      const int diff = a > b ? a - b : b - a;
      if (diff > d.most) {
        d.most = diff, d.x = (int)(i % W), d.y = (int)(i / W);
        d.got = got[i], d.want = want[i];
      }
    }
  }
  return d;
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
    DrawImageInternal(0, 0, background, 0);
  }
  d.before = ReadBack();
  {
    Locked l;
    SetBlendState(mode, value);
    SetTintRgb((int)(bright >> 16), (int)(bright >> 8 & 0xFF), (int)(bright & 0xFF));
    REQUIRE(DrawTextWithFont(12, 20, text, MakeColorInternal(255, 220, 40), font,
                             MakeColorInternal(20, 40, 200), 0) == 0);
    REQUIRE(DrawTextWithFont(4, 90, text, MakeColorInternal(250, 250, 250), font,
                             MakeColorInternal(120, 0, 60), 0) == 0);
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
  const int32_t background = Background();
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
      int tolerance = TOLERANCE;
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
  const int32_t background = Background();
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
  int32_t background = Background();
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
  background = Background();
  /* The handles stay; the caches start empty and fill again. */
  REQUIRE(GetFontRecord(plain.textured) != nullptr);
  CHECK(GetFontRecord(plain.textured)->TextureCache == 1);
  CHECK(GetFontRecord(plain.textured)->NextSlot == 0);
  CompareFonts(background, plain, kText, BLEND_NONE, 0, 0xFFFFFF, 0);
  CHECK(GetFontRecord(plain.textured)->NextSlot > 0);
  const Drawn again = DrawOver(background, smooth.textured, kText, BLEND_NONE, 0, 0xFFFFFF);
  CHECK(Compare(again.after, first.after).most == 0);
}
