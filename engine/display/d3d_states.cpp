/*
 * d3d_states.cpp - the Direct3D scene, the vertex batch and the device's
 * state caches.
 *
 * Every draw goes into one vertex batch of pre-transformed vertices, which
 * reaches the device in a single DrawPrimitive when something would change
 * under it: a render state, a stage state, a texture, the vertex kind, the
 * render target or viewport, a read of the pixels, or the presentation. So
 * sprites that share a texture and states cost one call together.
 *
 * The device is only told about changes: every render state, stage state,
 * texture, filter and viewport the engine writes is cached in the device
 * record. Setters flush the batch before they change anything. While the
 * re-apply flag is up (a new device after a rebuild) every value is written
 * whatever the cache holds, and pending vertices are dropped.
 *
 * The stage setups turn the draw state (blend mode, bright colour, the
 * image's alpha, a blend graph) into texture-stage operations; the blend
 * factor pairs come from the blend-mode table.
 */
#include <string.h>

#include "../core/apilock.h"
#include "../core/log.h"
#include "../render/spans.h"
#include "d3d_sys.h"
#include "direct3d.h"
#include "display.h"
#include "display_state.h"
#include "display_surface.h"

/* ---- stage setups ---------------------------------------------------------- */

enum {
  TA_T = D3DSYS_TA_TEXTURE,
  TA_D = D3DSYS_TA_DIFFUSE,
  TA_C = D3DSYS_TA_CURRENT,
  TA_S = D3DSYS_TA_SPECULAR,
  TA_F = D3DSYS_TA_TFACTOR,
  OP_OFF = D3DSYS_TOP_DISABLE,
  OP_SEL1 = D3DSYS_TOP_SELECTARG1,
  OP_SEL2 = D3DSYS_TOP_SELECTARG2,
  OP_MOD = D3DSYS_TOP_MODULATE,
  OP_ADD = D3DSYS_TOP_ADD,
};

/* A stage from its colour operation and arguments, then its alpha ones. */
static D3DStageEntry D3D_Stage(int colourOp, int colour1, int colour2, int alphaOp, int alpha1,
                               int alpha2) {
  D3DStageEntry e;
  e.AlphaArg1 = (int16_t)alpha1, e.AlphaArg2 = (int16_t)alpha2, e.AlphaOp = (int16_t)alphaOp;
  e.ColorArg1 = (int16_t)colour1, e.ColorArg2 = (int16_t)colour2, e.ColorOp = (int16_t)colourOp;
  return e;
}

static D3DStageSetup sSetups[D3D_STAGE_SETUPS];
static int sSetupsBuilt;

static void D3D_BuildSetups(void) {
  const D3DStageEntry off = D3D_Stage(OP_OFF, -1, -1, OP_OFF, -1, -1);
  for (int i = 0; i < D3D_STAGE_SETUPS; i++)
    for (int s = 0; s < D3D_STAGES; s++) sSetups[i].Stages[s] = off;
  /* Without a blend graph: one stage. */
  for (int i = 0; i < 12; i++) {
    const int colour = i / 6, blending = (i / 3) % 2, kind = i % 3;
    D3DStageEntry e =
        colour ? D3D_Stage(OP_MOD, TA_T, TA_D, 0, 0, 0) : D3D_Stage(OP_SEL1, TA_T, -1, 0, 0, 0);
    if (kind == 0)
      e.AlphaOp = OP_SEL2, e.AlphaArg1 = -1, e.AlphaArg2 = TA_D;
    else if (blending)
      e.AlphaOp = OP_MOD, e.AlphaArg1 = TA_T, e.AlphaArg2 = TA_D;
    else
      e.AlphaOp = OP_SEL1, e.AlphaArg1 = TA_T, e.AlphaArg2 = -1;
    sSetups[i].Count = 1;
    sSetups[i].Stages[0] = e;
  }
  /* With a blend graph: stage 0 shifts the blend graph's alpha by the
   * texture factor; the image and the scaling follow. */
  const D3DStageEntry selT_selC = D3D_Stage(OP_SEL1, TA_T, -1, OP_SEL1, TA_C, -1);
  const D3DStageEntry selC_modSC = D3D_Stage(OP_SEL1, TA_C, -1, OP_MOD, TA_S, TA_C);
  const D3DStageEntry selT_modTC = D3D_Stage(OP_SEL1, TA_T, -1, OP_MOD, TA_T, TA_C);
  const D3DStageEntry selT_modDC = D3D_Stage(OP_SEL1, TA_T, -1, OP_MOD, TA_D, TA_C);
  const D3DStageEntry selC_modDC = D3D_Stage(OP_SEL1, TA_C, -1, OP_MOD, TA_D, TA_C);
  const D3DStageEntry modTD_selC = D3D_Stage(OP_MOD, TA_T, TA_D, OP_SEL1, TA_C, -1);
  const D3DStageEntry modTD_modTC = D3D_Stage(OP_MOD, TA_T, TA_D, OP_MOD, TA_T, TA_C);
  const D3DStageEntry modTD_modDC = D3D_Stage(OP_MOD, TA_T, TA_D, OP_MOD, TA_D, TA_C);
  const struct {
    int Count;
    D3DStageEntry Stages[3];
  } blendRows[12] = {
      {2, {selT_selC, off, off}},
      {3, {selC_modSC, selT_modTC, off}},
      {2, {selT_modTC, off, off}},
      {2, {selT_modDC, off, off}},
      {4, {selC_modSC, selT_modTC, selC_modDC}},
      {3, {selT_modTC, selC_modDC, off}},
      {2, {modTD_selC, off, off}},
      {3, {selC_modSC, modTD_modTC, off}},
      {2, {modTD_modTC, off, off}},
      {2, {modTD_modDC, off, off}},
      {4, {selC_modSC, modTD_modTC, selC_modDC}},
      {3, {modTD_modTC, selC_modDC, off}},
  };
  for (int i = 0; i < 12; i++) {
    D3DStageSetup *s = &sSetups[12 + i];
    s->Count = blendRows[i].Count;
    s->Stages[0] = D3D_Stage(OP_SEL2, -1, TA_D, OP_ADD, TA_T, TA_F);
    for (int k = 0; k < 3; k++) s->Stages[k + 1] = blendRows[i].Stages[k];
  }
  /* Untextured boxes: the vertex colour and alpha. */
  sSetups[D3D_SETUP_BOX_SUBTRACT].Count = 1;
  sSetups[D3D_SETUP_BOX_SUBTRACT].Stages[0] = D3D_Stage(OP_SEL1, TA_D, -1, OP_SEL2, -1, TA_D);
  sSetupsBuilt = 1;
}

