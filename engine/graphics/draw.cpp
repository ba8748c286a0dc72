/*
 * draw.cpp - the drawing front-end: draw target, draw area, and the image
 * drawing calls.
 *
 * Every image drawing call follows one sequence: nothing when the draw area
 * is empty, -1 for an invalid graph or a too-small blend graph, wait while
 * the application is inactive, then hand the request to the device that
 * holds the graph. 2D graphs go to the 2D-surface path (plain drawing) or
 * straight to the software renderer (stretched and free-form drawing);
 * texture graphs to the Direct3D device as textured quads. Subtraction,
 * which Direct3D has no factor pair for, is drawn in three steps: the
 * target inverted by a white box, the image added, the target inverted
 * back (target - image x alpha). In software mode
 * the front screen is the window itself, so drawing there first reads the
 * window back and afterwards shows the touched rectangle.
 */
#include <float.h>
#include <string.h>

#include "../core/log.h"
#include "../display/display.h"
#include "surface2d.h"
#include "../window/window.h"
#include "draw.h"
#include "graph.h"
#include "texture_piece.h"

/* Positions of stretched, turned and four-corner drawing are worked out in
 * float and double: every build must round them the same way, without the
 * x87's wider intermediates (the 32-bit toolchain asks for SSE2). */
static_assert(FLT_EVAL_METHOD == 0, "floating point must be evaluated in its own type");

/* ---- Direct3D ---------------------------------------------------------------- */

int Draw_Direct3D(void) { return DrawHooks.Direct3DAvailable && DrawHooks.Direct3DAvailable(); }

enum { DRAW_DEPTH_DEFAULT_X10 = 2 }; /* z of textured vertices: 0.2 */

/* What a Direct3D draw needs of the draw state. */
void Draw_D3DContext(D3DDrawContext *c) {
  const DrawStateRecord *s = &DrawState;
  c->Area = s->DrawArea;
  c->OriginX = s->WindowRect.Left, c->OriginY = s->WindowRect.Top;
  c->BlendMode = s->BlendMode, c->BlendValue = s->BlendValue;
  c->BrightColor = s->BrightColor;
  c->DrawMode = s->DrawMode;
  c->Depth = (float)DRAW_DEPTH_DEFAULT_X10 / 10.0f;
}

/* The three-step subtraction around draw (a texture draw of the graph over
 * bounds): the target inverted by a white box, the graph added in mode 5,
 * the target inverted back; then mode 3 again. */
static int Draw_Subtracting(void) { return DrawState.BlendMode == BLEND_SUBTRACT; }

void Draw_InvertBox(const RectInt *bounds) {
  const uint32_t bright = DrawState.BrightColor;
  const int32_t mode = DrawState.BlendMode, value = DrawState.BlendValue;
  SetBlendState(BLEND_SUBTRACT, 255);
  SetTintColorValue(0xFFFFFF);
  D3DDrawContext c;
  Draw_D3DContext(&c);
  FillDirect3DBox(bounds->Left, bounds->Top, bounds->Right, bounds->Bottom,
                  Display_MakeColor(255, 255, 255), &c);
  SetTintColorValue(bright);
  SetBlendState(mode, value);
}

struct DrawTextured {
  int Kind; /* 0 plain, 1 stretched, 2 four corners, 3 stretched on float corners */
  float X[4], Y[4];
  int Trans;
};

static int Draw_TexturedOnce(const GraphRecord *g, const DrawTextured *d) {
  D3DGraph graph;
  if (GetTextureGraphDraw(g, &graph) != 0) return -1;
  D3DDrawContext c;
  Draw_D3DContext(&c);
  switch (d->Kind) {
    case 0:
      return DrawTextureGraph(d->X[0], d->Y[0], &graph, d->Trans, 1, &c);
    case 1:
    case 3:
      return DrawTextureGraphStretched(d->X[0], d->Y[0], d->X[1], d->Y[1], &graph, d->Trans,
                                       d->Kind == 1, &c);
    default:
      return DrawTextureGraphFourCorners(d->X, d->Y, &graph, d->Trans, &c);
  }
}

