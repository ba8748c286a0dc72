/*
 * shapes_stand_in.h - TEMPORARY: DrawLine, DrawTriangle, DrawCircle and
 * DrawOval made of DrawBox and DrawPixel, with the signatures the engine's
 * own shape calls will have, until zemlo.h declares them. Delete this file
 * and its include in dodge.cpp when it does (the definitions below then
 * clash with the header's, so the build says so).
 */
#ifndef SHAPES_STAND_IN_H
#define SHAPES_STAND_IN_H

#include <math.h>
#include <stdlib.h>

#include "zemlo.h"

/* A line from (x1, y1) towards (x2, y2); the end point is left out. */
static inline int DrawLine(int x1, int y1, int x2, int y2, unsigned int color) {
  const int dx = abs(x2 - x1), dy = -abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  while (x1 != x2 || y1 != y2) {
    DrawPixel(x1, y1, color);
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
  return 0;
}

static inline int DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned int color,
                               int fillFlag) {
  if (!fillFlag) {
    DrawLine(x1, y1, x2, y2, color);
    DrawLine(x2, y2, x3, y3, color);
    DrawLine(x3, y3, x1, y1, color);
    return 0;
  }
  const int top = y1 < y2 ? (y1 < y3 ? y1 : y3) : (y2 < y3 ? y2 : y3);
  const int bottom = y1 > y2 ? (y1 > y3 ? y1 : y3) : (y2 > y3 ? y2 : y3);
  const int xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
  for (int y = top; y < bottom; y++) {
    /* Each row's span between the edges it crosses, at the pixel centre. */
    const double cy = y + 0.5;
    double left = 1e9, right = -1e9;
    for (int i = 0; i < 3; i++) {
      const int j = (i + 1) % 3;
      if ((ys[i] <= cy) == (ys[j] <= cy)) continue;
      const double x = xs[i] + (cy - ys[i]) * (xs[j] - xs[i]) / (double)(ys[j] - ys[i]);
      if (x < left) left = x;
      if (x > right) right = x;
    }
    const int from = (int)ceil(left - 0.5), to = (int)ceil(right - 0.5);
    if (from < to) DrawBox(from, y, to, y + 1, color, 1);
  }
  return 0;
}

static inline int DrawOval(int x, int y, int radiusX, int radiusY, unsigned int color,
                           int fillFlag) {
  if (radiusX < 0 || radiusY < 0) return -1;
  for (int dy = -radiusY; dy <= radiusY; dy++) {
    const double t = radiusY ? (double)dy / radiusY : 0;
    const int half = (int)(radiusX * sqrt(1.0 - t * t) + 0.5);
    if (fillFlag) {
      DrawBox(x - half, y + dy, x + half + 1, y + dy + 1, color, 1);
    } else {
      DrawPixel(x - half, y + dy, color);
      DrawPixel(x + half, y + dy, color);
    }
  }
  if (!fillFlag)
    for (int dx = -radiusX; dx <= radiusX; dx++) {
      const double t = radiusX ? (double)dx / radiusX : 0;
      const int half = (int)(radiusY * sqrt(1.0 - t * t) + 0.5);
      DrawPixel(x + dx, y - half, color);
      DrawPixel(x + dx, y + half, color);
    }
  return 0;
}

static inline int DrawCircle(int x, int y, int radius, unsigned int color, int fillFlag) {
  return DrawOval(x, y, radius, radius, color, fillFlag);
}

#endif
