/*
 * shapes.cpp - boxes, pixels, turned images, lines, triangles, circles and
 * ovals, each drawn by whichever device holds the target, with the blend
 * mode, the bright colour and the draw area like any image.
 *
 * Boxes and pixels are a small white graph of the engine's own, drawn
 * stretched under a bright colour that is the box's colour.
 *
 * Lines, triangles, circles and ovals become rows of pixels that never
 * overlap (render/spans.h), cut to the draw area before a row is walked.
 * The rows go, a chunk at a time, to Direct3D as untextured triangles when
 * it draws the target, else to the software renderer's span fill (on the
 * target's MEMIMG, or inside the locked-surface bracket on a DirectDraw
 * surface). Both are handed the colour already multiplied by the bright
 * colour (channel x bright / 255, as boxes are), so the two devices differ
 * only in their blend arithmetic. Subtraction has no Direct3D factor pair:
 * as for images, the rows are inverted, added to in mode 5 and inverted
 * back. Modes 5 and 9 draw in Direct3D only, as they do for boxes and
 * images; 6 and 7 draw as 0; 8 draws nothing. The blend graph does not
 * apply to these shapes.
 */
#include <math.h>
#include <string.h>

#include "../display/display.h"
#include "../render/color_format.h"
#include "../render/spans.h"
#include "draw.h"
#include "draw_state.h"
#include "graph.h"
#include "shapes.h"
#include "surface2d.h"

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

/* ---- lines, triangles, circles and ovals --------------------------------- */

enum { SHAPE_DIRECT3D, SHAPE_MEMIMG, SHAPE_SURFACE };
enum { SHAPE_LINE, SHAPE_TRIANGLE, SHAPE_OVAL };

struct ShapeRequest {
  int Kind;
  int32_t V[6]; /* line: two points; triangle: three; oval: centre, radii */
  int Fill;
};

/* One shape being drawn: the sink's context. */
struct ShapeDraw {
  int Route;    /* SHAPE_* */
  uint32_t Rgb; /* 0x00RRGGBB, bright colour applied */
  int32_t Mode, Value;
  RectInt Touched; /* every span's rows and columns, for the front screen */
  int AnyTouched;
};

static int Shape_Direct3D(const ShapeDraw *d, const PixelSpan *spans, int32_t count) {
  D3DDrawContext c;
  Draw_D3DContext(&c);
  c.BrightColor = 0xFFFFFF;
  c.BlendValue = d->Value;
  if (d->Mode != BLEND_SUBTRACT) {
    c.BlendMode = d->Mode;
    return FillDirect3DSpans(spans, count, d->Rgb, &c);
  }
  /* target - colour x value: the target inverted (white in the factor pair
   * of mode 3), the colour added, the target inverted back. */
  D3DDrawContext invert = c;
  invert.BlendMode = BLEND_SUBTRACT, invert.BlendValue = 255;
  int r = FillDirect3DSpans(spans, count, 0xFFFFFF, &invert);
  if (r != 0) return r;
  c.BlendMode = BLEND_ADD_INNER;
  r = FillDirect3DSpans(spans, count, d->Rgb, &c);
  if (r == 0) r = FillDirect3DSpans(spans, count, 0xFFFFFF, &invert);
  return r;
}

static void Shape_Params(const ShapeDraw *d, DrawParams *p) {
  p->BlendMode = d->Mode, p->BlendValue = d->Value;
  p->BrightColor = 0xFFFFFF; /* applied to the colour already */
}

static uint32_t Shape_Pixel(const ShapeDraw *d, const MEMIMG *image) {
  return ComposePixel(image->Format, (int32_t)(d->Rgb >> 16 & 0xFF), (int32_t)(d->Rgb >> 8 & 0xFF),
                      (int32_t)(d->Rgb & 0xFF), 255);
}

static int Shape_Software(const ShapeDraw *d, const PixelSpan *spans, int32_t count,
                          const RectInt *bounds) {
  DrawParams p;
  if (d->Route == SHAPE_MEMIMG) {
    MEMIMG *m = DisplayView.TargetMemImg;
    if (!m) return -1;
    GetDrawParams(&p);
    Shape_Params(d, &p);
    FillMemImgSpans(m, spans, count, 0, 0, Shape_Pixel(d, m), &p);
    return 0;
  }
  /* A DirectDraw surface: Direct3D's pending drawing first, then the
   * spans' rectangle locked once. */
  EndSceneIfNeeded();
  RectInt locked = *bounds;
  ClipRectangle(&locked, &DrawState.DrawArea);
  if (locked.Right <= locked.Left || locked.Bottom <= locked.Top) return 0;
  if (BeginSurfaceSoftwareDraw(NULL, 0, NULL, &locked, 0, NULL, 0) != 0) return -1;
  GetSurfaceDrawParams(&p);
  Shape_Params(d, &p);
  MEMIMG *view = &SurfaceDraw.DestView;
  FillMemImgSpans(view, spans, count, SurfaceDraw.Origin.Left, SurfaceDraw.Origin.Top,
                  Shape_Pixel(d, view), &p);
  EndSurfaceSoftwareDraw();
  return 0;
}