static int Draw_Textured(const GraphRecord *g, const DrawTextured *d, const RectInt *bounds) {
  if (!Draw_Subtracting()) return Draw_TexturedOnce(g, d);
  const int32_t value = DrawState.BlendValue;
  Draw_InvertBox(bounds);
  SetBlendState(BLEND_ADD_INNER, value);
  int r = Draw_TexturedOnce(g, d);
  SetBlendState(BLEND_SUBTRACT, value);
  Draw_InvertBox(bounds);
  return r;
}

/* The 3D view for a target of w x h (not used by the textured drawing,
 * which works in screen coordinates): identity world, an eye on the
 * centre line looking down +z at the distance where a 60-degree view just
 * shows the height, a perspective projection. */
static void Draw_SetView(int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  const float cx = (float)w / 2, cy = (float)h / 2;
  const float eye = -cy * 1.7320508f;
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -cx, -cy, -eye, 1};
  const float zn = -eye / 10, zf = -eye + 1000;
  const float yScale = 1.0f / 0.57735027f; /* 1 / tan(fov / 2) */
  const float xScale = yScale * (float)h / (float)w;
  const float q = zf / (zf - zn);
  const float projection[16] = {xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -q * zn, 0};
  SetDeviceTransform(DISPLAY_TRANSFORM_WORLD, world);
  SetDeviceTransform(DISPLAY_TRANSFORM_VIEW, view);
  SetDeviceTransform(DISPLAY_TRANSFORM_PROJECTION, projection);
}

/* ---- draw area and target ------------------------------------------------ */

static void Draw_TargetBounds(int32_t *left, int32_t *top, int32_t *width, int32_t *height) {
  *left = 0, *top = 0;
  const int32_t target = GetDrawTarget();
  if (target == DRAW_TARGET_FRONT || target == DRAW_TARGET_BACK) {
    GetScreenSize(width, height);
    if (target == DRAW_TARGET_FRONT && WindowState.MainWindow) {
      /* Only the part of the client area that lies on the desktop. */
      const int *c = WindowState.ClientRect;
      const int deskW = WindowState.DesktopWidth, deskH = WindowState.DesktopHeight;
      if (c[0] + *width > deskW) *width = deskW - c[0];
      if (c[1] + *height > deskH) *height = deskH - c[1];
      if (c[0] < 0 && *left < -c[0]) *left = -c[0];
      if (c[1] < 0 && *top < -c[1]) *top = -c[1];
    }
    return;
  }
  if (QueryGraphSize(target, width, height) != 0) *width = *height = 0;
}

int SetClipArea(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  DrawStateRecord *s = &DrawState;
  s->RequestedArea.Left = left, s->RequestedArea.Top = top;
  s->RequestedArea.Right = right, s->RequestedArea.Bottom = bottom;
  int32_t minX, minY, width, height;
  Draw_TargetBounds(&minX, &minY, &width, &height);
  if (left > right) {
    int32_t t = left;
    left = right, right = t;
  }
  if (top > bottom) {
    int32_t t = top;
    top = bottom, bottom = t;
  }
  RectInt bounds = {minX, minY, width, height};
  if (bounds.Right < bounds.Left) bounds.Right = bounds.Left;
  if (bounds.Bottom < bounds.Top) bounds.Bottom = bounds.Top;
  RectInt area = {left, top, right, bottom};
  ClipRectangle(&area, &bounds);
  s->DrawArea = area;
  s->DrawAreaF.Left = (float)area.Left, s->DrawAreaF.Top = (float)area.Top;
  s->DrawAreaF.Right = (float)area.Right, s->DrawAreaF.Bottom = (float)area.Bottom;
  s->AreaEmpty = area.Left == area.Right || area.Top == area.Bottom;
  if (!s->AreaEmpty && Draw_Direct3D() &&
      SetDirect3DViewport(&area, s->WindowRect.Left, s->WindowRect.Top) != 0) {
    const int32_t target = GetDrawTarget();
    const char *kind = target == DRAW_TARGET_FRONT  ? "Front Buffer"
                       : target == DRAW_TARGET_BACK ? "Back Buffer"
                                                    : "Image Buffer";
    WriteLogFormat("ビューポートの設定に失敗しました %s", kind);
  }
  return 0;
}

