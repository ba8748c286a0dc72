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
 * draws that like an image. Fonts with a texture cache are drawn as images:
 * each glyph is the part of the cache graph that holds its cell, drawn
 * with the text colour as bright colour (edge fonts first draw the same
 * part of the edge graph with the edge colour), so blending, alpha and
 * tinting are those of image drawing.
 */
#include <stdlib.h>
#include <string.h>

#include "../core/apilock.h"
#include "../core/engine.h"
#include "../core/log.h"
#include "../core/memory.h"
#include "../display/display.h"
#include "graph.h"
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
  TEXT_BOX_EXTRA = 3,      /* bounding box height beyond the font size */
  TEXT_SURFACE_MARGIN = 8, /* room for edges around a text locked on a surface */
  /* The pen stops here: far past any target from any drawing coordinate,
   * and coordinate + pen still fits an int32. */
  TEXT_PEN_MAX = 1 << 30,
};

/* ---- pixel values ------------------------------------------------------------- */

struct TextColours {
  uint32_t Text, Edge;
  int Depth;           /* 8, 16 or 32 */
  uint32_t Value[256]; /* pixel of each cache value, once Known */
  uint8_t Known[256];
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

/* The pixel for cache value v, each value worked out once per string. */
static inline uint32_t Text_Value(TextColours *c, int32_t type, int v) {
  if (!c->Known[v]) {
    c->Value[v] = v ? Text_PixelValue(c, type, v) : 0;
    c->Known[v] = 1;
  }
  return c->Value[v];
}

/* Rows gy0..gy1 and columns gx0..gx1 of the glyph, already inside the clip:
 * `p` is the first pixel of the first row; each column steps by `across`
 * bytes and each row by `down`. */
template <typename Pixel>
static void Text_GlyphRows(const FontRecord *f, int32_t cellY, TextColours *c, int skipEmpty,
                           uint8_t *p, intptr_t across, intptr_t down, int32_t gx0, int32_t gx1,
                           int32_t gy0, int32_t gy1) {
  for (int32_t gy = gy0; gy < gy1; gy++, p += down) {
    uint8_t *q = p;
    for (int32_t gx = gx0; gx < gx1; gx++, q += across) {
      int v = Text_CacheValue(f, cellY, gx, gy);
      if (!v && skipEmpty) continue;
      const Pixel value = (Pixel)Text_Value(c, f->Type, v);
      memcpy(q, &value, sizeof(value));
    }
  }
}

/* Copies one glyph from the memory cache into dest; vertical text turns it
 * a quarter turn clockwise, the pen running down. */
static void Text_DrawGlyph(const FontRecord *f, const GlyphSlot *s, MEMIMG *dest,
                           const RectInt *clip, int skipEmpty, TextColours *c, int32_t x, int32_t y,
                           int32_t pen, int vertical) {
  int32_t cellY = (s->SlotNumber % f->CacheRows) * f->CellSize;
  int32_t w = s->Width < f->CellSize ? s->Width : f->CellSize;
  int32_t h = s->Height < f->CellSize ? s->Height : f->CellSize;
  /* Glyph pixel (gx, gy) lands on (left + gx, top + gy), or turned on
   * (right - gy, top + gx). 64-bit: positions far outside any image must
   * not wrap into it. */
  int64_t gx0, gx1, gy0, gy1, px, py;
  if (vertical) {
    const int64_t right = (int64_t)x + f->CellHeight - 1 - s->OffsetY;
    const int64_t top = (int64_t)y + pen + s->OffsetX;
    gy0 = right - clip->Right + 1, gy1 = right - clip->Left + 1;
    gx0 = clip->Top - top, gx1 = clip->Bottom - top;
    px = right, py = top;
  } else {
    const int64_t left = (int64_t)x + pen + s->OffsetX, top = (int64_t)y + s->OffsetY;
    gx0 = clip->Left - left, gx1 = clip->Right - left;
    gy0 = clip->Top - top, gy1 = clip->Bottom - top;
    px = left, py = top;
  }
  if (gx0 < 0) gx0 = 0;
  if (gy0 < 0) gy0 = 0;
  if (gx1 > w) gx1 = w;
  if (gy1 > h) gy1 = h;
  if (gx0 >= gx1 || gy0 >= gy1) return;

  const intptr_t bytes = GetMemImgBytesPerPixel(dest), pitch = dest->Pitch;
  intptr_t across, down;
  uint8_t *p = (uint8_t *)dest->Pixels;
  if (vertical) {
    p += (intptr_t)(py + gx0) * pitch + (intptr_t)(px - gy0) * bytes;
    across = pitch, down = -bytes;
  } else {
    p += (intptr_t)(py + gy0) * pitch + (intptr_t)(px + gx0) * bytes;
    across = bytes, down = pitch;
  }
  const int32_t a = (int32_t)gx0, b = (int32_t)gx1, t = (int32_t)gy0, u = (int32_t)gy1;
  if (bytes == 1)
    Text_GlyphRows<uint8_t>(f, cellY, c, skipEmpty, p, across, down, a, b, t, u);
  else if (bytes == 2)
    Text_GlyphRows<uint16_t>(f, cellY, c, skipEmpty, p, across, down, a, b, t, u);
  else
    Text_GlyphRows<uint32_t>(f, cellY, c, skipEmpty, p, across, down, a, b, t, u);
}

/* ---- RenderText ---------------------------------------------------------------- */

/* A colour value times the bright colour, as 0x00RRGGBB. */
static uint32_t Text_TintRgb(uint32_t colour) {
  int r, g, b;
  GetColorComponents(colour, &r, &g, &b);
  uint32_t bright = DrawState.BrightColor;
  r = r * (int)((bright >> 16) & 0xFF) / 255;
  g = g * (int)((bright >> 8) & 0xFF) / 255;
  b = b * (int)(bright & 0xFF) / 255;
  return (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

static uint32_t Text_Tint(uint32_t colour) {
  uint32_t rgb = Text_TintRgb(colour);
  return Display_MakeColor((int)(rgb >> 16), (int)(rgb >> 8 & 0xFF), (int)(rgb & 0xFF));
}

/* ---- glyphs from the texture cache --------------------------------------------- */

/* What the texture drawing of one string keeps: the draw state it changes
 * and puts back, and the tinted colours as bright colours. */
struct TextTextured {
  uint32_t TextRgb, EdgeRgb;
  uint32_t SavedBright;
  int32_t SavedBlendGraph, SavedValue1, SavedValue2;
  RectInt Area; /* the draw area the glyphs are clipped to */
  RectInt Requested;
};

static void Text_BeginTextured(TextTextured *t, uint32_t colour, uint32_t edgeColour) {
  t->TextRgb = Text_TintRgb(colour);
  t->EdgeRgb = Text_TintRgb(edgeColour);
  t->SavedBright = DrawState.BrightColor;
  t->SavedBlendGraph = DrawState.BlendGraph;
  t->SavedValue1 = DrawState.BlendGraphValue1;
  t->SavedValue2 = DrawState.BlendGraphValue2;
  t->Area = DrawState.DrawArea;
  t->Requested = DrawState.RequestedArea;
  if (t->SavedBlendGraph != -1) SetBlendImageGraph(-1, t->SavedValue1, t->SavedValue2);
}

static void Text_EndTextured(const TextTextured *t) {
  const RectInt r = t->Requested;
  SetClipArea(r.Left, r.Top, r.Right, r.Bottom);
  SetTintColorValue(t->SavedBright);
  if (t->SavedBlendGraph != -1)
    SetBlendImageGraph(t->SavedBlendGraph, t->SavedValue1, t->SavedValue2);
}

/* The cell rectangle (sx, sy, w, h) of graph shown at (x, y), cut to the
 * draw area of the string (the part drawing narrows the area to the glyph
 * alone, which may reach past it). */
static void Text_DrawPart(const TextTextured *t, int32_t x, int32_t y, int32_t sx, int32_t sy,
                          int32_t w, int32_t h, int32_t graph) {
  RectInt r = {x, y, x + w, y + h};
  ClipRectangle(&r, &t->Area);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  DrawImagePart(r.Left, r.Top, sx + r.Left - x, sy + r.Top - y, r.Right - r.Left, r.Bottom - r.Top,
                graph, 1, 0);
}

/* The cell stretched onto (x1, y1)-(x2, y2), inside the string's area. */
static void Text_DrawPartStretched(const TextTextured *t, int32_t x1, int32_t y1, int32_t x2,
                                   int32_t y2, int32_t sx, int32_t sy, int32_t w, int32_t h,
                                   int32_t graph) {
  RectInt r = {x1, y1, x2, y2};
  ClipRectangle(&r, &t->Area);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  /* The whole cell is placed as asked; the area alone cuts it. */
  const RectInt saved = DrawState.RequestedArea;
  const double scaleX = (double)(x2 - x1) / w, scaleY = (double)(y2 - y1) / h;
  GraphRecord *g = GetGraphRecord(graph);
  if (!g) return;
  SetClipArea(r.Left, r.Top, r.Right, r.Bottom);
  const int32_t left = x1 - (int32_t)(sx * scaleX), top = y1 - (int32_t)(sy * scaleY);
  DrawImageStretched(left, top, left + (int32_t)(g->Width * scaleX),
                     top + (int32_t)(g->Height * scaleY), graph, 1);
  SetClipArea(saved.Left, saved.Top, saved.Right, saved.Bottom);
}

/* A glyph turned a quarter turn clockwise with its top-left at (x0, y0)
 * (the pixel the glyph's top-left pixel lands on): the cell is cut out as a
 * graph of its own and drawn by its four corners. */
static void Text_DrawTurned(const TextTextured *t, int32_t x0, int32_t y0, int32_t sx, int32_t sy,
                            int32_t w, int32_t h, int32_t graph) {
  RectInt r = {x0 + 1 - h, y0, x0 + 1, y0 + w};
  ClipRectangle(&r, &t->Area);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  const int32_t cell = DeriveGraph(sx, sy, w, h, graph);
  if (cell == -1) return;
  const RectInt saved = DrawState.RequestedArea;
  SetClipArea(r.Left, r.Top, r.Right, r.Bottom);
  const float right = (float)(x0 + 1) - 0.5f, left = (float)(x0 + 1 - h) - 0.5f;
  const float top = (float)y0 - 0.5f, bottom = (float)(y0 + w) - 0.5f;
  /* Points 1-4: the image's top-left, top-right, bottom-right, bottom-left. */
  DrawImageFourCorners(right, top, right, bottom, left, bottom, left, top, cell, 1);
  SetClipArea(saved.Left, saved.Top, saved.Right, saved.Bottom);
  RemoveGraph(cell, 0);
}

/* One glyph from the cache: the edge in the edge colour, then the body in
 * the text colour. */
static void Text_DrawGlyphTextured(const FontRecord *f, const GlyphSlot *s, const TextTextured *t,
                                   int32_t x, int32_t y, double pen, int scaled, double xScale,
                                   double yScale, int vertical) {
  const int32_t cellX = (s->SlotNumber / f->CacheRows) * f->CellSize;
  const int32_t cellY = (s->SlotNumber % f->CacheRows) * f->CellSize;
  const int32_t w = s->Width < f->CellSize ? s->Width : f->CellSize;
  const int32_t h = s->Height < f->CellSize ? s->Height : f->CellSize;
  const int32_t graphs[2] = {f->EdgeGraph, f->CacheGraph};
  const uint32_t colours[2] = {t->EdgeRgb, t->TextRgb};
  for (int i = (f->Type & FONT_TYPE_EDGE) ? 0 : 1; i < 2; i++) {
    SetTintColorValue(colours[i]);
    if (vertical) {
      const int32_t p = (int32_t)pen;
      Text_DrawTurned(t, x + f->CellHeight - 1 - s->OffsetY, y + p + s->OffsetX, cellX, cellY, w, h,
                      graphs[i]);
    } else if (scaled) {
      const int32_t x1 = x + (int32_t)(xScale * s->OffsetX + pen);
      const int32_t y1 = y + (int32_t)(yScale * s->OffsetY);
      Text_DrawPartStretched(t, x1, y1, x1 + (int32_t)(xScale * w), y1 + (int32_t)(yScale * h),
                             cellX, cellY, w, h, graphs[i]);
    } else {
      Text_DrawPart(t, x + (int32_t)pen + s->OffsetX, y + s->OffsetY, cellX, cellY, w, h,
                    graphs[i]);
    }
  }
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
  c.Depth = Display_DrawingColorBits();
  c.Text = Text_Tint(colour);
  c.Edge = Text_Tint(edgeColour);
  memset(c.Known, 0, sizeof(c.Known));

  int32_t local[TEXT_LOCAL_CHARS], *codes = local, count = 0;
  int32_t length = (int32_t)strlen(text);
  if (length > TEXT_LOCAL_CHARS) {
    codes = (int32_t *)TrackedAlloc(length * (int32_t)sizeof(int32_t), __FILE__, __LINE__);
    if (!codes) return WriteLog("文字列描画用メモリの確保に失敗しました\n");
  }
  PrepareGlyphs(handle, text, byteLimit, codes, &count);

  int32_t result = 0;
  const int textured = mode == 1 && f->TextureCache;
  if (textured) {
    if (f->CacheGraphLost || f->CacheGraph == -1) result = -1;
  } else if (mode == 1 && (!dest || !dest->Pixels ||
                           GetMemImgBytesPerPixel(dest) != Text_PixelBytes(c.Depth, f->Type))) {
    result = -1; /* no image, or one whose pixels are not what this font writes */
  }
  RectInt bounds = {0, 0, 0, 0};
  TextTextured t;
  if (textured && result == 0) {
    Text_BeginTextured(&t, colour, edgeColour);
    if (clip) ClipRectangle(&t.Area, clip);
  } else if (mode == 1 && result == 0) {
    bounds.Right = dest->Width;
    bounds.Bottom = dest->Height;
    if (clip) ClipRectangle(&bounds, clip);
  }

  double pen = 0.0;
  for (int32_t i = 0; i < count && result == 0; i++) {
    GlyphSlot *s = Text_FindGlyph(f, handle, codes[i]);
    if (mode == 1 && codes[i] != TEXT_SPACE && codes[i] != TEXT_FULL_WIDTH_SPACE &&
        (s->Width || s->Height)) {
      if (textured)
        Text_DrawGlyphTextured(f, s, &t, x, y, pen, scaled, xScale, yScale, vertical);
      else
        Text_DrawGlyph(f, s, dest, &bounds, skipEmpty, &c, x, y, (int32_t)pen, vertical);
    }
    pen += (s->Advance + f->Spacing) * advanceScale;
    if (pen > TEXT_PEN_MAX) {
      pen = TEXT_PEN_MAX;
      break;
    }
  }
  if (textured && result == 0) Text_EndTextured(&t);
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
  if (!Display_Direct3DDeviceReady()) return -1; /* no device at the moment (being rebuilt) */
  if (CreateFontCaches(handle) != 0) return -1;
  if (RenderText(1, x, y, 0, 1.0, 1.0, text, colour, nullptr, &DrawState.DrawArea, 0, handle,
                 edgeColour, -1, vertical, nullptr) < 0)
    return -1;
  return 0;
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

  /* The text's box narrows the draw area for the one draw; the area the
   * game asked for (which may reach past the target) is put back. */
  const RectInt asked = DrawState.RequestedArea;
  uint32_t savedBright = DrawState.BrightColor;
  SetTintColorValue(0xFFFFFF);
  RectInt area = {x, y, x + rect.Right, y + rect.Bottom};
  ClipRectangle(&area, &DrawState.DrawArea);
  SetClipArea(area.Left, area.Top, area.Right, area.Bottom);
  if (!DrawState.AreaEmpty) DrawSurface2DGraph(x, y, f->TextScreen, 1);
  SetClipArea(asked.Left, asked.Top, asked.Right, asked.Bottom);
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
  if (Display_DrawingColorBits() != 8 && (blend != BLEND_NONE || antialias) &&
      !(blend == BLEND_ALPHA && DrawState.BlendValue == 255 && !antialias))
    return Text_DrawThroughScreen(f, handle, x, y, text, colour, edgeColour, vertical, size);
  if (DisplayView.SoftwareRenderMode || !DisplayView.TargetSurface) {
    if (!DisplayView.TargetMemImg) return -1;
    return RenderText(1, x, y, 0, 1.0, 1.0, text, colour, DisplayView.TargetMemImg,
                      &DrawState.DrawArea, 1, handle, edgeColour, -1, vertical, nullptr) < 0
               ? -1
               : 0;
  }
  /* A surface target: the glyphs are written into the locked rectangle of
   * the text (with a margin for edges). */
  EndSceneIfNeeded();
  RectInt box = {x - TEXT_SURFACE_MARGIN, y - TEXT_SURFACE_MARGIN,
                 x + size[0] + TEXT_SURFACE_MARGIN, y + size[1] + TEXT_SURFACE_MARGIN};
  ClipRectangle(&box, &DrawState.DrawArea);
  if (box.Right <= box.Left || box.Bottom <= box.Top) return 0;
  uint32_t colours[2] = {colour, edgeColour};
  if (BeginSurfaceSoftwareDraw(nullptr, 0, nullptr, &box, 1, colours, 2) != 0) return -1;
  RectInt area = {0, 0, box.Right - box.Left, box.Bottom - box.Top};
  int r = RenderText(1, x - box.Left, y - box.Top, 0, 1.0, 1.0, text, colours[0],
                     &SurfaceDraw.DestView, &area, 1, handle, colours[1], -1, vertical, nullptr);
  EndSurfaceSoftwareDraw();
  return r < 0 ? -1 : 0;
}

int DrawTextWithFont(int32_t x, int32_t y, const char *text, uint32_t colour, int32_t handle,
                     uint32_t edgeColour, int vertical) {
  if (!text || !text[0] || DrawState.AreaEmpty) return 0;
  FontRecord *f = GetFontRecord(handle);
  if (!f) return WriteLog("フォントハンドル値が異常です\n");
  if (DrawHooks.WaitWhileInactive) DrawHooks.WaitWhileInactive();
  int textured = DrawHooks.Direct3DAvailable && DrawHooks.Direct3DAvailable();
  int frontSoftware = DisplayView.SoftwareRenderMode && GetDrawTarget() == DRAW_TARGET_FRONT;
  RectInt box = {x, y, DrawState.DrawArea.Right, y + f->Size + TEXT_BOX_EXTRA};
  if ((DrawState.BlendMode == BLEND_SUBTRACT && textured) || frontSoftware) {
    if (x >= DrawState.DrawArea.Right) return 0;
    if (frontSoftware) ReadScreenToPrimaryMemImg();
  }
  int r;
  if (textured && f->TextureCache && DrawState.BlendMode == BLEND_SUBTRACT) {
    /* Direct3D cannot subtract: the target is inverted, the text added,
     * the target inverted back. The box reaches down to the cell height
     * too, which edge fonts make taller than the font size. Glyphs from a
     * memory cache are subtracted by the software renderer itself. */
    if (box.Bottom < y + f->CellHeight) box.Bottom = y + f->CellHeight;
    const int32_t value = DrawState.BlendValue;
    Draw_InvertBox(&box);
    SetBlendState(BLEND_ADD_INNER, value);
    r = DrawTextTextured(x, y, text, colour, handle, edgeColour, vertical);
    SetBlendState(BLEND_SUBTRACT, value);
    Draw_InvertBox(&box);
  } else {
    r = textured ? DrawTextTextured(x, y, text, colour, handle, edgeColour, vertical)
                 : DrawTextPlain(x, y, text, colour, handle, edgeColour, vertical);
  }
  if (frontSoftware) ShowPrimaryMemImgRect(&box);
  return r;
}
