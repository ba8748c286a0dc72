/*
 * direct3d.cpp - starting and ending Direct3D on top of the DirectDraw
 * object: the device choice, the depth format, the nine texture-format
 * slots, the device record, and dropping and re-acquiring both around a
 * display rebuild.
 *
 * The platform file (d3d_sys.h) only lists what the device offers; every
 * choice is made here, so it runs and is tested on a headless machine over
 * the stand-in device of display_posix.cpp. The scene, the vertex batch
 * and the state caches are d3d_states.cpp's.
 */
#include <string.h>

#include "../core/log.h"
#include "d3d_sys.h"
#include "direct3d.h"
#include "display.h"
#include "display_state.h"

// Chooses the device, depth format and texture formats from what the platform layer lists, and
// keeps them with the device record in this one shared state. StartDirect3D goes through object,
// device choice, device and texture formats in that order, and sets Started last; EndDirect3D
// takes it down again. Around a display rebuild, ReleaseDirect3DObject drops the device and object
// but keeps the records, from which AcquireDirect3DObject builds a new device and writes the
// cached states back. The Choose functions work only on their arguments, so they need no device.
Direct3DStateRecord Direct3DState;

enum {
  D3D_DEFAULT_MIN_TEXTURE = 32,
  D3D_DEFAULT_MAX_TEXTURE = 256,
  D3D_ADDRESS_CLAMP = 3,
};

/* ---- texture formats ------------------------------------------------------ */

int TextureFormatSlot(int drawValid, int alphaChannel, int alphaTest, int colorBits) {
  // Added to a 16-bit slot to reach its 32-bit partner, so each pair must stay adjacent in the
  // enum. A depth other than 16 counts as 32.
  const int second = colorBits != 16;
  // Drawable textures have a single alpha slot for both depths. Without alpha, 16 gives
  // TEXSLOT_TARGET16 and 32 the slot after it.
  if (drawValid)
    return alphaChannel || alphaTest ? TEXSLOT_TARGET_ALPHA : TEXSLOT_TARGET16 + second;
  // The alpha channel is tested first, so it wins when a graph asks for both kinds.
  if (alphaChannel) return TEXSLOT_ALPHA16 + second;
  if (alphaTest) return TEXSLOT_ALPHATEST16 + second;
  return TEXSLOT_PLAIN16 + second;
}

const ColorFormat *GetTextureFormatSlot(int slot) {
  if (slot < 0 || slot >= TEXSLOT_COUNT) return NULL;
  return &Direct3DState.TextureFormats[slot].Format;
}

// Compares depth and colour masks only; alpha and flags play no part. This tells apart two 16-bit
// formats that split their bits differently.
static int D3D_SameLayout(const D3DSysPixelFormat *pf, const ColorFormat *f) {
  return pf->BitCount == f->ColorBitDepth && pf->RedMask == f->RedBitmask &&
         pf->GreenMask == f->GreenBitmask && pf->BlueMask == f->BlueBitmask;
}

