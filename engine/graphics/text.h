/*
 * text.h - measuring and drawing strings with font handles.
 */
#ifndef ZEMLO_GRAPHICS_TEXT_H
#define ZEMLO_GRAPHICS_TEXT_H

#include <stdint.h>

#include "../render/memimg.h"
#include "draw_state.h"

/* Mode 1 draws into dest (clipped to clip and the image), mode 0 only
 * measures. Returns the text width, or -1; outSize receives (width, cell
 * height), turned for vertical text. */
int32_t RenderText(int mode, int32_t x, int32_t y, int scaled, double xScale, double yScale,
                   const char *text, uint32_t colour, MEMIMG *dest, const RectInt *clip,
                   int skipEmpty, int32_t handle, uint32_t edgeColour, int32_t byteLimit,
                   int vertical, int32_t *outSize);
int DrawTextWithFont(int32_t x, int32_t y, const char *text, uint32_t colour, int32_t handle,
                     uint32_t edgeColour, int vertical);
int DrawTextTextured(int32_t x, int32_t y, const char *text, uint32_t colour, int32_t handle,
                     uint32_t edgeColour, int vertical);
int DrawTextPlain(int32_t x, int32_t y, const char *text, uint32_t colour, int32_t handle,
                  uint32_t edgeColour, int vertical);

#endif
