/*
 * spans.cpp - the shape rasteriser: lines, triangles and ovals as rows of
 * pixels that never overlap.
 *
 * Every shape is worked out one row at a time from a closed formula for
 * that row, never by stepping along the shape, so only the rows inside the
 * clip rectangle are visited and a line or circle millions of pixels long
 * costs the clip rectangle's height.
 *
 * Lines. Along the longer axis (x on ties) step i = 0 ... n - 1 of n has
 * the other coordinate offset by floor((2 i m + n) / (2 n)), m the shorter
 * extent: i m / n rounded, halves away from the start. The pixels of one
 * row are then the steps i with (2k - 1) n <= 2 i m < (2k + 1) n for the
 * row's offset k, an interval found by two divisions.
 *
 * Ovals. With A = 2 rx + 1 and B = 2 ry + 1, a pixel (dx, dy) from the
 * centre is inside when 4 dx^2 B^2 < A^2 (B^2 - 4 dy^2). The half-width of
 * a row is estimated with a square root and settled by that exact test,
 * whose two sides reach 2^100 for the largest radii: they are compared as
 * 128-bit products. The outline of a row keeps the pixels beyond the
 * narrower of its two neighbour rows (and the row's end pixels), which is
 * exactly the set's pixels that have a 4-neighbour outside it.
 *
 * Triangles. The outline is the union of its three edges' pixels in each
 * row, merged into runs; filled, the row runs from the outline's leftmost
 * pixel to its rightmost. Every row between the top and bottom corner holds
 * a pixel of some edge, so the filled shape has no empty rows.
 */
#include <math.h>

#include "spans.h"

/* ---- arithmetic -------------------------------------------------------- */

static int64_t Span_FloorDiv(int64_t a, int64_t b) { /* b > 0 */
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

static int64_t Span_CeilDiv(int64_t a, int64_t b) { return -Span_FloorDiv(-a, b); }

/* a * b as a 128-bit number (high, low). */
static void Span_Mul128(uint64_t a, uint64_t b, uint64_t *high, uint64_t *low) {
  const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32, bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
  const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  const uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  *low = (mid << 32) | (ll & 0xFFFFFFFFu);
  *high = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
}

/* a * b < c * d */
static int Span_ProductLess(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  uint64_t h1, l1, h2, l2;
  Span_Mul128(a, b, &h1, &l1);
  Span_Mul128(c, d, &h2, &l2);
  return h1 < h2 || (h1 == h2 && l1 < l2);
}

/* ---- the sink ------------------------------------------------------------ */

static int Span_Flush(SpanSink *sink) {
  const int32_t count = sink->Count;
  sink->Count = 0;
  return count > 0 ? sink->Flush(sink->Context, sink->Spans, count) : 0;
}

/* Adds the part of [left, right) inside the clip rectangle's columns. */
static int Span_Add(SpanSink *sink, const RectInt *clip, int32_t y, int64_t left, int64_t right) {
  if (left < clip->Left) left = clip->Left;
  if (right > clip->Right) right = clip->Right;
  if (left >= right) return 0;
  PixelSpan *s = &sink->Spans[sink->Count++];
  s->Y = y, s->Left = (int32_t)left, s->Right = (int32_t)right;
  return sink->Count == SPAN_CHUNK ? Span_Flush(sink) : 0;
}

/* The rows [top, bottom] cut to the clip rectangle; 0 when none is left. */
static int Span_ClipRows(const RectInt *clip, int64_t *top, int64_t *bottom) {
  if (*top < clip->Top) *top = clip->Top;
  if (*bottom > (int64_t)clip->Bottom - 1) *bottom = (int64_t)clip->Bottom - 1;
  return *top <= *bottom;
}

/* ---- lines --------------------------------------------------------------- */

struct SpanLine {
  int64_t X1, Y1;
  int64_t N, M; /* steps along the longer axis, extent along the other */
  int Sx, Sy;   /* directions: 1 or -1 */
  int XMajor;
};

static void Span_MakeLine(SpanLine *l, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = (int64_t)x2 - x1, dy = (int64_t)y2 - y1;
  const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  l->X1 = x1, l->Y1 = y1;
  l->Sx = dx < 0 ? -1 : 1, l->Sy = dy < 0 ? -1 : 1;
  l->XMajor = ax >= ay;
  l->N = l->XMajor ? ax : ay;
  l->M = l->XMajor ? ay : ax;
}

/* The line's pixels in row y as [left, right); 0 when it has none there. */
static int Span_LineRow(const SpanLine *l, int64_t y, int64_t *left, int64_t *right) {
  if (l->N == 0) return 0;
  const int64_t k = (y - l->Y1) * l->Sy;
  if (!l->XMajor) {
    if (k < 0 || k >= l->N) return 0;
    const int64_t x = l->X1 + l->Sx * Span_FloorDiv(2 * k * l->M + l->N, 2 * l->N);
    *left = x, *right = x + 1;
    return 1;
  }
  if (k < 0 || k > l->M) return 0;
  int64_t first = 0, last = l->N - 1;
  if (l->M > 0) {
    const int64_t a = Span_CeilDiv((2 * k - 1) * l->N, 2 * l->M);
    const int64_t b = Span_CeilDiv((2 * k + 1) * l->N, 2 * l->M) - 1;
    if (a > first) first = a;
    if (b < last) last = b;
  }
  if (first > last) return 0;
  if (l->Sx > 0)
    *left = l->X1 + first, *right = l->X1 + last + 1;
  else
    *left = l->X1 - last, *right = l->X1 - first + 1;
  return 1;
}

int Span_Line(SpanSink *sink, const RectInt *clip, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  SpanLine l;
  Span_MakeLine(&l, x1, y1, x2, y2);
  int64_t top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
  if (Span_ClipRows(clip, &top, &bottom))
    for (int64_t y = top; y <= bottom; y++) {
      int64_t left, right;
      if (!Span_LineRow(&l, y, &left, &right)) continue;
      const int r = Span_Add(sink, clip, (int32_t)y, left, right);
      if (r != 0) return r;
    }
  return Span_Flush(sink);
}

/* ---- triangles ----------------------------------------------------------- */

int Span_Triangle(SpanSink *sink, const RectInt *clip, const int32_t xs[3], const int32_t ys[3],
                  int fill) {
  SpanLine edges[3];
  for (int i = 0; i < 3; i++)
    Span_MakeLine(&edges[i], xs[i], ys[i], xs[(i + 1) % 3], ys[(i + 1) % 3]);
  int64_t top = ys[0], bottom = ys[0];
  for (int i = 1; i < 3; i++) {
    if (ys[i] < top) top = ys[i];
    if (ys[i] > bottom) bottom = ys[i];
  }
  if (Span_ClipRows(clip, &top, &bottom))
    for (int64_t y = top; y <= bottom; y++) {
      int64_t lefts[3], rights[3];
      int n = 0;
      for (int i = 0; i < 3; i++)
        if (Span_LineRow(&edges[i], y, &lefts[n], &rights[n])) n++;
      if (n == 0) continue;
      /* Runs by their left ends; touching or overlapping runs are one. */
      for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && lefts[j] < lefts[j - 1]; j--) {
          const int64_t l = lefts[j], r = rights[j];
          lefts[j] = lefts[j - 1], rights[j] = rights[j - 1];
          lefts[j - 1] = l, rights[j - 1] = r;
        }
      int64_t left = lefts[0], right = rights[0];
      for (int i = 1; i < n; i++) {
        if (fill || lefts[i] <= right) {
          if (rights[i] > right) right = rights[i];
          continue;
        }
        const int r = Span_Add(sink, clip, (int32_t)y, left, right);
        if (r != 0) return r;
        left = lefts[i], right = rights[i];
      }
      const int r = Span_Add(sink, clip, (int32_t)y, left, right);
      if (r != 0) return r;
    }
  return Span_Flush(sink);
}

