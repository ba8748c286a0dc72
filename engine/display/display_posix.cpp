/*
 * display_posix.cpp - the display platform on a headless machine.
 *
 * There is no window and no display device: the object stands in as
 * created and every display mode is taken, so the portable start-up runs
 * unchanged; the vertical blank is never reported (pacing falls to the clock), and showing or
 * reading the window does nothing. Tests count the presentations through DispSys_ShownCount.
 *
 * A test can switch on a stand-in device (DispSys_SetHeadlessDevice): its
 * surfaces are blocks of memory in the display's format, blits and fills
 * are plain loops, and a fixed Direct3D device lists the usual formats. The
 * portable hardware paths then run natively; nothing is shown.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../window/window.h"
#include "d3d_sys.h"
#include "display_sys.h"

static int sObject;
static int sShown;

int DispSys_CreateObject(void) {
  sObject = 1;
  return 0;
}
void DispSys_ReleaseObject(void) { sObject = 0; }
/* The stand-in reports itself as a driver with 32 MB of display memory. */
int DispSys_DeviceIdentifier(char *name, int nameSize, char *description, int descriptionSize,
                             uint16_t version[4]) {
  if (!sObject || nameSize <= 0 || descriptionSize <= 0) return -1;
  snprintf(name, (size_t)nameSize, "%s", "standin.drv");
  snprintf(description, (size_t)descriptionSize, "%s", "Zemlo stand-in display");
  version[0] = 1, version[1] = 2, version[2] = 3, version[3] = 4;
  return 0;
}
// Fixed figures, 32 MB in total with 24 MB free, whatever surfaces exist. Both outputs stay
// untouched when there is no object.
int DispSys_DisplayMemory(uint32_t *total, uint32_t *available) {
  if (!sObject) return -1;
  *total = 32u << 20;
  *available = 24u << 20;
  return 0;
}
int DispSys_HasObject(void) { return sObject; }
int DispSys_InVerticalBlank(void) { return -1; }
int DispSys_WaitVerticalBlank(void) { return 0; }
int DispSys_DesktopColorBits(void) { return 32; }
int DispSys_RefreshRate(void) { return 0; }
/* A headless display takes any mode unless a test gave it a list. */
static const int (*sModes)[3];
static int sModeCount;

// Only the pointer is kept, so the caller's list must outlive its use here. Each entry is width,
// height, bits; a null list brings back the rule that any mode is taken.
void DispSys_SetHeadlessModes(const int (*modes)[3], int count) {
  sModes = modes;
  sModeCount = count;
}

// Width 0 succeeds even when a list is set, so giving the mode back cannot be refused. Otherwise
// width, height and bits must all match one entry: with only {640, 480, 16} listed, 640 x 480 x 32
// returns -1. The refresh rate plays no part in the match.
int DispSys_ChangeDisplaySettings(int width, int height, int bits, int, int) {
  if (width == 0 || !sModes) return 0;
  for (int i = 0; i < sModeCount; i++)
    if (sModes[i][0] == width && sModes[i][1] == height && sModes[i][2] == bits) return 0;
  return -1;
}

// Counts the call without looking at the image. Flips and blits to the primary surface do not pass
// through here, so they leave the count alone.
int DispSys_ShowImage(const MEMIMG *, int, int, int, int, int, int, int, int) {
  sShown++;
  return 0;
}
int DispSys_ReadWindow(MEMIMG *) { return -1; }
int DispSys_ShownCount(void) { return sShown; }

/* ---- the stand-in device ----------------------------------------------- */

static struct {
  // On gates the surfaces, the clipper and the cooperative level; Direct3D decides whether a
  // Direct3D object can be had on top of that.
  int On, Direct3D;
  ColorFormat Format;
  // These are flags and not counts, so one release ends the thing however often it was created.
  int Clipper, D3DObject, Device;
  void *ClippedSurface; /* the surface the clipper is on */
  int GdiFlips;
} sHead;

// The format is copied, so the caller's may go away afterwards. Null switches the device off but
// leaves the old format and any live surfaces in place; surfaces made earlier keep their own
// format when a new one is set.
void DispSys_SetHeadlessDevice(const ColorFormat *displayFormat, int direct3d) {
  sHead.On = displayFormat != NULL;
  sHead.Direct3D = direct3d;
  if (displayFormat) sHead.Format = *displayFormat;
}

