/*
 * display_surface.h - the display's own use of its surfaces beyond the
 * stores of store.h: the flipping primary's back buffer, depth fills, GDI
 * copies between surfaces and the flip. Private to the display.
 */
#ifndef ZEMLO_DISPLAY_DISPLAY_SURFACE_H
#define ZEMLO_DISPLAY_DISPLAY_SURFACE_H

#include <stdint.h>

#include "store.h"

/* The back buffer attached to a flipping primary, or null. */
void *DispSurf_BackBuffer(void *flipping);
int DispSurf_DepthFill(void *surface, const RectInt *rect, uint32_t depth);
/* GDI BitBlt between the surfaces' device contexts. */
int DispSurf_GdiCopy(void *dest, int32_t x, int32_t y, void *src, const RectInt *rect);
/* Full screen: shows the back buffer. wait: wait for the vertical blank. */
int DispSurf_Flip(void *primary, int wait);

#endif