static int Shape_Flush(void *context, const PixelSpan *spans, int32_t count) {
  ShapeDraw *d = (ShapeDraw *)context;
  RectInt b = {spans[0].Left, spans[0].Y, spans[0].Right, spans[0].Y + 1};
  for (int32_t i = 1; i < count; i++) {
    if (spans[i].Left < b.Left) b.Left = spans[i].Left;
    if (spans[i].Right > b.Right) b.Right = spans[i].Right;
    if (spans[i].Y < b.Top) b.Top = spans[i].Y;
    if (spans[i].Y >= b.Bottom) b.Bottom = spans[i].Y + 1;
  }
  RectInt *t = &d->Touched;
  if (!d->AnyTouched) {
    *t = b, d->AnyTouched = 1;
  } else {
    if (b.Left < t->Left) t->Left = b.Left;
    if (b.Top < t->Top) t->Top = b.Top;
    if (b.Right > t->Right) t->Right = b.Right;
    if (b.Bottom > t->Bottom) t->Bottom = b.Bottom;
  }
  if (d->Route == SHAPE_DIRECT3D) {
    const int r = Shape_Direct3D(d, spans, count);
    if (r != 1) return r;
    d->Route = SHAPE_SURFACE; /* a target Direct3D cannot draw on */
  }
  return Shape_Software(d, spans, count, &b);
}

static int Shape_Draw(const ShapeRequest *s, uint32_t color) {
  int c[3];
  if (GetColorComponents(color, &c[0], &c[1], &c[2]) != 0) return -1;
  if (DrawState.AreaEmpty) return 0;
  ShapeDraw d;
  memset(&d, 0, sizeof(d));
  d.Mode = DrawState.BlendMode, d.Value = DrawState.BlendValue;
  if (d.Mode == 6 || d.Mode == 7) d.Mode = BLEND_NONE;
  /* Modes that would change nothing (software draws nothing either). */
  if (d.Mode == BLEND_KEEP_TARGET ||
      (d.Value <= 0 && d.Mode >= BLEND_ALPHA && d.Mode <= BLEND_SUBTRACT))
    return 0;
  const uint32_t bright = DrawState.BrightColor;
  const int b[3] = {(int)(bright >> 16 & 0xFF), (int)(bright >> 8 & 0xFF), (int)(bright & 0xFF)};
  d.Rgb = (uint32_t)(c[0] * b[0] / 255) << 16 | (uint32_t)(c[1] * b[1] / 255) << 8 |
          (uint32_t)(c[2] * b[2] / 255);
  if (DisplayView.SoftwareRenderMode || !DisplayView.TargetSurface)
    d.Route = SHAPE_MEMIMG;
  else
    d.Route = Draw_Direct3D() ? SHAPE_DIRECT3D : SHAPE_SURFACE;

  Draw_Begin();
  SpanSink sink;
  sink.Flush = Shape_Flush, sink.Context = &d, sink.Count = 0;
  const RectInt clip = DrawState.DrawArea;
  const int32_t *v = s->V;
  int r;
  if (s->Kind == SHAPE_LINE)
    r = Span_Line(&sink, &clip, v[0], v[1], v[2], v[3]);
  else if (s->Kind == SHAPE_TRIANGLE) {
    const int32_t xs[3] = {v[0], v[2], v[4]}, ys[3] = {v[1], v[3], v[5]};
    r = Span_Triangle(&sink, &clip, xs, ys, s->Fill);
  } else {
    r = Span_Oval(&sink, &clip, v[0], v[1], v[2], v[3], s->Fill);
  }
  if (d.AnyTouched) Draw_End(&d.Touched);
  return r;
}

int Draw_Line(int x1, int y1, int x2, int y2, uint32_t color) {
  const ShapeRequest s = {SHAPE_LINE, {x1, y1, x2, y2, 0, 0}, 0};
  return Shape_Draw(&s, color);
}

int Draw_Triangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t color, int fill) {
  const ShapeRequest s = {SHAPE_TRIANGLE, {x1, y1, x2, y2, x3, y3}, fill != 0};
  return Shape_Draw(&s, color);
}

int Draw_Circle(int x, int y, int radius, uint32_t color, int fill) {
  return Draw_Oval(x, y, radius, radius, color, fill);
}

int Draw_Oval(int x, int y, int radiusX, int radiusY, uint32_t color, int fill) {
  if (radiusX < 0 || radiusY < 0) return -1;
  const ShapeRequest s = {SHAPE_OVAL, {x, y, radiusX, radiusY, 0, 0}, fill != 0};
  return Shape_Draw(&s, color);
}
