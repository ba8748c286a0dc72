/*
 * surface_draw.cpp - drawing on DirectDraw surfaces in hardware mode: the
 * locked-surface bracket that lets the software renderer draw into the
 * current draw target, and copies between surfaces.
 *
 * BeginSurfaceSoftwareDraw prepares a destination view: the target's
 * rectangle, locked, as a MEMIMG of the renderer's standard format. Where
 * the target lies in display memory and the drawing blends (reads the
 * target), or the screen's layout is not a standard format (5:5:5 and
 * other layouts are converted in place), the rectangle is first copied into
 * WorkSurface1 in system memory and locked there. A source on a DirectDraw
 * surface is copied into WorkSurface2 the same way, so the renderer never
 * reads display memory. EndSurfaceSoftwareDraw converts back, unlocks and
 * copies the work rectangle back to the target.
 *
 * The views cover exactly the clipped destination rectangle: callers draw
 * at their coordinates minus Origin with the view's whole area as draw
 * area. A plain draw (no blending, no tint, no alpha, a surface source and
 * a target in display memory) is no bracket at all: one BltFast with the
 * source colour key. Brackets never nest.
 */
#include <string.h>

#include "../core/log.h"
#include "../display/display.h"
#include "../display/store.h"
#include "../render/transfer.h"
#include "draw_state.h"
#include "graph.h"
#include "surface2d.h"

SurfaceDrawRecord SurfaceDraw;

/* ---- helpers ---------------------------------------------------------------- */

static int SDraw_NeedsConversion(void) {
  const int c = DisplayView.ScreenFormatClass;
  return c == SCREEN_CLASS_RGB555 || c == SCREEN_CLASS_OTHER;
}

static const ColorFormat *SDraw_StandardFormat(void) {
  return GetMemImgFormat(DisplayView.ScreenColorBits == 16 ? MEMIMG_RGB16 : MEMIMG_RGB32, 0, 0);
}

/* Converts w x h pixels at pixels in place between two layouts of the same
 * pixel size. */
static void SDraw_Convert(void *pixels, int32_t pitch, int32_t w, int32_t h, const ColorFormat *to,
                          const ColorFormat *from) {
  PixelTransfer t;
  memset(&t, 0, sizeof(t));
  t.Dest = pixels, t.DestPitch = pitch, t.DestFormat = to;
  t.Src = pixels, t.SrcPitch = pitch, t.SrcFormat = from;
  t.Right = w, t.Bottom = h;
  TransferPixels(&t);
}

static void SDraw_SetSpareBits(void *pixels, int32_t pitch, int32_t w, int32_t h) {
  const ColorFormat *f = &DisplayView.ScreenFormat;
  const uint32_t spare = f->SpareBitmask;
  if (!spare) return;
  for (int32_t y = 0; y < h; y++) {
    uint8_t *row = (uint8_t *)pixels + (intptr_t)y * pitch;
    if (f->BytesPerPixel == 4) {
      for (int32_t x = 0; x < w; x++) {
        uint32_t v;
        memcpy(&v, row + x * 4, 4);
        v |= spare;
        memcpy(row + x * 4, &v, 4);
      }
    } else if (f->BytesPerPixel == 2) {
      for (int32_t x = 0; x < w; x++) {
        uint16_t v;
        memcpy(&v, row + x * 2, 2);
        v = (uint16_t)(v | spare);
        memcpy(row + x * 2, &v, 2);
      }
    }
  }
}

/* A MEMIMG over locked memory in the standard format. */
static int SDraw_View(MEMIMG *view, void *pixels, int32_t pitch, int32_t w, int32_t h,
                      uint32_t key) {
  memset(view, 0, sizeof(*view));
  view->Pixels = pixels;
  const int32_t type = DisplayView.ScreenColorBits == 16 ? MEMIMG_RGB16 : MEMIMG_RGB32;
  return SetUpMemImg(view, w, h, pitch, key, type, 0, 0, 0);
}