void *DispSys_Object(void) { return sObject ? &sHead : NULL; }
int DispSys_HardwareScreensBuilt(void) { return sHead.On; }
int DispSys_SetCooperativeLevel(int) { return sObject && sHead.On ? 0 : -1; }
static int sModeSets;
int DispSys_HeadlessModeSets(void) { return sModeSets; }

// The counter goes up before the mode is checked, so refused modes count as well. The answer comes
// from the same list that ChangeDisplaySettings uses.
int DispSys_SetDisplayMode(int width, int height, int bits, int refresh) {
  sModeSets++;
  return DispSys_ChangeDisplaySettings(width, height, bits, refresh, 1);
}
int DispSys_RestoreDisplayMode(void) { return 0; }

// The masks come back in the order alpha, red, green, blue. Nothing is written on failure, and the
// object need not exist, only the device.
int DispSys_ReadDisplayFormat(int *bitCount, uint32_t masks[4]) {
  if (!sHead.On) return -1;
  *bitCount = sHead.Format.ColorBitDepth;
  masks[0] = sHead.Format.AlphaBitmask;
  masks[1] = sHead.Format.RedBitmask;
  masks[2] = sHead.Format.GreenBitmask;
  masks[3] = sHead.Format.BlueBitmask;
  return 0;
}

int DispSys_CreateClipper(void) {
  if (!sObject || !sHead.On) return -1;
  sHead.Clipper = 1;
  return 0;
}
void DispSys_ReleaseClipper(void) {
  sHead.Clipper = 0;
  sHead.ClippedSurface = NULL;
}

int DispSys_FlipToGdiSurface(void) {
  if (!DispSys_HasObject()) return -1;
  sHead.GdiFlips++;
  return 0;
}

int DispSys_GdiFlipCount(void) { return sHead.GdiFlips; }

/* The stand-in palette: its entries, as DirectDraw keeps them. */
struct HeadPalette {
  uint8_t Entries[256][4];
};

// Copies all 256 entries of four bytes, 1024 bytes in all, so the caller's table must be full
// size. The result is owned by the caller until DispSys_ReleasePalette.
void *DispSys_CreatePalette(const uint8_t (*entries)[4]) {
  if (!DispSys_HasObject()) return NULL;
  HeadPalette *p = (HeadPalette *)calloc(1, sizeof(HeadPalette));
  if (p) memcpy(p->Entries, entries, sizeof(p->Entries));
  return p;
}

// Checks the two pointers only; the palette is not remembered on the surface, so pixels and copies
// are unaffected by it.
int DispSys_SetSurfacePalette(void *surface, void *palette) { return surface && palette ? 0 : -1; }

int DispSys_GetPaletteEntries(void *palette, uint8_t (*entries)[4]) {
  memcpy(entries, ((HeadPalette *)palette)->Entries, sizeof(((HeadPalette *)palette)->Entries));
  return 0;
}

void DispSys_ReleasePalette(void *palette) { free(palette); }
int DispSys_HasClipper(void) { return sHead.Clipper; }
// One surface at most carries the clipper: turning it on for a second takes it from the first.
// Turning it off for a surface that does not carry it changes nothing, so a late call cannot strip
// the current one.
int DispSys_SetClipper(void *surface, int on) {
  if (!surface) return -1;
  if (on)
    sHead.ClippedSurface = surface;
  else if (sHead.ClippedSurface == surface)
    sHead.ClippedSurface = NULL;
  return 0;
}

int DispSys_ClipperOn(void *surface) { return surface && sHead.ClippedSurface == surface; }
int DispSys_ScanLine(void) { return -1; }

// A block of pixels with its layout. Surfaces are reference counted and linked into sSurfaces from
// creation until the last release.
struct HeadSurface {
  int Kind;
  int32_t Width, Height, Pitch;
  ColorFormat Format;
  uint8_t *Pixels;
  // Compared with the whole stored pixel value, spare bits included, so an X8R8G8B8 pixel with a
  // non-zero X byte does not match a key whose X byte is 0.
  uint32_t Key;
  int HasKey, Video;
  int Lost; /* refuses every use until restored, as DDERR_SURFACELOST */
  int References;
  // The back buffer of a flipping primary, null for other kinds. The primary holds one reference
  // to it.
  HeadSurface *Back;
  HeadSurface *Next, *Previous; /* every live surface, for losing them all */
};