/* ---- ovals --------------------------------------------------------------- */

struct SpanOval {
  int64_t Rx, Ry;
  uint64_t A2, B, B2; /* A^2, B, B^2 */
};

/* 4 dx^2 B^2 < A^2 (B^2 - 4 dy^2), for |dy| <= ry. */
static int Span_OvalInside(const SpanOval *o, int64_t dx, int64_t dy) {
  const uint64_t u = 2 * (uint64_t)dx * o->B;
  const uint64_t t = o->B2 - 4 * (uint64_t)(dy * dy);
  return Span_ProductLess(u, u, o->A2, t);
}

/* The largest dx of row dy inside the oval, or -1 outside its rows. */
static int64_t Span_OvalHalfWidth(const SpanOval *o, int64_t dy) {
  if (dy < -o->Ry || dy > o->Ry) return -1;
  const double t = (double)o->B2 - 4.0 * (double)dy * (double)dy;
  const double guess = sqrt(t > 0 ? t : 0) / (double)o->B * ((double)o->Rx + 0.5);
  int64_t w = guess < 0 ? 0 : guess > (double)o->Rx ? o->Rx : (int64_t)guess;
  while (w < o->Rx && Span_OvalInside(o, w + 1, dy)) w++;
  while (w > 0 && !Span_OvalInside(o, w, dy)) w--;
  return w; /* dx = 0 is always inside these rows */
}

int Span_Oval(SpanSink *sink, const RectInt *clip, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
              int fill) {
  if (rx < 0 || ry < 0) return Span_Flush(sink);
  SpanOval o;
  o.Rx = rx, o.Ry = ry;
  const uint64_t a = 2 * (uint64_t)rx + 1;
  o.A2 = a * a;
  o.B = 2 * (uint64_t)ry + 1;
  o.B2 = o.B * o.B;
  int64_t top = (int64_t)cy - ry, bottom = (int64_t)cy + ry;
  if (Span_ClipRows(clip, &top, &bottom)) {
    /* Half-widths of the row above, this row and the row below. */
    int64_t above = Span_OvalHalfWidth(&o, top - 1 - cy), w = Span_OvalHalfWidth(&o, top - cy);
    for (int64_t y = top; y <= bottom; y++) {
      const int64_t below = Span_OvalHalfWidth(&o, y + 1 - cy);
      int r;
      int64_t inner = above < below ? above : below;
      if (inner > w - 1) inner = w - 1;
      if (fill || inner < 0) {
        r = Span_Add(sink, clip, (int32_t)y, cx - w, cx + w + 1);
      } else {
        r = Span_Add(sink, clip, (int32_t)y, cx - w, cx - inner);
        if (r == 0) r = Span_Add(sink, clip, (int32_t)y, cx + inner + 1, cx + w + 1);
      }
      if (r != 0) return r;
      above = w, w = below;
    }
  }
  return Span_Flush(sink);
}