const D3DStageSetup *GetStageSetup(int index) {
  if (!sSetupsBuilt) D3D_BuildSetups();
  return index >= 0 && index < D3D_STAGE_SETUPS ? &sSetups[index] : NULL;
}

/* ---- records -------------------------------------------------------------- */

DeviceRecord *D3D_CurrentRecord(void) {
  Direct3DStateRecord *s = &Direct3DState;
  if (s->CurrentDevice < 0 || s->CurrentDevice >= D3D_DEVICE_RECORDS) return NULL;
  DeviceRecord *r = &s->Devices[s->CurrentDevice];
  return r->InUse && D3DSys_HasDevice() ? r : NULL;
}

void SetTextureSizeLimit(uint32_t size) { Direct3DState.TextureSizeLimit = size; }

static_assert(DISPLAY_TRANSFORM_WORLD == D3DSYS_TRANSFORM_WORLD &&
                  DISPLAY_TRANSFORM_VIEW == D3DSYS_TRANSFORM_VIEW &&
                  DISPLAY_TRANSFORM_PROJECTION == D3DSYS_TRANSFORM_PROJECTION,
              "the display's transform kinds are the device's");

int DispSurf_LoadTexture(void *dest, int32_t x, int32_t y, void *src, const int32_t rect[4]) {
  return D3DSys_Load(dest, x, y, src, rect);
}

uint32_t GetMinTextureSize(void) { return Direct3DState.MinTextureSize; }

int Display_TexturesSquareOnly(void) {
  return (Direct3DState.Device.TextureCaps & D3DSYS_TEXTURECAPS_SQUAREONLY) ? 1 : 0;
}

int Display_Direct3DDeviceReady(void) { return D3D_CurrentRecord() != NULL; }

uint32_t GetMaxTextureSize(void) {
  const Direct3DStateRecord *s = &Direct3DState;
  uint32_t m = s->MaxTextureSize;
  if (s->TextureSizeLimit && s->TextureSizeLimit < m) m = s->TextureSizeLimit;
  return m;
}

/* ---- scene and batch ------------------------------------------------------- */

static const uint32_t kVertexFormats[3] = {D3DSYS_FVF_BOX, D3DSYS_FVF_TEXTURED, D3DSYS_FVF_BLEND};
static const int32_t kCapacities[3] = {D3D_BOX_CAPACITY, D3D_TEXTURED_CAPACITY, D3D_BLEND_CAPACITY};

static void *D3D_Buffer(DeviceRecord *r, int kind) {
  if (kind == D3D_VERTEX_BOX) return r->BoxVertices;
  if (kind == D3D_VERTEX_BLEND) return r->BlendVertices;
  return r->TexturedVertices;
}

