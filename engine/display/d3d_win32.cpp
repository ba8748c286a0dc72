/*
 * d3d_win32.cpp - Direct3D 7 for the display: the object from the
 * DirectDraw object, listing devices, depth and texture formats, and the
 * one device the engine uses. The choices are direct3d.cpp's.
 */
#include <windows.h>
#include <ddraw.h>
#include <d3d.h>
#include <string.h>

#include "d3d_sys.h"
#include "display_sys.h"

// Wraps one IDirect3D7 object and one IDirect3DDevice7 in plain functions that use the D3DSYS
// types, so the choosing code needs no DirectX headers. Both pointers are static and set the order
// of calls: the object comes first and can list devices and depth formats, then the device, which
// texture formats, states and drawing need. Functions that can fail return -1 for a missing
// pointer or a failed call, and otherwise 0 or a list count. The assertions tie the D3DSYS
// constants to the SDK's values, because the wrappers cast numbers straight through without a
// translation table.
static_assert(D3DSYS_PF_ALPHAPIXELS == DDPF_ALPHAPIXELS && D3DSYS_PF_ALPHA == DDPF_ALPHA &&
                  D3DSYS_PF_FOURCC == DDPF_FOURCC && D3DSYS_PF_RGB == DDPF_RGB &&
                  D3DSYS_PF_ZBUFFER == DDPF_ZBUFFER && D3DSYS_PF_LUMINANCE == DDPF_LUMINANCE &&
                  D3DSYS_PF_BUMPLUMINANCE == DDPF_BUMPLUMINANCE &&
                  D3DSYS_PF_BUMPDUDV == DDPF_BUMPDUDV,
              "pixel-format flags keep DirectDraw's values");
// RenderDepths is copied unchanged from the device description, and ChooseDirect3DDevice tests
// these bits in it.
static_assert(D3DSYS_DEPTH_16 == DDBD_16 && D3DSYS_DEPTH_32 == DDBD_32, "render depth bits");
static_assert(D3DSYS_TEXTURECAPS_POW2 == D3DPTEXTURECAPS_POW2 &&
                  D3DSYS_TEXTURECAPS_SQUAREONLY == D3DPTEXTURECAPS_SQUAREONLY,
              "texture caps");

// D3DSys_SetRenderState casts its number to D3DRENDERSTATETYPE, so an unequal value would quietly
// set a different state instead of failing.
static_assert(D3DSYS_RS_TEXTUREPERSPECTIVE == D3DRENDERSTATE_TEXTUREPERSPECTIVE &&
                  D3DSYS_RS_ZENABLE == D3DRENDERSTATE_ZENABLE &&
                  D3DSYS_RS_SHADEMODE == D3DRENDERSTATE_SHADEMODE &&
                  D3DSYS_RS_ZWRITEENABLE == D3DRENDERSTATE_ZWRITEENABLE &&
                  D3DSYS_RS_ALPHATESTENABLE == D3DRENDERSTATE_ALPHATESTENABLE &&
                  D3DSYS_RS_SRCBLEND == D3DRENDERSTATE_SRCBLEND &&
                  D3DSYS_RS_DESTBLEND == D3DRENDERSTATE_DESTBLEND &&
                  D3DSYS_RS_CULLMODE == D3DRENDERSTATE_CULLMODE &&
                  D3DSYS_RS_ZFUNC == D3DRENDERSTATE_ZFUNC &&
                  D3DSYS_RS_ALPHAREF == D3DRENDERSTATE_ALPHAREF &&
                  D3DSYS_RS_ALPHAFUNC == D3DRENDERSTATE_ALPHAFUNC &&
                  D3DSYS_RS_DITHERENABLE == D3DRENDERSTATE_DITHERENABLE &&
                  D3DSYS_RS_ALPHABLENDENABLE == D3DRENDERSTATE_ALPHABLENDENABLE &&
                  D3DSYS_RS_COLORKEYENABLE == D3DRENDERSTATE_COLORKEYENABLE &&
                  D3DSYS_RS_TEXTUREFACTOR == D3DRENDERSTATE_TEXTUREFACTOR &&
                  D3DSYS_RS_LIGHTING == D3DRENDERSTATE_LIGHTING,
              "render states");