// One pass sorts the listed formats into slots, then a second step fills the gaps. On -1 the slots
// may be partly filled and must not be used.
int ChooseTextureFormats(const D3DSysPixelFormat *formats, int count, const ColorFormat *screen,
                         TextureFormatSlotRecord slots[TEXSLOT_COUNT]) {
  // A zero ColorBitDepth marks an empty slot, and both the first-format rule and the gap filling
  // test for it.
  memset(slots, 0, sizeof(TextureFormatSlotRecord) * TEXSLOT_COUNT);
  int found = 0;
  for (int i = 0; i < count; i++) {
    const D3DSysPixelFormat *pf = &formats[i];
    // Luminance, bump, alpha-only and FourCC formats can't be described by plain red, green and
    // blue masks.
    if (pf->Flags & (D3DSYS_PF_LUMINANCE | D3DSYS_PF_BUMPLUMINANCE | D3DSYS_PF_BUMPDUDV |
                     D3DSYS_PF_ALPHA | D3DSYS_PF_FOURCC) ||
        pf->FourCC != 0)
      continue;
    // The flag with an empty mask counts as no alpha, so such a format competes for the plain
    // slots.
    const int hasAlpha = (pf->Flags & D3DSYS_PF_ALPHAPIXELS) && pf->AlphaMask != 0;
    int targets[2] = {-1, -1};
    if (hasAlpha) {
      // The alpha slot follows from the mask: four bits at the top of 16, eight at the top of 32,
      // or a single bit. Other masks are skipped.
      if (pf->AlphaMask == 0xF000) {
        targets[0] = TEXSLOT_ALPHA16;
      } else if (pf->AlphaMask == 0xFF000000u) {
        // Eight alpha bits also serve for alpha testing, so this one format fills two slots.
        targets[0] = TEXSLOT_ALPHA32, targets[1] = TEXSLOT_ALPHATEST32;
      } else if (pf->AlphaMask == 0x8000) {
        targets[0] = TEXSLOT_ALPHATEST16;
      } else {
        continue;
      }
    } else {
      int slot;
      if (pf->BitCount == 16)
        slot = TEXSLOT_PLAIN16;
      else if (pf->BitCount == 32)
        slot = TEXSLOT_PLAIN32;
      else
        continue;
      // With a screen of 5-6-5 bits, a 5-5-5 format listed first takes the slot and a later 5-6-5
      // replaces it. In the opposite order the 5-5-5 is turned away here.
      if (slots[slot].Format.ColorBitDepth != 0 && !(screen && D3D_SameLayout(pf, screen)))
        continue;
      targets[0] = slot;
      if (slot == TEXSLOT_PLAIN16) found = 1;
    }
    for (int t = 0; t < 2; t++) {
      if (targets[t] < 0) continue;
      slots[targets[t]].Pixel = *pf;
      SetFormatFromMasks(&slots[targets[t]].Format, (int32_t)pf->BitCount, pf->RedMask,
                         pf->GreenMask, pf->BlueMask, hasAlpha ? pf->AlphaMask : 0);
    }
  }
  if (!found) return -1;
  /* Empty slots take a neighbour's format, in this order. */
  static const int fill[][2] = {
      {TEXSLOT_PLAIN32, TEXSLOT_PLAIN16},      {TEXSLOT_ALPHA32, TEXSLOT_ALPHA16},
      {TEXSLOT_ALPHATEST16, TEXSLOT_ALPHA16},  {TEXSLOT_ALPHATEST32, TEXSLOT_ALPHA32},
      {TEXSLOT_TARGET16, TEXSLOT_PLAIN16},     {TEXSLOT_TARGET32, TEXSLOT_PLAIN32},
      {TEXSLOT_TARGET_ALPHA, TEXSLOT_ALPHA32},
  };
  // The order of the table matters, because a filled slot can be the source of a later one. With
  // only plain and alpha 16-bit formats, ALPHA32 first takes ALPHA16's format, and ALPHATEST32 and
  // TARGET_ALPHA then copy it from ALPHA32.
  for (size_t i = 0; i < sizeof(fill) / sizeof(fill[0]); i++)
    if (slots[fill[i][0]].Format.ColorBitDepth == 0) slots[fill[i][0]] = slots[fill[i][1]];
  return 0;
}

/* ---- device choice -------------------------------------------------------- */

int ChooseDirect3DDevice(const D3DSysDevice *devices, int count, int targetBits) {
  // Stays 0 for a depth other than 16 or 32; the loop then doesn't run and the result is -1.
  uint32_t need = 0;
  if (targetBits == 16) need = D3DSYS_DEPTH_16;
  if (targetBits == 32) need = D3DSYS_DEPTH_32;
  int chosen = -1;
  for (int i = 0; i < count && need; i++) {
    const D3DSysDevice *d = &devices[i];
    if (d->Type != D3DSYS_DEVICE_TNLHAL && d->Type != D3DSYS_DEVICE_HAL) continue;
    if (!(d->RenderDepths & need)) continue;
    // The search goes on after a plain HAL device, in case a TnL one follows. Without one, the
    // last suitable HAL device is the choice.
    chosen = i;
    if (d->Type == D3DSYS_DEVICE_TNLHAL) break; /* preferred: stop looking */
  }
  return chosen;
}

// Flags are compared for equality, not tested as a bit, so a depth format that also carries
// stencil bits is passed over. Returns the first 16-bit match or -1.
int ChooseDepthFormat(const D3DSysPixelFormat *formats, int count) {
  for (int i = 0; i < count; i++)
    if (formats[i].Flags == D3DSYS_PF_ZBUFFER && formats[i].FourCC == 0 &&
        formats[i].BitCount == 16)
      return i;
  return -1;
}

