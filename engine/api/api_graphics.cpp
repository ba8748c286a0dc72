/*
 * api_graphics.cpp - the public draw state, graphs and drawing calls.
 *
 * Everything goes through the drawing front-end (draw.h), so each call is
 * drawn by whichever device holds the graph, in software mode and in
 * hardware mode alike. Boxes and pixels are a small white graph of the
 * engine's own, drawn stretched under a bright colour that is the box's
 * colour; they take the blend mode and the draw area like any image.
 */
#include <math.h>
#include <string.h>

#include "../core/apilock.h"
#include "../display/display.h"
#include "../graphics/draw.h"
#include "../graphics/graph.h"
#include "../graphics/graph_module.h"
#include "../render/color_format.h"
#include "api.h"
#include "zemlo.h"

enum { API_BOX_SIDE = 4 };

static int32_t sBoxGraph = -1; /* the white graph behind boxes, or -1 */
/* Set when the box graph is removed (also by the graphics module's end):
 * its handle may then name another graph of a later start. */
static int32_t sBoxGraphGone = 1;

/* ---- draw state ---------------------------------------------------------- */

int SetDrawBlendMode(int mode, int value) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && mode >= BLEND_NONE && mode <= BLEND_INVERT)
    r = SetBlendState(mode, value);
  return Api_Leave(r, __func__);
}

int GetDrawBlendMode(int *mode, int *value) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning()) {
    if (mode) *mode = DrawState.BlendMode;
    if (value) *value = DrawState.BlendValue;
    r = 0;
  }
  return Api_Leave(r, __func__);
}

int SetDrawBright(int red, int green, int blue) {
  EnterApiLock();
  int r = Api_EngineRunning() ? SetTintRgb(red, green, blue) : -1;
  return Api_Leave(r, __func__);
}

int SetDrawArea(int left, int top, int right, int bottom) {
  EnterApiLock();
  int r = Api_EngineRunning() ? SetClipArea(left, top, right, bottom) : -1;
  return Api_Leave(r, __func__);
}

int GetDrawArea(int *left, int *top, int *right, int *bottom) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning()) {
    RectInt a;
    GetClipArea(&a);
    if (left) *left = a.Left;
    if (top) *top = a.Top;
    if (right) *right = a.Right;
    if (bottom) *bottom = a.Bottom;
    r = 0;
  }
  return Api_Leave(r, __func__);
}

int Api_CoordsOk(int count, const int *values) {
  for (int i = 0; i < count; i++)
    if (values[i] < -API_COORD_MAX || values[i] > API_COORD_MAX) return 0;
  return 1;
}

static int Api_IsChannel(int v) { return v >= 0 && v <= 255; }

int SetTransparentColor(int red, int green, int blue) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_IsChannel(red) && Api_IsChannel(green) && Api_IsChannel(blue))
    r = SetGraphTransColor((uint32_t)red << 16 | (uint32_t)green << 8 | (uint32_t)blue);
  return Api_Leave(r, __func__);
}

int SetDrawFilterMode(int mode) {
  EnterApiLock();
  int r = Api_EngineRunning() && (mode == 0 || mode == 1) ? SetFilterMode(mode) : -1;
  return Api_Leave(r, __func__);
}

/* ---- graphs -------------------------------------------------------------- */

static int Api_GraphSideOk(int width, int height) {
  return width > 0 && height > 0 && width <= API_GRAPH_SIDE_MAX && height <= API_GRAPH_SIDE_MAX;
}

static int32_t Api_MakeBlankGraph(int width, int height) {
  if (!Api_GraphSideOk(width, height)) return -1;
  SetDrawTargetMode(1);
  int32_t graph = CreateBlankGraph(width, height, 0);
  SetDrawTargetMode(0);
  if (graph < 0) return -1;
  /* Surfaces start with whatever memory held: clear the new graph. */
  const int32_t previous = DrawState.Target;
  const RectInt asked = DrawState.RequestedArea;
  if (SetDrawTargetInternal(graph) == 0) {
    ClearDrawTargetInternal();
    SetDrawTargetInternal(previous);
    SetClipArea(asked.Left, asked.Top, asked.Right, asked.Bottom);
  }
  return graph;
}

int MakeBlankGraph(int width, int height) {
  EnterApiLock();
  int r = Api_EngineRunning() ? Api_MakeBlankGraph(width, height) : -1;
  return Api_Leave(r, __func__);
}

/* A graph for pixels made by the program: a texture where Direct3D draws,
 * else a software image, which every drawing form can draw in either
 * display mode (a plain DirectDraw surface takes only unscaled copies). */
static int32_t Api_BuildGraph(GraphImage *image) {
  const int saved = GraphModule.SystemMemoryMode;
  SetSystemMemoryMode(1);
  const int32_t graph = BuildGraphFromImage(image, NULL, 1);
  SetSystemMemoryMode(saved);
  return graph;
}

