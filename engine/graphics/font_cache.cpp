/*
 * font_cache.cpp - the glyph cache of a font: splitting text into character
 * codes, rendering glyphs into cache cells round-robin, edge shapes, and the
 * work surfaces (text screen, cache graph) a font draws through.
 *
 * Memory cache cell values: plain fonts keep the glyph's bits; edge fonts 1
 * for body and 2 for edge; antialiased fonts the level minus one (0-15);
 * antialiased edge fonts the body in the low and the edge in the high
 * nibble. Glyph bitmaps come from the platform (font_sys.h) and are clipped
 * to their cell, whatever metrics the platform reports.
 */
#include <string.h>

#include "../core/engine.h"
#include "../core/memory.h"
#include "../display/display.h"
#include "surface2d.h"
#include "font.h"
#include "font_sys.h"
#include "graph.h"

enum { FONT_FULL_WIDTH_SPACE = 0x4081 /* bytes 0x81 0x40 */, FONT_SPACE = 0x20 };

/* ---- character codes ------------------------------------------------------ */

int IsLeadByte(const uint8_t *byte, int32_t charsetIndex) {
  if (charsetIndex == FONT_SET_HANGUL) return *byte >= 0x80;
  return (*byte >= 0x81 && *byte <= 0x9F) || (*byte >= 0xE0 && *byte <= 0xFC);
}

int PrepareGlyphs(int32_t handle, const char *text, int32_t byteLimit, int32_t *list,
                  int32_t *count) {
  FontRecord *f = GetFontRecord(handle);
  if (!f) return -1;
  const uint8_t *p = (const uint8_t *)text;
  int32_t length = (int32_t)strlen(text), bytes = length;
  if (byteLimit >= 0 && byteLimit < bytes) bytes = byteLimit;
  int32_t missing[FONT_PREPARE_MAX], missingCount = 0, n = 0;
  int32_t missingLimit = f->SlotCount < FONT_PREPARE_MAX ? f->SlotCount : FONT_PREPARE_MAX;
  for (int32_t i = 0; i < bytes; i++) {
    int32_t code = p[i];
    /* A lead byte takes the next byte along, but never the terminator. */
    if (IsLeadByte(p + i, f->CharsetIndex) && i + 1 < length) code |= p[++i] << 8;
    list[n++] = code;
    if (!f->CodeTable[code].Cached && missingCount < missingLimit) missing[missingCount++] = code;
  }
  *count = n;
  if (missingCount) CacheGlyphs(handle, missingCount, missing);
  return 0;
}

/* ---- edge shapes -------------------------------------------------------------- */

static const char *const EdgeMask2[] = {"01110", "11111", "11111", "11111", "01110"};
static const char *const EdgeMask3[] = {"0001000", "0111110", "0111110", "1111111",
                                        "0111110", "0111110", "0001000"};
static const char *const EdgeMask4[] = {"001111100", "011111110", "111111111",
                                        "111111111", "111111111", "111111111",
                                        "111111111", "011111110", "001111100"};

int IsEdgeShapePoint(int32_t edgeSize, int32_t dx, int32_t dy) {
  if (edgeSize <= 0 || dx < -edgeSize || dx > edgeSize || dy < -edgeSize || dy > edgeSize) return 0;
  const char *const *mask;
  switch (edgeSize) {
    case 1:
      return (dx == 0) != (dy == 0);
    case 2:
      mask = EdgeMask2;
      break;
    case 3:
      mask = EdgeMask3;
      break;
    case 4:
      mask = EdgeMask4;
      break;
    default:
      return 1;
  }
  return mask[dy + edgeSize][dx + edgeSize] == '1';
}

/* ---- rendering into the memory cache ------------------------------------------- */

struct GlyphBitmap {
  const uint8_t *Rows; /* first glyph row */
  int32_t RowBytes;
  int32_t Width, Height; /* black box, limited to what the rows hold */
  int Gray;
};

static int Glyph_Level(const GlyphBitmap *g, int32_t x, int32_t y) {
  const uint8_t *row = g->Rows + y * g->RowBytes;
  if (!g->Gray) return (row[x >> 3] >> (7 - (x & 7))) & 1 ? FONTSYS_GRAY_LEVELS : 0;
  return row[x] > FONTSYS_GRAY_LEVELS ? (int)FONTSYS_GRAY_LEVELS : row[x];
}