static_assert(
    D3DSYS_TSS_COLOROP == D3DTSS_COLOROP && D3DSYS_TSS_COLORARG1 == D3DTSS_COLORARG1 &&
        D3DSYS_TSS_COLORARG2 == D3DTSS_COLORARG2 && D3DSYS_TSS_ALPHAOP == D3DTSS_ALPHAOP &&
        D3DSYS_TSS_ALPHAARG1 == D3DTSS_ALPHAARG1 && D3DSYS_TSS_ALPHAARG2 == D3DTSS_ALPHAARG2 &&
        D3DSYS_TSS_TEXCOORDINDEX == D3DTSS_TEXCOORDINDEX && D3DSYS_TSS_ADDRESS == D3DTSS_ADDRESS &&
        D3DSYS_TSS_MAGFILTER == D3DTSS_MAGFILTER && D3DSYS_TSS_MINFILTER == D3DTSS_MINFILTER,
    "texture-stage states");
static_assert(D3DSYS_TOP_DISABLE == D3DTOP_DISABLE && D3DSYS_TOP_SELECTARG1 == D3DTOP_SELECTARG1 &&
                  D3DSYS_TOP_SELECTARG2 == D3DTOP_SELECTARG2 &&
                  D3DSYS_TOP_MODULATE == D3DTOP_MODULATE &&
                  D3DSYS_TOP_MODULATE2X == D3DTOP_MODULATE2X &&
                  D3DSYS_TOP_MODULATE4X == D3DTOP_MODULATE4X && D3DSYS_TOP_ADD == D3DTOP_ADD &&
                  D3DSYS_TOP_SUBTRACT == D3DTOP_SUBTRACT,
              "stage operations");
static_assert(D3DSYS_TA_DIFFUSE == D3DTA_DIFFUSE && D3DSYS_TA_CURRENT == D3DTA_CURRENT &&
                  D3DSYS_TA_TEXTURE == D3DTA_TEXTURE && D3DSYS_TA_TFACTOR == D3DTA_TFACTOR &&
                  D3DSYS_TA_SPECULAR == D3DTA_SPECULAR,
              "stage arguments");
// One pair of filter values serves both magnification and minification, so it has to agree with
// both SDK enums.
static_assert(D3DSYS_FILTER_POINT == D3DTFG_POINT && D3DSYS_FILTER_LINEAR == D3DTFG_LINEAR &&
                  D3DSYS_FILTER_POINT == D3DTFN_POINT && D3DSYS_FILTER_LINEAR == D3DTFN_LINEAR,
              "filters");
static_assert(D3DSYS_BLEND_ZERO == D3DBLEND_ZERO && D3DSYS_BLEND_ONE == D3DBLEND_ONE &&
                  D3DSYS_BLEND_SRCCOLOR == D3DBLEND_SRCCOLOR &&
                  D3DSYS_BLEND_SRCALPHA == D3DBLEND_SRCALPHA &&
                  D3DSYS_BLEND_INVSRCALPHA == D3DBLEND_INVSRCALPHA &&
                  D3DSYS_BLEND_INVDESTCOLOR == D3DBLEND_INVDESTCOLOR,
              "blend factors");
static_assert(D3DSYS_CMP_GREATER == D3DCMP_GREATER &&
                  D3DSYS_CMP_GREATEREQUAL == D3DCMP_GREATEREQUAL,
              "comparisons");
static_assert(D3DSYS_PT_TRIANGLELIST == D3DPT_TRIANGLELIST &&
                  D3DSYS_PT_TRIANGLESTRIP == D3DPT_TRIANGLESTRIP,
              "primitives");