static HeadSurface *sSurfaces;

/* What a restored surface holds: not the pixels it had. */
enum { HEAD_RESTORED_BYTE = 0x5A };

// Marks surfaces in video memory, and primaries wherever they lie, as lost. Their pixels stay in
// place until DispSurf_Restore overwrites them; system-memory surfaces and textures not made for
// the device survive.
void DispSys_LoseHeadlessSurfaces(void) {
  for (HeadSurface *s = sSurfaces; s; s = s->Next)
    if (s->Video || s->Kind == DISP_SURFACE_PRIMARY || s->Kind == DISP_SURFACE_FLIPPING)
      s->Lost = 1;
}

// Returns a zero-filled surface with one reference, or null with nothing left allocated. Primary
// kinds take the desktop's size where it is known, in place of the requested one.
void *DispSurf_Create(const DispSurfaceRequest *r) {
  if (!sObject || !sHead.On) return NULL;
  int32_t w = r->Width, h = r->Height;
  if (r->Kind == DISP_SURFACE_PRIMARY || r->Kind == DISP_SURFACE_FLIPPING) {
    /* The primary stands for the desktop: any size is fine for a test. */
    if (WindowState.DesktopWidth > 0) w = WindowState.DesktopWidth;
    if (WindowState.DesktopHeight > 0) h = WindowState.DesktopHeight;
  }
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return NULL;
  HeadSurface *s = (HeadSurface *)calloc(1, sizeof(HeadSurface));
  if (!s) return NULL;
  s->Kind = r->Kind;
  s->References = 1;
  s->Width = w, s->Height = h;
  // A texture has no default layout, unlike the other kinds, which fall back to the display's
  // format or, for depth, a fixed 16-bit one.
  if (r->Kind == DISP_SURFACE_TEXTURE && !r->Format) {
    free(s);
    return NULL;
  }
  if (r->Kind == DISP_SURFACE_ZBUFFER)
    SetFormatFromMasks(&s->Format, 16, 0xFFFF, 0, 0, 0);
  else
    s->Format = r->Format ? *r->Format : sHead.Format;
  // Rows are padded to a multiple of 8 bytes: 5 pixels of 2 bytes make 10, and (10 + 7) & ~7 gives
  // 16. Code that walks rows must therefore use the pitch and not width times pixel size.
  s->Pitch = (w * s->Format.BytesPerPixel + 7) & ~7;
  s->Pixels = (uint8_t *)calloc((size_t)s->Pitch * h, 1);
  s->Video = r->Kind == DISP_SURFACE_TEXTURE ? r->Device3D : !r->SystemMemory;
  if (!s->Pixels) {
    free(s);
    return NULL;
  }
  // The surface joins the list before its back buffer is made, because the failure path below
  // calls DispSurf_Release, which unlinks it.
  s->Next = sSurfaces;
  if (sSurfaces) sSurfaces->Previous = s;
  sSurfaces = s;
  if (r->Kind == DISP_SURFACE_FLIPPING) {
    // The back buffer gets the primary's final size and the same format, which DispSurf_Flip
    // relies on when it swaps pixel blocks. Its kind is changed to off-screen, so the recursive
    // call makes no further back buffer.
    DispSurfaceRequest back = *r;
    back.Kind = DISP_SURFACE_OFFSCREEN;
    back.Width = w, back.Height = h;
    s->Back = (HeadSurface *)DispSurf_Create(&back);
    if (!s->Back) {
      s->References = 1;
      DispSurf_Release(s);
      return NULL;
    }
  }
  return s;
}

// Null is accepted. Only the last reference frees the surface.
void DispSurf_Release(void *surface) {
  HeadSurface *s = (HeadSurface *)surface;
  if (!s || --s->References > 0) return;
  // Gives up the primary's own reference. A back buffer also held through DispSurf_BackBuffer
  // outlives the primary until that holder releases it.
  if (s->Back) DispSurf_Release(s->Back);
  if (s->Previous)
    s->Previous->Next = s->Next;
  else
    sSurfaces = s->Next;
  if (s->Next) s->Next->Previous = s->Previous;
  free(s->Pixels);
  free(s);
}

