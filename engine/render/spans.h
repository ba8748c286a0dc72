/*
 * spans.h - shapes as rows of pixels: lines, triangles, circles and ovals
 * turned into horizontal spans.
 *
 * A span is one row's run of pixels. The spans of one shape never overlap,
 * so a blending device touches every pixel of the shape exactly once,
 * outlines included. Every shape is cut to a clip rectangle before any row
 * is walked: a shape far larger than the clip rectangle costs no more than
 * the rectangle's rows. Only integers are used, and every rule is exact, so
 * the same shape gives the same pixels on every build and every device.
 *
 * The spans go to a sink in chunks: the sink's buffer is handed to its
 * flush function whenever it is full and once before the shape's function
 * returns, so a device prepares its state once per chunk rather than once
 * per row. Spans come row by row, top to bottom, left to right.
 */
#ifndef ZEMLO_RENDER_SPANS_H
#define ZEMLO_RENDER_SPANS_H

#include <stdint.h>

#include "rect.h"

enum {
  SPAN_CHUNK = 512,          /* spans handed to a sink at a time */
  SPAN_COORD_MAX = 1 << 25,  /* corners and centres lie within +-this */
  SPAN_RADIUS_MAX = 1 << 24, /* radii lie within 0...this */
};

/* Pixels Left ... Right - 1 of row Y. */
struct PixelSpan {
  int32_t Y, Left, Right;
};

struct SpanSink {
  /* Called with every full buffer and with the rest at the end; a result
   * other than 0 stops the shape and is returned by it. */
  int (*Flush)(void *context, const PixelSpan *spans, int32_t count);
  void *Context;
  int32_t Count; /* spans waiting in Spans */
  PixelSpan Spans[SPAN_CHUNK];
};

/* A one-pixel line from (x1, y1) towards (x2, y2), the end point left out,
 * so that lines joined end to start touch each pixel once. Along its longer
 * axis the line has one pixel per step; the other coordinate is rounded to
 * the nearest, halves away from the start. A line of length 0 has no
 * pixels. */
int Span_Line(SpanSink *sink, const RectInt *clip, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
/* A triangle: its outline is the three lines corner 1 to 2, 2 to 3 and 3 to
 * 1 (so each corner pixel is touched once); filled, every row from the
 * outline's leftmost pixel to its rightmost. */
int Span_Triangle(SpanSink *sink, const RectInt *clip, const int32_t xs[3], const int32_t ys[3],
                  int fill);
/* An oval around (cx, cy) with half-widths rx and ry: the pixels whose
 * offsets (dx, dy) from the centre satisfy
 *   (dx / (rx + 1/2))^2 + (dy / (ry + 1/2))^2 < 1,
 * so a circle of radius r is dx^2 + dy^2 <= r^2 + r, and a radius 0 is one
 * pixel. The outline is every pixel of that set with a pixel above, below,
 * left or right of it outside the set: no gaps, one pixel thick. Both are
 * mirror-symmetric about the centre's row and column. */
int Span_Oval(SpanSink *sink, const RectInt *clip, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
              int fill);

#endif
