/*
 * read_back.cpp - the draw target's pixels read back into textures, for a
 * copy of the screen into a texture graph.
 *
 * Drivers differ in which copy works from a screen or render target into a
 * texture, so five methods are tried in turn and the one that worked is
 * remembered for textures with and without alpha: the target through the
 * screen-sized work surface converted into each locked texture, a plain
 * BltFast, GDI into a system-memory work texture converted into the locked
 * texture, GDI straight into the texture, and GDI into a work texture that
 * the device loads. The textures are the caller's (a graph's pieces); the
 * caller sets each one's colour key again once its pixels changed.
 *
 * A screen's own pixels are also handed out whole, for a screenshot.
 */
#include <string.h>

#include "../core/log.h"
#include "../render/transfer.h"
#include "../window/window.h"
#include "d3d_sys.h"
#include "direct3d.h"
#include "display.h"
#include "display_state.h"
#include "display_surface.h"

typedef int (*ReadMethod)(const DisplayReadBack *rb);

/* The piece's part of the rectangle: source on the target, destination in
 * the texture. 0 when the piece starts outside the target. */
static int Read_PiecePart(const DisplayReadBack *rb, const DisplayReadPiece *p, RectInt *from,
                          int32_t *toX, int32_t *toY) {
  const int32_t left = rb->Rect.Left + p->DrawOffsetX, top = rb->Rect.Top + p->DrawOffsetY;
  if (left >= rb->TargetW || top >= rb->TargetH) return 0;
  int32_t right = left + p->Width, bottom = top + p->Height;
  if (right > rb->Rect.Right) right = rb->Rect.Right;
  if (bottom > rb->Rect.Bottom) bottom = rb->Rect.Bottom;
  if (right > rb->TargetW) right = rb->TargetW;
  if (bottom > rb->TargetH) bottom = rb->TargetH;
  if (right <= left || bottom <= top) return 0;
  from->Left = left + rb->OriginX, from->Top = top + rb->OriginY;
  from->Right = right + rb->OriginX, from->Bottom = bottom + rb->OriginY;
  *toX = p->TextureX, *toY = p->TextureY;
  return 1;
}

/* One read-back step: the target's rectangle `from` into the piece's
 * texture at (x, y); 0, or -1 (logged). */
typedef int (*ReadStep)(const DisplayReadBack *rb, const DisplayReadPiece *p, const RectInt *from,
                        int32_t x, int32_t y, int how);

static void Read_PieceDone(const DisplayReadBack *rb, int32_t index) {
  if (rb->PieceDone) rb->PieceDone(rb->Context, index);
}

/* Runs step for every piece whose part of the rectangle lies inside the
 * target. */
static int Read_EachPiece(const DisplayReadBack *rb, ReadStep step, int how) {
  for (int32_t i = 0; i < rb->PieceCount; i++) {
    const DisplayReadPiece *p = &rb->Pieces[i];
    if (!p->Surface) return -1;
    RectInt from;
    int32_t x, y;
    if (!Read_PiecePart(rb, p, &from, &x, &y)) continue;
    if (step(rb, p, &from, x, y, how) != 0) return -1;
    Read_PieceDone(rb, i);
  }
  return 0;
}

/* Method 1: BltFast from the target into each texture. */
static int Read_BltFastStep(const DisplayReadBack *rb, const DisplayReadPiece *s,
                            const RectInt *from, int32_t x, int32_t y, int) {
  if (DispSurf_BltFast(s->Surface, x, y, rb->Target, from, 0) != 0)
    return WriteLogFormat("Error G_D3D_GetDrawScreenGraphFunction1  BltFast ReturnValue:%d", -1);
  return 0;
}

/* Method 2: GDI from the target's device context into each texture's. */
static int Read_GdiStep(const DisplayReadBack *rb, const DisplayReadPiece *s, const RectInt *from,
                        int32_t x, int32_t y, int) {
  if (DispSurf_GdiCopy(s->Surface, x, y, rb->Target, from) != 0)
    return WriteLogFormat(
        "Error  G_D3D_GetDrawScreenGraphFunction2 "
        "　作業用テクスチャサーフェスへのイメージ転送に失敗しました  BitBlt  ErrorCode:%x",
        0);
  return 0;
}

/* Methods 3 and 4: GDI into a system-memory work texture, then either
 * converted into the locked texture (3) or loaded by the device (4). */
