/*
 * rect.h - integer and float rectangles and the one clipping rule every
 * drawing path uses.
 */
#ifndef ZEMLO_RENDER_RECT_H
#define ZEMLO_RENDER_RECT_H

#include <stdint.h>

/* Right and bottom are exclusive. */
struct RectInt {
  int32_t Left, Top, Right, Bottom;
};

struct RectFloat {
  float Left, Top, Right, Bottom;
};

/* Cuts rect to bounds; a rectangle with right < left (bottom < top) becomes
 * empty at its left (top) edge first. */
void ClipRectangle(RectInt *rect, const RectInt *bounds);

#endif