/* A graph from 0xAARRGGBB pixels (alpha kept or dropped). */
static int32_t Api_GraphFromPixels(int width, int height, const unsigned int *pixels,
                                   int alphaFlag) {
  if (!pixels || !Api_GraphSideOk(width, height)) return -1;
  GraphImage image;
  memset(&image, 0, sizeof(image));
  if (alphaFlag)
    SetArgb32Format(&image.Format);
  else
    SetFormatFromMasks(&image.Format, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  image.Width = width, image.Height = height;
  image.Pitch = width * 4;
  image.Pixels = (void *)pixels; /* read only: the transfer copies it */
  return Api_BuildGraph(&image);
}

int MakeGraphFromPixels(int width, int height, const unsigned int *pixels, int alphaFlag) {
  EnterApiLock();
  int r = Api_EngineRunning() ? Api_GraphFromPixels(width, height, pixels, alphaFlag) : -1;
  return Api_Leave(r, __func__);
}

int MakeDerivedGraph(int x, int y, int width, int height, int parentGraph) {
  EnterApiLock();
  int r = Api_EngineRunning() ? DeriveGraph(x, y, width, height, parentGraph) : -1;
  return Api_Leave(r, __func__);
}

static int Api_DeleteGraph(int32_t graph) {
  if (!GetGraphRecord(graph)) return -1;
  /* The devices hold the target's pixels: never leave a deleted one there. */
  if (DrawState.Target == graph) SetDrawTargetInternal(DRAW_TARGET_BACK);
  if (DrawState.BlendGraph == graph) SetBlendImageGraph(-1, 0, 0);
  if (graph == sBoxGraph) sBoxGraph = -1;
  return RemoveGraph(graph, 0);
}

int DeleteGraph(int graphHandle) {
  EnterApiLock();
  int r = Api_EngineRunning() ? Api_DeleteGraph(graphHandle) : -1;
  return Api_Leave(r, __func__);
}

int GetGraphSize(int graphHandle, int *width, int *height) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning()) {
    int32_t w, h;
    r = QueryGraphSize(graphHandle, &w, &h);
    if (r == 0) {
      if (width) *width = w;
      if (height) *height = h;
    }
  }
  return Api_Leave(r, __func__);
}

static int Api_CaptureToGraph(int x, int y, int32_t graph) {
  GraphRecord *g = GetGraphRecord(graph);
  if (!g || graph == DrawState.Target) return -1;
  if (x < 0 || y < 0 || !Api_PointOk(x, y)) return -1;
  /* The whole graph's size must lie on the draw target, whichever store
   * (surface or texture) the graph has. */
  int32_t w, h;
  if (QueryGraphSize(DrawState.Target, &w, &h) != 0) return -1;
  if (x > w - g->Width || y > h - g->Height) return -1;
  return CopyTargetToGraph(x, y, x + g->Width, y + g->Height, graph, 0);
}

int CaptureToGraph(int x, int y, int graphHandle) {
  EnterApiLock();
  int r = Api_EngineRunning() ? Api_CaptureToGraph(x, y, graphHandle) : -1;
  return Api_Leave(r, __func__);
}

int SetGraphRestoreCallback(void (*callback)(void)) {
  EnterApiLock();
  SetGraphRestoreCallbackInternal(callback);
  LeaveApiLock();
  return 0;
}

/* ---- drawing ------------------------------------------------------------- */

int DrawImage(int x, int y, int graphHandle, int transparencyFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_PointOk(x, y))
    r = DrawImageInternal(x, y, graphHandle, transparencyFlag);
  return Api_Leave(r, __func__);
}

int DrawStretchedImage(int x1, int y1, int x2, int y2, int graphHandle, int transparencyFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_CornersOk(x1, y1, x2, y2))
    r = DrawImageStretched(x1, y1, x2, y2, graphHandle, transparencyFlag);
  return Api_Leave(r, __func__);
}

int DrawMirroredImage(int x, int y, int graphHandle, int transparencyFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_PointOk(x, y))
    r = DrawImageMirrored(x, y, graphHandle, transparencyFlag);
  return Api_Leave(r, __func__);
}

int DrawPartialImage(int x, int y, int srcX, int srcY, int width, int height, int graphHandle,
                     int transparencyFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && width >= 0 && height >= 0 && Api_CornersOk(x, y, srcX, srcY) &&
      Api_PointOk(width, height))
    r = DrawImagePart(x, y, srcX, srcY, width, height, graphHandle, transparencyFlag, 0);
  return Api_Leave(r, __func__);
}

int DrawFourCornerImage(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                        int graphHandle, int transparencyFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_CornersOk(x1, y1, x2, y2) && Api_CornersOk(x3, y3, x4, y4))
    r = DrawImageFourCorners((float)x1, (float)y1, (float)x2, (float)y2, (float)x3, (float)y3,
                             (float)x4, (float)y4, graphHandle, transparencyFlag);
  return Api_Leave(r, __func__);
}