/* Selects target in the devices: a screen as it is, a graph through the
 * store of its one piece (texture targets need Direct3D drawing). */
static int Draw_SelectDeviceTarget(int32_t target) {
  DisplayTargetStore store;
  memset(&store, 0, sizeof(store));
  GraphRecord *g = target >= 0 ? GetGraphRecord(target) : NULL;
  if (g && g->Kind.MonoFlag) return -1; /* blend values are no picture to draw into */
  int d3d = -1;
  if (g && g->Kind.TexturedFlag) {
    /* A texture graph of one piece that can be drawn into. */
    TexturePiece *p = g->PieceCount == 1 ? GetTexturePiece(g->PieceHandles[0]) : NULL;
    SurfaceImage *s = p ? GetSurfaceImage(p->SurfaceImage) : NULL;
    if (!s || !s->Kind.DrawValid || !s->Surface) return -1;
    store.Surface = s->Surface;
    store.DepthSurface = s->DepthSurface;
    store.OffsetX = p->TextureX, store.OffsetY = p->TextureY;
    store.Width = g->Width, store.Height = g->Height;
    if (Draw_Direct3D()) d3d = SelectDirect3DTarget(target, s->Surface, 0);
  } else if (g && g->PieceCount > 0) {
    Surface2D *entry = GetSurface2D(g->PieceHandles[0]);
    SurfaceImage *s = entry ? GetSurfaceImage(entry->SurfaceImage) : NULL;
    if (s && s->Surface) {
      store.Surface = s->Surface;
      store.DepthSurface = s->DepthSurface;
      store.OffsetX = entry->SourceX, store.OffsetY = entry->SourceY;
    } else if (s && s->Software) {
      store.Image = &s->Image;
      store.Image->RunsValid = 0; /* drawing into it outdates its transparency runs */
      if (s->DepthImage.Pixels) store.Depth = &s->DepthImage;
    }
    store.Width = g->Width, store.Height = g->Height;
    if (Draw_Direct3D())
      d3d = SelectDirect3DTarget(target, s && s->Surface ? s->Surface : NULL,
                                 s && s->Kind.SysMemoryFlag);
  } else if (target < 0 && Draw_Direct3D()) {
    d3d = SelectDirect3DTarget(target, NULL, 0);
  }
  const int display = SelectDisplayTarget(target, target >= 0 ? &store : NULL);
  return display == 0 || d3d == 0 ? 0 : -1;
}

void Draw_ReselectTarget(void) { Draw_SelectDeviceTarget(GetDrawTarget()); }

int Draw_SetTarget(int32_t target) {
  DrawStateRecord *s = &DrawState;
  if (!IsGraphicsStarted()) return -1;
  WaitWhileInactive();
  const int32_t previous = GetDrawTarget();
  const int32_t oldW = s->TargetWidth, oldH = s->TargetHeight;
  const RectInt previousWindow = s->WindowRect;

  memset(&s->WindowRect, 0, sizeof(s->WindowRect));
  if (target == DRAW_TARGET_FRONT && WindowModeFlag && !DisplayView.UseTempPrimary &&
      !DisplayView.SoftwareRenderMode) {
    const int *c = WindowState.ClientRect;
    s->WindowRect.Left = c[0], s->WindowRect.Top = c[1];
    s->WindowRect.Right = c[2], s->WindowRect.Bottom = c[3];
  }
  if (Draw_SelectDeviceTarget(target) != 0) {
    /* A refused target leaves everything as it was. */
    s->WindowRect = previousWindow;
    Draw_SelectDeviceTarget(previous);
    return -1;
  }
  int32_t w, h;
  QueryGraphSize(target, &w, &h);
  s->TargetWidth = w, s->TargetHeight = h;
  if (Draw_Direct3D()) Draw_SetView(w, h);
  if (w != oldW || h != oldH)
    SetClipArea(0, 0, w, h);
  else
    SetClipArea(s->RequestedArea.Left, s->RequestedArea.Top, s->RequestedArea.Right,
                s->RequestedArea.Bottom);
  return 0;
}