/* Writes a glyph into its memory-cache cell (cleared before). */
static void Font_RenderToMemoryCache(FontRecord *f, const GlyphBitmap *g, int32_t cellY) {
  int32_t cell = f->CellSize, pitch = f->MemCachePitch;
  uint8_t *top = f->MemCache + cellY * pitch;
  int32_t rows = g->Height < cell ? g->Height : cell;
  if (f->Type == 0) {
    int32_t copy = g->RowBytes < pitch ? g->RowBytes : pitch;
    for (int32_t y = 0; y < rows; y++) memcpy(top + y * pitch, g->Rows + y * g->RowBytes, copy);
    return;
  }
  int32_t edge = (f->Type & FONT_TYPE_EDGE) ? f->EdgeSize : 0;
  for (int32_t y = 0; y < g->Height; y++) {
    for (int32_t x = 0; x < g->Width; x++) {
      int level = Glyph_Level(g, x, y);
      if (!level) continue;
      int32_t cx = x + edge, cy = y + edge;
      if (f->Type == FONT_TYPE_ANTIALIAS) {
        if (cx < cell && cy < cell) top[cy * pitch + cx] = (uint8_t)(level - 1);
        continue;
      }
      int body = f->Type == FONT_TYPE_EDGE ? 1 : level - 1;
      if (cx < cell && cy < cell) {
        uint8_t *p = top + cy * pitch + cx;
        *p = f->Type == FONT_TYPE_EDGE ? 1 : (uint8_t)(*p | body);
      }
      for (int32_t dy = -edge; dy <= edge; dy++) {
        for (int32_t dx = -edge; dx <= edge; dx++) {
          int32_t ex = cx + dx, ey = cy + dy;
          if (ex < 0 || ey < 0 || ex >= cell || ey >= cell || !IsEdgeShapePoint(edge, dx, dy))
            continue;
          uint8_t *p = top + ey * pitch + ex;
          if (f->Type == FONT_TYPE_EDGE) {
            if (*p != 1) *p = 2;
          } else if ((*p >> 4) < body) {
            *p = (uint8_t)((*p & 0x0F) | (body << 4));
          }
        }
      }
    }
  }
}

/* ---- rendering into the texture cache's work image ------------------------------ */

/* The work image holds one cell of 16-bit glyph-format pixels, and for edge
 * fonts a second cell to its right with the edge; both with the glyph at
 * (edge size, edge size). */
static void Font_RenderToWorkImage(FontRecord *f, const GlyphBitmap *g) {
  const ColorFormat *fmt = &f->GlyphFormat;
  uint16_t white = (uint16_t)(fmt->RedBitmask | fmt->GreenBitmask | fmt->BlueBitmask);
  uint16_t alpha = (uint16_t)fmt->AlphaBitmask;
  int32_t half = f->CellSize, rows = f->WorkHeight, stride = f->WorkPitch / 2;
  int32_t edge = (f->Type & FONT_TYPE_EDGE) ? f->EdgeSize : 0;
  uint16_t *work = (uint16_t *)f->WorkImage;
  int antialias = (f->Type & FONT_TYPE_ANTIALIAS) != 0;
  for (int32_t y = 0; y < g->Height; y++) {
    for (int32_t x = 0; x < g->Width; x++) {
      int level = Glyph_Level(g, x, y);
      int32_t bx = x + edge, by = y + edge;
      if (bx >= half || by >= rows) continue;
      if (antialias)
        work[by * stride + bx] = (uint16_t)level;
      else if (level)
        work[by * stride + bx] = white | alpha;
      else if (!edge)
        work[by * stride + bx] = white;
      if (!level || !edge) continue;
      for (int32_t dy = -edge; dy <= edge; dy++) {
        for (int32_t dx = -edge; dx <= edge; dx++) {
          int32_t ex = bx + dx, ey = by + dy;
          if (ex < 0 || ey < 0 || ex >= half || ey >= rows || !IsEdgeShapePoint(edge, dx, dy))
            continue;
          uint16_t *p = &work[ey * stride + half + ex];
          if (antialias)
            *p = (uint16_t)((256 - (16 - *p) * (16 - level)) >> 4);
          else if (!(*p & alpha))
            *p = white | alpha;
        }
      }
    }
  }
  if (!antialias) return;
  /* Levels become white with alpha level - 1 over the grown box. */
  int32_t boxW = g->Width + 2 * edge, boxH = g->Height + 2 * edge;
  if (boxW > half) boxW = half;
  if (boxH > rows) boxH = rows;
  int shift = fmt->AlphaShift + fmt->AlphaBits - 4;
  for (int32_t part = 0; part < (edge ? 2 : 1); part++)
    for (int32_t y = 0; y < boxH; y++)
      for (int32_t x = 0; x < boxW; x++) {
        uint16_t *p = &work[y * stride + part * half + x];
        *p = *p ? (uint16_t)((*p << shift) - 1) : white;
      }
}