// These codes must also match the vertex structs in direct3d.h. A box vertex is 16 + 4 = 20 bytes,
// a textured one adds one coordinate pair for 28, and a blend one has a specular colour and two
// pairs for 40. Change a struct and its code together.
static_assert(D3DSYS_FVF_BOX == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE) &&
                  D3DSYS_FVF_TEXTURED == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1) &&
                  D3DSYS_FVF_BLEND ==
                      (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2),
              "vertex formats");
static_assert(D3DSYS_TRANSFORM_WORLD == D3DTRANSFORMSTATE_WORLD &&
                  D3DSYS_TRANSFORM_VIEW == D3DTRANSFORMSTATE_VIEW &&
                  D3DSYS_TRANSFORM_PROJECTION == D3DTRANSFORMSTATE_PROJECTION,
              "transforms");

// Owned reference, null when there is no object. It comes from QueryInterface, so
// D3DSys_ReleaseObject has to give it back.
static IDirect3D7 *sD3D;
// Owned reference to the single device, null when there is none. Surfaces passed to the functions
// below stay the caller's.
static IDirect3DDevice7 *sDevice;

// Calling this again with an object present returns 0 and takes no second reference, so one
// release is enough. Without a DirectDraw object to query it fails.
int D3DSys_GetObject(void) {
  IDirectDraw7 *dd = (IDirectDraw7 *)DispSys_Object();
  if (!dd || sD3D) return sD3D ? 0 : -1;
  return dd->QueryInterface(IID_IDirect3D7, (void **)&sD3D) == DD_OK && sD3D ? 0 : -1;
}

// The pointer is cleared after the release, which makes a repeated call harmless and lets
// D3DSys_GetObject fetch a new object.
void D3DSys_ReleaseObject(void) {
  if (sD3D) sD3D->Release();
  sD3D = NULL;
}

int D3DSys_HasObject(void) { return sD3D != NULL; }

// Copies the fields without interpreting them. The mask fields are unions as well, so for a depth
// format they don't hold colour masks; look at Flags before reading them.
static void D3D_ReadFormat(D3DSysPixelFormat *out, const DDPIXELFORMAT *pf) {
  out->Flags = pf->dwFlags;
  out->FourCC = pf->dwFourCC;
  out->BitCount = pf->dwRGBBitCount; /* dwZBufferBitDepth shares the field */
  out->RedMask = pf->dwRBitMask;
  out->GreenMask = pf->dwGBitMask;
  out->BlueMask = pf->dwBBitMask;
  out->AlphaMask = pf->dwRGBAlphaBitMask;
}

// Cursor handed through the enumeration's context pointer: the caller's array, the entries filled
// so far and its capacity. The callback knows the element type of Items.
struct D3DList {
  void *Items;
  int Count, Max;
};

static HRESULT CALLBACK D3D_DeviceCallback(LPSTR description, LPSTR name, LPD3DDEVICEDESC7 desc,
                                           LPVOID context) {
  (void)description;
  D3DList *list = (D3DList *)context;
  // A full array ends the enumeration, so Count never exceeds Max and later entries are dropped.
  if (list->Count >= list->Max) return D3DENUMRET_CANCEL;
  // The cast binds before the addition, so Count steps in whole D3DSysDevice elements; the entry
  // is claimed as it is filled.
  D3DSysDevice *d = (D3DSysDevice *)list->Items + list->Count++;
  // A device that is neither of the two hardware types below keeps Type 0, and a missing name
  // stays an empty string.
  memset(d, 0, sizeof(*d));
  if (IsEqualGUID(desc->deviceGUID, IID_IDirect3DTnLHalDevice))
    d->Type = D3DSYS_DEVICE_TNLHAL;
  else if (IsEqualGUID(desc->deviceGUID, IID_IDirect3DHALDevice))
    d->Type = D3DSYS_DEVICE_HAL;
  // A mask of DDBD bits, not a number of bits: a device can offer 16 and 32 at once.
  d->RenderDepths = desc->dwDeviceRenderBitDepth;
  d->MinTextureWidth = desc->dwMinTextureWidth;
  d->MinTextureHeight = desc->dwMinTextureHeight;
  d->MaxTextureWidth = desc->dwMaxTextureWidth;
  d->MaxTextureHeight = desc->dwMaxTextureHeight;
  d->TextureCaps = desc->dpcTriCaps.dwTextureCaps;
  // lstrcpynA counts the terminator in the size, so a long name is cut and still ends in a zero.
  if (name) lstrcpynA(d->Name, name, sizeof(d->Name));
  return D3DENUMRET_OK;
}