/* ---- device record ---------------------------------------------------------- */

static void *D3D_ScreenSurface(void) {
  const DisplayStateRecord *d = &DisplayState;
  return d->UseTempPrimary ? d->TempPrimarySurface : d->PrimarySurface;
}

// The setting 0 means unset and becomes clamp here, so the stored AddressMode can stay 0.
static int D3D_AddressMode(void) {
  return Direct3DState.AddressMode ? Direct3DState.AddressMode : D3D_ADDRESS_CLAMP;
}

/* The cached states a new device starts from, and its vertex buffers:
 * rhw 1.0 everywhere, white specular in the blend vertices. Drawing never
 * changes those. */
static void D3D_InitRecord(DeviceRecord *r, void *surface) {
  memset(r, 0, sizeof(*r));
  r->CreationSurface = surface;
  r->BlendValue1 = -1;
  r->StatesChanged = 1;
  r->VertexKind = D3D_VERTEX_TEXTURED;
  r->PrimitiveType = D3DSYS_PT_TRIANGLELIST;
  r->ZEnable = 1;
  r->ZWriteEnable = 0;
  r->ZFunc = D3D_CMP_LESSEQUAL;
  r->ShadeMode = D3D_SHADE_FLAT;
  r->CullMode = D3D_CULL_NONE;
  r->AddressMode = D3D_AddressMode();
  r->TextureFactor = 0xFFFFFFFFu;
  // No real viewport has this width, so the record starts without a valid one.
  r->ViewportWidth = -1;
  for (int s = 0; s < D3D_STAGES; s++) {
    D3DStageEntry *e = &r->StageStates[s];
    e->AlphaArg1 = e->ColorArg1 = D3DSYS_TA_TEXTURE;
    e->AlphaArg2 = e->ColorArg2 = D3DSYS_TA_DIFFUSE;
    e->AlphaOp = e->ColorOp = D3DSYS_TOP_DISABLE;
  }
  // All three vertex arrays are prepared, whatever the current vertex kind, because the kind can
  // change later without another pass through here.
  for (int i = 0; i < D3D_BOX_CAPACITY; i++) r->BoxVertices[i].Rhw = 1.0f;
  for (int i = 0; i < D3D_TEXTURED_CAPACITY; i++) r->TexturedVertices[i].Rhw = 1.0f;
  for (int i = 0; i < D3D_BLEND_CAPACITY; i++) {
    r->BlendVertices[i].Rhw = 1.0f;
    r->BlendVertices[i].Specular = 0xFFFFFFFFu;
  }
}

// Takes the first free record, creates the device on the surface and returns the record's index,
// or a failure result. D3DSys_CreateDevice allows one device at a time, so a second call fails
// while one exists.
static int CreateDirect3DDevice(void *surface) {
  Direct3DStateRecord *s = &Direct3DState;
  DeviceRecord *r = NULL;
  int index = -1;
  for (int i = 0; i < D3D_DEVICE_RECORDS; i++)
    if (!s->Devices[i].InUse) {
      r = &s->Devices[i], index = i;
      break;
    }
  if (!r) return -1;
  memset(r, 0, sizeof(*r));
  WriteLog("３Ｄデバイスを作成します... ");
  if (D3DSys_CreateDevice(s->DeviceType, surface) != 0)
    return WriteLog("３Ｄデバイスの作成に失敗しました\n");
  D3D_InitRecord(r, surface);
  D3DSys_SetInitialStates(r->AddressMode);
  // Set only after the device exists, so a failed creation leaves the record free.
  r->InUse = 1;
  // ReapplyDeviceStates takes no argument and works on the current record, so the index has to be
  // stored before the call.
  Direct3DState.CurrentDevice = index;
  ReapplyDeviceStates();
  WriteLog("３Ｄデバイスの作成に成功しました\n");
  return index;
}

// Clears each record in use, which also frees it. There is one real device behind them, so after
// the first release the others do nothing.
static void D3D_DeleteDevices(void) {
  Direct3DStateRecord *s = &Direct3DState;
  for (int i = 0; i < D3D_DEVICE_RECORDS; i++) {
    if (!s->Devices[i].InUse) continue;
    D3DSys_ReleaseDevice();
    memset(&s->Devices[i], 0, sizeof(DeviceRecord));
    WriteLog("３Ｄデバイスの削除は正常に終了しました\n");
  }
}

