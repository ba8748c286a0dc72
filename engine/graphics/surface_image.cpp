/*
 * surface_image.cpp - the surface-image table: the reference-counted pixel
 * stores behind graph pieces, their creation, depth buffers, colour keys
 * and locking.
 *
 * A store is a MEMIMG (software stores: always in software render mode,
 * and for 2D graphs with an alpha channel), a plain DirectDraw surface or a
 * Direct3D texture in the texture format the Direct3D start-up chose for
 * the store's kind: a render target when the graph can be drawn into,
 * managed by Direct3D otherwise.
 */
#include <string.h>

#include "../core/log.h"
#include "../core/memory.h"
#include "../display/display.h"
#include "../display/store.h"
#include "graph_module.h"

// Keeps pixel stores in a handle table and picks the memory behind each one. AddSurfaceImage
// settles the kind flags first, derives the software choice from them, then has
// CreateSurfaceImagePixels build the pixels and ApplySurfaceImageColorKey set the key. A record
// outlives its pixels: ReleaseSurfaceImagePixels drops the surfaces but keeps kind, size and depth
// request, so CreateSurfaceImagePixels can build the store again. To carry contents across such a
// rebuild, call KeepSurfaceImagePixels before the release and PutBackSurfaceImagePixels after the
// creation. Locks nest through a count in the record, and the first lock decides the address that
// nested ones receive.
enum {
  SURFIMG_FORMAT_PLAIN = 9,
  SURFIMG_FORMAT_SOFTWARE_MAX = 13, /* 10-13: 16/32-bit without/with alpha */
  SURFIMG_PALETTE_KEY = 0xFFFF,     /* no palette index matches it */
};

/* ---- table ----------------------------------------------------------------- */

int SurfImg_StartTable(void) {
  return HandleTable_Init(&GraphModule.SurfaceImages, HANDLE_TYPE_SURFACE_IMAGE,
                          SURFACE_IMAGE_TABLE_SIZE);
}

// Stores still in the table are removed whatever their reference count, so their pixels, kept
// copies and notify flags are dealt with before the table itself goes.
void SurfImg_EndTable(void) {
  HandleTable *t = &GraphModule.SurfaceImages;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++) {
    SurfaceImage *s = (SurfaceImage *)t->Slots[slot];
    if (s) RemoveSurfaceImage(HandleTable_Handle(t, slot));
  }
  HandleTable_Free(t);
}

SurfaceImage *GetSurfaceImage(int32_t handle) {
  return (SurfaceImage *)HandleTable_Get(&GraphModule.SurfaceImages, handle);
}

/* ---- creation and removal ------------------------------------------------ */

static void SurfImg_AdjustKind(SurfaceKind *k) {
  // Makes the flags consistent before anything is derived from them. For textures, drawing or an
  // alpha channel overrides alpha testing: AlphaChFlag 1 with AlphaTestFlag 1 becomes 1 and 0, and
  // TextureFormatSlot is later asked with those values.
  if (k->TexturedFlag) {
    k->SysMemoryFlag = 0;
    if (k->DrawValid || k->AlphaChFlag) k->AlphaTestFlag = 0;
  } else {
    /* 2D stores can always be drawn into; alpha ones live in system memory. */
    if (k->AlphaChFlag) k->SysMemoryFlag = 1;
    k->DrawValid = 1;
    k->AlphaTestFlag = 0;
  }
}