static int Read_ThroughWorkStep(const DisplayReadBack *rb, const DisplayReadPiece *s,
                                const RectInt *from, int32_t x, int32_t y, int load) {
  const char *name =
      load ? "G_D3D_GetDrawScreenGraphFunction4" : "G_D3D_GetDrawScreenGraphFunction3";
  const ColorFormat *format = s->Format;
  if (!format) return -1;
  DispSurfaceRequest req = {DISP_SURFACE_TEXTURE, s->SurfaceWidth, s->SurfaceHeight, 1, 0, format};
  void *work = DispSurf_Create(&req);
  if (!work)
    return WriteLogFormat(
        "Error  %s 　作業用テクスチャサーフェスの作成に失敗しました  CreateSurface  "
        "ReturnValue:%d",
        name, -1);
  int ok = DispSurf_GdiCopy(work, x, y, rb->Target, from) == 0;
  if (!ok)
    WriteLogFormat(
        "Error  %s 　作業用テクスチャサーフェスへのイメージ転送に失敗しました  BitBlt  "
        "ErrorCode:%x",
        name, 0);
  const int32_t w = from->Right - from->Left, h = from->Bottom - from->Top;
  if (ok && load) {
    const int32_t rect[4] = {x, y, x + w, y + h};
    int r = 1;
    for (int attempt = 0; attempt < 10 && r == 1; attempt++) {
      r = D3DSys_Load(s->Surface, x, y, work, rect);
      if (r == 1) DispSurf_Restore(s->Surface);
    }
    if (r != 0) {
      ok = 0;
      WriteLogFormat(
          "hr:%d  W:%d  H:%d  FullMode:%d  Point x:%d y:%d   Rect top:%d bottom:%d left:%d "
          "right:%d",
          r, (int)s->SurfaceWidth, (int)s->SurfaceHeight, WindowModeFlag ? 0 : 1, (int)x, (int)y,
          (int)rect[1], (int)rect[3], (int)rect[0], (int)rect[2]);
    }
  } else if (ok) {
    const RectInt area = {x, y, x + w, y + h};
    void *wp, *tp;
    int32_t wpitch, tpitch;
    if (DispSurf_Lock(s->Surface, &area, 1, &tp, &tpitch) != 0) {
      ok = 0;
      WriteLogFormat(
          "Error  %s 　転送先テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d",
          name, -1);
    } else if (DispSurf_Lock(work, &area, 0, &wp, &wpitch) != 0) {
      ok = 0;
      DispSurf_Unlock(s->Surface, &area);
      WriteLogFormat(
          "Error  %s 　作業用テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d",
          name, -1);
    } else {
      PixelTransfer t;
      memset(&t, 0, sizeof(t));
      t.Dest = tp, t.DestPitch = tpitch, t.DestFormat = format;
      t.Src = wp, t.SrcPitch = wpitch, t.SrcFormat = format;
      t.Right = w, t.Bottom = h;
      TransferPixels(&t);
      DispSurf_Unlock(work, &area);
      DispSurf_Unlock(s->Surface, &area);
    }
  }
  DispSurf_Release(work);
  return ok ? 0 : -1;
}

static int Read_BltFast(const DisplayReadBack *rb) {
  return Read_EachPiece(rb, Read_BltFastStep, 0);
}
static int Read_Gdi(const DisplayReadBack *rb) { return Read_EachPiece(rb, Read_GdiStep, 0); }
static int Read_Convert(const DisplayReadBack *rb) {
  return Read_EachPiece(rb, Read_ThroughWorkStep, 0);
}
static int Read_Load(const DisplayReadBack *rb) {
  return Read_EachPiece(rb, Read_ThroughWorkStep, 1);
}

/* Method 5: the rectangle into WorkSurface1, converted from the screen's
 * layout into each locked texture. */
static int Read_WorkSurface(const DisplayReadBack *rb) {
  const DisplayStateRecord *d = &DisplayState;
  if (rb->Desktop || !d->WorkSurface1) return -1;
  const int32_t w = rb->Rect.Right - rb->Rect.Left, h = rb->Rect.Bottom - rb->Rect.Top;
  RectInt from = {rb->Rect.Left + rb->OriginX, rb->Rect.Top + rb->OriginY, 0, 0};
  from.Right = from.Left + (w < rb->TargetW - rb->Rect.Left ? w : rb->TargetW - rb->Rect.Left);
  from.Bottom = from.Top + (h < rb->TargetH - rb->Rect.Top ? h : rb->TargetH - rb->Rect.Top);
  if (from.Right <= from.Left || from.Bottom <= from.Top) return 0;
  if (EnsureWorkSurfaceSize(from.Right - from.Left, from.Bottom - from.Top) != 0) return -1;
  if (CopySurfaceRect(d->WorkSurface1, rb->Target, 0, 0, &from, -1) != 0) return -1;
  const RectInt workRect = {0, 0, from.Right - from.Left, from.Bottom - from.Top};
  void *wp;
  int32_t wpitch;
  if (DispSurf_Lock(d->WorkSurface1, &workRect, 0, &wp, &wpitch) != 0)
    return WriteLogFormat(
        "Error  G_D3D_GetDrawScreenGraphFunction5 "
        "　作業用テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d",
        -1);
  int result = 0;
  for (int32_t i = 0; i < rb->PieceCount && result == 0; i++) {
    const DisplayReadPiece *s = &rb->Pieces[i];
    const ColorFormat *format = s->Format;
    if (!s->Surface || !format) {
      result = -1;
      break;
    }
    RectInt part;
    int32_t x, y;
    if (!Read_PiecePart(rb, s, &part, &x, &y)) continue;
    const RectInt area = {x, y, x + part.Right - part.Left, y + part.Bottom - part.Top};
    void *tp;
    int32_t tpitch;
    if (DispSurf_Lock(s->Surface, &area, 1, &tp, &tpitch) != 0) {
      result = WriteLogFormat(
          "Error  G_D3D_GetDrawScreenGraphFunction5 "
          "　転送先テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d",
          -1);
      break;
    }
    PixelTransfer t;
    memset(&t, 0, sizeof(t));
    t.Dest = tp, t.DestPitch = tpitch, t.DestFormat = format;
    t.Src = wp, t.SrcPitch = wpitch, t.SrcFormat = &d->ScreenFormat;
    t.Left = part.Left - from.Left, t.Top = part.Top - from.Top;
    t.Right = part.Right - from.Left, t.Bottom = part.Bottom - from.Top;
    t.KeyToAlpha = format->AlphaBits != 0;
    t.KeyColor = s->TransColor;
    TransferPixels(&t);
    DispSurf_Unlock(s->Surface, &area);
    Read_PieceDone(rb, i);
  }
  DispSurf_Unlock(d->WorkSurface1, &workRect);
  return result;
}