// Undoes a partial start, device before object. Pass deleteDevices once a device exists; a null
// text returns -1 without logging.
static int D3D_Fail(const char *text, int deleteDevices) {
  if (deleteDevices) D3D_DeleteDevices();
  D3DSys_ReleaseObject();
  return text ? WriteLog(text) : -1;
}

static void D3D_LogFormats(void) {
  const Direct3DStateRecord *s = &Direct3DState;
  IndentLog();
  WriteLogFormat("テクスチャ最大幅:%u 最小幅:%u ", (unsigned)s->MaxTextureSize,
                 (unsigned)s->MinTextureSize);
  WriteLogFormat("描画制限: D3DPTEXTURECAPS_POW2:%d D3DPTEXTURECAPS_SQUAREONLY:%d ",
                 (s->Device.TextureCaps & D3DSYS_TEXTURECAPS_POW2) ? 1 : 0,
                 (s->Device.TextureCaps & D3DSYS_TEXTURECAPS_SQUAREONLY) ? 1 : 0);
  WriteLog("テクスチャピクセルフォーマット\n");
  WriteLog("\t通常グラフィック用\n");
  for (int slot = TEXSLOT_PLAIN16; slot <= TEXSLOT_PLAIN32; slot++) {
    const ColorFormat *f = &s->TextureFormats[slot].Format;
    WriteLogFormat("\t\t BIT:%u  RED:%u  GREEN:%u  BLUE:%u ", (unsigned)f->ColorBitDepth,
                   (unsigned)f->RedBits, (unsigned)f->GreenBits, (unsigned)f->BlueBits);
    WriteLogFormat("\t\t RED:%06x GREEN:%06x BLUE:%06x \n", (unsigned)f->RedBitmask,
                   (unsigned)f->GreenBitmask, (unsigned)f->BlueBitmask);
  }
  WriteLog("\tアルファチャンネル付きグラフィック用\n");
  for (int slot = TEXSLOT_ALPHA16; slot <= TEXSLOT_ALPHA32; slot++) {
    const ColorFormat *f = &s->TextureFormats[slot].Format;
    WriteLogFormat("\t\t BIT:%u  ALPHA:%u  RED:%u  GREEN:%u  BLUE:%u ", (unsigned)f->ColorBitDepth,
                   (unsigned)f->AlphaBits, (unsigned)f->RedBits, (unsigned)f->GreenBits,
                   (unsigned)f->BlueBits);
    WriteLogFormat("\t\t ALPHA:%08x RED:%08x GREEN:%08x BLUE:%08x \n", (unsigned)f->AlphaBitmask,
                   (unsigned)f->RedBitmask, (unsigned)f->GreenBitmask, (unsigned)f->BlueBitmask);
  }
  UnindentLog();
}

/* ---- start and end ------------------------------------------------------- */

/* The device for a target of targetBits and its depth-buffer format, from
 * the Direct3D object: NULL, or the log line that says why there are none. */
static const char *D3D_ChooseDevice(int targetBits, D3DSysDevice *device,
                                    D3DSysPixelFormat *depthFormat) {
  D3DSysDevice devices[D3DSYS_MAX_LISTED];
  int count = D3DSys_ListDevices(devices, D3DSYS_MAX_LISTED);
  // Covers both an empty list and a failed listing, which returns -1.
  int chosen = count > 0 ? ChooseDirect3DDevice(devices, count, targetBits) : -1;
  if (chosen < 0) return "現在の画面モードで使用できる描画デバイスが見つかりませんでした\n";
  *device = devices[chosen];
  D3DSysPixelFormat formats[D3DSYS_MAX_LISTED];
  count = D3DSys_ListDepthFormats(formats, D3DSYS_MAX_LISTED);
  int depth = count > 0 ? ChooseDepthFormat(formats, count) : -1;
  if (depth < 0) return "使用可能なＺバッファが見つかりませんでした\n";
  *depthFormat = formats[depth];
  return NULL;
}

/* Asked before a full-screen start-up touches the display mode, so that a
 * machine without Direct3D goes to software mode after one mode change
 * instead of three (set, given back, set again), which a desktop does not
 * always follow in order. */