int32_t AddSurfaceImage(int32_t refCount, int32_t width, int32_t height, uint32_t transColor,
                        const SurfaceKind *kind) {
  HandleTable *t = &GraphModule.SurfaceImages;
  if (HandleTable_IsFull(t)) return WriteLog("サーフェスのデータ数が許容量を越えました。\n");
  /* Sizes are kept in 16 bits: refuse what would wrap. */
  if (width < 0 || height < 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE)
    return WriteLog("メモリイメージの作成に失敗しました\n");
  // Fields not set below, such as Surface and DepthRequest, are read by CreateSurfaceImagePixels,
  // so this function depends on the new record arriving zeroed.
  SurfaceImage *s = NULL;
  int32_t handle = HandleTable_Add(t, (int32_t)sizeof(SurfaceImage), (void **)&s);
  if (handle < 0) return WriteLog("サーフェス用データを保存するメモリ領域の確保に失敗しました\n");
  // The kind is copied so that the adjustment below changes the record and not the caller's
  // struct.
  s->Kind = *kind;
  s->Width = (uint16_t)width;
  s->Height = (uint16_t)height;
  // Only the 24 colour bits are kept: 0xFF102030 is stored as 0x102030.
  s->TransColor = transColor & 0xFFFFFF;
  s->RefCount = refCount;
  SurfImg_AdjustKind(&s->Kind);
  // Has to follow SurfImg_AdjustKind, which may have just set SysMemoryFlag for a 2D alpha store.
  // The choice is made once and is not worked out again when the pixels are rebuilt.
  s->Software = s->Kind.SysMemoryFlag ||
                (DisplayView.SoftwareRenderMode && Display_RequestedColorBits() != 8);
  if (CreateSurfaceImagePixels(handle) < 0) {
    // Removal gives up the slot as well, so neither s nor handle may be used after this.
    RemoveSurfaceImage(handle);
    return -1;
  }
  // Needs the finished surface. The result is not passed on: a store whose key could not be set is
  // still returned to the caller.
  ApplySurfaceImageColorKey(handle);
  return handle;
}

// Removes the store without looking at RefCount; deciding that nobody uses it any more is up to
// the caller.
int RemoveSurfaceImage(int32_t handle) {
  SurfaceImage *s = GetSurfaceImage(handle);
  if (!s) return -1;
  ReleaseSurfaceImagePixels(handle);
  TrackedFree(s->KeptPixels);
  s->KeptPixels = NULL;
  // The owner of the flag learns here that the store is gone, so the pointer must stay valid as
  // long as the record does. It is read before the slot is given up.
  if (s->NotifyFlag) *s->NotifyFlag = 1;
  return HandleTable_Remove(&GraphModule.SurfaceImages, handle);
}

int32_t RetainSurfaceImage(int32_t handle) {
  SurfaceImage *s = GetSurfaceImage(handle);
  return s ? ++s->RefCount : -1;
}

// Returns the new count, or -1 for a bad handle. Reaching 0 removes nothing here; the caller has
// to act on it with RemoveSurfaceImage.
int32_t DropSurfaceImage(int32_t handle) {
  SurfaceImage *s = GetSurfaceImage(handle);
  return s ? --s->RefCount : -1;
}

/* ---- pixel stores -------------------------------------------------------- */

static int SurfImg_CreateSoftware(SurfaceImage *s) {
  const SurfaceKind *k = &s->Kind;
  if (k->MonoFlag) {
    /* Blend values: one byte a pixel, no key, starting at 0. */
    s->FormatIndex = SURFIMG_FORMAT_SOFTWARE_MAX - 3;
    memset(&s->Image, 0, sizeof(s->Image));
    if (SetUpMemImg(&s->Image, s->Width, s->Height, -1, 0, MEMIMG_MONO8, 0, 0, 0) < 0)
      return WriteLog("メモリイメージの作成に失敗しました\n");
    FillMemImg(&s->Image, NULL, 0);
    return 0;
  }
  int is16 = k->ColorBitDepth == 16;
  int32_t type = is16 ? MEMIMG_RGB16 : MEMIMG_RGB32;
  // Counts down from 13: 32-bit with alpha is 13, 32-bit without is 12, 16-bit with alpha is 11
  // and 16-bit without is 13 - 1 - 2 = 10.
  s->FormatIndex = SURFIMG_FORMAT_SOFTWARE_MAX - (k->AlphaChFlag ? 0 : 1) - (is16 ? 2 : 0);
  uint32_t key = SURFIMG_PALETTE_KEY;
  if (!k->PaletteFlag) {
    // The key is composed in the image's own pixel format so that it can be compared with stored
    // pixels directly. TransColor 0x102030 gives red 0x10, green 0x20 and blue 0x30.
    const ColorFormat *f = GetMemImgFormat(type, k->AlphaChFlag, 0);
    key = ComposePixel(f, (s->TransColor >> 16) & 0xFF, (s->TransColor >> 8) & 0xFF,
                       s->TransColor & 0xFF, 255);
  }
  memset(&s->Image, 0, sizeof(s->Image));
  if (SetUpMemImg(&s->Image, s->Width, s->Height, -1, key, type, k->PaletteFlag, k->AlphaChFlag,
                  1) < 0)
    return WriteLog("メモリイメージの作成に失敗しました\n");
  /* A new graph starts out black (and fully transparent with alpha). */
  FillMemImg(&s->Image, NULL, 0);
  return 0;
}