int BeginSceneIfNeeded(void) {
  DeviceRecord *r = D3D_CurrentRecord();
  if (!r) return -1;
  if (!r->InScene) {
    D3DSys_BeginScene();
    r->InScene = 1;
  }
  return 0;
}

int FlushVertexBatch(void) {
  DeviceRecord *r = D3D_CurrentRecord();
  if (!r) return 0;
  if (r->VertexCount > 0 && !QuitRequested && !r->ReapplyStates) {
    D3DSys_DrawPrimitive(r->PrimitiveType, kVertexFormats[r->VertexKind],
                         D3D_Buffer(r, r->VertexKind), (uint32_t)r->VertexCount);
    Direct3DState.DrawCalls++;
  }
  r->VertexCount = 0;
  return 0;
}

int EndSceneIfNeeded(void) {
  DeviceRecord *r = D3D_CurrentRecord();
  if (!r || !r->InScene) return 0;
  FlushVertexBatch();
  D3DSys_EndScene();
  r->InScene = 0;
  return 0;
}

/* Room for count vertices of the current kind in a triangle list: the
 * address to write them at. */
void *D3D_BatchVertices(DeviceRecord *r, int32_t count) {
  const int kind = r->VertexKind;
  if (r->VertexCount > 0 &&
      (r->PrimitiveType != D3DSYS_PT_TRIANGLELIST || kCapacities[kind] < r->VertexCount + count))
    FlushVertexBatch();
  r->PrimitiveType = D3DSYS_PT_TRIANGLELIST;
  static const size_t sizes[3] = {sizeof(D3DBoxVertex), sizeof(D3DTexturedVertex),
                                  sizeof(D3DBlendVertex)};
  void *at = (uint8_t *)D3D_Buffer(r, kind) + sizes[kind] * (size_t)r->VertexCount;
  r->VertexCount += count;
  return at;
}

/* ---- cached writes ------------------------------------------------------- */

static void D3D_RenderState(DeviceRecord *r, uint32_t *cache, uint32_t state, uint32_t value) {
  if (!r->ReapplyStates && *cache == value) return;
  FlushVertexBatch();
  D3DSys_SetRenderState(state, value);
  *cache = value;
}

static void D3D_RenderStateInt(DeviceRecord *r, int *cache, uint32_t state, int value) {
  uint32_t v = (uint32_t)*cache;
  D3D_RenderState(r, &v, state, (uint32_t)value);
  *cache = (int)v;
}

static void D3D_StageTexture(DeviceRecord *r, int stage, void *texture) {
  if (!r->ReapplyStates && r->StageTextures[stage] == texture) return;
  FlushVertexBatch();
  D3DSys_SetTexture((uint32_t)stage, texture);
  r->StageTextures[stage] = texture;
}

static void D3D_StageValue(DeviceRecord *r, int stage, int16_t *cache, uint32_t type,
                           int16_t value) {
  if (value < 0 || (!r->ReapplyStates && *cache == value)) return;
  FlushVertexBatch();
  D3DSys_SetTextureStageState((uint32_t)stage, type, (uint32_t)value);
  *cache = value;
}

static void D3D_ApplyFilter(DeviceRecord *r, int stages) {
  const uint32_t f = r->DrawMode == 1 ? D3DSYS_FILTER_LINEAR : D3DSYS_FILTER_POINT;
  for (int s = 0; s < stages && s < D3D_STAGES; s++) {
    D3DSys_SetTextureStageState((uint32_t)s, D3DSYS_TSS_MAGFILTER, f);
    D3DSys_SetTextureStageState((uint32_t)s, D3DSYS_TSS_MINFILTER, f);
  }
}

/* Takes every texture off the stages (a texture about to become the render
 * target must not be bound). */
static void D3D_DropStageTextures(DeviceRecord *r) {
  FlushVertexBatch();
  for (int s = 0; s < D3D_STAGES; s++)
    if (r->StageTextures[s]) D3D_StageTexture(r, s, NULL);
  if (r->Texture) r->StatesChanged = 1;
  r->Texture = NULL;
}

/* ---- render states --------------------------------------------------------- */

