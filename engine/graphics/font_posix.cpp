/*
 * font_posix.cpp - the native build's stand-in for the platform fonts.
 *
 * There are no outline fonts here, so glyphs are made up from the
 * character code: a box outline with a code-dependent pattern inside, with
 * metrics shaped like a Japanese gothic face (half-width single-byte
 * characters, full-width double-byte ones, spaces without bitmap). They are
 * deterministic, so tests can fetch the same bitmap and predict the cache.
 */
#include <string.h>

#include "../core/memory.h"
#include "font_sys.h"

enum { POSIX_OEM_CODE_PAGE = 932 };

struct PosixFont {
  int32_t Height, Weight, Italic, Charset;
};

void *FontSys_Create(const char *face, int32_t height, int32_t weight, int32_t italic,
                     int32_t charset) {
  (void)face;
  if (height <= 0) return nullptr;
  PosixFont *f = (PosixFont *)TrackedAllocZeroed(sizeof(PosixFont), __FILE__, __LINE__);
  if (!f) return nullptr;
  f->Height = height;
  f->Weight = weight;
  f->Italic = italic;
  f->Charset = charset;
  return f;
}

void FontSys_Delete(void *font) { TrackedFree(font); }

int FontSys_Measure(void *font, FontSysMetrics *metrics) {
  const PosixFont *f = (const PosixFont *)font;
  metrics->Height = f->Height;
  metrics->Ascent = f->Height - f->Height / 8;
  metrics->MaxCharWidth = f->Height;
  return 0;
}

int FontSys_OpenDC(void *font, FontSysDC *dc) {
  dc->Dc = font;
  dc->Previous = nullptr;
  return font ? 0 : -1;
}

void FontSys_CloseDC(FontSysDC *dc) { dc->Dc = nullptr; }

int32_t FontSys_GlyphOutline(FontSysDC *dc, uint32_t ch, int gray, FontSysGlyph *glyph,
                             void *buffer, uint32_t size) {
  const PosixFont *f = (const PosixFont *)dc->Dc;
  int32_t s = f->Height, ascent = s - s / 8;
  int32_t inc = ch > 0xFF ? s : s / 2;
  glyph->CellIncX = inc;
  if (ch == 0x20 || ch == 0x8140) {
    glyph->BlackBoxX = glyph->BlackBoxY = 1;
    glyph->OriginX = 0;
    glyph->OriginY = ascent;
    return 0;
  }
  int32_t top = 1 + (int32_t)(ch % 3);
  int32_t w = inc - 2 - (int32_t)(ch % 3), h = s * 5 / 8 + (int32_t)(ch % 5);
  if (w < 1) w = 1;
  if (h > s - top) h = s - top;
  if (h < 1) h = 1;
  glyph->BlackBoxX = w;
  glyph->BlackBoxY = h;
  glyph->OriginX = 1;
  glyph->OriginY = ascent - top;
  int32_t rowBytes = gray ? (w + 3) & ~3 : (w + 31) / 32 * 4;
  int32_t bytes = rowBytes * h;
  if (!buffer) return bytes;
  if (size < (uint32_t)bytes) return -1;
  uint8_t *rows = (uint8_t *)buffer;
  memset(rows, 0, bytes);
  for (int32_t y = 0; y < h; y++) {
    for (int32_t x = 0; x < w; x++) {
      int border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      if (gray) {
        rows[y * rowBytes + x] =
            (uint8_t)(border ? (uint32_t)FONTSYS_GRAY_LEVELS
                             : (x * 3 + y * 5 + ch) % (FONTSYS_GRAY_LEVELS + 1));
      } else if (border || (x + y + ch) % 4 == 0) {
        rows[y * rowBytes + (x >> 3)] |= (uint8_t)(0x80 >> (x & 7));
      }
    }
  }
  return bytes;
}

int32_t FontSys_OemCodePage(void) { return POSIX_OEM_CODE_PAGE; }