static int Draw_SoftwareFront(void) {
  return DisplayView.SoftwareRenderMode && GetDrawTarget() == DRAW_TARGET_FRONT;
}

int Draw_ClearTarget(void) {
  WaitWhileInactive();
  GraphRecord *g = GetDrawTarget() >= 0 ? GetGraphRecord(GetDrawTarget()) : NULL;
  if (g && g->Kind.TexturedFlag) {
    /* Texture targets are cleared by Direct3D, to transparent. */
    TexturePiece *p = g->PieceCount > 0 ? GetTexturePiece(g->PieceHandles[0]) : NULL;
    SurfaceImage *s = p ? GetSurfaceImage(p->SurfaceImage) : NULL;
    if (s && s->Surface) {
      const int *c = WindowState.BackgroundColor;
      ClearDirect3DTexture(s->Surface, s->DepthSurface, GetTextureFormatSlot(s->FormatIndex), c[0],
                           c[1], c[2]);
    }
    return 0;
  }
  ClearDisplayTarget();
  if (Draw_SoftwareFront()) {
    int32_t w, h;
    GetScreenSize(&w, &h);
    RectInt all = {0, 0, w, h};
    ShowPrimaryMemImgRect(&all);
  }
  return 0;
}

/* ---- image drawing -------------------------------------------------------- */

/* What every drawing call checks first. 1: go on; 0: return 0 (empty
 * area); -1: refuse (invalid graph, or a blend graph that is invalid or
 * smaller than the graph). */
static int Draw_Check(int32_t handle, GraphRecord **graph) {
  if (DrawState.AreaEmpty) return 0;
  GraphRecord *g = GetGraphRecord(handle);
  /* A blend graph holds weights, not colours: it is never drawn itself. */
  if (!g || g->Kind.MonoFlag) return -1;
  *graph = g;
  if (DrawState.BlendGraph != -1) {
    GraphRecord *b = GetGraphRecord(DrawState.BlendGraph);
    if (!b || b->Width < g->Width || b->Height < g->Height) return -1;
  }
  return 1;
}

/* The blend graph's software image for the renderer's own paths, or null. */
static const MEMIMG *Draw_BlendImage(MEMIMG *view) {
  GraphRecord *b = DrawState.BlendGraph != -1 ? GetGraphRecord(DrawState.BlendGraph) : NULL;
  if (!b || b->Kind.TexturedFlag || b->PieceCount < 1) return NULL;
  return GetSurface2DMemImg(b->PieceHandles[0], view);
}

/* The software image behind a 2D graph, or null. */
static MEMIMG *Draw_GraphMemImg(const GraphRecord *g, MEMIMG *view) {
  if (g->Kind.TexturedFlag || g->PieceCount < 1) return NULL;
  return GetSurface2DMemImg(g->PieceHandles[0], view);
}

/* Where the software renderer draws, and from what. The destination is the
 * target's MEMIMG (software mode, or a MEMIMG target) or the bracket's view
 * of the target over bounds (bracket set; coordinates then count from
 * SurfaceDraw.Origin). The source is the graph's software image or, for a
 * graph kept on a DirectDraw surface, the bracket's view of all of it.
 * 0; 1 when nothing of bounds is inside the draw area; -1 when there is
 * nothing to draw into or from. */