// Returns the number of entries written, which may be 0, or -1 without an object or when the
// enumeration fails. Callers therefore test for more than 0.
int D3DSys_ListDevices(D3DSysDevice *devices, int max) {
  if (!sD3D) return -1;
  D3DList list = {devices, 0, max};
  return sD3D->EnumDevices(D3D_DeviceCallback, &list) == D3D_OK ? list.Count : -1;
}

// Shared by the depth and texture listings, since both enumerate DDPIXELFORMAT and fill
// D3DSysPixelFormat entries.
static HRESULT CALLBACK D3D_FormatCallback(LPDDPIXELFORMAT pf, LPVOID context) {
  D3DList *list = (D3DList *)context;
  if (list->Count >= list->Max) return D3DENUMRET_CANCEL;
  D3D_ReadFormat((D3DSysPixelFormat *)list->Items + list->Count++, pf);
  return D3DENUMRET_OK;
}

// Asks for the depth formats of the plain HAL device, whichever device type was chosen.
int D3DSys_ListDepthFormats(D3DSysPixelFormat *formats, int max) {
  if (!sD3D) return -1;
  D3DList list = {formats, 0, max};
  return sD3D->EnumZBufferFormats(IID_IDirect3DHALDevice, D3D_FormatCallback, &list) == D3D_OK
             ? list.Count
             : -1;
}

// An existing device is refused rather than replaced, so callers must release it first. A type
// other than D3DSYS_DEVICE_TNLHAL gets the plain HAL device.
int D3DSys_CreateDevice(int type, void *surface) {
  if (!sD3D || !surface || sDevice) return -1;
  REFCLSID guid = type == D3DSYS_DEVICE_TNLHAL ? IID_IDirect3DTnLHalDevice : IID_IDirect3DHALDevice;
  return sD3D->CreateDevice(guid, (IDirectDrawSurface7 *)surface, &sDevice) == D3D_OK && sDevice
             ? 0
             : -1;
}

void D3DSys_ReleaseDevice(void) {
  if (sDevice) sDevice->Release();
  sDevice = NULL;
}

int D3DSys_HasDevice(void) { return sDevice != NULL; }

// Unlike the depth formats, these come from the device itself, so the list can only be read after
// D3DSys_CreateDevice.
int D3DSys_ListTextureFormats(D3DSysPixelFormat *formats, int max) {
  if (!sDevice) return -1;
  D3DList list = {formats, 0, max};
  return sDevice->EnumTextureFormats(D3D_FormatCallback, &list) == D3D_OK ? list.Count : -1;
}

int D3DSys_SetRenderTarget(void *surface) {
  if (!sDevice || !surface) return -1;
  return sDevice->SetRenderTarget((IDirectDrawSurface7 *)surface, 0) == D3D_OK ? 0 : -1;
}