/* The blend factors of a mode; 0 for modes that keep them as they are. */
static int D3D_BlendFactors(int mode, uint32_t *src, uint32_t *dest) {
  switch (mode) {
    case 1:
      *src = D3DSYS_BLEND_SRCALPHA, *dest = D3DSYS_BLEND_INVSRCALPHA;
      return 1;
    case 2:
    case 5:
      *src = D3DSYS_BLEND_SRCALPHA, *dest = D3DSYS_BLEND_ONE;
      return 1;
    case 3:
    case 9:
      *src = D3DSYS_BLEND_INVDESTCOLOR, *dest = D3DSYS_BLEND_ZERO;
      return 1;
    case 4:
      *src = D3DSYS_BLEND_ZERO, *dest = D3DSYS_BLEND_SRCCOLOR;
      return 1;
    case 8:
      *src = D3DSYS_BLEND_ZERO, *dest = D3DSYS_BLEND_ONE;
      return 1;
    default:
      return 0;
  }
}

/* The blend graph's range r > 1: the stage-1 scaling and the texture
 * factor's alpha that shifts the blend graph's alpha by the threshold v.
 * The software ramp is w = (256 / (r + 1)) (b - v) + 256 - v for a blend
 * byte b; stage 1 scales by s = 1, 2 or 4, so stage 0 must add
 * (256 - (s + 1) v) / s = (k - a - lower) / s with k = 256 (s + 1),
 * a = v k / 255 and lower = 256 s (or subtract it when negative). */
static void D3D_BlendGraphShift(int32_t v, int32_t range, int *stage1Op, int *stage0Op,
                                uint32_t *factorAlpha) {
  int32_t k, lower, scale;
  if (range > 128)
    *stage1Op = D3DSYS_TOP_MODULATE, k = 512, lower = 256, scale = 255;
  else if (range > 64)
    *stage1Op = D3DSYS_TOP_MODULATE2X, k = 768, lower = 512, scale = 128;
  else
    *stage1Op = D3DSYS_TOP_MODULATE4X, k = 1280, lower = 1024, scale = 64;
  const int32_t a = v * k / 255, b = k - a;
  if (b >= lower) {
    *stage0Op = D3DSYS_TOP_ADD;
    *factorAlpha = (uint32_t)((b - lower) * scale / 256);
  } else {
    *stage0Op = D3DSYS_TOP_SUBTRACT;
    *factorAlpha = (uint32_t)(255 - b * 255 / lower);
  }
}