static int Draw_Destination(const GraphRecord *g, MEMIMG *view, const RectInt *bounds,
                            MEMIMG **source, MEMIMG **dest, DrawParams *params, int *bracket) {
  *bracket = 0;
  *source = Draw_GraphMemImg(g, view);
  const Surface2D *entry = NULL;
  if (!*source) {
    entry = !g->Kind.TexturedFlag && g->PieceCount > 0 ? GetSurface2D(g->PieceHandles[0]) : NULL;
    if (!entry || DisplayView.SoftwareRenderMode) return -1;
  }
  if (!entry && (DisplayView.SoftwareRenderMode || !DisplayView.TargetSurface)) {
    *dest = DisplayView.TargetMemImg;
    GetDrawParams(params);
    return *dest ? 0 : -1;
  }
  EndSceneIfNeeded();
  RectInt clipped = *bounds;
  ClipRectangle(&clipped, &DrawState.DrawArea);
  if (clipped.Right <= clipped.Left || clipped.Bottom <= clipped.Top) return 1;
  const RectInt whole = {0, 0, entry ? entry->Width : 0, entry ? entry->Height : 0};
  if (BeginSurfaceSoftwareDraw(entry, 0, entry ? &whole : NULL, &clipped, 0, NULL, 0) != 0)
    return -1;
  *bracket = 1;
  *dest = &SurfaceDraw.DestView;
  if (entry) *source = &SurfaceDraw.SourceView;
  GetSurfaceDrawParams(params);
  return 0;
}

void Draw_Begin(void) {
  WaitWhileInactive();
  if (Draw_SoftwareFront()) ReadScreenToPrimaryMemImg();
}

void Draw_End(const RectInt *bounds) {
  if (Draw_SoftwareFront()) ShowPrimaryMemImgRect(bounds);
}

int Draw_Image(int32_t x, int32_t y, int32_t handle, int trans) {
  GraphRecord *g;
  int go = Draw_Check(handle, &g);
  if (go <= 0) return go;
  RectInt bounds = {x, y, x + g->Width, y + g->Height};
  Draw_Begin();
  int r = -1;
  if (g->Kind.TexturedFlag) {
    const DrawTextured d = {0, {(float)x}, {(float)y}, trans};
    r = Draw_Textured(g, &d, &bounds);
  } else if (g->PieceCount > 0) {
    r = DrawSurface2DGraph(x, y, g->PieceHandles[0], trans);
  }
  Draw_End(&bounds);
  return r;
}

/* The software renderer's stretch of a 2D graph, or of its part src (null:
 * all of it), over rect; the blend image is read at the same source
 * positions. */
static int Draw_StretchedSoftware(const GraphRecord *g, RectInt rect, const RectInt *src, int trans,
                                  const RectInt *bounds) {
  MEMIMG blendView, view, sourcePart, blendPart;
  const MEMIMG *blend = Draw_BlendImage(&blendView);
  MEMIMG *source = NULL, *dest = NULL;
  DrawParams params;
  int bracket = 0;
  const int where = Draw_Destination(g, &view, bounds, &source, &dest, &params, &bracket);
  if (where != 0) return where == 1 ? 0 : -1;
  rect.Left -= SurfaceDraw.Origin.Left * bracket, rect.Right -= SurfaceDraw.Origin.Left * bracket;
  rect.Top -= SurfaceDraw.Origin.Top * bracket, rect.Bottom -= SurfaceDraw.Origin.Top * bracket;
  if (src) {
    const int32_t w = src->Right - src->Left, h = src->Bottom - src->Top;
    source = ViewMemImg(&sourcePart, source, src->Left, src->Top, w, h);
    if (blend) blend = ViewMemImg(&blendPart, blend, src->Left, src->Top, w, h);
  }
  PaintMemImgScaled(dest, source, &rect, trans, blend, &params);
  if (bracket) EndSurfaceSoftwareDraw();
  return 0;
}

