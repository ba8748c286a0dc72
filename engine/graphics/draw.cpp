/*
 * draw.cpp - the drawing front-end: draw target, draw area, and the image
 * drawing calls.
 *
 * Every image drawing call follows one sequence: nothing when the draw area
 * is empty, -1 for an invalid graph or a too-small blend graph, wait while
 * the application is inactive, then hand the request to the device that
 * holds the graph. 2D graphs go to the 2D-surface path (plain drawing) or
 * straight to the software renderer (stretched and free-form drawing);
 * texture graphs, which need the Direct3D path, are never made. In software mode
 * the front screen is the window itself, so drawing there first reads the
 * window back and afterwards shows the touched rectangle.
 */
#include <string.h>

#include "../core/apilock.h"
#include "../display/display.h"
#include "surface2d.h"
#include "../window/window.h"
#include "draw.h"
#include "graph.h"

/* ---- draw area and target ------------------------------------------------ */

static void Draw_TargetBounds(int32_t *left, int32_t *top, int32_t *width, int32_t *height) {
  *left = 0, *top = 0;
  const int32_t target = DrawState.Target;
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
  /* With Direct3D the viewport follows the area here. */
  return 0;
}

/* Selects target in the devices: a screen as it is, a graph through the
 * software store of its one piece (texture targets need Direct3D). */
static int Draw_SelectDeviceTarget(int32_t target) {
  MEMIMG *image = NULL, *depth = NULL;
  GraphRecord *g = target >= 0 ? GetGraphRecord(target) : NULL;
  if (g && !g->Kind.TexturedFlag && g->PieceCount > 0) {
    Surface2D *entry = GetSurface2D(g->PieceHandles[0]);
    SurfaceImage *store = entry ? GetSurfaceImage(entry->SurfaceImage) : NULL;
    if (store && store->Software) {
      image = &store->Image;
      image->RunsValid = 0; /* drawing into it outdates its transparency runs */
      if (store->DepthImage.Pixels) depth = &store->DepthImage;
    }
  }
  return SelectDisplayTarget(target, image, depth);
}

void Draw_ReselectTarget(void) { Draw_SelectDeviceTarget(DrawState.Target); }

int SetDrawTargetInternal(int32_t target) {
  DrawStateRecord *s = &DrawState;
  if (!IsGraphicsStarted()) return -1;
  WaitWhileInactive();
  const int32_t previous = s->Target;
  const int32_t oldW = s->TargetWidth, oldH = s->TargetHeight;

  s->Target = target;
  memset(&s->WindowRect, 0, sizeof(s->WindowRect));
  if (target == DRAW_TARGET_FRONT && WindowModeFlag && !DisplayState.UseTempPrimary &&
      !DisplayState.SoftwareRenderMode) {
    const int *c = WindowState.ClientRect;
    s->WindowRect.Left = c[0], s->WindowRect.Top = c[1];
    s->WindowRect.Right = c[2], s->WindowRect.Bottom = c[3];
  }
  if (Draw_SelectDeviceTarget(target) != 0) {
    s->Target = previous;
    Draw_SelectDeviceTarget(previous);
    return -1;
  }
  int32_t w, h;
  QueryGraphSize(target, &w, &h);
  s->TargetWidth = w, s->TargetHeight = h;
  if (w != oldW || h != oldH)
    SetClipArea(0, 0, w, h);
  else
    SetClipArea(s->RequestedArea.Left, s->RequestedArea.Top, s->RequestedArea.Right,
                s->RequestedArea.Bottom);
  return 0;
}

int SetDrawTarget(int target) {
  EnterApiLock();
  int r = SetDrawTargetInternal(target);
  LeaveApiLock();
  return r;
}

static int Draw_SoftwareFront(void) {
  return DisplayState.SoftwareRenderMode && DrawState.Target == DRAW_TARGET_FRONT;
}

int ClearDrawTargetInternal(void) {
  WaitWhileInactive();
  ClearDisplayTarget();
  if (Draw_SoftwareFront()) {
    int32_t w, h;
    GetScreenSize(&w, &h);
    RectInt all = {0, 0, w, h};
    ShowPrimaryMemImgRect(&all);
  }
  return 0;
}

int ClearDrawTarget(void) {
  EnterApiLock();
  int r = ClearDrawTargetInternal();
  LeaveApiLock();
  return r;
}

/* ---- image drawing -------------------------------------------------------- */

/* What every drawing call checks first. 1: go on; 0: return 0 (empty
 * area); -1: refuse (invalid graph, or a blend graph that is invalid or
 * smaller than the graph). */