int ApplyRenderStates(void) {
  DeviceRecord *r = D3D_CurrentRecord();
  if (!r) return -1;
  if (!r->ReapplyStates && !r->StatesChanged && !r->TextureChanged) return 0;
  if (!r->ReapplyStates && !r->StatesChanged) {
    /* Only the image texture changed. */
    int stage = 0;
    if (r->BlendTexture) stage = r->AlphaChannelUse ? 2 : 1;
    D3D_StageTexture(r, stage, r->Texture);
    r->TextureChanged = 0;
    return 0;
  }
  FlushVertexBatch();
  r->StatesChanged = r->TextureChanged = 0;

  uint32_t src = r->SrcBlend, dest = r->DestBlend;
  D3D_BlendFactors(r->BlendMode, &src, &dest);
  const int blendingOn = r->BlendMode != 0 && r->BlendMode != 6;
  uint32_t factor = 0xFFFFFFFFu;
  uint32_t alphaTest = r->AlphaTestEnable, alphaRef = r->AlphaRef, alphaFunc = r->AlphaFunc;
  uint32_t alphaBlend;
  D3DStageSetup setup;
  void *textures[D3D_STAGES] = {NULL, NULL, NULL, NULL};
  const int kind = r->AlphaChannelUse ? 1 : r->AlphaTestUse ? 2 : 0;

  if (!r->Texture) {
    /* Untextured boxes take the vertex colour (the texture setups would
     * show white without a texture). */
    r->VertexKind = D3D_VERTEX_BOX;
    setup = *GetStageSetup(D3D_SETUP_BOX_SUBTRACT);
    r->SetupIndex = D3D_SETUP_BOX_SUBTRACT;
    alphaTest = 0;
    alphaBlend = (uint32_t)blendingOn;
    factor = r->TextureFactor;
  } else if (!r->BlendTexture) {
    r->VertexKind = D3D_VERTEX_TEXTURED;
    r->SetupIndex = r->VertexColour * 6 + r->Blending * 3 + kind;
    setup = *GetStageSetup(r->SetupIndex);
    textures[0] = r->Texture;
    if (r->AlphaTestUse) {
      alphaTest = 1, alphaRef = 16, alphaFunc = D3DSYS_CMP_GREATER;
    } else if (r->ZEnable) {
      alphaTest = 1, alphaRef = 0, alphaFunc = D3DSYS_CMP_GREATER;
    } else {
      alphaTest = 0;
    }
    if (r->AlphaChannelUse && !blendingOn)
      src = D3DSYS_BLEND_SRCALPHA, dest = D3DSYS_BLEND_INVSRCALPHA;
    alphaBlend = (uint32_t)(r->AlphaChannelUse || blendingOn);
  } else {
    r->VertexKind = D3D_VERTEX_BLEND;
    r->SetupIndex = 12 + r->VertexColour * 6 + r->Blending * 3 + kind;
    setup = *GetStageSetup(r->SetupIndex);
    textures[0] = r->BlendTexture;
    textures[r->AlphaChannelUse ? 2 : 1] = r->Texture;
    if (!blendingOn) src = D3DSYS_BLEND_SRCALPHA, dest = D3DSYS_BLEND_INVSRCALPHA;
    const int32_t v = r->BlendValue1 < 0 ? 0 : r->BlendValue1;
    const int32_t range = r->BlendValue2 < 0 ? 0 : r->BlendValue2;
    if (range <= 1) {
      alphaTest = 1, alphaFunc = D3DSYS_CMP_GREATEREQUAL;
      alphaRef = (uint32_t)(v == 0 && (r->AlphaChannelUse || r->AlphaTestUse) ? 1 : v);
      alphaBlend = 0;
      factor = 0x00FFFFFF;
    } else {
      int op1, op0;
      uint32_t a;
      D3D_BlendGraphShift(v, range, &op1, &op0, &a);
      alphaTest = 0;
      alphaBlend = 1;
      setup.Stages[1].AlphaOp = (int16_t)op1;
      /* A stage whose alpha only passes the current value on gets the
       * specular alpha (255) as the second factor of the scaling. */
      if (setup.Stages[1].AlphaArg1 < 0) setup.Stages[1].AlphaArg1 = TA_C;
      if (setup.Stages[1].AlphaArg2 < 0) setup.Stages[1].AlphaArg2 = TA_S;
      setup.Stages[0].AlphaOp = (int16_t)op0;
      factor = a << 24 | 0xFFFFFF;
    }
  }

  if (setup.Count != r->StageCount) {
    r->StageCount = setup.Count;
    D3D_ApplyFilter(r, setup.Count);
  }
  D3D_RenderState(r, &r->AlphaFunc, D3DSYS_RS_ALPHAFUNC, alphaFunc);
  D3D_RenderState(r, &r->AlphaRef, D3DSYS_RS_ALPHAREF, alphaRef);
  D3D_RenderState(r, &r->AlphaTestEnable, D3DSYS_RS_ALPHATESTENABLE, alphaTest);
  D3D_RenderState(r, &r->AlphaBlendEnable, D3DSYS_RS_ALPHABLENDENABLE, alphaBlend);
  D3D_RenderState(r, &r->TextureFactor, D3DSYS_RS_TEXTUREFACTOR, factor);
  D3D_RenderState(r, &r->SrcBlend, D3DSYS_RS_SRCBLEND, src);
  D3D_RenderState(r, &r->DestBlend, D3DSYS_RS_DESTBLEND, dest);
  const int stages = setup.Count < D3D_STAGES ? setup.Count + 1 : D3D_STAGES;
  for (int s = 0; s < stages; s++) {
    if (s >= 2 && setup.Stages[s - 1].AlphaOp == D3DSYS_TOP_DISABLE) break;
    const D3DStageEntry *e = &setup.Stages[s];
    D3DStageEntry *c = &r->StageStates[s];
    D3D_StageTexture(r, s, textures[s]);
    D3D_StageValue(r, s, &c->AlphaOp, D3DSYS_TSS_ALPHAOP, e->AlphaOp);
    D3D_StageValue(r, s, &c->AlphaArg1, D3DSYS_TSS_ALPHAARG1, e->AlphaArg1);
    D3D_StageValue(r, s, &c->AlphaArg2, D3DSYS_TSS_ALPHAARG2, e->AlphaArg2);
    D3D_StageValue(r, s, &c->ColorOp, D3DSYS_TSS_COLOROP, e->ColorOp);
    D3D_StageValue(r, s, &c->ColorArg1, D3DSYS_TSS_COLORARG1, e->ColorArg1);
    D3D_StageValue(r, s, &c->ColorArg2, D3DSYS_TSS_COLORARG2, e->ColorArg2);
  }
  return 0;
}

int UpdateDeviceColour(const D3DDrawContext *c) {
  const uint32_t alpha = c->BlendMode != 0 ? (uint32_t)c->BlendValue & 0xFF : 255u;
  Direct3DState.DeviceColour = alpha << 24 | (c->BrightColor & 0xFFFFFF);
  return 0;
}

