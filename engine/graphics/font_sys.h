/*
 * font_sys.h - what the font module asks of the platform: outline fonts,
 * their metrics and glyph bitmaps.
 *
 * font_win32.cpp implements it with GDI (CreateFontA, GetTextMetricsA,
 * GetGlyphOutlineA); font_posix.cpp stands in with synthetic glyphs derived
 * from the character code, so the cache logic runs natively.
 */
#ifndef ZEMLO_GRAPHICS_FONT_SYS_H
#define ZEMLO_GRAPHICS_FONT_SYS_H

#include <stdint.h>

/* Character set values as the platform knows them. */
enum {
  FONTSYS_DEFAULT_CHARSET = 1,
  FONTSYS_SHIFTJIS_CHARSET = 128,
  FONTSYS_HANGUL_CHARSET = 129,
};

enum { FONTSYS_GRAY_LEVELS = 16 }; /* antialiased levels run 0..16 */

struct FontSysMetrics {
  int32_t Height, Ascent, MaxCharWidth;
};

struct FontSysGlyph {
  int32_t BlackBoxX, BlackBoxY;
  int32_t OriginX, OriginY; /* origin y counts up from the base line */
  int32_t CellIncX;
};

/* A memory device context holding a font. */
struct FontSysDC {
  void *Dc;
  void *Previous;
};

/* Null when the platform cannot make the font. */
void *FontSys_Create(const char *face, int32_t height, int32_t weight, int32_t italic,
                     int32_t charset);
void FontSys_Delete(void *font);
/* 0, or -1 when no device context could be made. */
int FontSys_Measure(void *font, FontSysMetrics *metrics);
int FontSys_OpenDC(void *font, FontSysDC *dc);
void FontSys_CloseDC(FontSysDC *dc);
/* 1-bit (gray 0) or 17-level (gray 1) bitmap of a character, rows padded to
 * 4 bytes, top row first. With no buffer, the bytes needed; -1 on failure. */
int32_t FontSys_GlyphOutline(FontSysDC *dc, uint32_t ch, int gray, FontSysGlyph *glyph,
                             void *buffer, uint32_t size);
int32_t FontSys_OemCodePage(void);

#endif