/* Copies the rendered cell (edge fonts: the grown glyph box of both
 * halves) into the cache graph at the slot's place. */
static int Font_TransferWorkImage(FontRecord *f, const GlyphSlot *s, int32_t cellX, int32_t cellY) {
  GraphImage image;
  image.Format = f->GlyphFormat;
  image.Width = f->WorkWidth;
  image.Height = f->WorkHeight;
  image.Pitch = f->WorkPitch;
  image.Pixels = f->WorkImage;
  if (!(f->Type & FONT_TYPE_EDGE)) {
    RectInt cell = {0, 0, f->CellSize, f->CellSize};
    return SetGraphImageRect(&image, nullptr, &cell, cellX, cellY, f->CacheGraph);
  }
  int32_t w = s->Width < f->CellSize ? s->Width : f->CellSize;
  int32_t h = s->Height < f->CellSize ? s->Height : f->CellSize;
  RectInt body = {0, 0, w, h}, edge = {f->CellSize, 0, f->CellSize + w, h};
  if (SetGraphImageRect(&image, nullptr, &body, cellX, cellY, f->CacheGraph) != 0) return -1;
  return SetGraphImageRect(&image, nullptr, &edge, cellX + f->CacheWidth, cellY, f->CacheGraph);
}

void RenderGlyphToWorkImage(FontRecord *f, const uint8_t *rows, int32_t rowBytes, int32_t width,
                            int32_t height, int gray) {
  GlyphBitmap g = {rows, rowBytes, width, height, gray};
  memset(f->WorkImage, 0, f->WorkPitch * f->WorkHeight);
  Font_RenderToWorkImage(f, &g);
}

/* ---- caching ------------------------------------------------------------------- */

int ResetGlyphCache(int32_t handle) {
  FontRecord *f = GetFontRecord(handle);
  if (!f) return -1;
  memset(f->CodeTable, 0, sizeof(f->CodeTable));
  memset(f->Slots, 0, sizeof(f->Slots));
  for (int32_t i = 0; i < f->SlotCount; i++) f->Slots[i].SlotNumber = i;
  f->NextSlot = 0;
  return 0;
}

/* Points the code at the next slot (dropping what that slot held). */
static GlyphSlot *Font_TakeSlot(FontRecord *f, int32_t code) {
  GlyphSlot *s = &f->Slots[f->NextSlot];
  if (s->InUse && s->CodeEntry) {
    s->CodeEntry->Cached = 0;
    s->CodeEntry->Slot = nullptr;
  }
  GlyphCodeEntry *e = &f->CodeTable[code & 0xFFFF];
  e->Cached = 1;
  e->Slot = s;
  s->InUse = 1;
  s->CodeEntry = e;
  return s;
}

/* Renders one glyph through an open device context into its slot. */
static void Font_CacheOne(FontRecord *f, FontSysDC *dc, int32_t code) {
  GlyphSlot *s = Font_TakeSlot(f, code);
  int32_t cellY = (s->SlotNumber % f->CacheRows) * f->CellSize;
  if (f->MemCache)
    memset(f->MemCache + cellY * f->MemCachePitch, 0, f->MemCachePitch * f->CellSize);
  if (f->WorkImage) memset(f->WorkImage, 0, f->WorkPitch * f->WorkHeight);

  /* The platform wants double-byte characters with the lead byte high. */
  uint32_t ch = code > 0xFF ? ((code & 0xFF) << 8) | (code >> 8) : (uint32_t)code;
  int gray = (f->Type & FONT_TYPE_ANTIALIAS) != 0;
  FontSysGlyph gm;
  int32_t size = FontSys_GlyphOutline(dc, ch, gray, &gm, nullptr, 0);
  if (size < 0) ExitWithError("GetGlyphOutline 関数が失敗しました");
  s->Advance = (int16_t)gm.CellIncX;
  s->Width = s->Height = 0;
  s->OffsetX = s->OffsetY = 0;
  if (code != FONT_SPACE && code != FONT_FULL_WIDTH_SPACE && size > 0 && gm.BlackBoxY > 0) {
    /* One spare row before and after the bitmap. */
    int32_t rowBytes = (size / gm.BlackBoxY) & ~3;
    uint8_t *buffer = (uint8_t *)TrackedAllocZeroed(size + 2 * rowBytes, __FILE__, __LINE__);
    if (!buffer) ExitWithError("アンチエイリアス文字取得用バッファの確保に失敗しました");
    if (FontSys_GlyphOutline(dc, ch, gray, &gm, buffer + rowBytes, (uint32_t)size) < 0)
      ExitWithError("GetGlyphOutline 関数が失敗しました");
    s->OffsetX = (int16_t)gm.OriginX;
    s->OffsetY = (int16_t)(f->Ascent - gm.OriginY);
    s->Width = (int16_t)gm.BlackBoxX;
    s->Height = (int16_t)gm.BlackBoxY;
    GlyphBitmap g;
    g.Rows = buffer + rowBytes;
    g.RowBytes = rowBytes;
    g.Gray = gray;
    g.Height = rowBytes ? size / rowBytes : 0;
    if (g.Height > gm.BlackBoxY) g.Height = gm.BlackBoxY;
    g.Width = gray ? rowBytes : rowBytes * 8;
    if (g.Width > gm.BlackBoxX) g.Width = gm.BlackBoxX;
    if (f->MemCache) Font_RenderToMemoryCache(f, &g, cellY);
    if (f->WorkImage) Font_RenderToWorkImage(f, &g);
    TrackedFree(buffer);
  }
  int32_t edge = (f->Type & FONT_TYPE_EDGE) ? f->EdgeSize : 0;
  s->Advance = (int16_t)(s->Advance + 2 * edge);
  s->Width = (int16_t)(s->Width + 2 * edge);
  s->Height = (int16_t)(s->Height + 2 * edge);
  if (f->WorkImage && s->Width && s->Height)
    Font_TransferWorkImage(f, s, (s->SlotNumber / f->CacheRows) * f->CellSize, cellY);
  f->NextSlot = f->NextSlot + 1 >= f->SlotCount ? 0 : f->NextSlot + 1;
}