/* Like DirectDraw, the query takes a reference on the back buffer. */
void *DispSurf_BackBuffer(void *flipping) {
  HeadSurface *back = flipping ? ((HeadSurface *)flipping)->Back : NULL;
  if (back) back->References++;
  return back;
}
int DispSurf_InVideoMemory(void *surface) { return surface && ((HeadSurface *)surface)->Video; }

// Right and Bottom are exclusive, so a rectangle may end exactly at the width and height. Empty
// rectangles pass, reversed ones do not.
static int Head_RectInside(const HeadSurface *s, const RectInt *r) {
  return r->Left >= 0 && r->Top >= 0 && r->Right <= s->Width && r->Bottom <= s->Height &&
         r->Left <= r->Right && r->Top <= r->Bottom;
}

// The pointer is that of the rectangle's top-left pixel, the pitch that of the whole surface: with
// a pitch of 16 and 2-byte pixels, left 3 and top 2 start at byte 2 * 16 + 3 * 2 = 38. No lock is
// recorded, so Unlock has nothing to undo.
int DispSurf_Lock(void *surface, const RectInt *rect, int, void **pixels, int32_t *pitch) {
  HeadSurface *s = (HeadSurface *)surface;
  if (!s || s->Lost) return -1;
  RectInt r = {0, 0, s->Width, s->Height};
  if (rect) r = *rect;
  if (!Head_RectInside(s, &r)) return -1;
  *pixels = s->Pixels + (size_t)r.Top * s->Pitch + (size_t)r.Left * s->Format.BytesPerPixel;
  *pitch = s->Pitch;
  return 0;
}
int DispSurf_Unlock(void *surface, const RectInt *) { return surface ? 0 : -1; }

int DispSurf_SetColorKey(void *surface, uint32_t key) {
  HeadSurface *s = (HeadSurface *)surface;
  if (!s) return -1;
  s->Key = key, s->HasKey = 1;
  return 0;
}

// Copies just the pixel's own bytes into a zeroed value, which on a little-endian machine leaves a
// 16-bit pixel in the low half. The caller must have checked the coordinates.
static uint32_t Head_Read(const HeadSurface *s, int32_t x, int32_t y) {
  const uint8_t *p = s->Pixels + (size_t)y * s->Pitch + (size_t)x * s->Format.BytesPerPixel;
  uint32_t v = 0;
  memcpy(&v, p, s->Format.BytesPerPixel);
  return v;
}

static void Head_Write(HeadSurface *s, int32_t x, int32_t y, uint32_t v) {
  uint8_t *p = s->Pixels + (size_t)y * s->Pitch + (size_t)x * s->Format.BytesPerPixel;
  memcpy(p, &v, s->Format.BytesPerPixel);
}

/* Nearest-sample copy of srcRect into destRect, converting formats. */
static int Head_Copy(HeadSurface *d, const RectInt *dr, HeadSurface *s, const RectInt *sr,
                     int srcKey) {
  if (!d || !s || d->Lost || s->Lost || !Head_RectInside(d, dr) || !Head_RectInside(s, sr))
    return -1;
  // An empty destination skips both loops, so the divisions by dw and dh below are not reached
  // with 0.
  const int32_t dw = dr->Right - dr->Left, dh = dr->Bottom - dr->Top;
  const int32_t sw = sr->Right - sr->Left, sh = sr->Bottom - sr->Top;
  const int same = memcmp(&d->Format, &s->Format, sizeof(ColorFormat)) == 0;
  for (int32_t y = 0; y < dh; y++)
    for (int32_t x = 0; x < dw; x++) {
      // The 64-bit product keeps large stretches from overflowing. Rounding down picks the sample:
      // 2 source columns over 4 destination columns read 0, 0, 1, 1.
      uint32_t v = Head_Read(s, sr->Left + (int32_t)((int64_t)x * sw / dw),
                             sr->Top + (int32_t)((int64_t)y * sh / dh));
      // The key is tested on the source value before conversion, since it is kept in the source's
      // format.
      if (srcKey && s->HasKey && v == s->Key) continue;
      Head_Write(d, dr->Left + x, dr->Top + y, same ? v : RepackPixel(&d->Format, &s->Format, v));
    }
  return 0;
}

