/*
 * display_win32.cpp - DirectDraw 7 and GDI for the display.
 *
 * Hardware mode keeps its screens and 2D graphs on DirectDraw surfaces,
 * which the portable code reaches through the DispSurf_ calls below. In
 * software mode the DirectDraw object exists only for the vertical-blank
 * queries; the back screen reaches the window through StretchDIBits /
 * SetDIBitsToDevice with a top-down BI_BITFIELDS description of the image.
 */
#include <windows.h>
#include <ddraw.h>

#include "../core/log.h"
#include "../window/window.h"
#include "display_sys.h"

// Wraps DirectDraw 7 and GDI behind plain functions that take opaque void pointers and mostly
// answer 0 or -1. One DirectDraw object and one clipper are held here for the whole program;
// DispSys_CreateObject must succeed first, because surfaces, palettes, the clipper and the mode
// calls all go through that object. Surfaces and palettes belong to the caller, who passes them
// back in for locks, blits, flips and release. The GDI path needs no DirectDraw object: it
// describes a memory image as a DIB and copies it to or from the main window's client area.
static IDirectDraw7 *sDirectDraw;
void DispSys_ReleaseClipper(void);

// Read afresh at each use, so a call sees whichever main window WindowState holds at that moment.
static HWND Disp_Window(void) { return (HWND)WindowState.MainWindow; }

// COM must already be initialised on the calling thread, or CoCreateInstance fails. On failure the
// result of WriteLog is passed on as the return code.
int DispSys_CreateObject(void) {
  WriteLog("DirectDraw オブジェクトの取得を行います....  ");
  IDirectDraw7 *dd = NULL;
  HRESULT hr = CoCreateInstance(CLSID_DirectDraw7, NULL,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                IID_IDirectDraw7, (void **)&dd);
  if (FAILED(hr) || !dd) return WriteLog("オブジェクトの取得に失敗しました\n");
  WriteLog("成功\n");
  WriteLog("引き続き初期化処理... ");
  // An object made through CoCreateInstance is not usable until Initialize has run; NULL selects
  // the active display driver.
  if (FAILED(dd->Initialize(NULL))) {
    dd->Release();
    return WriteLog("DirectDrawオブジェクトの初期化に失敗しました\n");
  }
  WriteLog("初期化に成功しました\n");
  // Stored only after Initialize has succeeded, so DispSys_HasObject never reports a half-made
  // object.
  sDirectDraw = dd;
  return 0;
}

int DispSys_DeviceIdentifier(char *name, int nameSize, char *description, int descriptionSize,
                             uint16_t version[4]) {
  DDDEVICEIDENTIFIER2 id;
  ZeroMemory(&id, sizeof(id));
  if (!sDirectDraw || nameSize <= 0 || descriptionSize <= 0 ||
      FAILED(sDirectDraw->GetDeviceIdentifier(&id, 0)))
    return -1;
  // Forces a terminator into both fixed-size fields before they are read as strings. lstrcpynA
  // then copies at most size - 1 characters and terminates, which is why sizes of 0 or less are
  // refused above.
  id.szDriver[sizeof(id.szDriver) - 1] = 0;
  id.szDescription[sizeof(id.szDescription) - 1] = 0;
  lstrcpynA(name, id.szDriver, nameSize);
  lstrcpynA(description, id.szDescription, descriptionSize);
  const uint64_t v = (uint64_t)id.liDriverVersion.QuadPart;
  // The shift runs 48, 32, 16, 0, so a version of 0x0004000500060007 comes out as 4, 5, 6, 7.
  for (int i = 0; i < 4; i++) version[i] = (uint16_t)(v >> (48 - 16 * i));
  return 0;
}

// The totals cover video memory only. On failure neither output is written.
int DispSys_DisplayMemory(uint32_t *total, uint32_t *available) {
  DDSCAPS2 caps;
  ZeroMemory(&caps, sizeof(caps));
  caps.dwCaps = DDSCAPS_VIDEOMEMORY;
  DWORD t = 0, f = 0;
  if (!sDirectDraw || FAILED(sDirectDraw->GetAvailableVidMem(&caps, &t, &f))) return -1;
  *total = t;
  *available = f;
  return 0;
}

