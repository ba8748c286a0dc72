/*
 * direct3d.h - the Direct3D state: the chosen device, depth format and
 * texture formats, and the device record with its cached states.
 */
#ifndef ZEMLO_DISPLAY_DIRECT3D_H
#define ZEMLO_DISPLAY_DIRECT3D_H

#include <stdint.h>

#include "../render/color_format.h"
#include "../render/rect.h"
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

/* The device record in use, or null without a device. */
DeviceRecord *D3D_CurrentRecord(void);
/* Room for count vertices of the record's vertex kind in the batch (a
 * triangle list); flushes first when they would not fit. */
void *D3D_BatchVertices(DeviceRecord *r, int32_t count);

/* ---- scene, batch and states (d3d_states.cpp) ---- */

int BeginSceneIfNeeded(void);
/* Sends the pending vertices in one DrawPrimitive. */
int FlushVertexBatch(void);
int EndSceneIfNeeded(void);
/* Writes every cached state to the device again. */
int ReapplyDeviceStates(void);
int SetDeviceTransform(int kind, const float matrix[16]);
/* Caps new texture pieces below the device's maximum size (0: no cap);
 * kept across Direct3D restarts. */
void SetTextureSizeLimit(uint32_t size);
/* The maximum piece size: the device's, under the cap. */
uint32_t GetMaxTextureSize(void);

/* What of the draw state a Direct3D draw needs; the drawing front-end fills
 * it for each call. */
struct D3DDrawContext {
  RectInt Area;             /* the draw area in target pixels */
  int32_t OriginX, OriginY; /* the window rectangle's top-left (front screen in a window) */
  int32_t BlendMode, BlendValue;
  uint32_t BrightColor; /* 0x00RRGGBB */
  int32_t DrawMode;     /* 0 point, 1 bilinear */
  float Depth;          /* z of every vertex */
};

/* One texture piece as it is drawn: its texture, the quad relative to the
 * graph's origin (top-left, top-right, bottom-left, bottom-right) with the
 * texture coordinates, and which corners lie on the top-left side of the
 * graph's diagonal. */
struct D3DPieceCorner {
  float X, Y, U, V;
};
struct D3DPiece {
  void *Texture;
  int32_t TextureWidth, TextureHeight;
  D3DPieceCorner Corners[4];
  uint8_t Diagonal[4];
};
enum { D3D_GRAPH_MAX_PIECES = 64 };
struct D3DGraph {
  int32_t Width, Height;
  int32_t PieceCount;
  const D3DPiece *Pieces[D3D_GRAPH_MAX_PIECES];
  int AlphaChannel, AlphaTest; /* of the first piece's store */
};

/* PrepareTexturedDraw flags. */
enum { D3D_PREPARE_TRANSPARENT = 1, D3D_PREPARE_WHOLE_PIXELS = 2 };
int PrepareTexturedDraw(const D3DGraph *graph, int flags, const D3DDrawContext *c);
int ApplyRenderStates(void);
int UpdateDeviceColour(const D3DDrawContext *c);
int SetDirect3DFilterMode(int mode);
/* first: the blend graph's first piece, or null to drop the blend graph;
 * values -1 keep the old ones. */
int SetDirect3DBlendImage(const D3DPiece *first, int32_t value1, int32_t value2);
int SetDirect3DViewport(const RectInt *area, int32_t originX, int32_t originY);
/* target: DRAW_TARGET_FRONT, DRAW_TARGET_BACK or a graph, whose surface
 * (null: a graph of several pieces) and unusable flag (a 2D graph in system
 * memory) the caller resolved. */
int SelectDirect3DTarget(int32_t target, void *surface, int unusable);
/* Clears a texture target: depth 0xFFFF, colour (r, g, b) with alpha 0. */
int ClearDirect3DTexture(void *texture, void *depth, const ColorFormat *format, int r, int g,
                         int b);
/* An untextured box in the device colour's tint; 0 without drawing while
 * the target is unusable. */
int FillDirect3DBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                    const D3DDrawContext *c);

/* ---- textured drawing (d3d_draw.cpp) ---- */

int DrawTextureGraph(float x, float y, const D3DGraph *graph, int trans, int integerFlag,
                     const D3DDrawContext *c);
int DrawTextureGraphStretched(float x1, float y1, float x2, float y2, const D3DGraph *graph,
                              int trans, int integerFlag, const D3DDrawContext *c);
/* Corners top-left, top-right, bottom-left, bottom-right. */
int DrawTextureGraphFourCorners(const float xs[4], const float ys[4], const D3DGraph *graph,
                                int trans, const D3DDrawContext *c);

#endif
