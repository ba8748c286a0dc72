/*
 * direct3d.h - the Direct3D state: the chosen device, depth format and
 * texture formats, and the device record with its cached states.
 */
#ifndef ZEMLO_DISPLAY_DIRECT3D_H
#define ZEMLO_DISPLAY_DIRECT3D_H

#include <stdint.h>

#include "../render/color_format.h"
#include "d3d_sys.h"

/* Texture-format slots. */
enum {
  TEXSLOT_PLAIN16 = 0,
  TEXSLOT_PLAIN32 = 1,
  TEXSLOT_ALPHA16 = 2,
  TEXSLOT_ALPHA32 = 3,
  TEXSLOT_ALPHATEST16 = 4,
  TEXSLOT_ALPHATEST32 = 5,
  TEXSLOT_TARGET16 = 6,
  TEXSLOT_TARGET32 = 7,
  TEXSLOT_TARGET_ALPHA = 8,
  TEXSLOT_COUNT = 9,
};

enum { D3D_DEVICE_RECORDS = 4 };
/* Direct3D 7 values of the cached states. */
enum { D3D_CMP_LESSEQUAL = 4, D3D_SHADE_FLAT = 1, D3D_CULL_NONE = 1 };

struct TextureFormatSlotRecord {
  D3DSysPixelFormat Pixel;
  ColorFormat Format; /* ColorBitDepth 0: empty */
};

struct DeviceRecord {
  int InUse;
  void *CreationSurface;
  void *RenderTarget;
  int VertexColour, Blending, BlendMode;
  int32_t BlendValue1, BlendValue2;
  int StatesChanged, TextureChanged, ReapplyStates;
  int InScene;
  int DrawMode;
  int ZEnable, ZWriteEnable, ZFunc;
  int ShadeMode, CullMode, AddressMode;
  int TexturePerspective, Lighting, ColorKeyEnable;
  int VertexKind;
  int32_t VertexCount;
};

struct Direct3DStateRecord {
  int Started;
  D3DSysDevice Device; /* the chosen device's description */
  int DeviceType;
  D3DSysPixelFormat DepthFormat;
  TextureFormatSlotRecord TextureFormats[TEXSLOT_COUNT];
  uint32_t MinTextureSize, MaxTextureSize;
  int CurrentDevice; /* index of the record in use, -1 none */
  int FrontTarget;
  int TargetUnusable;
  int ReadBackIndex[2];
  int AddressMode; /* the draw-state setting; 0 means clamp */
  DeviceRecord Devices[D3D_DEVICE_RECORDS];
};

extern Direct3DStateRecord Direct3DState;

/* The slot a store of this kind takes. */
int TextureFormatSlot(int drawValid, int alphaChannel, int alphaTest, int colorBits);
const ColorFormat *GetTextureFormatSlot(int slot);
/* The choices of the start-up, over what the device listed. */
int ChooseDirect3DDevice(const D3DSysDevice *devices, int count, int targetBits);
int ChooseDepthFormat(const D3DSysPixelFormat *formats, int count);
/* Fills the nine slots (the later of two formats for one alpha slot wins;
 * the plain slots keep the first format unless a later one has the
 * screen's layout); -1 when no 16-bit format without alpha exists. */
int ChooseTextureFormats(const D3DSysPixelFormat *formats, int count, const ColorFormat *screen,
                         TextureFormatSlotRecord slots[TEXSLOT_COUNT]);

#endif