static const ReadMethod kReadMethods[5] = {Read_WorkSurface, Read_BltFast, Read_Convert, Read_Gdi,
                                           Read_Load};

int Display_ReadTargetIntoTextures(DisplayReadBack *rb) {
  Direct3DStateRecord *s = &Direct3DState;
  const DisplayStateRecord *d = &DisplayState;
  if (!Direct3DStarted()) return -1;
  if (s->TargetUnusable) return 0;
  FlushVertexBatch();
  EndSceneIfNeeded();
  rb->Target = d->TargetSurface;
  rb->OriginX += d->TargetOffsetX;
  rb->OriginY += d->TargetOffsetY;
  if (rb->Desktop) {
    rb->Desktop = d->TargetSurface == d->PrimarySurface;
    if (rb->Desktop) {
      rb->TargetW = WindowState.DesktopWidth, rb->TargetH = WindowState.DesktopHeight;
      rb->OriginX = rb->OriginY = 0;
    }
  }
  /* Every method refuses a rectangle it cannot take whole. */
  const RectInt r = rb->Rect;
  if (!rb->Target || r.Left < 0 || r.Top < 0 || r.Left >= r.Right || r.Top >= r.Bottom ||
      r.Left > rb->TargetW || r.Top > rb->TargetH || rb->GraphWidth < r.Right - r.Left ||
      rb->GraphHeight < r.Bottom - r.Top)
    return -1;
  int *remembered = &s->ReadBackIndex[rb->Keyed ? 1 : 0];
  if (*remembered >= 0 && kReadMethods[*remembered](rb) >= 0) return 0;
  for (int i = 0; i < 5; i++)
    if (kReadMethods[i](rb) == 0) {
      *remembered = i;
      return 0;
    }
  *remembered = -1;
  return -1;
}

/* ---- a screen's pixels, for a screenshot -------------------------------- */

int Display_ReadScreen(int32_t screen, int32_t width, int32_t height, DisplayPixelsFn fn,
                       void *context) {
  const DisplayStateRecord *d = &DisplayState;
  if (d->ScreenIsMemImg) {
    if (screen == DRAW_TARGET_FRONT) ReadScreenToPrimaryMemImg();
    const MEMIMG *m = screen == DRAW_TARGET_FRONT ? &d->PrimaryMemImg : &d->BackMemImg;
    if (m->InitMark != MEMIMG_INIT_MARK || m->Width < width || m->Height < height)
      return WriteLog("画面のイメージがありません\n");
    return fn(context, m->Pixels, m->Pitch, m->Format);
  }
  void *surface = d->BackSurface;
  RectInt rect = {0, 0, width, height};
  if (screen == DRAW_TARGET_FRONT) {
    surface = d->UseTempPrimary ? d->TempPrimarySurface : d->PrimarySurface;
    if (surface == d->PrimarySurface && WindowModeFlag) {
      /* The window's part of the desktop. */
      const int *client = WindowState.ClientRect;
      rect = {client[0], client[1], client[0] + width, client[1] + height};
    }
  }
  void *pixels;
  int32_t pitch;
  if (!surface || DispSurf_Lock(surface, &rect, 0, &pixels, &pitch) != 0)
    return WriteLog("画面のロックに失敗しました\n");
  ColorFormat format = d->ScreenFormat;
  if (format.ColorBitDepth == 8)
    for (int i = 0; i < COLOR_TABLE_SIZE; i++) {
      const uint8_t *e = d->PaletteEntries[i];
      format.ColorTable[i][0] = e[2], format.ColorTable[i][1] = e[1];
      format.ColorTable[i][2] = e[0], format.ColorTable[i][3] = 0;
    }
  const int r = fn(context, pixels, pitch, &format);
  DispSurf_Unlock(surface, &rect);
  return r;
}