/* The graph, or its part src (null: all of it), stretched over (x1, y1) -
 * (x2, y2). A texture part is drawn as the whole graph on the float corners
 * that put the part exactly on the rectangle; the caller has narrowed the
 * draw area to the rectangle, which cuts the rest away. */
static int Draw_Stretched(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RectInt *src,
                          int32_t handle, int trans) {
  GraphRecord *g;
  int go = Draw_Check(handle, &g);
  if (go <= 0) return go;
  RectInt bounds = {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
  Draw_Begin();
  int r;
  if (g->Kind.TexturedFlag) {
    DrawTextured d = {1, {(float)x1, (float)x2}, {(float)y1, (float)y2}, trans};
    if (src) {
      const double sx = (double)(x2 - x1) / (src->Right - src->Left);
      const double sy = (double)(y2 - y1) / (src->Bottom - src->Top);
      d.Kind = 3;
      d.X[0] = (float)(x1 - src->Left * sx), d.X[1] = (float)(x1 + (g->Width - src->Left) * sx);
      d.Y[0] = (float)(y1 - src->Top * sy), d.Y[1] = (float)(y1 + (g->Height - src->Top) * sy);
    }
    r = Draw_Textured(g, &d, &bounds);
  } else {
    const RectInt rect = {x1, y1, x2, y2};
    r = Draw_StretchedSoftware(g, rect, src, trans, &bounds);
  }
  Draw_End(&bounds);
  return r;
}

int DrawImageStretched(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t handle, int trans) {
  return Draw_Stretched(x1, y1, x2, y2, NULL, handle, trans);
}

int DrawImageMirrored(int32_t x, int32_t y, int32_t handle, int trans) {
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
  return DrawImageStretched(x + g->Width, y, x, y + g->Height, handle, trans);
}

static int32_t Draw_Trunc(float v) { return (int32_t)v; }

int DrawImageFourCorners(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                         float y4, int32_t handle, int trans) {
  GraphRecord *g;
  MEMIMG blendView, view;
  int go = Draw_Check(handle, &g);
  if (go <= 0) return go;
  const MEMIMG *blend = Draw_BlendImage(&blendView);
  const float xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
  RectInt bounds = {Draw_Trunc(x1), Draw_Trunc(y1), Draw_Trunc(x1), Draw_Trunc(y1)};
  for (int i = 1; i < 4; i++) {
    int32_t x = Draw_Trunc(xs[i]), y = Draw_Trunc(ys[i]);
    if (x < bounds.Left) bounds.Left = x;
    if (x > bounds.Right) bounds.Right = x;
    if (y < bounds.Top) bounds.Top = y;
    if (y > bounds.Bottom) bounds.Bottom = y;
  }
  Draw_Begin();
  if (g->Kind.TexturedFlag) {
    /* The device takes the corners as top-left, top-right, bottom-left,
     * bottom-right: the points 1, 2, 4, 3. */
    const DrawTextured d = {2, {x1, x2, x4, x3}, {y1, y2, y4, y3}, trans};
    const RectInt cover = {bounds.Left, bounds.Top, bounds.Right + 1, bounds.Bottom + 1};
    int r = Draw_Textured(g, &d, &cover);
    Draw_End(&bounds);
    return r;
  }
  int r = -1;
  MEMIMG *source = NULL, *dest = NULL;
  DrawParams params;
  int bracket = 0;
  RectInt cover = {bounds.Left, bounds.Top, bounds.Right + 1, bounds.Bottom + 1};
  const int where = Draw_Destination(g, &view, &cover, &source, &dest, &params, &bracket);
  if (where == 1) r = 0;
  if (where == 0) {
    const int32_t ox = bracket ? SurfaceDraw.Origin.Left : 0;
    const int32_t oy = bracket ? SurfaceDraw.Origin.Top : 0;
    /* Corners in the order top-left, top-right, bottom-left, bottom-right
     * (the points 1, 2, 4, 3), as two triangles. */
    const int32_t w = g->Width, h = g->Height;
    MemImgVertex tl = {Draw_Trunc(x1) - ox, Draw_Trunc(y1) - oy, 0, 0};
    MemImgVertex tr = {Draw_Trunc(x2) - ox, Draw_Trunc(y2) - oy, w, 0};
    MemImgVertex bl = {Draw_Trunc(x4) - ox, Draw_Trunc(y4) - oy, 0, h};
    MemImgVertex br = {Draw_Trunc(x3) - ox, Draw_Trunc(y3) - oy, w, h};
    MemImgVertex first[3] = {tl, tr, bl}, second[3] = {tr, br, bl};
    PaintMemImgTriangle(dest, source, first, trans, blend, 0, &params);
    PaintMemImgTriangle(dest, source, second, trans, blend, 0, &params);
    if (bracket) EndSurfaceSoftwareDraw();
    r = 0;
  }
  Draw_End(&bounds);
  return r;
}

/* The part of the draw area that rect (ordered corners) covers; 0 when
 * nothing of it is left. */
static int Draw_NarrowArea(RectInt rect, RectInt *out) {
  ClipRectangle(&rect, &DrawState.DrawArea);
  *out = rect;
  return rect.Right > rect.Left && rect.Bottom > rect.Top;
}

/* A texture graph at (x, y) cut to part by its vertices alone: the draw
 * area, and with it the device's viewport, stays as it is, so parts drawn
 * one after another from one texture (the glyphs of a string) reach the
 * device as one batch. */
static int Draw_TexturePart(int32_t x, int32_t y, int32_t handle, int trans, const RectInt *part) {
  GraphRecord *g;
  const int go = Draw_Check(handle, &g);
  if (go <= 0) return go;
  D3DGraph graph;
  if (GetTextureGraphDraw(g, &graph) != 0) return -1;
  Draw_Begin();
  D3DDrawContext c;
  Draw_D3DContext(&c);
  c.Area = *part;
  const int r = DrawTextureGraph((float)x, (float)y, &graph, trans, 1, &c);
  Draw_End(part);
  return r;
}

int DrawImagePart(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
                  int32_t handle, int trans, int mirror) {
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
  /* The part narrows the draw area in force, never widens it. */
  RectInt part;
  if (!Draw_NarrowArea({x, y, x + width, y + height}, &part)) return 0;
  if (!mirror && g->Kind.TexturedFlag && Draw_Direct3D() && !Draw_Subtracting())
    return Draw_TexturePart(x - srcX, y - srcY, handle, trans, &part);
  const RectInt saved = DrawState.RequestedArea;
  SetClipArea(part.Left, part.Top, part.Right, part.Bottom);
  int r = mirror ? DrawImageMirrored(x + srcX + width - g->Width, y - srcY, handle, trans)
                 : Draw_Image(x - srcX, y - srcY, handle, trans);
  SetClipArea(saved.Left, saved.Top, saved.Right, saved.Bottom);
  return r;
}

int DrawImagePartStretched(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t srcX,
                           int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t handle,
                           int trans) {
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
  /* The part lies inside the graph, written so that nothing overflows. */
  if (srcWidth <= 0 || srcHeight <= 0 || srcX < 0 || srcY < 0 || srcX > g->Width - srcWidth ||
      srcY > g->Height - srcHeight)
    return -1;
  RectInt part;
  const RectInt cover = {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1,
                         y1 < y2 ? y2 : y1};
  if (!Draw_NarrowArea(cover, &part)) return 0;
  const RectInt saved = DrawState.RequestedArea;
  SetClipArea(part.Left, part.Top, part.Right, part.Bottom);
  const RectInt src = {srcX, srcY, srcX + srcWidth, srcY + srcHeight};
  int r = Draw_Stretched(x1, y1, x2, y2, &src, handle, trans);
  SetClipArea(saved.Left, saved.Top, saved.Right, saved.Bottom);
  return r;
}