int PrepareTexturedDraw(const D3DGraph *graph, int flags, const D3DDrawContext *c) {
  DeviceRecord *r = D3D_CurrentRecord();
  if (!r) return -1;
  int alphaChannel = 0, alphaTest = 0, colourKey = 0;
  if (flags & D3D_PREPARE_TRANSPARENT) {
    if (graph && (graph->AlphaChannel || graph->AlphaTest)) {
      if ((c->BlendMode != 0 && c->BlendMode != 8) ||
          (!(flags & D3D_PREPARE_WHOLE_PIXELS) && c->DrawMode == 1))
        alphaChannel = 1, alphaTest = 0;
      else
        alphaChannel = graph->AlphaChannel, alphaTest = graph->AlphaTest;
    } else {
      colourKey = 1;
    }
  }
  /* The engine never tests depth. */
  if (r->ZEnable) {
    FlushVertexBatch();
    D3DSys_SetRenderState(D3DSYS_RS_ZENABLE, 0);
    r->ZEnable = 0;
    r->StatesChanged = 1;
  }
  const int vertexColour = (c->BrightColor & 0xFFFFFF) != 0xFFFFFF;
  const int blending = c->BlendMode != 0;
  void *texture = graph && graph->PieceCount > 0 ? graph->Pieces[0]->Texture : NULL;
  /* Each piece binds its own texture before its quad: a graph whose piece
   * is bound already keeps it, so draws from one piece of a graph of
   * several (the glyphs of a font's cache) stay one batch. */
  for (int32_t i = 1; graph && r->Texture && texture != r->Texture && i < graph->PieceCount; i++)
    if (graph->Pieces[i] && graph->Pieces[i]->Texture == r->Texture) texture = r->Texture;
  if (vertexColour != r->VertexColour || blending != r->Blending) {
    r->VertexColour = vertexColour, r->Blending = blending;
    r->StatesChanged = 1;
  }
  if (texture != r->Texture) {
    FlushVertexBatch();
    if ((texture == NULL) != (r->Texture == NULL)) r->StatesChanged = 1;
    r->Texture = texture;
    r->TextureChanged = 1;
  }
  if (c->BlendMode != r->BlendMode || alphaChannel != r->AlphaChannelUse ||
      alphaTest != r->AlphaTestUse) {
    r->BlendMode = c->BlendMode;
    r->AlphaChannelUse = alphaChannel, r->AlphaTestUse = alphaTest;
    r->StatesChanged = 1;
  }
  if (r->ShadeMode != D3D_SHADE_FLAT)
    D3D_RenderStateInt(r, &r->ShadeMode, D3DSYS_RS_SHADEMODE, D3D_SHADE_FLAT);
  if (r->CullMode != D3D_CULL_NONE)
    D3D_RenderStateInt(r, &r->CullMode, D3DSYS_RS_CULLMODE, D3D_CULL_NONE);
  if (r->StatesChanged || r->TextureChanged) ApplyRenderStates();
  D3D_RenderStateInt(r, &r->ColorKeyEnable, D3DSYS_RS_COLORKEYENABLE, colourKey);
  UpdateDeviceColour(c);
  return 0;
}

/* ---- device-wide settings ------------------------------------------------- */

int ReapplyDeviceStates(void) {
  DeviceRecord *r = D3D_CurrentRecord();
  if (!r) return -1;
  r->ReapplyStates = 1;
  if (r->RenderTarget && r->ViewportWidth > 0)
    D3DSys_SetViewport((uint32_t)r->ViewportX, (uint32_t)r->ViewportY, (uint32_t)r->ViewportWidth,
                       (uint32_t)r->ViewportHeight, r->ViewportMinZ, r->ViewportMaxZ);
  D3DSys_SetRenderState(D3DSYS_RS_COLORKEYENABLE, (uint32_t)r->ColorKeyEnable);
  static const uint32_t coordIndex[D3D_STAGES] = {0, 1, 1, 0};
  for (uint32_t s = 0; s < D3D_STAGES; s++) {
    D3DSys_SetTextureStageState(s, D3DSYS_TSS_ADDRESS, (uint32_t)r->AddressMode);
    D3DSys_SetTextureStageState(s, D3DSYS_TSS_TEXCOORDINDEX, coordIndex[s]);
  }
  D3DSys_SetRenderState(D3DSYS_RS_TEXTUREPERSPECTIVE, (uint32_t)r->TexturePerspective);
  D3DSys_SetRenderState(D3DSYS_RS_SHADEMODE, (uint32_t)r->ShadeMode);
  D3DSys_SetRenderState(D3DSYS_RS_LIGHTING, (uint32_t)r->Lighting);
  D3DSys_SetRenderState(D3DSYS_RS_CULLMODE, D3D_CULL_NONE);
  D3DSys_SetRenderState(D3DSYS_RS_DITHERENABLE, 0);
  D3D_ApplyFilter(r, r->StageCount > 0 ? r->StageCount : 1);
  ApplyRenderStates();
  D3DSys_SetRenderState(D3DSYS_RS_ZENABLE, (uint32_t)r->ZEnable);
  D3DSys_SetRenderState(D3DSYS_RS_ZWRITEENABLE, (uint32_t)r->ZWriteEnable);
  D3DSys_SetRenderState(D3DSYS_RS_ZFUNC, (uint32_t)r->ZFunc);
  r->ReapplyStates = 0;
  return 0;
}

