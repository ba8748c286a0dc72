/*
 * shapes.cpp - boxes, pixels and turned images, built on the image drawing
 * front-end so that each is drawn by whichever device holds the target and
 * takes the blend mode, the bright colour and the draw area like any image.
 *
 * Boxes and pixels are a small white graph of the engine's own, drawn
 * stretched under a bright colour that is the box's colour.
 */
#include <math.h>
#include <string.h>

#include "../display/display.h"
#include "../render/color_format.h"
#include "draw.h"
#include "draw_state.h"
#include "graph.h"
#include "shapes.h"

enum { BOX_GRAPH_SIDE = 4 };

static int32_t sBoxGraph = -1; /* the white graph behind boxes, or -1 */
/* Set when the box graph is removed (also by the graphics module's end):
 * its handle may then name another graph of a later start. */
static int32_t sBoxGraphGone = 1;

/* The white graph behind boxes, made again when it went with the graphics or
 * lost its pixels with the display. */
static int32_t Shape_BoxGraph(void) {
  GraphRecord *g = sBoxGraphGone ? NULL : GetGraphRecord(sBoxGraph);
  if (g && !g->ReloadPending) return sBoxGraph;
  uint32_t white[BOX_GRAPH_SIDE * BOX_GRAPH_SIDE];
  for (uint32_t &p : white) p = 0xFFFFFF;
  GraphImage image;
  memset(&image, 0, sizeof(image));
  SetFormatFromMasks(&image.Format, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  image.Width = image.Height = BOX_GRAPH_SIDE;
  image.Pitch = BOX_GRAPH_SIDE * 4;
  image.Pixels = white;
  if (g) {
    UpdateSpareBitmask(&image.Format);
    if (SetGraphImage(&image, NULL, 0, 0, sBoxGraph, NULL) == 0) g->ReloadPending = 0;
    return sBoxGraph;
  }
  sBoxGraph = Graph_MakeFromImage(&image);
  if (sBoxGraph >= 0 && SetGraphNotifyFlag(sBoxGraph, &sBoxGraphGone) == 0) sBoxGraphGone = 0;
  return sBoxGraph;
}

/* One filled rectangle in the box colour; ordered corners. */
static int Shape_FillRect(int32_t box, int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return 0;
  return DrawImageStretched(x1, y1, x2, y2, box, 0);
}

int Draw_Box(int x1, int y1, int x2, int y2, uint32_t color, int fill) {
  int c[3];
  if (GetColorComponents(color, &c[0], &c[1], &c[2]) != 0) return -1;
  const int32_t box = Shape_BoxGraph();
  if (box < 0) return -1;
  if (x2 < x1) {
    int t = x1;
    x1 = x2, x2 = t;
  }
  if (y2 < y1) {
    int t = y1;
    y1 = y2, y2 = t;
  }
  /* The box colour multiplied by the bright colour stands in for the bright
   * colour while the box is drawn. */
  const uint32_t bright = DrawState.BrightColor;
  const int b[3] = {(int)(bright >> 16 & 0xFF), (int)(bright >> 8 & 0xFF), (int)(bright & 0xFF)};
  SetTintColorValue((uint32_t)(c[0] * b[0] / 255) << 16 | (uint32_t)(c[1] * b[1] / 255) << 8 |
                    (uint32_t)(c[2] * b[2] / 255));
  int r;
  if (fill || x2 - x1 <= 2 || y2 - y1 <= 2) {
    r = Shape_FillRect(box, x1, y1, x2, y2);
  } else {
    /* Four edges that do not overlap, so blending touches each pixel once. */
    r = Shape_FillRect(box, x1, y1, x2, y1 + 1);
    if (r == 0) r = Shape_FillRect(box, x1, y2 - 1, x2, y2);
    if (r == 0) r = Shape_FillRect(box, x1, y1 + 1, x1 + 1, y2 - 1);
    if (r == 0) r = Shape_FillRect(box, x2 - 1, y1 + 1, x2, y2 - 1);
  }
  SetTintColorValue(bright);
  return r;
}

int Draw_Pixel(int x, int y, uint32_t color) { return Draw_Box(x, y, x + 1, y + 1, color, 1); }

int Draw_RotatedImage(int cx, int cy, double scale, double angle, int32_t graph, int trans) {
  GraphRecord *g = GetGraphRecord(graph);
  if (!g || !(scale > 0.0 && scale <= DRAW_SCALE_MAX) || !isfinite(angle)) return -1;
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