// The destination has the size of rect, so nothing is stretched: columns 10 to 30 copied to x = 5
// fill 5 to 25. A destination that sticks out is refused whole, not cut. rect must not be null.
int DispSurf_BltFast(void *dest, int32_t x, int32_t y, void *src, const RectInt *rect, int srcKey) {
  RectInt dr = {x, y, x + rect->Right - rect->Left, y + rect->Bottom - rect->Top};
  return Head_Copy((HeadSurface *)dest, &dr, (HeadSurface *)src, rect, srcKey);
}

// A null rectangle means the whole surface, and differing sizes stretch. The source's colour key
// is not applied.
int DispSurf_Blt(void *dest, const RectInt *destRect, void *src, const RectInt *srcRect) {
  HeadSurface *d = (HeadSurface *)dest, *s = (HeadSurface *)src;
  if (!d || !s) return -1;
  RectInt dr = {0, 0, d->Width, d->Height}, sr = {0, 0, s->Width, s->Height};
  if (destRect) dr = *destRect;
  if (srcRect) sr = *srcRect;
  /* A clipper cuts the destination to the surface. */
  if (d->Kind == DISP_SURFACE_PRIMARY && !Head_RectInside(d, &dr)) return 0;
  return Head_Copy(d, &dr, s, &sr, 0);
}

// value is written as it stands, already in the surface's pixel layout, with no conversion from
// RGB. Null fills the whole surface.
int DispSurf_Fill(void *surface, const RectInt *rect, uint32_t value, int) {
  HeadSurface *s = (HeadSurface *)surface;
  if (!s || s->Lost) return -1;
  RectInt r = {0, 0, s->Width, s->Height};
  if (rect) r = *rect;
  if (!Head_RectInside(s, &r)) return -1;
  for (int32_t y = r.Top; y < r.Bottom; y++)
    for (int32_t x = r.Left; x < r.Right; x++) Head_Write(s, x, y, value);
  return 0;
}

int DispSurf_DepthFill(void *surface, const RectInt *rect, uint32_t depth) {
  return DispSurf_Fill(surface, rect, depth, 1);
}

int DispSurf_GdiCopy(void *dest, int32_t x, int32_t y, void *src, const RectInt *rect) {
  return DispSurf_BltFast(dest, x, y, src, rect, 0);
}

int DispSurf_AttachZBuffer(void *surface, void *zbuffer) { return surface && zbuffer ? 0 : -1; }
void DispSurf_DetachZBuffer(void *, void *) {}

// Swaps the pixel blocks and leaves the surface handles as they were, so what was drawn on the
// back buffer becomes the primary's content. A pixel pointer from an earlier lock follows its
// block and belongs to the other surface afterwards.
int DispSurf_Flip(void *primary, int) {
  HeadSurface *s = (HeadSurface *)primary;
  if (!s || !s->Back || s->Lost || s->Back->Lost) return -1;
  uint8_t *t = s->Pixels;
  s->Pixels = s->Back->Pixels;
  s->Back->Pixels = t;
  return 0;
}

static HeadlessD3DRecord sD3DRecord;

int DispSurf_IsLost(void *surface) {
  sD3DRecord.IsLostCalls++;
  return surface && ((HeadSurface *)surface)->Lost;
}
// A lost surface comes back filled with a non-zero byte, so a caller that fails to reload it shows
// up, while one that was not lost keeps its pixels. Only this surface is restored; a back buffer
// needs its own call.
int DispSurf_Restore(void *surface) {
  HeadSurface *s = (HeadSurface *)surface;
  if (!s) return -1;
  if (s->Lost) memset(s->Pixels, HEAD_RESTORED_BYTE, (size_t)s->Pitch * s->Height);
  s->Lost = 0;
  return 0;
}

/* ---- the stand-in Direct3D --------------------------------------------- */

HeadlessD3DRecord *DispSys_HeadlessD3D(void) { return &sD3DRecord; }