/* Does the draw state ask for more than a plain copy of the colours? */
static int SDraw_Blends(void) {
  const DrawStateRecord *s = &DrawState;
  const int plainMode =
      s->BlendMode == BLEND_NONE || (s->BlendMode == BLEND_ALPHA && s->BlendValue == 255);
  return !plainMode || s->BlendGraph != -1 || (s->BrightColor & 0xFFFFFF) != 0xFFFFFF;
}

/* Locks rect of a surface, going through a work surface when asked; fills
 * the lock record. 0 / -1. */
static int SDraw_LockThrough(SurfaceDrawLock *l, void *surface, void *work, const RectInt *rect,
                             int viaWork, int convert) {
  memset(l, 0, sizeof(*l));
  l->Surface = surface;
  l->SurfaceRect = *rect;
  l->Work = viaWork ? work : NULL;
  const int32_t w = rect->Right - rect->Left, h = rect->Bottom - rect->Top;
  RectInt locked = *rect;
  void *lockedSurface = surface;
  if (viaWork) {
    if (!work || CopySurfaceRect(work, surface, 0, 0, rect, -1) != 0) return -1;
    locked.Left = 0, locked.Top = 0, locked.Right = w, locked.Bottom = h;
    lockedSurface = work;
  }
  if (DispSurf_Lock(lockedSurface, &locked, 0, &l->Pixels, &l->Pitch) != 0) return -1;
  l->Locked = lockedSurface;
  l->LockedRect = locked;
  /* A GDI copy clears the spare bits (the X byte of X8R8G8B8); colour keys
   * and MakeColor values carry them set. */
  if (viaWork) SDraw_SetSpareBits(l->Pixels, l->Pitch, w, h);
  l->Converted = convert;
  if (convert)
    SDraw_Convert(l->Pixels, l->Pitch, w, h, SDraw_StandardFormat(), &DisplayView.ScreenFormat);
  return 0;
}

/* Undoes SDraw_LockThrough; writeBack: copy the work rectangle back. */
static void SDraw_Unlock(SurfaceDrawLock *l, int writeBack) {
  if (!l->Locked) return;
  const int32_t w = l->SurfaceRect.Right - l->SurfaceRect.Left;
  const int32_t h = l->SurfaceRect.Bottom - l->SurfaceRect.Top;
  if (l->Converted && writeBack)
    SDraw_Convert(l->Pixels, l->Pitch, w, h, &DisplayView.ScreenFormat, SDraw_StandardFormat());
  DispSurf_Unlock(l->Locked, &l->LockedRect);
  if (l->Work && writeBack)
    CopySurfaceRect(l->Surface, l->Work, l->SurfaceRect.Left, l->SurfaceRect.Top, &l->LockedRect,
                    -1);
  l->Locked = NULL;
}

/* ---- the bracket -------------------------------------------------------------- */

