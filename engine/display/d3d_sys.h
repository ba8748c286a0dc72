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

/* ---- drawing ---------------------------------------------------------------
 * The portable code speaks Direct3D 7's own numbers for states and values
 * (d3d_win32.cpp checks them against the headers); the platform passes
 * them on unchanged. */

/* Render states. */
enum {
  D3DSYS_RS_TEXTUREPERSPECTIVE = 4,
  D3DSYS_RS_ZENABLE = 7,
  D3DSYS_RS_SHADEMODE = 9,
  D3DSYS_RS_ZWRITEENABLE = 14,
  D3DSYS_RS_ALPHATESTENABLE = 15,
  D3DSYS_RS_SRCBLEND = 19,
  D3DSYS_RS_DESTBLEND = 20,
  D3DSYS_RS_CULLMODE = 22,
  D3DSYS_RS_ZFUNC = 23,
  D3DSYS_RS_ALPHAREF = 24,
  D3DSYS_RS_ALPHAFUNC = 25,
  D3DSYS_RS_DITHERENABLE = 26,
  D3DSYS_RS_ALPHABLENDENABLE = 27,
  D3DSYS_RS_COLORKEYENABLE = 41,
  D3DSYS_RS_TEXTUREFACTOR = 60,
  D3DSYS_RS_LIGHTING = 137,
  D3DSYS_RS_COUNT = 256, /* room for every state the engine writes */
};

/* Texture-stage states. */
enum {
  D3DSYS_TSS_COLOROP = 1,
  D3DSYS_TSS_COLORARG1 = 2,
  D3DSYS_TSS_COLORARG2 = 3,
  D3DSYS_TSS_ALPHAOP = 4,
  D3DSYS_TSS_ALPHAARG1 = 5,
  D3DSYS_TSS_ALPHAARG2 = 6,
  D3DSYS_TSS_TEXCOORDINDEX = 11,
  D3DSYS_TSS_ADDRESS = 12,
  D3DSYS_TSS_MAGFILTER = 16,
  D3DSYS_TSS_MINFILTER = 17,
  D3DSYS_TSS_COUNT = 32,
};

/* Stage operations and arguments. */
enum {
  D3DSYS_TOP_DISABLE = 1,
  D3DSYS_TOP_SELECTARG1 = 2,
  D3DSYS_TOP_SELECTARG2 = 3,
  D3DSYS_TOP_MODULATE = 4,
  D3DSYS_TOP_MODULATE2X = 5,
  D3DSYS_TOP_MODULATE4X = 6,
  D3DSYS_TOP_ADD = 7,
  D3DSYS_TOP_SUBTRACT = 10,
};
enum {
  D3DSYS_TA_DIFFUSE = 0,
  D3DSYS_TA_CURRENT = 1,
  D3DSYS_TA_TEXTURE = 2,
  D3DSYS_TA_TFACTOR = 3,
  D3DSYS_TA_SPECULAR = 4,
};
/* Filters (D3DTFG_* and D3DTFN_* share these values). */
enum { D3DSYS_FILTER_POINT = 1, D3DSYS_FILTER_LINEAR = 2 };
/* Blend factors. */
enum {
  D3DSYS_BLEND_ZERO = 1,
  D3DSYS_BLEND_ONE = 2,
  D3DSYS_BLEND_SRCCOLOR = 3,
  D3DSYS_BLEND_SRCALPHA = 5,
  D3DSYS_BLEND_INVSRCALPHA = 6,
  D3DSYS_BLEND_INVDESTCOLOR = 10,
};
enum { D3DSYS_CMP_GREATER = 5, D3DSYS_CMP_GREATEREQUAL = 7 };
enum { D3DSYS_PT_TRIANGLELIST = 4, D3DSYS_PT_TRIANGLESTRIP = 5 };
/* Flexible vertex formats of the three vertex kinds. */
enum {
  D3DSYS_FVF_BOX = 0x44,       /* XYZRHW | DIFFUSE */
  D3DSYS_FVF_TEXTURED = 0x144, /* + TEX1 */
  D3DSYS_FVF_BLEND = 0x2C4,    /* XYZRHW | DIFFUSE | SPECULAR | TEX2 */
};
enum { D3DSYS_TRANSFORM_WORLD = 1, D3DSYS_TRANSFORM_VIEW = 2, D3DSYS_TRANSFORM_PROJECTION = 3 };

int D3DSys_SetRenderState(uint32_t state, uint32_t value);
int D3DSys_SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
/* surface: a texture surface (display_surface.h), or null for none. */
int D3DSys_SetTexture(uint32_t stage, void *surface);
int D3DSys_SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minZ,
                       float maxZ);
int D3DSys_SetTransform(int kind, const float matrix[16]);
int D3DSys_DrawPrimitive(int type, uint32_t fvf, const void *vertices, uint32_t count);
int D3DSys_DrawIndexedPrimitive(int type, uint32_t fvf, const void *vertices, uint32_t count,
                                const uint16_t *indices, uint32_t indexCount);
/* Copies rect of a system-memory texture to (x, y) of a texture. 0, 1 when
 * the texture was busy (try again), -1. */
int D3DSys_Load(void *dest, int32_t x, int32_t y, void *src, const int32_t rect[4]);

#endif