int32_t CacheGlyphs(int32_t handle, int32_t count, const int32_t *codes) {
  FontRecord *f = GetFontRecord(handle);
  if (!f || count <= 0) return -1;
  FontSysDC dc;
  if (FontSys_OpenDC(f->PlatformFont, &dc) != 0)
    ExitWithError("テキストキャッシュサーフェスのＤＣの取得に失敗しました");
  int32_t last = -1;
  for (int32_t i = 0; i < count; i++) {
    last = f->NextSlot;
    Font_CacheOne(f, &dc, codes[i]);
  }
  FontSys_CloseDC(&dc);
  return last;
}

/* ---- work surfaces ----------------------------------------------------------- */

int CreateFontCaches(int32_t handle) {
  FontRecord *f = GetFontRecord(handle);
  if (!f) return -1;
  if (f->TextScreenLost) {
    SurfaceKind kind;
    memset(&kind, 0, sizeof(kind));
    kind.AlphaChFlag = (f->Type & FONT_TYPE_ANTIALIAS) ? 1 : 0;
    kind.SysMemoryFlag = 1;
    kind.ColorBitDepth = (uint8_t)Display_DrawingColorBits();
    int32_t w, h;
    GetScreenSize(&w, &h);
    f->TextScreen = AddSurface2D(w, h, 0, 0, -1, nullptr, 0, 0, &kind);
    if (f->TextScreen == -1) return -1;
    SetSurface2DNotifyFlag(f->TextScreen, &f->TextScreenLost);
    f->TextScreenLost = 0;
  }
  if (f->CacheGraphLost && f->TextureCache) {
    /* A 16-bit texture: A4R4G4B4 with an alpha channel for antialiased
     * fonts, A1R5G5B5 with alpha test for the others. Edge fonts keep the
     * glyph edges in the right half, drawn through a derived graph. */
    int edgeFont = (f->Type & FONT_TYPE_EDGE) != 0;
    int alpha = (f->Type & FONT_TYPE_ANTIALIAS) != 0;
    if (f->EdgeGraph != -1) RemoveGraph(f->EdgeGraph, 0); /* left over from the lost graph */
    f->EdgeGraph = -1;
    f->CacheGraph = CreateTextureGraphOfKind(f->CacheWidth * (edgeFont ? 2 : 1), f->CacheHeight, 16,
                                             alpha, !alpha);
    if (f->CacheGraph == -1) return -1;
    if (edgeFont) {
      f->EdgeGraph = DeriveGraph(f->CacheWidth, 0, f->CacheWidth, f->CacheHeight, f->CacheGraph);
      if (f->EdgeGraph == -1) {
        RemoveGraph(f->CacheGraph, 0);
        f->CacheGraph = -1;
        return -1;
      }
    }
    SetGraphNotifyFlag(f->CacheGraph, &f->CacheGraphLost);
    f->CacheGraphLost = 0;
    FillGraphColor(f->CacheGraph, 255, 255, 255, 0);
    ResetGlyphCache(handle);
  }
  return 0;
}