// Clears the counters only. Recorded states, textures, the render target, the last draw and the
// texture limits a test has set remain.
void DispSys_ResetHeadlessD3DCounts(void) {
  HeadlessD3DRecord *h = &sD3DRecord;
  h->RenderStateCalls = h->StageStateCalls = h->TextureCalls = 0;
  h->DrawPrimitiveCalls = h->DrawIndexedCalls = h->BeginScenes = h->EndScenes = 0;
  h->RenderTargetCalls = h->ViewportCalls = h->Loads = 0;
  h->VerticesDrawn = 0;
  h->IsLostCalls = 0;
}

// Checked only when the object is asked for; an object or device that already exists goes on
// working.
static int sRefuseDirect3D;
void DispSys_RefuseHeadlessDirect3D(int refuse) { sRefuseDirect3D = refuse; }

int D3DSys_GetObject(void) {
  if (!sObject || !sHead.On || !sHead.Direct3D || sRefuseDirect3D) return -1;
  sHead.D3DObject = 1;
  return 0;
}
void D3DSys_ReleaseObject(void) { sHead.D3DObject = 0; }
int D3DSys_HasObject(void) { return sHead.D3DObject; }

int D3DSys_ListDevices(D3DSysDevice *devices, int max) {
  if (!sHead.D3DObject || max < 2) return -1;
  memset(devices, 0, 2 * sizeof(D3DSysDevice));
  devices[0].Type = D3DSYS_DEVICE_HAL;
  devices[1].Type = D3DSYS_DEVICE_TNLHAL;
  for (int i = 0; i < 2; i++) {
    devices[i].RenderDepths = D3DSYS_DEPTH_16 | D3DSYS_DEPTH_32;
    devices[i].MinTextureWidth = devices[i].MinTextureHeight = 1;
    // A test can lower or raise the limit through the record; 0 there stands for the default of
    // 4096.
    devices[i].MaxTextureWidth = devices[i].MaxTextureHeight =
        sD3DRecord.MaxTextureSize ? sD3DRecord.MaxTextureSize : 4096;
    devices[i].TextureCaps = D3DSYS_TEXTURECAPS_POW2 | sD3DRecord.TextureCaps;
  }
  return 2;
}

// The 32-bit format is listed ahead of the 16-bit one, and fewer than two places is a failure, not
// a shortened list.
int D3DSys_ListDepthFormats(D3DSysPixelFormat *formats, int max) {
  if (!sHead.D3DObject || max < 2) return -1;
  memset(formats, 0, 2 * sizeof(D3DSysPixelFormat));
  formats[0].Flags = D3DSYS_PF_ZBUFFER, formats[0].BitCount = 32;
  formats[1].Flags = D3DSYS_PF_ZBUFFER, formats[1].BitCount = 16;
  return 2;
}

// One device at a time: a second call fails until D3DSys_ReleaseDevice. The device index is
// ignored, and the surface is not recorded as the render target.
int D3DSys_CreateDevice(int, void *surface) {
  if (!sHead.D3DObject || !surface || sHead.Device) return -1;
  sHead.Device = 1;
  return 0;
}
void D3DSys_ReleaseDevice(void) { sHead.Device = 0; }
int D3DSys_HasDevice(void) { return sHead.Device; }

