/*
 * draw_params.h - blend modes and the parameter record every renderer call
 * takes: what of the engine's draw state a drawing needs.
 *
 * The drawing front-end fills the record from the draw state for each call;
 * the renderer reads nothing else, so it can be driven (and tested) without
 * the graphics layer.
 */
#ifndef ZEMLO_RENDER_DRAW_PARAMS_H
#define ZEMLO_RENDER_DRAW_PARAMS_H

#include <stdint.h>

#include "rect.h"

/* Blend modes shared by every device. */
enum {
  BLEND_NONE = 0,
  BLEND_ALPHA = 1,
  BLEND_ADD = 2,
  BLEND_SUBTRACT = 3,
  BLEND_MULTIPLY = 4,
  BLEND_ADD_INNER = 5, /* the add step inside subtract */
  BLEND_KEEP_TARGET = 8,
  BLEND_INVERT = 9,
};

struct DrawParams {
  RectInt DrawArea;     /* nothing is drawn outside it */
  int32_t BlendMode;    /* BLEND_* */
  int32_t BlendValue;   /* 0-255 */
  uint32_t BrightColor; /* 0x00RRGGBB tint; 0xFFFFFF draws the colours unchanged */
};

#endif
