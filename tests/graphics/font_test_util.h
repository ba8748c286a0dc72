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

#include "font_display.h"
#include "graphics/font_sys.h"

/* Software mode at a colour depth with the graphics module running (text
 * screens are 2D surfaces), no fonts, default settings. */
struct FontScope {
  explicit FontScope(int depth, int32_t cacheSize = 0) {
    REQUIRE(StartFontDisplay(depth, cacheSize) == 0);
  }
  ~FontScope() { EndFontDisplay(); }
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