void DispSys_ReleaseObject(void) {
  // The clipper was made from the DirectDraw object, so it goes first. Both pointers end up NULL,
  // which makes a second call harmless and lets DispSys_CreateObject start again.
  DispSys_ReleaseClipper();
  if (sDirectDraw) sDirectDraw->Release();
  sDirectDraw = NULL;
}

int DispSys_HasObject(void) { return sDirectDraw != NULL; }

void *DispSys_Object(void) { return sDirectDraw; }

int DispSys_HardwareScreensBuilt(void) { return 1; }

/* ---- cooperative level, display mode and format ----------------------- */

int DispSys_SetCooperativeLevel(int flags) {
  if (!sDirectDraw) return -1;
  HRESULT hr = sDirectDraw->SetCooperativeLevel(Disp_Window(), (DWORD)flags);
  if (hr == DD_OK) return 0;
  // These codes mean the window or the exclusive level is already set up, so a repeated
  // full-screen request passes. In window mode (8) they still count as failure.
  if (flags != 8 && (hr == DDERR_HWNDSUBCLASSED || hr == DDERR_HWNDALREADYSET ||
                     hr == DDERR_EXCLUSIVEMODEALREADYSET))
    return 0;
  return -1;
}

// A refresh of 0 leaves the rate to the driver.
int DispSys_SetDisplayMode(int width, int height, int bits, int refresh) {
  if (!sDirectDraw) return -1;
  return sDirectDraw->SetDisplayMode((DWORD)width, (DWORD)height, (DWORD)bits, (DWORD)refresh, 0) ==
                 DD_OK
             ? 0
             : -1;
}

int DispSys_RestoreDisplayMode(void) {
  return sDirectDraw && sDirectDraw->RestoreDisplayMode() == DD_OK ? 0 : -1;
}

int DispSys_ReadDisplayFormat(int *bitCount, uint32_t masks[4]) {
  if (!sDirectDraw) return -1;
  DDSURFACEDESC2 desc;
  ZeroMemory(&desc, sizeof(desc));
  desc.dwSize = sizeof(desc);
  if (sDirectDraw->GetDisplayMode(&desc) != DD_OK) return -1;
  const DDPIXELFORMAT &pf = desc.ddpfPixelFormat;
  *bitCount = (int)pf.dwRGBBitCount;
  // The alpha mask counts only when the format's flag says it has alpha; otherwise 0 is reported,
  // so callers can test the mask alone.
  masks[0] = (pf.dwFlags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0;
  masks[1] = pf.dwRBitMask;
  masks[2] = pf.dwGBitMask;
  masks[3] = pf.dwBBitMask;
  return 0;
}

/* ---- clipper -------------------------------------------------------------- */

static IDirectDrawClipper *sClipper;

int DispSys_CreateClipper(void) {
  if (!sDirectDraw) return -1;
  // A second call keeps the existing clipper, which stays bound to the window it was made with. To
  // bind another window, release it first.
  if (sClipper) return 0;
  IDirectDrawClipper *c = NULL;
  if (sDirectDraw->CreateClipper(0, &c, NULL) != DD_OK || !c) return -1;
  // SetHWnd makes DirectDraw follow the window's visible region by itself. A clipper that cannot
  // be bound is released at once, so sClipper is either NULL or ready for use.
  if (c->SetHWnd(0, Disp_Window()) != DD_OK) {
    c->Release();
    return -1;
  }
  sClipper = c;
  return 0;
}

void DispSys_ReleaseClipper(void) {
  if (sClipper) sClipper->Release();
  sClipper = NULL;
}

int DispSys_FlipToGdiSurface(void) {
  return sDirectDraw && sDirectDraw->FlipToGDISurface() == DD_OK ? 0 : -1;
}

// Reads exactly 256 entries. DDPCAPS_ALLOW256 makes all of them definable, where DirectDraw would
// otherwise keep 0 and 255 for black and white. The caller owns the result and gives it back
// through DispSys_ReleasePalette.
void *DispSys_CreatePalette(const uint8_t (*entries)[4]) {
  if (!sDirectDraw) return NULL;
  PALETTEENTRY colours[256];
  for (int i = 0; i < 256; i++) {
    colours[i].peRed = entries[i][0];
    colours[i].peGreen = entries[i][1];
    colours[i].peBlue = entries[i][2];
    colours[i].peFlags = entries[i][3];
  }
  IDirectDrawPalette *p = NULL;
  if (sDirectDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, colours, &p, NULL) != DD_OK)
    return NULL;
  return p;
}