int Direct3DCanStart(int targetBits) {
  // An object that is already held counts as a yes, without checking devices again.
  if (D3DSys_HasObject()) return 1;
  if (D3DSys_GetObject() != 0) {
    WriteLog("Direct3Dオブジェクトの作成に失敗しました\n");
    return 0;
  }
  D3DSysDevice device;
  D3DSysPixelFormat depthFormat;
  const char *why = D3D_ChooseDevice(targetBits, &device, &depthFormat);
  // The object must go even after a good answer, since StartDirect3D refuses to run while one
  // exists. The reason is a string literal and stays valid for the log.
  D3DSys_ReleaseObject();
  if (why) WriteLog(why);
  return why == NULL;
}

// Each failure past the object's creation leaves through D3D_Fail, which releases what was
// acquired. Started is still 0 then.
int StartDirect3D(void) {
  Direct3DStateRecord *s = &Direct3DState;
  if (D3DSys_HasObject()) return -1;
  WriteLog("Direct3D 関連の初期化を行います\n");
  // These two are settings made before the start, so they are carried across the clearing of the
  // state.
  const int addressMode = s->AddressMode;
  const uint32_t sizeLimit = s->TextureSizeLimit;
  memset(s, 0, sizeof(*s));
  s->AddressMode = addressMode;
  s->TextureSizeLimit = sizeLimit;
  // Index 0 is a valid record, so the cleared state needs an explicit none.
  s->CurrentDevice = -1;

  WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n");
  if (D3DSys_GetObject() != 0) return WriteLog("Direct3Dオブジェクトの作成に失敗しました\n");
  WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得しました\n");

  const char *why = D3D_ChooseDevice(GetTargetColorBits(), &s->Device, &s->DepthFormat);
  if (why) return D3D_Fail(why, 0);
  s->DeviceType = s->Device.Type;

  void *surface = D3D_ScreenSurface();
  s->CurrentDevice = CreateDirect3DDevice(surface);
  if (s->CurrentDevice < 0) return D3D_Fail(NULL, 0);
  D3DSys_SetRenderTarget(surface);
  s->Devices[s->CurrentDevice].RenderTarget = surface;
  // CreateDirect3DDevice already did this but ignored the result; here, with the render target
  // set, a failure stops the start.
  if (D3DSys_SetInitialStates(D3D_AddressMode()) != 0) return D3D_Fail(NULL, 1);

  D3DSysPixelFormat formats[D3DSYS_MAX_LISTED];
  const int count = D3DSys_ListTextureFormats(formats, D3DSYS_MAX_LISTED);
  if (count < 0 ||
      ChooseTextureFormats(formats, count, &DisplayState.ScreenFormat, s->TextureFormats) != 0)
    return D3D_Fail("使用可能なテクスチャフォーマットが見つかりませんでした\n", 1);

  s->FrontTarget = 1;
  // Textures use one limit for both directions, so the smaller side counts: a maximum of 2048 by
  // 1024 gives 1024. A device that reports 0 gets the defaults below.
  uint32_t minSize = s->Device.MinTextureWidth < s->Device.MinTextureHeight
                         ? s->Device.MinTextureWidth
                         : s->Device.MinTextureHeight;
  uint32_t maxSize = s->Device.MaxTextureWidth < s->Device.MaxTextureHeight
                         ? s->Device.MaxTextureWidth
                         : s->Device.MaxTextureHeight;
  s->MinTextureSize = minSize ? minSize : (uint32_t)D3D_DEFAULT_MIN_TEXTURE;
  s->MaxTextureSize = maxSize ? maxSize : (uint32_t)D3D_DEFAULT_MAX_TEXTURE;
  s->ReadBackIndex[0] = s->ReadBackIndex[1] = -1;
  s->TargetUnusable = 0;
  D3D_LogFormats();
  WriteLog("Direct3D 関連の初期化は正常に終了しました\n");
  s->Started = 1;
  return 0;
}