// Puts a new device into a known state. Only the address mode of stage 0 decides the result;
// failures in the higher stages or in the render states are ignored.
int D3DSys_SetInitialStates(int addressMode) {
  if (!sDevice) return -1;
  int result = 0;
  // The test runs before the decrement, so the unsigned counter visits 3, 2, 1, 0 and stops
  // without wrapping round.
  for (DWORD stage = 4; stage-- > 0;) {
    HRESULT hr = sDevice->SetTextureStageState(stage, D3DTSS_ADDRESS, (DWORD)addressMode);
    if (stage == 0 && hr != D3D_OK) result = -1;
    sDevice->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTFG_POINT);
    sDevice->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTFN_POINT);
  }
  sDevice->SetRenderState(D3DRENDERSTATE_COLORKEYBLENDENABLE, FALSE);
  sDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  sDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  sDevice->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, FALSE);
  sDevice->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
  sDevice->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, FALSE);
  sDevice->SetRenderState(D3DRENDERSTATE_DITHERENABLE, FALSE);
  return result;
}

int D3DSys_BeginScene(void) { return sDevice && sDevice->BeginScene() == D3D_OK ? 0 : -1; }
int D3DSys_EndScene(void) { return sDevice && sDevice->EndScene() == D3D_OK ? 0 : -1; }

int D3DSys_SetRenderState(uint32_t state, uint32_t value) {
  return sDevice && sDevice->SetRenderState((D3DRENDERSTATETYPE)state, value) == D3D_OK ? 0 : -1;
}

int D3DSys_SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  return sDevice && sDevice->SetTextureStageState(stage, (D3DTEXTURESTAGESTATETYPE)type, value) ==
                        D3D_OK
             ? 0
             : -1;
}

// A null surface unbinds the stage, which EndDirect3D relies on.
int D3DSys_SetTexture(uint32_t stage, void *surface) {
  return sDevice && sDevice->SetTexture(stage, (IDirectDrawSurface7 *)surface) == D3D_OK ? 0 : -1;
}

int D3DSys_SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minZ,
                       float maxZ) {
  if (!sDevice) return -1;
  D3DVIEWPORT7 vp = {x, y, width, height, minZ, maxZ};
  return sDevice->SetViewport(&vp) == D3D_OK ? 0 : -1;
}

// The matrix is 16 floats in D3DMATRIX's order, _11 to _14 first. It is copied as it stands, with
// no transposing.
int D3DSys_SetTransform(int kind, const float matrix[16]) {
  if (!sDevice) return -1;
  D3DMATRIX m;
  memcpy(&m, matrix, sizeof(m));
  return sDevice->SetTransform((D3DTRANSFORMSTATETYPE)kind, &m) == D3D_OK ? 0 : -1;
}

// The count is in vertices, not primitives: 6 vertices of a triangle list draw two triangles. The
// cast drops const only because the interface takes a plain pointer.
int D3DSys_DrawPrimitive(int type, uint32_t fvf, const void *vertices, uint32_t count) {
  if (!sDevice) return -1;
  return sDevice->DrawPrimitive((D3DPRIMITIVETYPE)type, fvf, (void *)vertices, count, 0) == D3D_OK
             ? 0
             : -1;
}

int D3DSys_DrawIndexedPrimitive(int type, uint32_t fvf, const void *vertices, uint32_t count,
                                const uint16_t *indices, uint32_t indexCount) {
  if (!sDevice) return -1;
  return sDevice->DrawIndexedPrimitive((D3DPRIMITIVETYPE)type, fvf, (void *)vertices, count,
                                       (WORD *)indices, indexCount, 0) == D3D_OK
             ? 0
             : -1;
}

// Copies a rectangle of src to the point x, y in dest. The rectangle is left, top, right, bottom,
// so a 32 by 16 piece at the origin is 0, 0, 32, 16.
int D3DSys_Load(void *dest, int32_t x, int32_t y, void *src, const int32_t rect[4]) {
  if (!sDevice) return -1;
  POINT at = {x, y};
  RECT r = {rect[0], rect[1], rect[2], rect[3]};
  HRESULT hr = sDevice->Load((IDirectDrawSurface7 *)dest, &at, (IDirectDrawSurface7 *)src, &r, 0);
  // A busy surface gets its own result, 1, so that a caller can tell it from a real failure.
  if (hr == DDERR_SURFACEBUSY) return 1;
  return hr == D3D_OK ? 0 : -1;
}
