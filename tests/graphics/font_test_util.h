/*
 * font_test_util.h - setting up fonts on the stand-in glyphs: a software
 * display of a given depth, fresh font settings, and the glyph bitmaps the
 * platform layer hands out.
 */
#ifndef ZEMLO_TEST_FONT_UTIL_H
#define ZEMLO_TEST_FONT_UTIL_H

#include <stdint.h>
#include <string.h>

#include <vector>

#include "display/display.h"
#include "render/memimg.h"
#include "graphics/draw_state.h"
#include "graphics/font.h"
#include "graphics/font_sys.h"
#include "graphics/graph.h"

/* Software mode at a colour depth with the graphics module running (text
 * screens are 2D surfaces), no fonts, default settings. */
struct FontScope {
  explicit FontScope(int depth, int32_t cacheSize = 0) {
    memset(&DisplayState, 0, sizeof(DisplayState));
    DisplayState.SoftwareRenderMode = 1;
    DisplayState.TargetColorBits = depth;
    DisplayState.ScreenColorBits = depth;
    DisplayState.ScreenWidth = 96;
    DisplayState.ScreenHeight = 48;
    /* The screen layouts of software mode, as the display start sets them. */
    if (depth == 32)
      SetFormatFromMasks(&DisplayState.ScreenFormat, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    else
      SetFormatFromMasks(&DisplayState.ScreenFormat, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (!BlendTables.Built) BuildBlendTables(0);
    REQUIRE(StartGraphics() == 0);
    RemoveAllFonts(); /* the default font the start made */
    ResetFontSettings();
    SetFontCacheSize(cacheSize);
    DisplayState.TargetMemImg = nullptr;
  }
  ~FontScope() {
    DisplayState.TargetMemImg = nullptr;
    EndGraphics();
    memset(&DisplayState, 0, sizeof(DisplayState));
  }
};

/* A glyph as the platform draws it, one level (0..16) per pixel. */
struct TestGlyph {
  FontSysGlyph Metrics;
  int32_t Width = 0, Height = 0;
  std::vector<int> Levels;
  int At(int32_t x, int32_t y) const { return Levels[y * Width + x]; }
};

inline TestGlyph FetchGlyph(int32_t handle, int32_t code) {
  FontRecord *f = GetFontRecord(handle);
  TestGlyph g;
  FontSysDC dc;
  FontSys_OpenDC(f->PlatformFont, &dc);
  uint32_t ch = code > 0xFF ? ((code & 0xFF) << 8) | (code >> 8) : (uint32_t)code;
  int gray = (f->Type & FONT_TYPE_ANTIALIAS) != 0;
  int32_t size = FontSys_GlyphOutline(&dc, ch, gray, &g.Metrics, nullptr, 0);
  std::vector<uint8_t> bytes(size > 0 ? size : 0);
  if (size > 0) FontSys_GlyphOutline(&dc, ch, gray, &g.Metrics, bytes.data(), size);
  FontSys_CloseDC(&dc);
  if (size <= 0) return g;
  g.Width = g.Metrics.BlackBoxX;
  g.Height = g.Metrics.BlackBoxY;
  int32_t rowBytes = size / g.Height;
  for (int32_t y = 0; y < g.Height; y++)
    for (int32_t x = 0; x < g.Width; x++) {
      const uint8_t *row = bytes.data() + y * rowBytes;
      g.Levels.push_back(gray ? row[x] : ((row[x / 8] >> (7 - x % 8)) & 1) * 16);
    }
  return g;
}

#endif