// The surface must not be null, as it is used unchecked; a null palette detaches the current one.
int DispSys_SetSurfacePalette(void *surface, void *palette) {
  return ((IDirectDrawSurface7 *)surface)->SetPalette((IDirectDrawPalette *)palette) == DD_OK ? 0
                                                                                              : -1;
}

int DispSys_GetPaletteEntries(void *palette, uint8_t (*entries)[4]) {
  PALETTEENTRY colours[256];
  if (((IDirectDrawPalette *)palette)->GetEntries(0, 0, 256, colours) != DD_OK) return -1;
  for (int i = 0; i < 256; i++) {
    entries[i][0] = colours[i].peRed;
    entries[i][1] = colours[i].peGreen;
    entries[i][2] = colours[i].peBlue;
    entries[i][3] = colours[i].peFlags;
  }
  return 0;
}

void DispSys_ReleasePalette(void *palette) {
  if (palette) ((IDirectDrawPalette *)palette)->Release();
}

int DispSys_HasClipper(void) { return sClipper != NULL; }

// Switching on needs DispSys_CreateClipper to have succeeded first: while sClipper is NULL, on and
// off pass the same argument.
int DispSys_SetClipper(void *surface, int on) {
  IDirectDrawSurface7 *s = (IDirectDrawSurface7 *)surface;
  if (!s) return -1;
  return s->SetClipper(on ? sClipper : NULL) == DD_OK ? 0 : -1;
}

// Any answer but DD_OK gives -1, and that includes DirectDraw's report that a vertical blank is in
// progress.
int DispSys_ScanLine(void) {
  DWORD line = 0;
  if (!sDirectDraw || sDirectDraw->GetScanLine(&line) != DD_OK) return -1;
  return (int)line;
}

/* ---- surfaces ------------------------------------------------------------- */

static void Disp_FillPixelFormat(DDPIXELFORMAT *pf, const ColorFormat *f) {
  ZeroMemory(pf, sizeof(*pf));
  pf->dwSize = sizeof(*pf);
  // The alpha flag follows the mask: a 5-6-5 format with alpha mask 0 is described as plain RGB.
  pf->dwFlags = DDPF_RGB | (f->AlphaBitmask ? DDPF_ALPHAPIXELS : 0);
  pf->dwRGBBitCount = f->ColorBitDepth;
  pf->dwRBitMask = f->RedBitmask;
  pf->dwGBitMask = f->GreenBitmask;
  pf->dwBBitMask = f->BlueBitmask;
  pf->dwRGBAlphaBitMask = f->AlphaBitmask;
}