/* A plain DirectDraw surface in the screen's format: in display memory
 * with the 3D capability unless system memory is asked for (or the store is
 * wider than the screen), then once more in system memory. */
static int SurfImg_CreatePlain(SurfaceImage *s) {
  int32_t screenW;
  GetScreenSize(&screenW, NULL);
  s->FormatIndex = SURFIMG_FORMAT_PLAIN;
  const int system = s->Kind.SysMemoryFlag || s->Width > screenW;
  DispSurfaceRequest r = {DISP_SURFACE_OFFSCREEN, s->Width, s->Height, system, !system, NULL};
  s->Surface = DispSurf_Create(&r);
  // The second attempt is made only if the first asked for display memory; otherwise it would
  // repeat the same request.
  if (!s->Surface && !system) {
    r.SystemMemory = 1, r.Device3D = 0;
    s->Surface = DispSurf_Create(&r);
  }
  if (!s->Surface) return -1;
  // Records where the surface really ended up, which may differ from what was asked. Software is
  // left alone, so a surface that fell back to system memory is still handled as a DirectDraw
  // surface.
  s->Kind.SysMemoryFlag = DispSurf_InVideoMemory(s->Surface) ? 0 : 1;
  s->Kind.DrawValid = 1;
  return 0;
}

// Recreates the depth buffer that the record remembers from before its pixels were released. On
// failure the new pixels are dropped too and the request is put back, so a later
// CreateSurfaceImagePixels tries both again instead of leaving a store without its depth buffer.
static int SurfImg_ApplyDepthRequest(int32_t handle, SurfaceImage *s) {
  int32_t request = s->DepthRequest;
  s->DepthRequest = 0;
  if (request && SetSurfaceImageZBuffer(handle, request) < 0) {
    ReleaseSurfaceImagePixels(handle);
    s->DepthRequest = request;
    return -1;
  }
  return 0;
}

// Does nothing and returns 0 if the store already has pixels, so it can be called again without
// losing contents. TexturedFlag is tested before Software: a textured kind gets a texture surface
// even when Software is set.
int CreateSurfaceImagePixels(int32_t handle) {
  SurfaceImage *s = GetSurfaceImage(handle);
  if (!s) return -1;
  if (s->Surface || s->Image.InitMark == MEMIMG_INIT_MARK) return 0;
  if (s->Kind.TexturedFlag) {
    const SurfaceKind *k = &s->Kind;
    s->FormatIndex =
        TextureFormatSlot(k->DrawValid, k->AlphaChFlag, k->AlphaTestFlag, k->ColorBitDepth);
    const ColorFormat *format = GetTextureFormatSlot(s->FormatIndex);
    DispSurfaceRequest r = {DISP_SURFACE_TEXTURE, s->Width, s->Height, 0, k->DrawValid, format};
    // A format slot with a colour depth of 0 counts as unavailable; no surface is then requested
    // and the failure is logged below.
    if (format && format->ColorBitDepth) s->Surface = DispSurf_Create(&r);
    if (!s->Surface) {
      WriteLog("テクスチャサーフェスの作成に失敗しました\n");
      return WriteLogFormat("DrawValid:%d  AlphaChFlag%d  AlphaTestFlag:%d  ColorBitDepth:%d",
                            k->DrawValid, k->AlphaChFlag, k->AlphaTestFlag, k->ColorBitDepth);
    }
    DispSurf_Fill(s->Surface, NULL, 0, 1);
    return SurfImg_ApplyDepthRequest(handle, s);
  }
  if (!s->Software) {
    if (SurfImg_CreatePlain(s) < 0) return WriteLog("標準サーフェスの作成に失敗しました\n");
    return SurfImg_ApplyDepthRequest(handle, s);
  }
  if (SurfImg_CreateSoftware(s) < 0) return -1;
  return SurfImg_ApplyDepthRequest(handle, s);
}

