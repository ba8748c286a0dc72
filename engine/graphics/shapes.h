/*
 * shapes.h - boxes, pixels, turned images, lines, triangles, circles and
 * ovals over the drawing front-end.
 * Coordinates are checked by the caller to lie within the public range.
 */
#ifndef ZEMLO_GRAPHICS_SHAPES_H
#define ZEMLO_GRAPHICS_SHAPES_H

#include <stdint.h>

/* Scales above this would only draw a graph far larger than any screen. */
#define DRAW_SCALE_MAX 64.0

/* A box between two corners in either order, filled or as a one-pixel
 * outline, in a MakeColor colour; 0 or -1. */
int Draw_Box(int x1, int y1, int x2, int y2, uint32_t color, int fill);
int Draw_Pixel(int x, int y, uint32_t color);
/* The graph turned by angle (radians, clockwise on the screen) and scaled
 * (0 < scale <= DRAW_SCALE_MAX) about its centre placed at (cx, cy). */
int Draw_RotatedImage(int cx, int cy, double scale, double angle, int32_t graph, int trans);
/* Lines, triangles, circles and ovals in a MakeColor colour (the pixels
 * of render/spans.h), drawn by the device that holds the target; 0, or -1
 * for a colour that is no colour of the display or a negative radius.
 * Corners and centres lie within +-SPAN_COORD_MAX, radii within
 * SPAN_RADIUS_MAX. */
int Draw_Line(int x1, int y1, int x2, int y2, uint32_t color);
int Draw_Triangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t color, int fill);
int Draw_Circle(int x, int y, int radius, uint32_t color, int fill);
int Draw_Oval(int x, int y, int radiusX, int radiusY, uint32_t color, int fill);

#endif
