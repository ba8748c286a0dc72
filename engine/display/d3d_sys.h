/*
 * d3d_sys.h - what the portable Direct3D start-up asks of the platform.
 *
 * d3d_win32.cpp implements these with Direct3D 7 on the DirectDraw object
 * of display_win32.cpp; display_posix.cpp stands in with a fixed device
 * while its headless device is on with Direct3D. The platform only lists
 * what the device offers (devices, depth formats, texture formats) and
 * carries out calls; the choices are made in direct3d.cpp.
 */
#ifndef ZEMLO_DISPLAY_D3D_SYS_H
#define ZEMLO_DISPLAY_D3D_SYS_H

#include <stdint.h>

/* Pixel-format flags, with the values of DDPIXELFORMAT.dwFlags. */
enum {
  D3DSYS_PF_ALPHAPIXELS = 0x1,
  D3DSYS_PF_ALPHA = 0x2,
  D3DSYS_PF_FOURCC = 0x4,
  D3DSYS_PF_RGB = 0x40,
  D3DSYS_PF_ZBUFFER = 0x400,
  D3DSYS_PF_LUMINANCE = 0x20000,
  D3DSYS_PF_BUMPLUMINANCE = 0x40000,
  D3DSYS_PF_BUMPDUDV = 0x80000,
};

/* One pixel format as the device describes it (a DDPIXELFORMAT). */
struct D3DSysPixelFormat {
  uint32_t Flags;
  uint32_t FourCC;
  uint32_t BitCount; /* colour bits, or depth bits for a depth format */
  uint32_t RedMask, GreenMask, BlueMask, AlphaMask;
};

enum { D3DSYS_DEVICE_OTHER = 0, D3DSYS_DEVICE_HAL = 1, D3DSYS_DEVICE_TNLHAL = 2 };
enum { D3DSYS_DEPTH_16 = 0x400, D3DSYS_DEPTH_32 = 0x100 }; /* DDBD_16, DDBD_32 */

struct D3DSysDevice {
  int Type;              /* D3DSYS_DEVICE_* */
  uint32_t RenderDepths; /* D3DSYS_DEPTH_* bits */
  uint32_t MinTextureWidth, MinTextureHeight, MaxTextureWidth, MaxTextureHeight;
  uint32_t TextureCaps; /* D3DPTEXTURECAPS_* */
  char Name[64];
};

enum { D3DSYS_TEXTURECAPS_POW2 = 0x2, D3DSYS_TEXTURECAPS_SQUAREONLY = 0x20 };
enum { D3DSYS_MAX_LISTED = 64 };

/* The Direct3D object from the DirectDraw object. 0 / -1. */
int D3DSys_GetObject(void);
void D3DSys_ReleaseObject(void);
int D3DSys_HasObject(void);
/* Lists the devices (at most max); their count, or -1. */
int D3DSys_ListDevices(D3DSysDevice *devices, int max);
/* Lists the depth-buffer formats of the HAL device; count or -1. */
int D3DSys_ListDepthFormats(D3DSysPixelFormat *formats, int max);
/* Creates the device of the given type on a surface; 0 / -1. */
int D3DSys_CreateDevice(int type, void *surface);
void D3DSys_ReleaseDevice(void);
int D3DSys_HasDevice(void);
/* Lists the texture formats of the device; count or -1. */
int D3DSys_ListTextureFormats(D3DSysPixelFormat *formats, int max);
int D3DSys_SetRenderTarget(void *surface);
/* The device states set when a device is made (address mode of stages
 * 0-3, point filtering, no colour key, culling, lighting, perspective or
 * dithering, flat shading). 0, or -1 when stage 0's address mode failed. */
int D3DSys_SetInitialStates(int addressMode);
int D3DSys_BeginScene(void);
int D3DSys_EndScene(void);

#endif