int D3DSys_ListTextureFormats(D3DSysPixelFormat *formats, int max) {
  static const D3DSysPixelFormat list[] = {
      {D3DSYS_PF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0},
      {D3DSYS_PF_RGB | D3DSYS_PF_ALPHAPIXELS, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
      {D3DSYS_PF_RGB | D3DSYS_PF_ALPHAPIXELS, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
      {D3DSYS_PF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0},
      {D3DSYS_PF_RGB | D3DSYS_PF_ALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
      {D3DSYS_PF_LUMINANCE, 0, 8, 0xFF, 0, 0, 0},
  };
  const int n = (int)(sizeof(list) / sizeof(list[0]));
  // A buffer too small for the whole list is refused, so a caller never works from part of it.
  if (!sHead.Device || max < n) return -1;
  memcpy(formats, list, sizeof(list));
  return n;
}

// Stores the pointer without taking a reference, so it may outlast the surface; it is fit for
// comparing, not for reading through.
int D3DSys_SetRenderTarget(void *surface) {
  if (!sHead.Device || !surface) return -1;
  sD3DRecord.RenderTarget = surface;
  sD3DRecord.RenderTargetCalls++;
  return 0;
}
int D3DSys_SetInitialStates(int) { return sHead.Device ? 0 : -1; }
int D3DSys_BeginScene(void) {
  if (!sHead.Device) return -1;
  sD3DRecord.BeginScenes++;
  return 0;
}
int D3DSys_EndScene(void) {
  if (!sHead.Device) return -1;
  sD3DRecord.EndScenes++;
  return 0;
}

// Only accepted calls are stored and counted; the bound keeps the state number inside the record's
// table. Setting the same value again still counts.
int D3DSys_SetRenderState(uint32_t state, uint32_t value) {
  if (!sHead.Device || state >= 256) return -1;
  sD3DRecord.RenderStates[state] = value;
  sD3DRecord.RenderStateCalls++;
  return 0;
}

int D3DSys_SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  if (!sHead.Device || stage >= 4 || type >= 32) return -1;
  sD3DRecord.StageStates[stage][type] = value;
  sD3DRecord.StageStateCalls++;
  return 0;
}

// A null surface is accepted and recorded, which is how a stage is emptied.
int D3DSys_SetTexture(uint32_t stage, void *surface) {
  if (!sHead.Device || stage >= 4) return -1;
  sD3DRecord.Textures[stage] = surface;
  sD3DRecord.TextureCalls++;
  return 0;
}

int D3DSys_SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float, float) {
  if (!sHead.Device) return -1;
  const uint32_t v[4] = {x, y, width, height};
  memcpy(sD3DRecord.Viewport, v, sizeof(v));
  sD3DRecord.ViewportCalls++;
  return 0;
}

int D3DSys_SetTransform(int, const float *) { return sHead.Device ? 0 : -1; }

// Bytes per vertex of the formats in use; any format other than the first two is taken as 40
// bytes.
static uint32_t Head_VertexSize(uint32_t fvf) {
  return fvf == D3DSYS_FVF_BOX ? 20 : fvf == D3DSYS_FVF_TEXTURED ? 28 : 40;
}

int D3DSys_DrawPrimitive(int type, uint32_t fvf, const void *vertices, uint32_t count) {
  if (!sHead.Device) return -1;
  HeadlessD3DRecord *h = &sD3DRecord;
  h->DrawPrimitiveCalls++;
  h->LastPrimitive = type, h->LastFormat = fvf, h->LastCount = count;
  h->VerticesDrawn += count;
  size_t bytes = (size_t)Head_VertexSize(fvf) * count;
  // Only as many bytes as the record can hold are kept, while LastCount and VerticesDrawn take the
  // full count. LastCount may thus exceed the vertices that can be read back.
  if (bytes > sizeof(h->LastVertices)) bytes = sizeof(h->LastVertices);
  memcpy(h->LastVertices, vertices, bytes);
  return 0;
}

int D3DSys_DrawIndexedPrimitive(int type, uint32_t fvf, const void *, uint32_t count,
                                const uint16_t *indices, uint32_t indexCount) {
  if (!sHead.Device) return -1;
  // An index past the vertex count fails the call before anything is recorded. The vertices
  // themselves are not read, so LastVertices, LastCount and VerticesDrawn still describe the last
  // plain draw.
  for (uint32_t i = 0; i < indexCount; i++)
    if (indices[i] >= count) return -1;
  sD3DRecord.DrawIndexedCalls++;
  sD3DRecord.LastPrimitive = type, sD3DRecord.LastFormat = fvf;
  return 0;
}

// rect is left, top, right, bottom. The load is counted before the copy, so one that fails on a
// lost surface or a bad rectangle counts too.
int D3DSys_Load(void *dest, int32_t x, int32_t y, void *src, const int32_t rect[4]) {
  if (!sHead.Device) return -1;
  const RectInt r = {rect[0], rect[1], rect[2], rect[3]};
  sD3DRecord.Loads++;
  return DispSurf_BltFast(dest, x, y, src, &r, 0) == 0 ? 0 : -1;
}
