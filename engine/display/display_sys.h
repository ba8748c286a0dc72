/*
 * display_sys.h - what the portable display code asks of the platform.
 *
 * display_win32.cpp implements these with DirectDraw 7 and GDI;
 * display_posix.cpp stands in on a headless machine, where there is no
 * window: presenting and reading the window do nothing and the vertical
 * blank never comes, so pacing falls to the clock.
 */
#ifndef ZEMLO_DISPLAY_DISPLAY_SYS_H
#define ZEMLO_DISPLAY_DISPLAY_SYS_H

#include <stdint.h>

#include "../render/memimg.h"
#include "display_surface.h"

/* The DirectDraw object (software mode keeps it only for the vertical
 * blank). 0, or -1 after logging the failure text. */
int DispSys_CreateObject(void);
/* The display driver's name and description (terminated, cut to their
 * sizes) and its version as four 16-bit parts, most significant first. */
int DispSys_DeviceIdentifier(char *name, int nameSize, char *description, int descriptionSize,
                             uint16_t version[4]);
/* Total and free display memory in bytes. 0 / -1. */
int DispSys_DisplayMemory(uint32_t *total, uint32_t *available);
void DispSys_ReleaseObject(void);
int DispSys_HasObject(void);
/* The platform's object itself, for the Direct3D platform file. */
void *DispSys_Object(void);

/* Whether this platform can make hardware screens at all: 1 with
 * DirectDraw; on a headless machine only while a test has switched the
 * stand-in device on. 0 lets start-up fall back before any mode change. */
int DispSys_HardwareScreensBuilt(void);

/* Hardware mode: the cooperative level (8 window, 0x11 full screen; the
 * codes DirectDraw gives for an exclusive level already set count as
 * success), the full-screen display mode and giving it back. 0 / -1. */
int DispSys_SetCooperativeLevel(int flags);
int DispSys_SetDisplayMode(int width, int height, int bits, int refresh);
int DispSys_RestoreDisplayMode(void);
/* The display's pixel format: bit count and the alpha, red, green and
 * blue masks. 0 / -1. */
int DispSys_ReadDisplayFormat(int *bitCount, uint32_t masks[4]);
/* The clipper bound to the main window, and putting it on a surface or
 * taking it off. */
int DispSys_CreateClipper(void);
void DispSys_ReleaseClipper(void);
int DispSys_HasClipper(void);
int DispSys_SetClipper(void *surface, int on);
/* Full screen: shows the surface GDI draws on (FlipToGDISurface). */
int DispSys_FlipToGdiSurface(void);
/* An 8-bit palette of 256 entries (red, green, blue, flags): made (null
 * when refused), put on a screen surface, read back and released. */
void *DispSys_CreatePalette(const uint8_t (*entries)[4]);
int DispSys_SetSurfacePalette(void *surface, void *palette);
int DispSys_GetPaletteEntries(void *palette, uint8_t (*entries)[4]);
void DispSys_ReleasePalette(void *palette);
/* The scan line being drawn, -1 when the device does not tell. */
int DispSys_ScanLine(void);

/* Vertical blank. InBlank: 1 in the blank, 0 outside, -1 unknown. */
int DispSys_InVerticalBlank(void);
int DispSys_WaitVerticalBlank(void);

/* Desktop facts: PLANES x BITSPIXEL of the desktop and its refresh rate
 * (VREFRESH of the window's DC; 0 or 1 mean the default). */
int DispSys_DesktopColorBits(void);
int DispSys_RefreshRate(void);

/* Full-screen mode in software mode (ChangeDisplaySettingsA); width 0
 * restores the desktop mode. 0, or -1 when refused. */
int DispSys_ChangeDisplaySettings(int width, int height, int bits, int refresh, int fullscreen);

/* GDI: shows w x h pixels of an image at (srcX, srcY) in the main window's
 * client area at (x, y), stretched to destW x destH. */
int DispSys_ShowImage(const MEMIMG *image, int x, int y, int destW, int destH, int srcX, int srcY,
                      int w, int h);
/* Reads the window's client area (image size) into the image. */
int DispSys_ReadWindow(MEMIMG *image);

/* Headless build only: how many times an image was shown, and the display
 * modes full screen offers (width, height, bits; null: every mode). */
int DispSys_ShownCount(void);
void DispSys_SetHeadlessModes(const int (*modes)[3], int count);
/* Headless build only: a stand-in DirectDraw device whose display has the
 * given format (null switches it off), with memory surfaces, so hardware
 * mode can run natively. With direct3d 0 the stand-in has no Direct3D. */
void DispSys_SetHeadlessDevice(const ColorFormat *displayFormat, int direct3d);
/* Headless build only: whether the clipper is on the surface, and how many
 * times the display flipped to the GDI surface. */
int DispSys_ClipperOn(void *surface);
int DispSys_GdiFlipCount(void);
/* Headless build only: every surface in display memory (screens, plain
 * surfaces, render-target textures; not managed textures or system-memory
 * surfaces) is lost, as when a full-screen program loses the device. A
 * lost surface refuses locks, blits and fills until it is restored, and a
 * restored one holds none of its old pixels. */
void DispSys_LoseHeadlessSurfaces(void);
/* Headless build only: with refuse 1 the stand-in's Direct3D object cannot
 * be had any more, as when a driver fails after a rebuild. */
void DispSys_RefuseHeadlessDirect3D(int refuse);
/* Headless build only: how many times the stand-in's display mode was set
 * through DirectDraw. */
int DispSys_HeadlessModeSets(void);

/* Headless build only: what the stand-in Direct3D device was told, for
 * tests of the caches and the batch. Nothing is rasterised. */
struct HeadlessD3DRecord {
  uint32_t RenderStates[256];
  uint32_t StageStates[4][32];
  void *Textures[4];
  void *RenderTarget;
  int RenderStateCalls, StageStateCalls, TextureCalls;
  int DrawPrimitiveCalls, DrawIndexedCalls, BeginScenes, EndScenes, RenderTargetCalls;
  int ViewportCalls, Loads;
  uint32_t Viewport[4];
  int LastPrimitive;
  uint32_t LastFormat, LastCount, VerticesDrawn;
  uint8_t LastVertices[40 * 3225]; /* the last batch sent */
  uint32_t MaxTextureSize;         /* what the device reports (default 4096) */
  uint32_t TextureCaps;
  int IsLostCalls; /* surfaces asked whether they were lost */
};
HeadlessD3DRecord *DispSys_HeadlessD3D(void);
/* Clears the counters (not the states) of the record. */
void DispSys_ResetHeadlessD3DCounts(void);

#endif
