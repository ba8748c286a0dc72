/*
 * draw.h - the drawing front-end: draw target and draw area, and the image
 * drawing calls that check and clip a request and hand it to the device that
 * holds the graph.
 */
#ifndef ZEMLO_GRAPHICS_DRAW_H
#define ZEMLO_GRAPHICS_DRAW_H

#include <stdint.h>

#include "draw_state.h"

int Draw_SetTarget(int32_t target);
/* Selects the current draw target into new screens. */
void Draw_ReselectTarget(void);
int SetClipArea(int32_t left, int32_t top, int32_t right, int32_t bottom);
int Draw_ClearTarget(void);
int Draw_Image(int32_t x, int32_t y, int32_t handle, int trans);
/* x2 < x1 or y2 < y1 mirror the image. */
int DrawImageStretched(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t handle, int trans);
int DrawImageMirrored(int32_t x, int32_t y, int32_t handle, int trans);
int DrawImageFourCorners(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                         float y4, int32_t handle, int trans);
int DrawImagePart(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
                  int32_t handle, int trans, int mirror);
/* Inverts the target over bounds with a white box (blend mode 3 at 255 on
 * Direct3D): the first and last step of subtracting a texture draw. */
void Draw_InvertBox(const RectInt *bounds);
/* For drawing that does not go through the image calls (shapes): 1 when
 * Direct3D draws; what a Direct3D draw needs of the draw state; the wait
 * while inactive and the front screen's read-back before drawing, and its
 * showing of bounds after. */
int Draw_Direct3D(void);
void Draw_D3DContext(D3DDrawContext *c);
void Draw_Begin(void);
void Draw_End(const RectInt *bounds);
/* The part (srcX, srcY, srcWidth x srcHeight) of the graph stretched over
 * (x1, y1)-(x2, y2), mirrored when x2 < x1 or y2 < y1: the part lands on the
 * rectangle exactly, nothing of the graph around it is drawn. -1 unless the
 * part lies inside the graph with both sizes above 0; 0 without drawing for
 * an empty rectangle. */
int DrawImagePartStretched(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t srcX,
                           int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t handle,
                           int trans);

#endif
