/*
 * text.cpp - measuring and drawing strings with font handles, and the
 * public DrawTextAt.
 *
 * RenderText walks a string's characters through the font's glyph cache:
 * it measures, or copies each glyph from the memory cache into a software
 * image, turning cache values into pixels by colour depth and font type
 * (text colour, edge colour, and for antialiased fonts an alpha byte).
 * DrawTextPlain draws straight into the software target when nothing needs
 * blending, and otherwise renders into the font's text screen first and
 * draws that like an image. Fonts with a texture cache are drawn as images
 * through the Direct3D path, which is not there yet.
 */
#include <stdlib.h>
#include <string.h>

#include "../core/apilock.h"
#include "../core/engine.h"
#include "../core/log.h"
#include "../core/memory.h"
#include "../display/display.h"
#include "surface2d.h"
#include "draw.h"
#include "draw_state.h"
#include "font.h"
#include "text.h"
#include "zemlo.h"

enum {
  TEXT_LOCAL_CHARS = 512, /* characters handled without a heap list */
  TEXT_SPACE = 0x20,
  TEXT_FULL_WIDTH_SPACE = 0x4081,
  TEXT_BOX_EXTRA = 3, /* bounding box height beyond the font size */
};

/* ---- pixel values ------------------------------------------------------------- */

struct TextColours {
  uint32_t Text, Edge;
  int Depth; /* 8, 16 or 32 */
};

/* 16-bit images with alpha hold 5:6:5 colour and the alpha byte in bits
 * 16-23; 32-bit ones ARGB. */
static uint32_t Text_WithAlpha(const TextColours *c, uint32_t colour, uint32_t alpha) {
  return c->Depth == 16 ? (colour & 0xFFFF) | (alpha << 16) : (colour & 0xFFFFFF) | (alpha << 24);
}

/* Body over edge for an antialiased edge pixel with body b and edge e. */
static uint32_t Text_Mix(const TextColours *c, int b, int e) {
  int32_t a = (15 - b) * e + 16 * b, weight = b * 4096 / a;
  static const uint32_t masks16[3] = {0xF800, 0x07E0, 0x001F};
  static const uint32_t masks32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  static const int shifts16[3] = {11, 5, 0}, shifts32[3] = {16, 8, 0};
  const uint32_t *masks = c->Depth == 16 ? masks16 : masks32;
  const int *shifts = c->Depth == 16 ? shifts16 : shifts32;
  uint32_t colour = 0;
  for (int i = 0; i < 3; i++) {
    int32_t t = (int32_t)((c->Text & masks[i]) >> shifts[i]);
    int32_t ed = (int32_t)((c->Edge & masks[i]) >> shifts[i]);
    int32_t v = ed + (((t - ed) * weight) >> 8);
    colour |= ((uint32_t)v << shifts[i]) & masks[i];
  }
  return Text_WithAlpha(c, colour, (uint32_t)a);
}

/* The pixel for a cache value v of a font type; 0 for nothing. */
static uint32_t Text_PixelValue(const TextColours *c, int32_t type, int v) {
  switch (type) {
    case 0:
      return c->Text;
    case FONT_TYPE_EDGE:
      if (v == 1) return c->Text;
      return c->Depth == 32 ? c->Edge & 0xFFFFFF : c->Edge;
    case FONT_TYPE_ANTIALIAS:
      return Text_WithAlpha(c, c->Text, (uint32_t)v * 16);
    default: {
      int b = v & 15, e = v >> 4;
      if (b == 15) return Text_WithAlpha(c, c->Text, 255);
      if (b > 0) return Text_Mix(c, b, e);
      return Text_WithAlpha(c, c->Edge, (uint32_t)e * 16);
    }
  }
}

/* Bytes per pixel RenderText writes for a depth and font type. */
static int32_t Text_PixelBytes(int depth, int32_t type) {
  if (depth == 8) return 1;
  if (depth == 32 || (type & FONT_TYPE_ANTIALIAS)) return 4;
  return 2;
}