// Drops the pixels but not the record. Kind, size, DepthRequest and KeptPixels stay, which is what
// lets the store be rebuilt under the same handle.
int ReleaseSurfaceImagePixels(int32_t handle) {
  SurfaceImage *s = GetSurfaceImage(handle);
  if (!s) return -1;
  ReleaseMemImg(&s->Image);
  ReleaseMemImg(&s->DepthImage);
  if (s->DepthSurface) {
    // The depth surface is detached while the colour surface it hangs on still exists, so this
    // block must stay ahead of the release of s->Surface.
    DispSurf_DetachZBuffer(s->Surface, s->DepthSurface);
    DispSurf_Release(s->DepthSurface);
    s->DepthSurface = NULL;
  }
  DispSurf_Release(s->Surface);
  s->Surface = NULL;
  // Outstanding locks are forgotten with the pixels; an UnlockSurfaceImage that comes later finds
  // a count of 0 and does nothing.
  s->LockCount = 0;
  return 0;
}

// A request of 0 removes the depth buffer, any other value asks for one. If a buffer exists, going
// from request 1 to 2 only records the new value and keeps the buffer and its contents.
int SetSurfaceImageZBuffer(int32_t handle, int32_t request) {
  SurfaceImage *s = GetSurfaceImage(handle);
  if (!s) return -1;
  int exists = s->DepthImage.InitMark == MEMIMG_INIT_MARK || s->DepthSurface;
  if (request == s->DepthRequest && (exists || request == 0)) return 0;
  if (request == 0) {
    ReleaseMemImg(&s->DepthImage);
    if (s->DepthSurface) {
      DispSurf_DetachZBuffer(s->Surface, s->DepthSurface);
      DispSurf_Release(s->DepthSurface);
      s->DepthSurface = NULL;
    }
    s->DepthRequest = 0;
    return 0;
  }
  // A depth buffer is refused for stores that cannot be drawn into.
  if (!s->Kind.DrawValid) return -1;
  if (!s->Software) {
    if (!exists) {
      DispSurfaceRequest r = {DISP_SURFACE_ZBUFFER, s->Width, s->Height, 0, 0, NULL};
      s->DepthSurface = DispSurf_Create(&r);
      if (!s->DepthSurface || DispSurf_AttachZBuffer(s->Surface, s->DepthSurface) != 0) {
        DispSurf_Release(s->DepthSurface);
        s->DepthSurface = NULL;
        return WriteLog("Ｚバッファの作成に失敗しました");
      }
    }
    // Recorded only after success, so a failed creation leaves the previous request in place.
    s->DepthRequest = request;
    return 0;
  }
  if (!exists) {
    if (CreateDepthMemImg(&s->DepthImage, s->Width, s->Height) < 0)
      return WriteLog("Ｚバッファの作成に失敗しました");
    FillMemImg(&s->DepthImage, NULL, 0);
  }
  s->DepthRequest = request;
  return 0;
}

int ApplySurfaceImageColorKey(int32_t handle) {
  SurfaceImage *s = GetSurfaceImage(handle);
  if (!s) return -1;
  /* Software stores carry their key in the MEMIMG. */
  if (!s->Surface) return 0;
  if (s->Kind.TexturedFlag) {
    const ColorFormat *f = GetTextureFormatSlot(s->FormatIndex);
    if (!f) return -1;
    // Spare and alpha bits are all set in the key. With an AlphaBitmask of 0xFF000000, no spare
    // bits and TransColor 0, the key is 0xFF000000, so it stands for opaque pixels of that colour.
    const uint32_t key =
        ComposePixel(f, (int)(s->TransColor >> 16) & 0xFF, (int)(s->TransColor >> 8) & 0xFF,
                     (int)s->TransColor & 0xFF, 255) |
        f->SpareBitmask | f->AlphaBitmask;
    if (DispSurf_SetColorKey(s->Surface, key) != 0)
      return WriteLog("テクスチャサーフェスのカラーキーの設定に失敗しました\n");
    return 0;
  }
  // For 8-bit kinds the key stays 0 whatever TransColor holds.
  uint32_t key = 0;
  /* Without the spare bits, like the pixels loaded into the surface. */
  if (s->Kind.ColorBitDepth != 8)
    key = Display_MakeColor((int)(s->TransColor >> 16) & 0xFF, (int)(s->TransColor >> 8) & 0xFF,
                            (int)s->TransColor & 0xFF) &
          ~DisplayView.ScreenFormat.SpareBitmask;
  if (DispSurf_SetColorKey(s->Surface, key) != 0)
    return WriteLog("標準サーフェスのカラーキーの設定に失敗しました\n");
  return 0;
}

