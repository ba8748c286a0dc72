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

static_assert(D3DSYS_PF_ALPHAPIXELS == DDPF_ALPHAPIXELS && D3DSYS_PF_ALPHA == DDPF_ALPHA &&
                  D3DSYS_PF_FOURCC == DDPF_FOURCC && D3DSYS_PF_RGB == DDPF_RGB &&
                  D3DSYS_PF_ZBUFFER == DDPF_ZBUFFER && D3DSYS_PF_LUMINANCE == DDPF_LUMINANCE &&
                  D3DSYS_PF_BUMPLUMINANCE == DDPF_BUMPLUMINANCE &&
                  D3DSYS_PF_BUMPDUDV == DDPF_BUMPDUDV,
              "pixel-format flags keep DirectDraw's values");
static_assert(D3DSYS_DEPTH_16 == DDBD_16 && D3DSYS_DEPTH_32 == DDBD_32, "render depth bits");
static_assert(D3DSYS_TEXTURECAPS_POW2 == D3DPTEXTURECAPS_POW2 &&
                  D3DSYS_TEXTURECAPS_SQUAREONLY == D3DPTEXTURECAPS_SQUAREONLY,
              "texture caps");

static IDirect3D7 *sD3D;
static IDirect3DDevice7 *sDevice;

int D3DSys_GetObject(void) {
  IDirectDraw7 *dd = (IDirectDraw7 *)DispSys_Object();
  if (!dd || sD3D) return sD3D ? 0 : -1;
  return dd->QueryInterface(IID_IDirect3D7, (void **)&sD3D) == DD_OK && sD3D ? 0 : -1;
}

void D3DSys_ReleaseObject(void) {
  if (sD3D) sD3D->Release();
  sD3D = NULL;
}

int D3DSys_HasObject(void) { return sD3D != NULL; }

static void D3D_ReadFormat(D3DSysPixelFormat *out, const DDPIXELFORMAT *pf) {
  out->Flags = pf->dwFlags;
  out->FourCC = pf->dwFourCC;
  out->BitCount = pf->dwRGBBitCount; /* dwZBufferBitDepth shares the field */
  out->RedMask = pf->dwRBitMask;
  out->GreenMask = pf->dwGBitMask;
  out->BlueMask = pf->dwBBitMask;
  out->AlphaMask = pf->dwRGBAlphaBitMask;
}

struct D3DList {
  void *Items;
  int Count, Max;
};

static HRESULT CALLBACK D3D_DeviceCallback(LPSTR description, LPSTR name, LPD3DDEVICEDESC7 desc,
                                           LPVOID context) {
  (void)description;
  D3DList *list = (D3DList *)context;
  if (list->Count >= list->Max) return D3DENUMRET_CANCEL;
  D3DSysDevice *d = (D3DSysDevice *)list->Items + list->Count++;
  memset(d, 0, sizeof(*d));
  if (IsEqualGUID(desc->deviceGUID, IID_IDirect3DTnLHalDevice))
    d->Type = D3DSYS_DEVICE_TNLHAL;
  else if (IsEqualGUID(desc->deviceGUID, IID_IDirect3DHALDevice))
    d->Type = D3DSYS_DEVICE_HAL;
  d->RenderDepths = desc->dwDeviceRenderBitDepth;
  d->MinTextureWidth = desc->dwMinTextureWidth;
  d->MinTextureHeight = desc->dwMinTextureHeight;
  d->MaxTextureWidth = desc->dwMaxTextureWidth;
  d->MaxTextureHeight = desc->dwMaxTextureHeight;
  d->TextureCaps = desc->dpcTriCaps.dwTextureCaps;
  if (name) lstrcpynA(d->Name, name, sizeof(d->Name));
  return D3DENUMRET_OK;
}

int D3DSys_ListDevices(D3DSysDevice *devices, int max) {
  if (!sD3D) return -1;
  D3DList list = {devices, 0, max};
  return sD3D->EnumDevices(D3D_DeviceCallback, &list) == D3D_OK ? list.Count : -1;
}

static HRESULT CALLBACK D3D_FormatCallback(LPDDPIXELFORMAT pf, LPVOID context) {
  D3DList *list = (D3DList *)context;
  if (list->Count >= list->Max) return D3DENUMRET_CANCEL;
  D3D_ReadFormat((D3DSysPixelFormat *)list->Items + list->Count++, pf);
  return D3DENUMRET_OK;
}

int D3DSys_ListDepthFormats(D3DSysPixelFormat *formats, int max) {
  if (!sD3D) return -1;
  D3DList list = {formats, 0, max};
  return sD3D->EnumZBufferFormats(IID_IDirect3DHALDevice, D3D_FormatCallback, &list) == D3D_OK
             ? list.Count
             : -1;
}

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

int D3DSys_ListTextureFormats(D3DSysPixelFormat *formats, int max) {
  if (!sDevice) return -1;
  D3DList list = {formats, 0, max};
  return sDevice->EnumTextureFormats(D3D_FormatCallback, &list) == D3D_OK ? list.Count : -1;
}

int D3DSys_SetRenderTarget(void *surface) {
  if (!sDevice || !surface) return -1;
  return sDevice->SetRenderTarget((IDirectDrawSurface7 *)surface, 0) == D3D_OK ? 0 : -1;
}

int D3DSys_SetInitialStates(int addressMode) {
  if (!sDevice) return -1;
  int result = 0;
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
