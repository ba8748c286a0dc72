/*
 * direct3d.h - the Direct3D state: the chosen device, depth format and
 * texture formats, and the device record with its cached states. Private
 * to the display: the layers above draw through display.h.
 */
#ifndef ZEMLO_DISPLAY_DIRECT3D_H
#define ZEMLO_DISPLAY_DIRECT3D_H

#include <stdint.h>

#include "../render/color_format.h"
#include "../render/rect.h"
#include "d3d_sys.h"
#include "display.h"

struct TextureFormatSlotRecord {
  D3DSysPixelFormat Pixel;
  ColorFormat Format; /* ColorBitDepth 0: empty */
};

enum { D3D_DEVICE_RECORDS = 4, D3D_STAGES = 4 };
/* Direct3D 7 values of the cached states. */
enum { D3D_CMP_LESSEQUAL = 4, D3D_SHADE_FLAT = 1, D3D_CULL_NONE = 1 };

/* ---- vertices ---------------------------------------------------------------
 * Pre-transformed vertices in screen coordinates (rhw 1.0): kind 0 for
 * untextured boxes, kind 1 for textured drawing, kind 2 for drawing with a
 * blend graph (first coordinates the blend texture's, second the image's). */
enum { D3D_VERTEX_BOX = 0, D3D_VERTEX_TEXTURED = 1, D3D_VERTEX_BLEND = 2 };
enum {
  D3D_BOX_CAPACITY = 3225,
  D3D_TEXTURED_CAPACITY = 2340,
  D3D_BLEND_CAPACITY = 1638,
};

struct D3DBoxVertex {
  float X, Y, Z, Rhw;
  uint32_t Diffuse;
};
struct D3DTexturedVertex {
  float X, Y, Z, Rhw;
  uint32_t Diffuse;
  float U, V;
};
struct D3DBlendVertex {
  float X, Y, Z, Rhw;
  uint32_t Diffuse, Specular;
  float U0, V0, U1, V1;
};

/* ---- stage setups ------------------------------------------------------------
 * Six values per stage, -1 leaving the device's value as it is. */
struct D3DStageEntry {
  int16_t AlphaArg1, AlphaArg2, AlphaOp, ColorArg1, ColorArg2, ColorOp;
};
struct D3DStageSetup {
  int Count;
  D3DStageEntry Stages[D3D_STAGES];
};
enum { D3D_STAGE_SETUPS = 25, D3D_SETUP_BOX_SUBTRACT = 24 };
/* The 24 setups indexed blend graph x 12 + vertex colour x 6 + blending x 3
 * + alpha kind (0 none, 1 alpha channel, 2 alpha test), and the box setup
 * for subtraction. */
const D3DStageSetup *GetStageSetup(int index);

struct DeviceRecord {
  int InUse;
  void *CreationSurface;
  void *RenderTarget;
  void *Texture;      /* the image texture of the pending draws */
  void *BlendTexture; /* the blend graph's texture */
  int VertexColour, Blending, BlendMode;
  int32_t BlendValue1, BlendValue2;
  int AlphaChannelUse, AlphaTestUse;
  int StatesChanged, TextureChanged, ReapplyStates;
  /* Cached render states. */
  uint32_t AlphaTestEnable, AlphaRef, AlphaFunc, AlphaBlendEnable, TextureFactor;
  uint32_t SrcBlend, DestBlend;
  int StageCount;
  void *StageTextures[D3D_STAGES];
  D3DStageEntry StageStates[D3D_STAGES];
  int SetupIndex; /* the stage setup last applied */
  int InScene;
  int DrawMode;
  int ZEnable, ZWriteEnable, ZFunc;
  int ShadeMode, CullMode, AddressMode;
  int TexturePerspective, Lighting, ColorKeyEnable;
  /* The vertex batch. */
  int VertexKind;
  int PrimitiveType;
  int32_t VertexCount;
  /* The viewport as last set. */
  int32_t ViewportX, ViewportY, ViewportWidth, ViewportHeight;
  float ViewportMinZ, ViewportMaxZ;
  D3DBoxVertex BoxVertices[D3D_BOX_CAPACITY];
  D3DTexturedVertex TexturedVertices[D3D_TEXTURED_CAPACITY];
  D3DBlendVertex BlendVertices[D3D_BLEND_CAPACITY];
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
  int AddressMode;           /* the draw-state setting; 0 means clamp */
  uint32_t TextureSizeLimit; /* a cap below the device's maximum, 0 none */
  uint32_t DeviceColour;
  int32_t BlendTextureWidth, BlendTextureHeight;
  float BlendTextureWidthInv, BlendTextureHeightInv;
  uint64_t DrawCalls; /* DrawPrimitive and DrawIndexedPrimitive calls made */
  DeviceRecord Devices[D3D_DEVICE_RECORDS];
};

extern Direct3DStateRecord Direct3DState;

/* The choices of the start-up, over what the device listed. */
int ChooseDirect3DDevice(const D3DSysDevice *devices, int count, int targetBits);
int ChooseDepthFormat(const D3DSysPixelFormat *formats, int count);
/* Fills the nine slots (the later of two formats for one alpha slot wins;
 * the plain slots keep the first format unless a later one has the
 * screen's layout); -1 when no 16-bit format without alpha exists. */
int ChooseTextureFormats(const D3DSysPixelFormat *formats, int count, const ColorFormat *screen,
                         TextureFormatSlotRecord slots[TEXSLOT_COUNT]);

/* The device record in use, or null without a device. */
DeviceRecord *D3D_CurrentRecord(void);
/* Room for count vertices of the record's vertex kind in the batch (a
 * triangle list); flushes first when they would not fit. */
void *D3D_BatchVertices(DeviceRecord *r, int32_t count);

/* ---- scene, batch and states (d3d_states.cpp) ---- */

int BeginSceneIfNeeded(void);
/* Writes every cached state to the device again. */
int ReapplyDeviceStates(void);

/* ---- inside the device's drawing (d3d_states.cpp) ---- */

/* PrepareTexturedDraw flags. */
enum { D3D_PREPARE_TRANSPARENT = 1, D3D_PREPARE_WHOLE_PIXELS = 2 };
int PrepareTexturedDraw(const D3DGraph *graph, int flags, const D3DDrawContext *c);
int ApplyRenderStates(void);
int UpdateDeviceColour(const D3DDrawContext *c);

#endif