// Also runs when the object was dropped by ReleaseDirect3DObject, since the records and Started
// still have to be cleared.
int EndDirect3D(void) {
  Direct3DStateRecord *s = &Direct3DState;
  /* Started without an object: released while a full screen was away. */
  if (!D3DSys_HasObject() && !s->Started) return -1;
  WriteLog("Direct3D 関連の終了処理を行います\n");
  EndSceneIfNeeded();
  s->FrontTarget = 0;
  /* The graphs (and with them every texture piece) ended before. */
  DeviceRecord *r = D3D_CurrentRecord();
  if (r) {
    // A device holds a reference to each bound texture, so the stages are emptied before it is
    // released.
    for (int stage = 0; stage < D3D_STAGES; stage++) D3DSys_SetTexture((uint32_t)stage, NULL);
    r->Texture = r->BlendTexture = NULL;
  }
  D3D_DeleteDevices();
  s->CurrentDevice = -1;
  D3DSys_ReleaseObject();
  WriteLog("Direct3D 関連の終了処理は正常に終了しました\n");
  s->Started = 0;
  return 0;
}

int Direct3DStarted(void) { return Direct3DState.Started; }

// Leaves Started, the formats and the device record as they are, because AcquireDirect3DObject
// rebuilds from them. Calling it twice is harmless.
int ReleaseDirect3DObject(void) {
  Direct3DStateRecord *s = &Direct3DState;
  if (!s->Started) return -1;
  if (D3DSys_HasDevice()) {
    /* The texture stores are released with the other graph stores right
     * after (the display's ReleaseSurfaceStores hook). */
    D3DSys_ReleaseDevice();
    WriteLog("Ｄｉｒｅｃｔ３Ｄデバイスを削除しました\n");
  }
  WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトを解放します\n");
  if (D3DSys_HasObject()) {
    D3DSys_ReleaseObject();
    WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトを解放しました\n");
  } else {
    WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトは既に解放されています\n");
  }
  return 0;
}

// Makes a new device for the existing record instead of starting from D3D_InitRecord, so the
// drawing states survive the rebuild. CreationSurface and RenderTarget must be up to date before
// the call.
static int RecreateDirect3DDevice(void) {
  Direct3DStateRecord *s = &Direct3DState;
  if (!D3DSys_HasObject() || s->CurrentDevice < 0) return -1;
  if (D3DSys_HasDevice()) return 0;
  DeviceRecord *r = &s->Devices[s->CurrentDevice];
  WriteLog("３Ｄデバイスを作成します... ");
  if (D3DSys_CreateDevice(s->DeviceType, r->CreationSurface) != 0)
    return WriteLog("３Ｄデバイスの作成に失敗しました\n");
  D3DSys_SetRenderState(D3DSYS_RS_DITHERENABLE, 0);
  WriteLog("３Ｄデバイスの作成に成功しました\n");
  /* Every cached state is written again; nothing is bound any more. */
  r->ReapplyStates = 1;
  // A new device already draws to its creation surface, so only a different target has to be set.
  if (r->RenderTarget && r->RenderTarget != r->CreationSurface)
    D3DSys_SetRenderTarget(r->RenderTarget);
  // Vertices waiting in the batch belonged to the old device and are dropped, not drawn. The new
  // device is outside a scene and has no textures bound.
  r->VertexCount = 0;
  r->InScene = 0;
  r->Texture = r->BlendTexture = NULL;
  memset(r->StageTextures, 0, sizeof(r->StageTextures));
  // The defaults go first and the cached states over them. The other way round, the defaults would
  // overwrite cached values such as the shade mode.
  D3DSys_SetInitialStates(r->AddressMode);
  ReapplyDeviceStates();
  r->ReapplyStates = 0;
  return 0;
}

// Does nothing and returns 0 when Direct3D was never started, so a rebuild in software mode can
// call it too.
int AcquireDirect3DObject(void) {
  Direct3DStateRecord *s = &Direct3DState;
  if (!s->Started) return 0;
  WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n");
  if (D3DSys_HasObject()) {
    WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトは既に取得されていますn");
    return 0;
  }
  if (D3DSys_GetObject() != 0) return WriteLog("Direct3Dオブジェクトの作成に失敗しました\n");
  WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトは正常に取得されました\n");
  if (s->CurrentDevice >= 0) {
    DeviceRecord *r = &s->Devices[s->CurrentDevice];
    // The rebuild may have replaced the surfaces, so the record's pointers are read afresh before
    // RecreateDirect3DDevice uses them. Without a separate target surface, drawing goes to the
    // screen surface.
    r->CreationSurface = D3D_ScreenSurface();
    r->RenderTarget = DisplayState.TargetSurface ? DisplayState.TargetSurface : r->CreationSurface;
  }
  return RecreateDirect3DDevice() < 0 ? -1 : 0;
}