// Returns 0 when there is nothing to restore, software stores included. A lost surface gives -1
// even if the restore works, because DirectDraw brings back the memory and not the contents, so
// the caller has to load the pixels again.
int RestoreSurfaceImageIfLost(int32_t handle) {
  SurfaceImage *s = GetSurfaceImage(handle);
  if (!s) return -1;
  if (!s->Surface || !DispSurf_IsLost(s->Surface)) return 0;
  DispSurf_Restore(s->Surface);
  return -1;
}

int FillSurfaceImage(int32_t handle, int red, int green, int blue, int alpha) {
  SurfaceImage *s = GetSurfaceImage(handle);
  /* Only DirectDraw surfaces are filled; software stores have none. */
  if (!s || !s->Surface) return -1;
  const ColorFormat *f =
      s->Kind.TexturedFlag ? GetTextureFormatSlot(s->FormatIndex) : Display_DrawingFormat();
  if (!f) return -1;
  // Queued vertices are sent first so that drawing requested before the fill does not take effect
  // after it.
  FlushVertexBatch();
  uint32_t pixel = ComposePixel(f, red, green, blue, alpha);
  if (!s->Kind.TexturedFlag) pixel &= ~f->SpareBitmask; /* as its colour key */
  return DispSurf_Fill(s->Surface, NULL, pixel, 1);
}

/* ---- keeping pixels across a rebuild -------------------------------------- */

static const ColorFormat *SurfImg_Format(const SurfaceImage *s);

int KeepSurfaceImagePixels(int32_t handle) {
  SurfaceImage *s = GetSurfaceImage(handle);
  // An earlier copy that has not been put back yet is never overwritten; the call fails instead.
  if (!s || !s->Surface || s->KeptPixels || DispSurf_IsLost(s->Surface)) return -1;
  const ColorFormat *f = SurfImg_Format(s);
  if (!f || f->BytesPerPixel < 1 || f->BytesPerPixel > 4) return -1;
  const int32_t row = (int32_t)s->Width * f->BytesPerPixel;
  if (row <= 0 || s->Height == 0) return -1;
  void *pixels;
  int32_t pitch;
  if (DispSurf_Lock(s->Surface, NULL, 0, &pixels, &pitch) != 0) return -1;
  s->KeptPixels = (uint8_t *)TrackedAlloc(row * (int32_t)s->Height, __FILE__, __LINE__);
  if (s->KeptPixels) {
    for (int32_t y = 0; y < s->Height; y++)
      memcpy(s->KeptPixels + (intptr_t)y * row, (const uint8_t *)pixels + (intptr_t)y * pitch,
             (size_t)row);
    // Copied by value, since the format behind the pointer can be the display's own and may differ
    // by the time the pixels are put back.
    s->KeptFormat = *f;
  }
  DispSurf_Unlock(s->Surface, NULL);
  return s->KeptPixels ? 0 : -1;
}

int PutBackSurfaceImagePixels(int32_t handle) {
  SurfaceImage *s = GetSurfaceImage(handle);
  if (!s || !s->KeptPixels) return -1;
  uint8_t *kept = s->KeptPixels;
  // The copy is taken out of the record at once and freed below on success and failure alike, so
  // it can be put back only once.
  s->KeptPixels = NULL;
  const ColorFormat *f = s->Surface ? SurfImg_Format(s) : NULL;
  void *pixels;
  int32_t pitch;
  int r = -1;
  if (f && f->BytesPerPixel >= 1 && f->BytesPerPixel <= 4 &&
      DispSurf_Lock(s->Surface, NULL, 0, &pixels, &pitch) == 0) {
    /* The display's format may have changed with the desktop's mode. */
    const int same = memcmp(f, &s->KeptFormat, sizeof(ColorFormat)) == 0;
    const int toBytes = f->BytesPerPixel, fromBytes = s->KeptFormat.BytesPerPixel;
    const int32_t row = (int32_t)s->Width * fromBytes;
    for (int32_t y = 0; y < s->Height; y++) {
      uint8_t *to = (uint8_t *)pixels + (intptr_t)y * pitch;
      const uint8_t *from = kept + (intptr_t)y * row;
      if (same) {
        memcpy(to, from, (size_t)row);
        continue;
      }
      for (int32_t x = 0; x < s->Width; x++) {
        // Starts at 0 because a pixel of 1 to 3 bytes fills only the low bytes of v on a
        // little-endian machine; the rest must not hold leftovers from another pixel.
        uint32_t v = 0;
        memcpy(&v, from + x * fromBytes, (size_t)fromBytes);
        v = RepackPixel(f, &s->KeptFormat, v);
        memcpy(to + x * toBytes, &v, (size_t)toBytes);
      }
    }
    DispSurf_Unlock(s->Surface, NULL);
    r = 0;
  }
  TrackedFree(kept);
  return r;
}