static int Text_CacheValue(const FontRecord *f, int32_t cellY, int32_t x, int32_t y) {
  const uint8_t *row = f->MemCache + (cellY + y) * f->MemCachePitch;
  if (f->MemCacheBits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  return row[x];
}

/* Copies one glyph from the memory cache into dest; vertical text turns it
 * a quarter turn clockwise, the pen running down. */
static void Text_DrawGlyph(const FontRecord *f, const GlyphSlot *s, MEMIMG *dest,
                           const RectInt *clip, int skipEmpty, const TextColours *c, int32_t x,
                           int32_t y, int32_t pen, int vertical) {
  int32_t cellY = (s->SlotNumber % f->CacheRows) * f->CellSize;
  int32_t w = s->Width < f->CellSize ? s->Width : f->CellSize;
  int32_t h = s->Height < f->CellSize ? s->Height : f->CellSize;
  int32_t bytes = GetMemImgBytesPerPixel(dest);
  uint8_t *pixels = (uint8_t *)dest->Pixels;
  for (int32_t gy = 0; gy < h; gy++) {
    for (int32_t gx = 0; gx < w; gx++) {
      /* 64-bit: positions far outside any image must not wrap into it. */
      int64_t px, py;
      if (vertical) {
        px = (int64_t)x + f->CellHeight - 1 - (s->OffsetY + gy);
        py = (int64_t)y + pen + s->OffsetX + gx;
      } else {
        px = (int64_t)x + pen + s->OffsetX + gx;
        py = (int64_t)y + s->OffsetY + gy;
      }
      if (px < clip->Left || px >= clip->Right || py < clip->Top || py >= clip->Bottom) continue;
      int v = Text_CacheValue(f, cellY, gx, gy);
      if (!v && skipEmpty) continue;
      uint32_t value = v ? Text_PixelValue(c, f->Type, v) : 0;
      uint8_t *p = pixels + (int32_t)py * dest->Pitch + (int32_t)px * bytes;
      if (bytes == 1)
        *p = (uint8_t)value;
      else if (bytes == 2)
        *(uint16_t *)p = (uint16_t)value;
      else
        *(uint32_t *)p = value;
    }
  }
}

/* ---- RenderText ---------------------------------------------------------------- */

static uint32_t Text_Tint(uint32_t colour) {
  int r, g, b;
  GetColorComponents(colour, &r, &g, &b);
  uint32_t bright = DrawState.BrightColor;
  r = r * (int)((bright >> 16) & 0xFF) / 255;
  g = g * (int)((bright >> 8) & 0xFF) / 255;
  b = b * (int)(bright & 0xFF) / 255;
  return MakeColorInternal(r, g, b);
}

static GlyphSlot *Text_FindGlyph(FontRecord *f, int32_t handle, int32_t code) {
  if (!f->CodeTable[code].Cached && CacheGlyphs(handle, 1, &code) < 0)
    ExitWithError("テキストキャッシュの作成に失敗しました");
  return f->CodeTable[code].Slot;
}

int32_t RenderText(int mode, int32_t x, int32_t y, int scaled, double xScale, double yScale,
                   const char *text, uint32_t colour, MEMIMG *dest, const RectInt *clip,
                   int skipEmpty, int32_t handle, uint32_t edgeColour, int32_t byteLimit,
                   int vertical, int32_t *outSize) {
  FontRecord *f = GetFontRecord(handle);
  if (!f || !Font_DisplayReady()) return -1;
  if (!f->TextureCache || !scaled) xScale = yScale = 1.0;
  double advanceScale = vertical ? yScale : xScale;
  if (!text || !text[0]) return 0;

  TextColours c;
  c.Depth = GetTargetColorBits();
  c.Text = Text_Tint(colour);
  c.Edge = Text_Tint(edgeColour);

  int32_t local[TEXT_LOCAL_CHARS], *codes = local, count = 0;
  int32_t length = (int32_t)strlen(text);
  if (length > TEXT_LOCAL_CHARS) {
    codes = (int32_t *)TrackedAlloc(length * (int32_t)sizeof(int32_t), __FILE__, __LINE__);
    if (!codes) return WriteLog("文字列描画用メモリの確保に失敗しました\n");
  }
  PrepareGlyphs(handle, text, byteLimit, codes, &count);

  int32_t result = 0;
  if (mode == 1 && f->TextureCache) {
    result = -1; /* a texture cache needs the Direct3D path, which is absent */
  } else if (mode == 1 && (!dest || !dest->Pixels ||
                           GetMemImgBytesPerPixel(dest) != Text_PixelBytes(c.Depth, f->Type))) {
    result = -1; /* no image, or one whose pixels are not what this font writes */
  }
  RectInt bounds = {0, 0, 0, 0};
  if (mode == 1 && result == 0) {
    bounds.Right = dest->Width;
    bounds.Bottom = dest->Height;
    if (clip) ClipRectangle(&bounds, clip);
  }

  double pen = 0.0;
  for (int32_t i = 0; i < count && result == 0; i++) {
    GlyphSlot *s = Text_FindGlyph(f, handle, codes[i]);
    if (mode == 1 && codes[i] != TEXT_SPACE && codes[i] != TEXT_FULL_WIDTH_SPACE &&
        (s->Width || s->Height))
      Text_DrawGlyph(f, s, dest, &bounds, skipEmpty, &c, x, y, (int32_t)pen, vertical);
    pen += (s->Advance + f->Spacing) * advanceScale;
  }
  if (codes != local) TrackedFree(codes);
  if (result != 0) return -1;

  int32_t width = (int32_t)pen;
  if (outSize) {
    outSize[0] = vertical ? f->CellHeight : width;
    outSize[1] = vertical ? width : f->CellHeight;
  }
  return width;
}

/* ---- drawing paths --------------------------------------------------------------- */

int DrawTextTextured(int32_t x, int32_t y, const char *text, uint32_t colour, int32_t handle,
                     uint32_t edgeColour, int vertical) {
  FontRecord *f = GetFontRecord(handle);
  if (!f) return -1;
  if (!f->TextureCache) return DrawTextPlain(x, y, text, colour, handle, edgeColour, vertical);
  return -1; /* textured glyphs need the Direct3D device, which is absent */
}

/* Renders into the font's text screen and draws that over the target, so
 * blending and antialiasing go through the image drawing. */
static int Text_DrawThroughScreen(FontRecord *f, int32_t handle, int32_t x, int32_t y,
                                  const char *text, uint32_t colour, uint32_t edgeColour,
                                  int vertical, const int32_t *size) {
  if (CreateFontCaches(handle) != 0) return -1;
  MEMIMG view;
  memset(&view, 0, sizeof(view));
  MEMIMG *screen = GetSurface2DMemImg(f->TextScreen, &view);
  if (!screen) return -1;
  RectInt rect = {0, 0, size[0], size[1]};
  RectInt whole = {0, 0, screen->Width, screen->Height};
  ClipRectangle(&rect, &whole);

  /* A key no glyph pixel can take. */
  uint32_t key = 0, tinted = Text_Tint(colour), tintedEdge = Text_Tint(edgeColour);
  if (!screen->UseAlpha) {
    key = screen->TransColor;
    while (key == colour || key == edgeColour || key == tinted || key == tintedEdge) key++;
  }
  screen->TransColor = key;
  screen->RunsValid = 0; /* the pixels change under any transparency runs */
  FillMemImg(screen, &rect, key);
  if (RenderText(1, 0, 0, 0, 1.0, 1.0, text, colour, screen, &rect, 1, handle, edgeColour, -1,
                 vertical, nullptr) < 0)
    return -1;

  RectInt savedArea = DrawState.DrawArea;
  uint32_t savedBright = DrawState.BrightColor;
  SetTintColorValue(0xFFFFFF);
  RectInt area = {x, y, x + rect.Right, y + rect.Bottom};
  ClipRectangle(&area, &savedArea);
  SetClipArea(area.Left, area.Top, area.Right, area.Bottom);
  if (!DrawState.AreaEmpty) DrawSurface2DGraph(x, y, f->TextScreen, 1);
  SetClipArea(savedArea.Left, savedArea.Top, savedArea.Right, savedArea.Bottom);
  SetTintColorValue(savedBright);
  return 0;
}

int DrawTextPlain(int32_t x, int32_t y, const char *text, uint32_t colour, int32_t handle,
                  uint32_t edgeColour, int vertical) {
  FontRecord *f = GetFontRecord(handle);
  if (!f || !Font_DisplayReady()) return -1;
  if (f->TextureCache) return DrawTextTextured(x, y, text, colour, handle, edgeColour, vertical);
  int32_t size[2];
  if (RenderText(0, 0, 0, 0, 1.0, 1.0, text, colour, nullptr, nullptr, 0, handle, edgeColour, -1,
                 vertical, size) < 0)
    return -1;
  int antialias = (f->Type & FONT_TYPE_ANTIALIAS) != 0;
  int32_t blend = DrawState.BlendMode;
  if (DisplayState.TargetColorBits != 8 && (blend != BLEND_NONE || antialias) &&
      !(blend == BLEND_ALPHA && DrawState.BlendValue == 255 && !antialias))
    return Text_DrawThroughScreen(f, handle, x, y, text, colour, edgeColour, vertical, size);
  if (DisplayState.SoftwareRenderMode) {
    if (!DisplayState.TargetMemImg) return -1;
    return RenderText(1, x, y, 0, 1.0, 1.0, text, colour, DisplayState.TargetMemImg,
                      &DrawState.DrawArea, 1, handle, edgeColour, -1, vertical, nullptr) < 0
               ? -1
               : 0;
  }
  return -1; /* no DirectDraw surfaces to draw on */
}

int DrawTextWithFont(int32_t x, int32_t y, const char *text, uint32_t colour, int32_t handle,
                     uint32_t edgeColour, int vertical) {
  if (!text || !text[0] || DrawState.AreaEmpty) return 0;
  FontRecord *f = GetFontRecord(handle);
  if (!f) return WriteLog("フォントハンドル値が異常です\n");
  if (DrawHooks.WaitWhileInactive) DrawHooks.WaitWhileInactive();
  int textured = DrawHooks.Direct3DAvailable && DrawHooks.Direct3DAvailable();
  int frontSoftware = DisplayState.SoftwareRenderMode && DrawState.Target == DRAW_TARGET_FRONT;
  RectInt box = {x, y, DrawState.DrawArea.Right, y + f->Size + TEXT_BOX_EXTRA};
  if ((DrawState.BlendMode == BLEND_SUBTRACT && textured) || frontSoftware) {
    if (x >= DrawState.DrawArea.Right) return 0;
    if (frontSoftware) ReadScreenToPrimaryMemImg();
  }
  int r = textured ? DrawTextTextured(x, y, text, colour, handle, edgeColour, vertical)
                   : DrawTextPlain(x, y, text, colour, handle, edgeColour, vertical);
  if (frontSoftware) ShowPrimaryMemImgRect(&box);
  return r;
}

int DrawTextAt(int x, int y, const char *text, unsigned int color, unsigned int edgeColor) {
  EnterApiLock();
  UpdateDefaultFont();
  int r = DrawTextWithFont(x, y, text, color, FontTable.DefaultFont, edgeColor, 0);
  LeaveApiLock();
  return r;
}