int BeginSurfaceSoftwareDraw(const Surface2D *entry, int copyAllowed, const RectInt *srcRect,
                             const RectInt *destRect, int textFlag, uint32_t *colours,
                             int colourCount) {
  SurfaceDrawRecord *b = &SurfaceDraw;
  const DisplayStateRecord *d = &DisplayView;
  memset(b, 0, sizeof(*b));
  if (d->SoftwareRenderMode) return 0;
  SurfaceImage *store = entry ? GetSurfaceImage(entry->SurfaceImage) : NULL;
  const int blends = SDraw_Blends() || (store && store->Kind.AlphaChFlag);

  /* 1. A plain copy between surfaces. */
  if (copyAllowed && store && !blends && store->Surface && d->TargetSurface &&
      d->TargetInVideoMemory) {
    b->PlainCopy = 1;
    return 0;
  }

  /* 2. The destination. */
  RectInt clipped = *destRect;
  ClipRectangle(&clipped, &DrawState.DrawArea);
  if (clipped.Right <= clipped.Left || clipped.Bottom <= clipped.Top) return -1;
  const int32_t w = clipped.Right - clipped.Left, h = clipped.Bottom - clipped.Top;
  /* Room in the work surfaces for the destination and the source, before
   * either is locked (growing them replaces both). */
  int32_t needW = w, needH = h;
  if (store && srcRect) {
    if (srcRect->Right - srcRect->Left > needW) needW = srcRect->Right - srcRect->Left;
    if (srcRect->Bottom - srcRect->Top > needH) needH = srcRect->Bottom - srcRect->Top;
  }
  if (EnsureWorkSurfaceSize(needW, needH) != 0) return -1;
  b->Origin = clipped;
  const int convert = SDraw_NeedsConversion();
  if (d->TargetMemImg && d->TargetMemImg->Pixels) {
    ViewMemImg(&b->DestView, d->TargetMemImg, clipped.Left + d->TargetOffsetX,
               clipped.Top + d->TargetOffsetY, w, h);
  } else {
    if (!d->TargetSurface) return -1;
    RectInt onSurface = clipped;
    const int32_t dx = DrawState.WindowRect.Left + d->TargetOffsetX;
    const int32_t dy = DrawState.WindowRect.Top + d->TargetOffsetY;
    onSurface.Left += dx, onSurface.Right += dx, onSurface.Top += dy, onSurface.Bottom += dy;
    const int viaWork = (d->TargetInVideoMemory && blends) || (convert && (blends || !textFlag));
    if (SDraw_LockThrough(&b->Dest, d->TargetSurface, d->WorkSurface1, &onSurface, viaWork,
                          convert) != 0)
      return -1;
    if (SDraw_View(&b->DestView, b->Dest.Pixels, b->Dest.Pitch, w, h, 0) != 0) {
      SDraw_Unlock(&b->Dest, 0);
      return -1;
    }
    if (convert)
      for (int i = 0; i < colourCount; i++)
        colours[i] = RepackPixel(SDraw_StandardFormat(), &d->ScreenFormat, colours[i]);
  }

  /* 3. The source. */
  if (store && srcRect) {
    const int32_t sx = srcRect->Left + entry->SourceX, sy = srcRect->Top + entry->SourceY;
    const int32_t sw = srcRect->Right - srcRect->Left, sh = srcRect->Bottom - srcRect->Top;
    if (store->Surface) {
      const RectInt from = {sx, sy, sx + sw, sy + sh};
      const uint32_t rgb = store->TransColor;
      const uint32_t key = ComposePixel(SDraw_StandardFormat(), (int32_t)(rgb >> 16) & 0xFF,
                                        (int32_t)(rgb >> 8) & 0xFF, (int32_t)rgb & 0xFF, 255);
      if (SDraw_LockThrough(&b->Source, store->Surface, d->WorkSurface2, &from, 1, convert) != 0 ||
          SDraw_View(&b->SourceView, b->Source.Pixels, b->Source.Pitch, sw, sh, key) != 0) {
        EndSurfaceSoftwareDraw();
        return -1;
      }
    } else if (store->Image.InitMark == MEMIMG_INIT_MARK) {
      ViewMemImg(&b->SourceView, &store->Image, sx, sy, sw, sh);
    } else {
      EndSurfaceSoftwareDraw();
      return -1;
    }
    b->HasSource = 1;
  }
  b->Active = 1;
  return 0;
}

int EndSurfaceSoftwareDraw(void) {
  SurfaceDrawRecord *b = &SurfaceDraw;
  const int wrote = b->Dest.Locked != NULL;
  SDraw_Unlock(&b->Dest, 1);
  /* A graph's surface keeps its spare bits clear; the renderer's pixels
   * (and a GDI copy's fill-in) carry them set. */
  const GraphRecord *target = wrote ? GetGraphRecord(GetDrawTarget()) : NULL;
  if (target && !target->Kind.TexturedFlag)
    ClearSurfaceSpareBits(b->Dest.Surface, &b->Dest.SurfaceRect);
  SDraw_Unlock(&b->Source, 0);
  b->Active = 0;
  return 0;
}

void GetSurfaceDrawParams(DrawParams *params) {
  GetDrawParams(params);
  const RectInt &o = SurfaceDraw.Origin;
  params->DrawArea.Left = 0, params->DrawArea.Top = 0;
  params->DrawArea.Right = o.Right - o.Left, params->DrawArea.Bottom = o.Bottom - o.Top;
}