/* ---- locking ------------------------------------------------------------- */

/* The layout of a store's pixels. */
static const ColorFormat *SurfImg_Format(const SurfaceImage *s) {
  if (s->Surface && s->Kind.TexturedFlag) return GetTextureFormatSlot(s->FormatIndex);
  return s->Surface ? &DisplayView.ScreenFormat : s->Image.Format;
}

// Returns 0 for a new lock and -2 for a nested one; both hand out an address and both need their
// own UnlockSurfaceImage. Other negative results mean that nothing was locked.
int LockSurfaceImage(int32_t handle, int32_t *pitch, void **address, int writeOnly,
                     const RectInt *rect, const ColorFormat **format) {
  (void)writeOnly;
  SurfaceImage *s = GetSurfaceImage(handle);
  if (!s) return -1;
  // A nested lock gets the address and pitch of the first one. Its rect is neither checked nor
  // applied, so the address points at the first lock's top-left corner.
  if (s->LockCount > 0) {
    *pitch = s->LockPitch;
    *address = s->LockAddress;
    if (format) *format = SurfImg_Format(s);
    s->LockCount++;
    return -2;
  }
  RectInt r = {0, 0, s->Width, s->Height};
  if (rect) {
    if (rect->Left < 0 || rect->Top < 0 || rect->Right > s->Width || rect->Bottom > s->Height ||
        rect->Left > rect->Right || rect->Top > rect->Bottom)
      return WriteLog("グラフィックのロックに失敗しました");
    r = *rect;
  }
  if (s->Surface) {
    if (DispSurf_Lock(s->Surface, &r, writeOnly, &s->LockAddress, &s->LockPitch) != 0)
      return WriteLog("グラフィックのロックに失敗しました");
    s->LockCount = 1;
    s->LockRect = r;
    // Remembers whether the caller named a rectangle, because the unlock that finally reaches
    // DirectDraw may come from a different caller than the lock.
    s->LockRectSet = rect != NULL;
    *pitch = s->LockPitch;
    *address = s->LockAddress;
    if (format) *format = SurfImg_Format(s);
    return 0;
  }
  if (!s->Software || s->Image.InitMark != MEMIMG_INIT_MARK)
    return WriteLog("グラフィックのロックに失敗しました");
  s->LockPitch = s->Image.Pitch;
  // Address of the rectangle's first pixel: with Left 3, Top 2, a pitch of 64 and 2 bytes a pixel
  // it lies 2 * 64 + 3 * 2 = 134 bytes in.
  s->LockAddress = (uint8_t *)s->Image.Pixels + (intptr_t)r.Top * s->Image.Pitch +
                   (intptr_t)r.Left * GetMemImgBytesPerPixel(&s->Image);
  s->LockCount = 1;
  *pitch = s->LockPitch;
  *address = s->LockAddress;
  if (format) *format = s->Image.Format;
  return 0;
}

int UnlockSurfaceImage(int32_t handle, const RectInt *rect) {
  SurfaceImage *s = GetSurfaceImage(handle);
  if (!s) return -1;
  // Only the unlock that brings the count to 0 releases the surface; surplus calls are ignored and
  // still return 0.
  if (s->LockCount > 0 && --s->LockCount == 0) {
    /* DirectDraw takes the rectangle it locked. */
    if (s->Surface) DispSurf_Unlock(s->Surface, s->LockRectSet ? &s->LockRect : rect);
    s->LockAddress = NULL;
  }
  return 0;
}