// Builds one descriptor per kind and returns a surface the caller must release, or NULL. Width and
// height are used only by the kinds that set DDSD_WIDTH; the two primary kinds take their size
// from the display mode.
void *DispSurf_Create(const DispSurfaceRequest *r) {
  if (!sDirectDraw) return NULL;
  DDSURFACEDESC2 desc;
  ZeroMemory(&desc, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS;
  DWORD caps = 0;
  switch (r->Kind) {
    case DISP_SURFACE_PRIMARY:
      caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
      break;
    case DISP_SURFACE_FLIPPING:
      // One back buffer is created together with the primary as a single complex surface;
      // DispSurf_BackBuffer fetches it afterwards.
      desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
      desc.dwBackBufferCount = 1;
      caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
      break;
    case DISP_SURFACE_ZBUFFER:
      desc.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
      caps = DDSCAPS_ZBUFFER;
      desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
      desc.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
      // Depth is fixed at 16 bits, with all of them used for z, so depth fill values run from 0 to
      // 0xFFFF.
      desc.ddpfPixelFormat.dwZBufferBitDepth = 16;
      desc.ddpfPixelFormat.dwZBitMask = 0xFFFF;
      break;
    case DISP_SURFACE_TEXTURE:
      if (!r->Format) return NULL;
      desc.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
      caps = DDSCAPS_TEXTURE;
      // SystemMemory wins over Device3D. Without either, the texture is managed: DirectDraw keeps
      // a system-memory copy and moves it to video memory when needed. That flag lives in dwCaps2,
      // so the later assignment to dwCaps does not disturb it.
      if (r->SystemMemory)
        caps |= DDSCAPS_SYSTEMMEMORY;
      else if (r->Device3D)
        caps |= DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
      else
        desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
      Disp_FillPixelFormat(&desc.ddpfPixelFormat, r->Format);
      break;
    default:
      desc.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
      caps = DDSCAPS_OFFSCREENPLAIN;
      if (r->SystemMemory) caps |= DDSCAPS_SYSTEMMEMORY;
      if (r->Device3D) caps |= DDSCAPS_3DDEVICE;
      // Without a format the plain surface takes the pixel format of the display.
      if (r->Format) {
        desc.dwFlags |= DDSD_PIXELFORMAT;
        Disp_FillPixelFormat(&desc.ddpfPixelFormat, r->Format);
      }
      break;
  }
  if (desc.dwFlags & DDSD_WIDTH) {
    desc.dwWidth = (DWORD)r->Width;
    desc.dwHeight = (DWORD)r->Height;
  }
  desc.ddsCaps.dwCaps = caps;
  IDirectDrawSurface7 *s = NULL;
  if (sDirectDraw->CreateSurface(&desc, &s, NULL) != DD_OK) return NULL;
  return s;
}

void DispSurf_Release(void *surface) {
  if (surface) ((IDirectDrawSurface7 *)surface)->Release();
}

// GetAttachedSurface adds a reference, so the returned back buffer needs its own DispSurf_Release.
void *DispSurf_BackBuffer(void *flipping) {
  IDirectDrawSurface7 *s = (IDirectDrawSurface7 *)flipping, *back = NULL;
  if (!s) return NULL;
  DDSCAPS2 caps;
  ZeroMemory(&caps, sizeof(caps));
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  if (s->GetAttachedSurface(&caps, &back) != DD_OK) return NULL;
  return back;
}

// A null surface or a failed query counts as not in video memory.
int DispSurf_InVideoMemory(void *surface) {
  IDirectDrawSurface7 *s = (IDirectDrawSurface7 *)surface;
  DDSCAPS2 caps;
  ZeroMemory(&caps, sizeof(caps));
  if (!s || s->GetCaps(&caps) != DD_OK) return 0;
  return (caps.dwCaps & DDSCAPS_VIDEOMEMORY) ? 1 : 0;
}

static RECT Disp_Rect(const RectInt *r) {
  RECT w;
  w.left = r->Left, w.top = r->Top, w.right = r->Right, w.bottom = r->Bottom;
  return w;
}

// A null rect locks the whole surface. With a rect, the returned pointer is at the rect's top left
// corner, not the surface's. Rows lie pitch bytes apart, which can be more than the width in
// bytes. After success DispSurf_Unlock must follow with the same rect; on failure the outputs are
// left alone.
int DispSurf_Lock(void *surface, const RectInt *rect, int writeOnly, void **pixels,
                  int32_t *pitch) {
  IDirectDrawSurface7 *s = (IDirectDrawSurface7 *)surface;
  if (!s) return -1;
  DDSURFACEDESC2 desc;
  ZeroMemory(&desc, sizeof(desc));
  desc.dwSize = sizeof(desc);
  RECT r;
  if (rect) r = Disp_Rect(rect);
  DWORD flags = DDLOCK_WAIT | (writeOnly ? DDLOCK_WRITEONLY : 0);
  if (s->Lock(rect ? &r : NULL, &desc, flags, NULL) != DD_OK) return -1;
  *pixels = desc.lpSurface;
  *pitch = (int32_t)desc.lPitch;
  return 0;
}

int DispSurf_Unlock(void *surface, const RectInt *rect) {
  IDirectDrawSurface7 *s = (IDirectDrawSurface7 *)surface;
  if (!s) return -1;
  RECT r;
  if (rect) r = Disp_Rect(rect);
  return s->Unlock(rect ? &r : NULL) == DD_OK ? 0 : -1;
}

int DispSurf_SetColorKey(void *surface, uint32_t key) {
  IDirectDrawSurface7 *s = (IDirectDrawSurface7 *)surface;
  if (!s) return -1;
  DDCOLORKEY k;
  // Low and high are equal, so exactly one colour is transparent. The key is a raw value in the
  // surface's own pixel format.
  k.dwColorSpaceLowValue = k.dwColorSpaceHighValue = key;
  return s->SetColorKey(DDCKEY_SRCBLT, &k) == DD_OK ? 0 : -1;
}

// Copies without stretching, and rect is required. DirectDraw refuses BltFast on a destination
// with a clipper attached; DispSurf_Blt is the call that honours one.
int DispSurf_BltFast(void *dest, int32_t x, int32_t y, void *src, const RectInt *rect, int srcKey) {
  IDirectDrawSurface7 *d = (IDirectDrawSurface7 *)dest;
  if (!d || !src) return -1;
  RECT r = Disp_Rect(rect);
  DWORD flags = DDBLTFAST_WAIT | (srcKey ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY);
  return d->BltFast((DWORD)x, (DWORD)y, (IDirectDrawSurface7 *)src, &r, flags) == DD_OK ? 0 : -1;
}

// A null rect means the whole surface. When the two rects differ in size the image is stretched.
int DispSurf_Blt(void *dest, const RectInt *destRect, void *src, const RectInt *srcRect) {
  IDirectDrawSurface7 *d = (IDirectDrawSurface7 *)dest;
  if (!d || !src) return -1;
  RECT dr, sr;
  if (destRect) dr = Disp_Rect(destRect);
  if (srcRect) sr = Disp_Rect(srcRect);
  return d->Blt(destRect ? &dr : NULL, (IDirectDrawSurface7 *)src, srcRect ? &sr : NULL, DDBLT_WAIT,
                NULL) == DD_OK
             ? 0
             : -1;
}

int DispSurf_Fill(void *surface, const RectInt *rect, uint32_t value, int wait) {
  IDirectDrawSurface7 *s = (IDirectDrawSurface7 *)surface;
  if (!s) return -1;
  DDBLTFX fx;
  ZeroMemory(&fx, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = value;
  RECT r;
  if (rect) r = Disp_Rect(rect);
  // Without wait, a busy blitter makes the call return -1 at once with nothing filled. The value
  // is a raw pixel in the surface's format.
  DWORD flags = DDBLT_COLORFILL | (wait ? DDBLT_WAIT : 0);
  return s->Blt(rect ? &r : NULL, NULL, NULL, flags, &fx) == DD_OK ? 0 : -1;
}

int DispSurf_DepthFill(void *surface, const RectInt *rect, uint32_t depth) {
  IDirectDrawSurface7 *s = (IDirectDrawSurface7 *)surface;
  if (!s) return -1;
  DDBLTFX fx;
  ZeroMemory(&fx, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwFillDepth = depth;
  RECT r;
  if (rect) r = Disp_Rect(rect);
  return s->Blt(rect ? &r : NULL, NULL, NULL, DDBLT_DEPTHFILL | DDBLT_WAIT, &fx) == DD_OK ? 0 : -1;
}

int DispSurf_GdiCopy(void *dest, int32_t x, int32_t y, void *src, const RectInt *rect) {
  IDirectDrawSurface7 *d = (IDirectDrawSurface7 *)dest, *s = (IDirectDrawSurface7 *)src;
  if (!d || !s) return -1;
  HDC dd = NULL, sd = NULL;
  if (d->GetDC(&dd) != DD_OK) return -1;
  if (s->GetDC(&sd) != DD_OK) {
    // The first DC must be given back even on this failure, since a surface stays locked while its
    // DC is out.
    d->ReleaseDC(dd);
    return -1;
  }
  // Right and Bottom are exclusive: Left 10 and Right 74 copy 64 columns.
  BOOL ok = BitBlt(dd, x, y, rect->Right - rect->Left, rect->Bottom - rect->Top, sd, rect->Left,
                   rect->Top, SRCCOPY);
  // GDI may batch the BitBlt, so it is flushed before the DCs and the surfaces under them are
  // given back.
  GdiFlush();
  s->ReleaseDC(sd);
  d->ReleaseDC(dd);
  return ok ? 0 : -1;
}

int DispSurf_AttachZBuffer(void *surface, void *zbuffer) {
  IDirectDrawSurface7 *s = (IDirectDrawSurface7 *)surface;
  if (!s || !zbuffer) return -1;
  return s->AddAttachedSurface((IDirectDrawSurface7 *)zbuffer) == DD_OK ? 0 : -1;
}

// Undoes DispSurf_AttachZBuffer, dropping the reference the attachment held; the caller's own
// reference to the z-buffer remains.
void DispSurf_DetachZBuffer(void *surface, void *zbuffer) {
  IDirectDrawSurface7 *s = (IDirectDrawSurface7 *)surface;
  if (s && zbuffer) s->DeleteAttachedSurface(0, (IDirectDrawSurface7 *)zbuffer);
}

int DispSurf_Flip(void *primary, int wait) {
  IDirectDrawSurface7 *s = (IDirectDrawSurface7 *)primary;
  if (!s) return -1;
  // DDFLIP_WAIT only retries while the hardware is busy and is set either way. The wait argument
  // decides about the blank: with 0, DDFLIP_NOVSYNC shows the new picture at once, which can tear.
  DWORD flags = DDFLIP_WAIT | (wait ? 0 : DDFLIP_NOVSYNC);
  return s->Flip(NULL, flags) == DD_OK ? 0 : -1;
}

// Only DDERR_SURFACELOST counts; a null surface or another error answers 0.
int DispSurf_IsLost(void *surface) {
  IDirectDrawSurface7 *s = (IDirectDrawSurface7 *)surface;
  return s && s->IsLost() == DDERR_SURFACELOST ? 1 : 0;
}

// Restore brings back the memory but not the pixels, so the contents must be drawn again.
int DispSurf_Restore(void *surface) {
  IDirectDrawSurface7 *s = (IDirectDrawSurface7 *)surface;
  return s && s->Restore() == DD_OK ? 0 : -1;
}

int DispSys_InVerticalBlank(void) {
  BOOL inBlank = FALSE;
  if (!sDirectDraw || FAILED(sDirectDraw->GetVerticalBlankStatus(&inBlank))) return -1;
  return inBlank ? 1 : 0;
}

int DispSys_WaitVerticalBlank(void) {
  if (!sDirectDraw) return -1;
  // Returns as the blank begins, leaving its whole length for drawing.
  return FAILED(sDirectDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, NULL)) ? -1 : 0;
}

int DispSys_DesktopColorBits(void) {
  HDC dc = GetDC(NULL);
  int bits = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(NULL, dc);
  return bits;
}

int DispSys_RefreshRate(void) {
  HWND w = Disp_Window();
  HDC dc = GetDC(w);
  int hz = GetDeviceCaps(dc, VREFRESH);
  ReleaseDC(w, dc);
  return hz;
}

int DispSys_ChangeDisplaySettings(int width, int height, int bits, int refresh, int fullscreen) {
  // A NULL mode returns to the desktop settings stored in the registry.
  if (width == 0) return ChangeDisplaySettingsA(NULL, 0) == DISP_CHANGE_SUCCESSFUL ? 0 : -1;
  DEVMODEA mode;
  ZeroMemory(&mode, sizeof(mode));
  mode.dmSize = sizeof(mode);
  mode.dmPelsWidth = (DWORD)width;
  mode.dmPelsHeight = (DWORD)height;
  mode.dmBitsPerPel = (DWORD)bits;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  // The frequency field is flagged only when a rate is given; otherwise the system picks the
  // default rate.
  if (refresh != 0) {
    mode.dmDisplayFrequency = (DWORD)refresh;
    mode.dmFields |= DM_DISPLAYFREQUENCY;
  }
  // CDS_FULLSCREEN marks the mode as temporary, so it is not kept as the desktop's setting.
  LONG r = ChangeDisplaySettingsA(&mode, fullscreen ? CDS_FULLSCREEN : 0);
  return r == DISP_CHANGE_SUCCESSFUL ? 0 : -1;
}

/* A top-down BI_BITFIELDS description of an image's pixels. */
struct DibInfo {
  BITMAPINFOHEADER Header;
  DWORD Masks[3];
};

static void Disp_Describe(DibInfo *info, const MEMIMG *image) {
  ZeroMemory(info, sizeof(*info));
  info->Header.biSize = sizeof(BITMAPINFOHEADER);
  // The width comes from the pitch so that GDI steps over row padding: a pitch of 1280 at 2 bytes
  // per pixel gives 640, even if the image is narrower. GDI takes DIB rows as multiples of 4
  // bytes, so the pitch must be one too.
  info->Header.biWidth = image->Pitch / GetMemImgBytesPerPixel(image);
  // A negative height tells GDI that the first row in memory is the top one.
  info->Header.biHeight = -image->Height;
  info->Header.biPlanes = 1;
  info->Header.biBitCount = (WORD)image->Format->ColorBitDepth;
  info->Header.biCompression = BI_BITFIELDS;
  info->Masks[0] = image->Format->RedBitmask;
  info->Masks[1] = image->Format->GreenBitmask;
  info->Masks[2] = image->Format->BlueBitmask;
}

// An unscaled copy with both corners at 0 goes through SetDIBitsToDevice; anything else is
// stretched. For the stretch the source row is flipped: Height 480, srcY 100 and h 50 give 330. No
// lines copied counts as failure.
int DispSys_ShowImage(const MEMIMG *image, int x, int y, int destW, int destH, int srcX, int srcY,
                      int w, int h) {
  HWND window = Disp_Window();
  if (!window || !image->Pixels) return -1;
  DibInfo info;
  Disp_Describe(&info, image);
  HDC dc = GetDC(window);
  int lines;
  if (destW == w && destH == h && x == 0 && y == 0 && srcX == 0 && srcY == 0) {
    lines = SetDIBitsToDevice(dc, 0, 0, (DWORD)w, (DWORD)h, 0, 0, 0, (UINT)h, image->Pixels,
                              (BITMAPINFO *)&info, DIB_RGB_COLORS);
  } else {
    /* Top-down DIBs take the source row counted from the image's bottom. */
    lines = StretchDIBits(dc, x, y, destW, destH, srcX, image->Height - (srcY + h), w, h,
                          image->Pixels, (BITMAPINFO *)&info, DIB_RGB_COLORS, SRCCOPY);
  }
  ReleaseDC(window, dc);
  return lines > 0 ? 0 : -1;
}

// Copies the client area into a temporary bitmap, then has GDI convert that into the image's own
// pixel format and rows.
int DispSys_ReadWindow(MEMIMG *image) {
  HWND window = Disp_Window();
  if (!window || !image->Pixels) return -1;
  HDC dc = GetDC(window);
  HDC memDc = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, image->Width, image->Height);
  HGDIOBJ old = SelectObject(memDc, bitmap);
  BitBlt(memDc, 0, 0, image->Width, image->Height, dc, 0, 0, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a DC, so the old one goes back first;
  // this also allows DeleteObject to free it.
  SelectObject(memDc, old);
  DibInfo info;
  Disp_Describe(&info, image);
  int lines = GetDIBits(memDc, bitmap, 0, (UINT)image->Height, image->Pixels, (BITMAPINFO *)&info,
                        DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memDc);
  ReleaseDC(window, dc);
  return lines > 0 ? 0 : -1;
}