static int Draw_Check(int32_t handle, GraphRecord **graph) {
  if (DrawState.AreaEmpty) return 0;
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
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

static void Draw_Begin(void) {
  WaitWhileInactive();
  if (Draw_SoftwareFront()) ReadScreenToPrimaryMemImg();
}

static void Draw_End(const RectInt *bounds) {
  if (Draw_SoftwareFront()) ShowPrimaryMemImgRect(bounds);
}

int DrawImageInternal(int32_t x, int32_t y, int32_t handle, int trans) {
  GraphRecord *g;
  int go = Draw_Check(handle, &g);
  if (go <= 0) return go;
  RectInt bounds = {x, y, x + g->Width, y + g->Height};
  Draw_Begin();
  int r = -1;
  if (!g->Kind.TexturedFlag && g->PieceCount > 0)
    r = DrawSurface2DGraph(x, y, g->PieceHandles[0], trans);
  Draw_End(&bounds);
  return r;
}

int DrawImage(int x, int y, int graphHandle, int transparencyFlag) {
  EnterApiLock();
  int r = DrawImageInternal(x, y, graphHandle, transparencyFlag);
  LeaveApiLock();
  return r;
}

int DrawImageStretched(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t handle, int trans) {
  GraphRecord *g;
  MEMIMG blendView, view;
  int go = Draw_Check(handle, &g);
  if (go <= 0) return go;
  const MEMIMG *blend = Draw_BlendImage(&blendView);
  RectInt bounds = {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
  Draw_Begin();
  int r = -1;
  MEMIMG *source = Draw_GraphMemImg(g, &view);
  if (source && DisplayState.TargetMemImg) {
    RectInt rect = {x1, y1, x2, y2};
    DrawParams params;
    GetDrawParams(&params);
    PaintMemImgScaled(DisplayState.TargetMemImg, source, &rect, trans, blend, &params);
    r = 0;
  }
  Draw_End(&bounds);
  return r;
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
  int r = -1;
  MEMIMG *source = Draw_GraphMemImg(g, &view);
  if (source && DisplayState.TargetMemImg) {
    /* Corners in the order top-left, top-right, bottom-left, bottom-right
     * (the points 1, 2, 4, 3), as two triangles. */
    const int32_t w = g->Width, h = g->Height;
    MemImgVertex tl = {Draw_Trunc(x1), Draw_Trunc(y1), 0, 0};
    MemImgVertex tr = {Draw_Trunc(x2), Draw_Trunc(y2), w, 0};
    MemImgVertex bl = {Draw_Trunc(x4), Draw_Trunc(y4), 0, h};
    MemImgVertex br = {Draw_Trunc(x3), Draw_Trunc(y3), w, h};
    MemImgVertex first[3] = {tl, tr, bl}, second[3] = {tr, br, bl};
    DrawParams params;
    GetDrawParams(&params);
    PaintMemImgTriangle(DisplayState.TargetMemImg, source, first, trans, blend, 0, &params);
    PaintMemImgTriangle(DisplayState.TargetMemImg, source, second, trans, blend, 0, &params);
    r = 0;
  }
  Draw_End(&bounds);
  return r;
}

int DrawImagePart(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
                  int32_t handle, int trans, int mirror) {
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
  const RectInt saved = DrawState.RequestedArea;
  SetClipArea(x, y, x + width, y + height);
  int r = mirror ? DrawImageMirrored(x + srcX + width - g->Width, y - srcY, handle, trans)
                 : DrawImageInternal(x - srcX, y - srcY, handle, trans);
  SetClipArea(saved.Left, saved.Top, saved.Right, saved.Bottom);
  return r;
}

int DrawImagePartStretched(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t srcX,
                           int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t handle,
                           int trans) {
  GraphRecord *g = GetGraphRecord(handle);
  if (!g || srcWidth == 0 || srcHeight == 0) return -1;
  const RectInt saved = DrawState.RequestedArea;
  SetClipArea(x1, y1, x2, y2);
  const double sx = (double)(x2 - x1) / srcWidth, sy = (double)(y2 - y1) / srcHeight;
  const int32_t left = x1 - (int32_t)(srcX * sx), top = y1 - (int32_t)(srcY * sy);
  const int32_t right = left + (int32_t)(g->Width * sx), bottom = top + (int32_t)(g->Height * sy);
  int r = DrawImageStretched(left, top, right, bottom, handle, trans);
  SetClipArea(saved.Left, saved.Top, saved.Right, saved.Bottom);
  return r;
}
