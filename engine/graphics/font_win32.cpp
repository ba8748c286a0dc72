/*
 * font_win32.cpp - outline fonts through GDI: CreateFontA, text metrics and
 * glyph bitmaps from GetGlyphOutlineA on a memory device context.
 */
#include <windows.h>

#include "font_sys.h"

// Glyph bitmaps and metrics come from GDI through a font selected into a memory device context.
// FontSys_OpenDC and FontSys_CloseDC bracket each run of FontSys_GlyphOutline calls, while
// FontSys_Measure opens and closes a context of its own. Delete a font after its contexts are
// closed, since GDI won't free a selected one.
void *FontSys_Create(const char *face, int32_t height, int32_t weight, int32_t italic,
                     int32_t charset) {
  // A positive height asks GDI for cell height, internal leading included; an empty face becomes
  // null, so GDI picks by the other attributes.
  return CreateFontA(height, 0, 0, 0, weight, italic ? TRUE : FALSE, FALSE, FALSE, (DWORD)charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH,
                     face && face[0] ? face : nullptr);
}

void FontSys_Delete(void *font) { DeleteObject((HFONT)font); }

int FontSys_OpenDC(void *font, FontSysDC *dc) {
  HDC hdc = CreateCompatibleDC(nullptr);
  dc->Dc = hdc;
  dc->Previous = nullptr;
  if (!hdc) return -1;
  HGDIOBJ previous = SelectObject(hdc, (HFONT)font);
  if (!previous || previous == HGDI_ERROR) {
    DeleteDC(hdc);
    dc->Dc = nullptr;
    return -1;
  }
  dc->Previous = previous;
  return 0;
}

void FontSys_CloseDC(FontSysDC *dc) {
  if (!dc->Dc) return;
  // The old font goes back first, so the caller's font is no longer selected and can be deleted.
  SelectObject((HDC)dc->Dc, (HGDIOBJ)dc->Previous);
  DeleteDC((HDC)dc->Dc);
  dc->Dc = nullptr;
}

int FontSys_Measure(void *font, FontSysMetrics *metrics) {
  FontSysDC dc;
  if (FontSys_OpenDC(font, &dc) != 0) return -1;
  TEXTMETRICA tm;
  BOOL ok = GetTextMetricsA((HDC)dc.Dc, &tm);
  FontSys_CloseDC(&dc);
  if (!ok) return -1;
  metrics->Height = tm.tmHeight;
  metrics->Ascent = tm.tmAscent;
  metrics->MaxCharWidth = tm.tmMaxCharWidth;
  return 0;
}

int32_t FontSys_GlyphOutline(FontSysDC *dc, uint32_t ch, int gray, FontSysGlyph *glyph,
                             void *buffer, uint32_t size) {
  // FIXED stores the fraction first, so {0, 1} is 1.0 and glyphs stay unscaled.
  static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS gm;
  // Without a buffer the size goes in as 0 and GDI returns the bytes needed.
  DWORD r = GetGlyphOutlineA((HDC)dc->Dc, ch, gray ? GGO_GRAY4_BITMAP : GGO_BITMAP, &gm,
                             buffer ? size : 0, buffer, &identity);
  if (r == GDI_ERROR) return -1;
  glyph->BlackBoxX = (int32_t)gm.gmBlackBoxX;
  glyph->BlackBoxY = (int32_t)gm.gmBlackBoxY;
  glyph->OriginX = gm.gmptGlyphOrigin.x;
  glyph->OriginY = gm.gmptGlyphOrigin.y;
  glyph->CellIncX = gm.gmCellIncX;
  return (int32_t)r;
}

int32_t FontSys_OemCodePage(void) { return (int32_t)GetOEMCP(); }