/* Scales above this would only draw a graph far larger than any screen. */
static const double API_MAX_SCALE = 64.0;

static int Api_DrawRotated(int cx, int cy, double scale, double angle, int32_t graph, int trans) {
  GraphRecord *g = GetGraphRecord(graph);
  if (!g || !(scale > 0.0 && scale <= API_MAX_SCALE) || !isfinite(angle)) return -1;
  if (!Api_PointOk(cx, cy)) return -1;
  const double hw = g->Width * scale / 2.0, hh = g->Height * scale / 2.0;
  const double c = cos(angle), s = sin(angle);
  const double px[4] = {-hw, hw, hw, -hw}, py[4] = {-hh, -hh, hh, hh};
  float x[4], y[4];
  for (int i = 0; i < 4; i++) {
    x[i] = (float)(cx + px[i] * c - py[i] * s);
    y[i] = (float)(cy + px[i] * s + py[i] * c);
  }
  return DrawImageFourCorners(x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], graph, trans);
}

int DrawRotatedImage(int centerX, int centerY, double scale, double angle, int graphHandle,
                     int transparencyFlag) {
  EnterApiLock();
  int r = Api_EngineRunning()
              ? Api_DrawRotated(centerX, centerY, scale, angle, graphHandle, transparencyFlag)
              : -1;
  return Api_Leave(r, __func__);
}

/* The white graph behind boxes, made again when it went with the graphics or
 * lost its pixels with the display. */
static int32_t Api_BoxGraph(void) {
  GraphRecord *g = sBoxGraphGone ? NULL : GetGraphRecord(sBoxGraph);
  if (g && !g->ReloadPending) return sBoxGraph;
  uint32_t white[API_BOX_SIDE * API_BOX_SIDE];
  for (uint32_t &p : white) p = 0xFFFFFF;
  GraphImage image;
  memset(&image, 0, sizeof(image));
  SetFormatFromMasks(&image.Format, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  image.Width = image.Height = API_BOX_SIDE;
  image.Pitch = API_BOX_SIDE * 4;
  image.Pixels = white;
  if (g) {
    UpdateSpareBitmask(&image.Format);
    if (SetGraphImage(&image, NULL, 0, 0, sBoxGraph, NULL) == 0) g->ReloadPending = 0;
    return sBoxGraph;
  }
  sBoxGraph = Api_BuildGraph(&image);
  if (sBoxGraph >= 0 && SetGraphNotifyFlag(sBoxGraph, &sBoxGraphGone) == 0) sBoxGraphGone = 0;
  return sBoxGraph;
}

/* One filled rectangle in the box colour (0x00RRGGBB, already multiplied by
 * the bright colour); ordered corners. */
static int Api_FillRect(int32_t box, int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return 0;
  return DrawImageStretched(x1, y1, x2, y2, box, 0);
}

static int Api_DrawBox(int x1, int y1, int x2, int y2, uint32_t color, int fill) {
  int c[3];
  if (GetColorComponents(color, &c[0], &c[1], &c[2]) != 0) return -1;
  const int32_t box = Api_BoxGraph();
  if (box < 0) return -1;
  if (x2 < x1) {
    int t = x1;
    x1 = x2, x2 = t;
  }
  if (y2 < y1) {
    int t = y1;
    y1 = y2, y2 = t;
  }
  const uint32_t bright = DrawState.BrightColor;
  const int b[3] = {(int)(bright >> 16 & 0xFF), (int)(bright >> 8 & 0xFF), (int)(bright & 0xFF)};
  SetTintColorValue((uint32_t)(c[0] * b[0] / 255) << 16 | (uint32_t)(c[1] * b[1] / 255) << 8 |
                    (uint32_t)(c[2] * b[2] / 255));
  int r;
  if (fill || x2 - x1 <= 2 || y2 - y1 <= 2) {
    r = Api_FillRect(box, x1, y1, x2, y2);
  } else {
    /* Four edges that do not overlap, so blending touches each pixel once. */
    r = Api_FillRect(box, x1, y1, x2, y1 + 1);
    if (r == 0) r = Api_FillRect(box, x1, y2 - 1, x2, y2);
    if (r == 0) r = Api_FillRect(box, x1, y1 + 1, x1 + 1, y2 - 1);
    if (r == 0) r = Api_FillRect(box, x2 - 1, y1 + 1, x2, y2 - 1);
  }
  SetTintColorValue(bright);
  return r;
}

int DrawBox(int x1, int y1, int x2, int y2, unsigned int color, int fillFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_CornersOk(x1, y1, x2, y2))
    r = Api_DrawBox(x1, y1, x2, y2, color, fillFlag);
  return Api_Leave(r, __func__);
}

int DrawPixel(int x, int y, unsigned int color) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_PointOk(x, y)) r = Api_DrawBox(x, y, x + 1, y + 1, color, 1);
  return Api_Leave(r, __func__);
}
