/*
 * store.h - the pixel stores the display makes for the layers above: the
 * DirectDraw surfaces and Direct3D textures behind 2D graphs and texture
 * pieces, reached through opaque pointers. Creating and releasing them,
 * locking their pixels, keying, filling and copying them, depth buffers,
 * restoring lost memory and loading a texture from a work texture.
 *
 * display_win32.cpp implements these over DirectDraw 7 surfaces. The
 * headless display_posix.cpp keeps them as blocks of memory when a test has
 * switched its stand-in device on (DispSys_SetHeadlessDevice), so the
 * portable hardware paths above run and can be checked natively; with the
 * stand-in off every creation fails. Everything runs under the API lock.
 */
#ifndef ZEMLO_DISPLAY_STORE_H
#define ZEMLO_DISPLAY_STORE_H

#include <stdint.h>

#include "../render/color_format.h"
#include "../render/rect.h"

enum {
  DISP_SURFACE_PRIMARY = 0,   /* the visible screen (with the 3D capability) */
  DISP_SURFACE_FLIPPING = 1,  /* full screen: primary with one back buffer */
  DISP_SURFACE_OFFSCREEN = 2, /* plain offscreen surface */
  DISP_SURFACE_ZBUFFER = 3,   /* 16-bit depth buffer, depth mask 0xFFFF */
  DISP_SURFACE_TEXTURE = 4,   /* a Direct3D texture in Format: with Device3D a
                                 render target, with SystemMemory a work
                                 texture for loading, else managed */
};

struct DispSurfaceRequest {
  int Kind; /* DISP_SURFACE_* */
  int32_t Width, Height;
  int SystemMemory;          /* offscreen: in system memory */
  int Device3D;              /* with the 3D-device capability */
  const ColorFormat *Format; /* offscreen: null = the display's format */
};

/* Null when the surface cannot be made (the platform's error is logged by
 * the caller's text). */
void *DispSurf_Create(const DispSurfaceRequest *request);
void DispSurf_Release(void *surface);
int DispSurf_InVideoMemory(void *surface);
/* Locks rect (null: the whole surface): the address of its first pixel and
 * the row pitch. 0 / -1. */
int DispSurf_Lock(void *surface, const RectInt *rect, int writeOnly, void **pixels, int32_t *pitch);
int DispSurf_Unlock(void *surface, const RectInt *rect);
/* Source colour key (a raw pixel value of the surface's format). */
int DispSurf_SetColorKey(void *surface, uint32_t key);
/* Copies rect of src to (x, y) of dest, skipping key pixels with srcKey. */
int DispSurf_BltFast(void *dest, int32_t x, int32_t y, void *src, const RectInt *rect, int srcKey);
/* Stretching copy, waiting for the blitter; a clipper on dest clips it. */
int DispSurf_Blt(void *dest, const RectInt *destRect, void *src, const RectInt *srcRect);
/* Colour fill (rect null: whole surface) with a raw pixel value. */
int DispSurf_Fill(void *surface, const RectInt *rect, uint32_t value, int wait);
int DispSurf_AttachZBuffer(void *surface, void *zbuffer);
void DispSurf_DetachZBuffer(void *surface, void *zbuffer);
/* 1 when the surface lost its memory, 0 otherwise; Restore gets it back. */
int DispSurf_IsLost(void *surface);
int DispSurf_Restore(void *surface);

/* Loads rect of the system-memory work texture src into the texture dest
 * at (x, y) through the device; 0, 1 when the texture was busy (restore it
 * and try again), else -1. */
int DispSurf_LoadTexture(void *dest, int32_t x, int32_t y, void *src, const int32_t rect[4]);

#endif