int SetDeviceTransform(int kind, const float matrix[16]) {
  if (!D3D_CurrentRecord()) return -1;
  return D3DSys_SetTransform(kind, matrix) == 0 ? 0 : -1;
}

int SetDirect3DFilterMode(int mode) {
  if (mode != 0 && mode != 1) return -1;
  DeviceRecord *r = D3D_CurrentRecord();
  if (!r) return -1;
  if (mode == r->DrawMode) return 0;
  FlushVertexBatch();
  r->DrawMode = mode;
  D3D_ApplyFilter(r, r->StageCount > 0 ? r->StageCount : 1);
  return 0;
}

int SetDirect3DBlendImage(const D3DPiece *first, int32_t value1, int32_t value2) {
  DeviceRecord *r = D3D_CurrentRecord();
  if (!r) return -1;
  Direct3DStateRecord *s = &Direct3DState;
  if (first && (!first->Texture || first->TextureWidth <= 0 || first->TextureHeight <= 0))
    return -1;
  void *texture = first ? first->Texture : NULL;
  if (texture != r->BlendTexture) {
    FlushVertexBatch();
    r->BlendTexture = texture;
  }
  if (value1 != -1) r->BlendValue1 = value1;
  if (value2 != -1) r->BlendValue2 = value2;
  r->StatesChanged = 1;
  if (first) {
    s->BlendTextureWidth = first->TextureWidth;
    s->BlendTextureHeight = first->TextureHeight;
    s->BlendTextureWidthInv = 1.0f / (float)first->TextureWidth;
    s->BlendTextureHeightInv = 1.0f / (float)first->TextureHeight;
  }
  return 0;
}

int SetDirect3DViewport(const RectInt *area, int32_t originX, int32_t originY) {
  DeviceRecord *r = D3D_CurrentRecord();
  if (!r) return -1;
  if (Direct3DState.TargetUnusable) return 0;
  const int32_t w = area->Right - area->Left, h = area->Bottom - area->Top;
  if (w <= 0 || h <= 0) return -1;
  const int32_t x = area->Left + originX, y = area->Top + originY;
  if (!r->ReapplyStates && x == r->ViewportX && y == r->ViewportY && w == r->ViewportWidth &&
      h == r->ViewportHeight)
    return 0;
  /* The pending vertices were made for the old viewport. The scene stays
   * open: a viewport may change inside it, and every scene break hands
   * Wine's command stream a flush. */
  FlushVertexBatch();
  if (x < 0 || y < 0 ||
      D3DSys_SetViewport((uint32_t)x, (uint32_t)y, (uint32_t)w, (uint32_t)h, 0.0f, 1.0f) != 0)
    return WriteLogFormat("ビューポートのセットに失敗しました ErrorCode %x\n", 0x80004005u);
  r->ViewportX = x, r->ViewportY = y, r->ViewportWidth = w, r->ViewportHeight = h;
  r->ViewportMinZ = 0.0f, r->ViewportMaxZ = 1.0f;
  return 0;
}

static void *D3D_ScreenSurface(void) {
  const DisplayStateRecord *d = &DisplayState;
  return d->UseTempPrimary ? d->TempPrimarySurface : d->PrimarySurface;
}

int SelectDirect3DTarget(int32_t target, void *surface, int unusable) {
  DeviceRecord *r = D3D_CurrentRecord();
  if (!r) return 0;
  Direct3DStateRecord *s = &Direct3DState;
  FlushVertexBatch();
  EndSceneIfNeeded();
  D3D_DropStageTextures(r);
  void *next;
  int result = 0;
  if (target == DRAW_TARGET_FRONT) {
    next = D3D_ScreenSurface();
    s->FrontTarget = 1, s->TargetUnusable = 0;
  } else if (target == DRAW_TARGET_BACK) {
    next = DisplayState.BackSurface;
    s->FrontTarget = 0, s->TargetUnusable = 0;
  } else {
    s->FrontTarget = 0;
    s->TargetUnusable = unusable ? 1 : 0;
    next = surface && !unusable ? surface : r->CreationSurface;
    if (unusable) result = -1;
  }
  if (next && next != r->RenderTarget) {
    D3DSys_SetRenderTarget(next);
    r->RenderTarget = next;
    r->ViewportWidth = -1; /* the new target takes the viewport again */
  }
  return result;
}

int ClearDirect3DTexture(void *texture, void *depth, const ColorFormat *format, int red, int green,
                         int blue) {
  if (!D3D_CurrentRecord()) return -1;
  FlushVertexBatch();
  EndSceneIfNeeded();
  if (depth) DispSurf_DepthFill(depth, NULL, 0xFFFF);
  if (texture) DispSurf_Fill(texture, NULL, ComposePixel(format, red, green, blue, 0), 1);
  return 0;
}

/* The untextured colour of a box or span: the colour's components tinted
 * by the device colour's bright part, with its alpha. */
static uint32_t D3D_FlatDiffuse(uint32_t rgb) {
  const uint32_t dc = Direct3DState.DeviceColour;
  const uint32_t red = (rgb >> 16 & 0xFF) * (dc >> 16 & 0xFF) / 255;
  const uint32_t green = (rgb >> 8 & 0xFF) * (dc >> 8 & 0xFF) / 255;
  const uint32_t blue = (rgb & 0xFF) * (dc & 0xFF) / 255;
  return (dc & 0xFF000000u) | red << 16 | green << 8 | blue;
}

/* Two untextured triangles over box (draw-target pixels, already cut to
 * the draw area), moved by the origin without a half-pixel shift: the
 * pixels whose centres lie inside are exactly the box's. */
static void D3D_FlatQuad(DeviceRecord *r, const RectInt *box, uint32_t diffuse,
                         const D3DDrawContext *c) {
  const float l = (float)(box->Left + c->OriginX), t = (float)(box->Top + c->OriginY);
  const float rr = (float)(box->Right + c->OriginX), b = (float)(box->Bottom + c->OriginY);
  const float xs[6] = {l, rr, l, rr, l, rr}, ys[6] = {t, t, b, b, b, t};
  D3DBoxVertex *v = (D3DBoxVertex *)D3D_BatchVertices(r, 6);
  for (int i = 0; i < 6; i++) {
    v[i].X = xs[i], v[i].Y = ys[i], v[i].Z = c->Depth, v[i].Rhw = 1.0f;
    v[i].Diffuse = diffuse;
  }
}

/* Drops the stage textures and prepares untextured drawing in the draw
 * state of c. */
static void D3D_PrepareFlat(DeviceRecord *r, const D3DDrawContext *c) {
  BeginSceneIfNeeded();
  D3D_DropStageTextures(r);
  PrepareTexturedDraw(NULL, 0, c);
}

int FillDirect3DBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                    const D3DDrawContext *c) {
  DeviceRecord *r = D3D_CurrentRecord();
  if (!r) return -1;
  if (Direct3DState.TargetUnusable) return 0;
  RectInt box = {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
  ClipRectangle(&box, &c->Area);
  if (box.Right <= box.Left || box.Bottom <= box.Top) return 0;
  D3D_PrepareFlat(r, c);
  int red, green, blue;
  GetColorComponents(colour, &red, &green, &blue);
  D3D_FlatQuad(r, &box,
               D3D_FlatDiffuse((uint32_t)red << 16 | (uint32_t)green << 8 | (uint32_t)blue), c);
  if (Direct3DState.FrontTarget) EndSceneIfNeeded();
  return 0;
}

int FillDirect3DSpans(const PixelSpan *spans, int32_t count, uint32_t rgb,
                      const D3DDrawContext *c) {
  DeviceRecord *r = D3D_CurrentRecord();
  if (!r) return -1;
  if (Direct3DState.TargetUnusable) return 1;
  if (count <= 0) return 0;
  D3D_PrepareFlat(r, c);
  const uint32_t diffuse = D3D_FlatDiffuse(rgb);
  /* Spans of equal columns in consecutive rows (the middle of a filled
   * circle, the sides of a box) go as one quad. */
  for (int32_t i = 0; i < count;) {
    int32_t j = i + 1;
    while (j < count && spans[j].Left == spans[i].Left && spans[j].Right == spans[i].Right &&
           spans[j].Y == spans[j - 1].Y + 1)
      j++;
    RectInt box = {spans[i].Left, spans[i].Y, spans[i].Right, spans[j - 1].Y + 1};
    ClipRectangle(&box, &c->Area);
    if (box.Right > box.Left && box.Bottom > box.Top) D3D_FlatQuad(r, &box, diffuse, c);
    i = j;
  }
  if (Direct3DState.FrontTarget) EndSceneIfNeeded();
  return 0;
}
