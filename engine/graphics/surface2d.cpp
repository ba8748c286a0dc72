/*
 * surface2d.cpp - the Surface2D table: the pieces that tie a 2D graph to its
 * surface image, loading image pixels into them, drawing them and copying
 * the draw target into them.
 *
 * An entry covers a rectangle of one surface image: the whole image for a
 * graph made on its own, a part of the parent's image for a derived graph.
 * Every entry holds one reference on its surface image, which is a MEMIMG
 * or (hardware mode) a plain DirectDraw surface.
 *
 * The table belongs to the graphics layer because its entries are pieces of
 * graphs: graphs create, derive and delete them, and fonts keep their text
 * screens in them. The display below knows nothing of them; it is handed
 * the store of a graph that becomes the draw target.
 */
#include <string.h>

#include "../core/handle_table.h"
#include "../core/log.h"
#include "draw_state.h"
#include "../display/display.h"
#include "../display/store.h"
#include "../render/transfer.h"
#include "surface2d.h"

// Static storage starts zeroed, so Slots is null until the table is started; AddSurface2D relies
// on that to refuse early calls.
static struct { HandleTable Table; } Surf2D;

/* ---- table --------------------------------------------------------------- */

int StartSurface2DTable(void) {
  return HandleTable_Init(&Surf2D.Table, HANDLE_TYPE_SURFACE2D, SURFACE2D_TABLE_SIZE);
}

// The entries go first: DeleteSurface2D needs the table to find each one and drop its reference on
// its surface image.
void EndSurface2DTable(void) {
  DeleteAllSurface2D();
  HandleTable_Free(&Surf2D.Table);
}

static int Surf2D_HasDisplay(void) { return Display_Ready(); }

Surface2D *GetSurface2D(int32_t handle) {
  return (Surface2D *)HandleTable_Get(&Surf2D.Table, handle);
}

// With a parent the new piece shares the parent's image and only takes a reference; without one an
// image of width x height is made for it. srcX and srcY are stored as given, so a caller that
// derives from a piece must already have added that piece's source position.
int32_t AddSurface2D(int32_t width, int32_t height, int32_t drawX, int32_t drawY, int32_t owner,
                     const Surface2D *parent, int32_t srcX, int32_t srcY, const SurfaceKind *kind) {
  HandleTable *t = &Surf2D.Table;
  // Both refusals come before an image is made or retained, so they have nothing to undo.
  if (!Surf2D_HasDisplay() || !t->Slots) return WriteLog("ＺＥＭＬＯが初期化されていません\n");
  if (HandleTable_IsFull(t)) return WriteLog("２Ｄグラフィックの量が許容量を越えました\n");
  int32_t image;
  if (parent) {
    image = parent->SurfaceImage;
    if (RetainSurfaceImage(image) < 0)
      return WriteLog("メモリの確保に失敗しました in AddSurface2D \n");
  } else {
    image = AddSurfaceImage(1, width, height, GetGraphTransColor(), kind);
    if (image < 0) return WriteLog("メモリの確保に失敗しました in AddSurface2D \n");
  }
  Surface2D *e = NULL;
  int32_t handle = HandleTable_Add(t, (int32_t)sizeof(Surface2D), (void **)&e);
  if (handle < 0) {
    // Gives back the reference taken above. A shared image survives this because the parent still
    // holds its own; an image made for this entry has no other holder and is removed.
    if (DropSurfaceImage(image) == 0) RemoveSurfaceImage(image);
    return WriteLog("メモリの確保に失敗しました in AddSurface2D \n");
  }
  e->Owner = owner;
  e->SurfaceImage = image;
  e->Width = width;
  e->Height = height;
  // The draw offset places the piece inside its graph, the source position places it inside the
  // surface image. They differ for a derived graph, which starts at its own (0, 0) but somewhere
  // within the shared pixels.
  e->DrawOffsetX = drawX;
  e->DrawOffsetY = drawY;
  e->SourceX = srcX;
  e->SourceY = srcY;
  return handle;
}

// One piece covers the whole graph. The record is written only on success, so a failure leaves its
// piece list as it was.
int CreateSurface2DForGraph(GraphRecord *graph) {
  int32_t handle =
      AddSurface2D(graph->Width, graph->Height, 0, 0, graph->Handle, NULL, 0, 0, &graph->Kind);
  if (handle < 0) return -1;
  graph->PieceHandles[0] = handle;
  graph->PieceCount = 1;
  return 0;
}

// Works from the parent's first piece only. If that piece starts at (32, 16) of the image and the
// child at (8, 4) of the piece, the child's source is (40, 20). The range test subtracts width
// from the piece's width instead of adding it to x, so a huge x cannot overflow the sum.
int CreateDerivedSurface2D(GraphRecord *graph, int32_t x, int32_t y, int32_t width, int32_t height,
                           const GraphRecord *parent) {
  const Surface2D *p = parent->PieceCount > 0 ? GetSurface2D(parent->PieceHandles[0]) : NULL;
  if (!p) return -1;
  /* The piece must lie inside the parent's: it shares the parent's pixels. */
  if (x < 0 || y < 0 || width < 0 || height < 0 || x > p->Width - width || y > p->Height - height)
    return -1;
  /* Offsets add up, so a graph derived from a derived graph still points at
   * the right pixels. */
  int32_t handle = AddSurface2D(width, height, 0, 0, graph->Handle, p, p->SourceX + x,
                                p->SourceY + y, &graph->Kind);
  if (handle < 0) return -1;
  graph->PieceHandles[0] = handle;
  graph->PieceCount = 1;
  return 0;
}

// Keeps the caller's address, not a copy of the value, and zeroes the flag at once; a null flag
// takes the address out again.
int SetSurface2DNotifyFlag(int32_t handle, int32_t *flag) {
  Surface2D *e = GetSurface2D(handle);
  if (!e) return -1;
  e->NotifyFlag = flag;
  if (flag) *flag = 0;
  return 0;
}

// A handle that finds no entry counts as success, so callers may delete without checking first.
// The image is dropped before the entry is removed, because its handle is read from the entry.
int DeleteSurface2D(int32_t handle) {
  Surface2D *e = GetSurface2D(handle);
  if (!e) return 0;
  if (DropSurfaceImage(e->SurfaceImage) == 0) RemoveSurfaceImage(e->SurfaceImage);
  HandleTable_Remove(&Surf2D.Table, handle);
  return 0;
}

int DeleteAllSurface2D(void) {
  HandleTable *t = &Surf2D.Table;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++) {
    int32_t handle = HandleTable_Handle(t, slot);
    // A slot without an entry yields a negative handle and is passed over.
    if (handle >= 0) DeleteSurface2D(handle);
  }
  return 0;
}

// Demands the init mark as well as the Software flag, so an image that was never set up is not
// handed out as drawable pixels.
static SurfaceImage *Surf2D_SoftwareImage(const Surface2D *e) {
  SurfaceImage *s = GetSurfaceImage(e->SurfaceImage);
  return s && s->Software && s->Image.InitMark == MEMIMG_INIT_MARK ? s : NULL;
}

MEMIMG *GetSurface2DMemImg(int32_t handle, MEMIMG *view) {
  Surface2D *e = GetSurface2D(handle);
  SurfaceImage *s = e ? Surf2D_SoftwareImage(e) : NULL;
  if (!s) return NULL;
  // Full cover returns the store's own MEMIMG, so changes to its fields last. Otherwise the result
  // is a separate header in the caller's *view: it shares the pixels, but flags set on it do not
  // reach the store.
  if (e->SourceX == 0 && e->SourceY == 0 && e->Width == s->Image.Width &&
      e->Height == s->Image.Height)
    return &s->Image;
  return view ? ViewMemImg(view, &s->Image, e->SourceX, e->SourceY, e->Width, e->Height) : NULL;
}

/* ---- loading pixels ------------------------------------------------------ */

/* The palette index whose colour is the transparent-colour setting, 0 when
 * no entry has it. */
static uint32_t Surf2D_PaletteKeyIndex(const MEMIMG *image, uint32_t rgb) {
  const ColorFormat *f = GetMemImgFormat(image->PixelType, 0, 0);
  // The setting is laid out as 0xRRGGBB and is packed in the palette's own format first, so that
  // it can be compared with the entries directly.
  uint32_t key = ComposePixel(f, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
  // The first match wins: with duplicate colours the lowest index becomes the key.
  for (uint32_t i = 0; i < COLOR_TABLE_SIZE; i++) {
    if (image->PixelType == MEMIMG_RGB32) {
      // The top byte is masked off on both sides, since it carries no colour and may differ
      // between the palette and the composed key.
      if ((((const uint32_t *)image->Palette)[i] & 0xFFFFFF) == (key & 0xFFFFFF)) return i;
    } else if (((const uint16_t *)image->Palette)[i] == (key & 0xFFFF)) {
      return i;
    }
  }
  return 0;
}

/* The pixels into a DirectDraw store: locked, transferred in the screen's
 * format, unlocked, keyed again. */
static int Surf2D_TransferToSurface(const Surface2D *e, SurfaceImage *s, const GraphImage *image,
                                    const GraphImage *alpha, RectInt src, int32_t x, int32_t y) {
  (void)e;
  const RectInt dest = {x, y, x + src.Right - src.Left, y + src.Bottom - src.Top};
  void *pixels;
  int32_t pitch;
  if (DispSurf_Lock(s->Surface, &dest, 1, &pixels, &pitch) != 0)
    return WriteLog("２Ｄサーフェスのロックに失敗しました");
  PixelTransfer t;
  // Clearing the record leaves the alpha fields null when there is no alpha image.
  memset(&t, 0, sizeof(t));
  t.Dest = pixels, t.DestPitch = pitch, t.DestFormat = &DisplayView.ScreenFormat;
  t.Src = image->Pixels, t.SrcPitch = image->Pitch, t.SrcFormat = &image->Format;
  if (alpha)
    t.AlphaSrc = alpha->Pixels, t.AlphaPitch = alpha->Pitch, t.AlphaFormat = &alpha->Format;
  // The lock covers just dest, so pixels already points at its corner and (x, y) must not be added
  // again.
  t.DestX = 0, t.DestY = 0;
  t.Left = src.Left, t.Top = src.Top, t.Right = src.Right, t.Bottom = src.Bottom;
  int r = TransferPixels(&t);
  // Unlocked whatever the transfer returned, and before the next two calls, which work on the
  // surface itself; the result is examined only afterwards.
  DispSurf_Unlock(s->Surface, &dest);
  ClearSurfaceSpareBits(s->Surface, &dest);
  ApplySurfaceImageColorKey(e->SurfaceImage);
  return r < 0 ? WriteLog("２Ｄサーフェスへの転送に失敗しました\n") : 0;
}

/* Copies src of the image (and alpha image) to (x, y) of the entry's
 * surface-image coordinates; what lies outside the images or the entry is
 * cut away. */
static int Surf2D_TransferCore(const Surface2D *e, const GraphImage *image, const GraphImage *alpha,
                               RectInt src, int32_t x, int32_t y) {
  if (!Surf2D_HasDisplay()) return -1;
  SurfaceImage *s = GetSurfaceImage(e->SurfaceImage);
  if (!s) return -1;
  if (!s->Surface && (!s->Software || s->Image.InitMark != MEMIMG_INIT_MARK))
    return WriteLog("２Ｄサーフェスのロックに失敗しました");

  // The usable source is the area common to both images: a 64 pixel wide image with a 32 pixel
  // wide alpha image is copied 32 wide, so neither is read past its edge.
  RectInt bounds = {0, 0, image->Width, image->Height};
  if (alpha) {
    if (alpha->Width < bounds.Right) bounds.Right = alpha->Width;
    if (alpha->Height < bounds.Bottom) bounds.Bottom = alpha->Height;
  }
  /* The entry's rectangle of the surface image, moved into source terms. */
  RectInt piece = {e->SourceX, e->SourceY, e->SourceX + e->Width, e->SourceY + e->Height};
  // src.Left lands on x, so surface column c comes from source column src.Left + c - x. With
  // src.Left 5, x 40 and a piece spanning 40 to 72, the source columns that fit are 5 to 37.
  RectInt inPiece = {src.Left + piece.Left - x, src.Top + piece.Top - y, src.Left + piece.Right - x,
                     src.Top + piece.Bottom - y};
  RectInt clipped = src;
  ClipRectangle(&clipped, &bounds);
  ClipRectangle(&clipped, &inPiece);
  // Nothing left to copy is a success, not an error.
  if (clipped.Right <= clipped.Left || clipped.Bottom <= clipped.Top) return 0;
  // The destination moves by what was cut from the left and top, or the picture would shift: a
  // src.Left of -3 clipped to 0 moves x right by 3.
  x += clipped.Left - src.Left;
  y += clipped.Top - src.Top;

  if (s->Surface) return Surf2D_TransferToSurface(e, s, image, alpha, clipped, x, y);
  MEMIMG *m = &s->Image;
  if (LoadMemImgFromImage(m, image, alpha, clipped.Left, clipped.Top, clipped.Right - clipped.Left,
                          clipped.Bottom - clipped.Top, x, y, 1) < 0)
    return WriteLog("２Ｄサーフェスへの転送に失敗しました\n");
  // A palette image is keyed by index, not by colour, so the index is looked up in the palette as
  // it stands after loading. Valid runs are then rebuilt with that index in place.
  if (m->UsePalette) {
    m->TransColor = Surf2D_PaletteKeyIndex(m, s->TransColor);
    if (m->RunsValid) BuildMemImgRuns(m);
  }
  ApplySurfaceImageColorKey(e->SurfaceImage);
  return 0;
}

// (srcX, srcY) is the image point that falls on the graph's corner. With srcX 10, a piece at draw
// offset 256 and 64 wide takes columns 266 to 330. A failure stops at that piece and leaves
// earlier ones loaded.
int TransferImageToSurface2D(const GraphImage *image, const GraphImage *alpha, int32_t srcX,
                             int32_t srcY, GraphRecord *graph) {
  for (int32_t i = 0; i < graph->PieceCount; i++) {
    Surface2D *e = GetSurface2D(graph->PieceHandles[i]);
    if (!e) return -1;
    RectInt src = {srcX + e->DrawOffsetX, srcY + e->DrawOffsetY, srcX + e->DrawOffsetX + e->Width,
                   srcY + e->DrawOffsetY + e->Height};
    if (Surf2D_TransferCore(e, image, alpha, src, e->SourceX, e->SourceY) < 0) return -1;
  }
  return 0;
}

// Here (x, y) is a position in the graph, and only pieces touched by the placed rectangle change.
int TransferImageRectToSurface2D(const GraphImage *image, const GraphImage *alpha,
                                 const RectInt *src, int32_t x, int32_t y, GraphRecord *graph) {
  for (int32_t i = 0; i < graph->PieceCount; i++) {
    Surface2D *e = GetSurface2D(graph->PieceHandles[i]);
    if (!e) return -1;
    /* The part of the placed rectangle that falls on this piece. */
    RectInt placed = {x, y, x + src->Right - src->Left, y + src->Bottom - src->Top};
    RectInt piece = {e->DrawOffsetX, e->DrawOffsetY, e->DrawOffsetX + e->Width,
                     e->DrawOffsetY + e->Height};
    ClipRectangle(&placed, &piece);
    if (placed.Right <= placed.Left || placed.Bottom <= placed.Top) continue;
    // Goes back from graph to image coordinates. A 20 wide source from column 0 placed at x 250
    // covers 256 to 270 of a piece that starts at 256, so columns 6 to 20 are taken.
    RectInt part = {src->Left + placed.Left - x, src->Top + placed.Top - y,
                    src->Left + placed.Right - x, src->Top + placed.Bottom - y};
    if (Surf2D_TransferCore(e, image, alpha, part, e->SourceX + placed.Left - e->DrawOffsetX,
                            e->SourceY + placed.Top - e->DrawOffsetY) < 0)
      return -1;
  }
  return 0;
}

/* ---- drawing and copying ------------------------------------------------- */

/* The blend graph's software image, or null. */
static const MEMIMG *Surf2D_BlendImage(MEMIMG *view) {
  // -1 means no blend graph is set. The result may be *view itself, so the caller must keep view
  // alive until drawing is done.
  if (DrawState.BlendGraph == -1) return NULL;
  GraphRecord *b = GetGraphRecord(DrawState.BlendGraph);
  return b && b->PieceCount > 0 ? GetSurface2DMemImg(b->PieceHandles[0], view) : NULL;
}

int DrawSurface2DGraph(int32_t x, int32_t y, int32_t handle, int trans) {
  Surface2D *e = GetSurface2D(handle);
  if (!Surf2D_HasDisplay() || !e) return -1;
  /* The blend graph is looked up once per call. */
  MEMIMG blendView;
  const MEMIMG *blend = Surf2D_BlendImage(&blendView);
  DrawParams params;
  if (DisplayView.SoftwareRenderMode) {
    if (!DisplayView.TargetMemImg) return -1;
    MEMIMG view;
    const MEMIMG *source = GetSurface2DMemImg(handle, &view);
    if (!source) return -1;
    GetDrawParams(&params);
    // Takes the unclipped position; the draw area travels in params.
    PaintMemImg(DisplayView.TargetMemImg, source, x, y, trans, blend, &params);
    return 0;
  }
  EndSceneIfNeeded();
  // Source and destination are cut alike: a 32 wide piece at x -10, with a draw area starting at
  // 0, draws source columns 10 to 32 at 0 to 22.
  RectInt dest = {x, y, x + e->Width, y + e->Height};
  ClipRectangle(&dest, &DrawState.DrawArea);
  // Wholly outside is a success here; BeginSurfaceSoftwareDraw would return -1 for an empty
  // rectangle.
  if (dest.Right <= dest.Left || dest.Bottom <= dest.Top) return 0;
  const RectInt src = {dest.Left - x, dest.Top - y, dest.Right - x, dest.Bottom - y};
  if (BeginSurfaceSoftwareDraw(e, 1, &src, &dest, 0, NULL, 0) != 0) return -1;
  // In this case nothing was locked, so the bracket needs no EndSurfaceSoftwareDraw. The source is
  // moved to surface-image coordinates and the destination to those of the target surface.
  if (SurfaceDraw.PlainCopy) {
    SurfaceImage *s = GetSurfaceImage(e->SurfaceImage);
    const RectInt from = {src.Left + e->SourceX, src.Top + e->SourceY, src.Right + e->SourceX,
                          src.Bottom + e->SourceY};
    const int32_t dx = dest.Left + DrawState.WindowRect.Left + DisplayView.TargetOffsetX;
    const int32_t dy = dest.Top + DrawState.WindowRect.Top + DisplayView.TargetOffsetY;
    return DispSurf_BltFast(DisplayView.TargetSurface, dx, dy, s->Surface, &from, trans) == 0 ? 0
                                                                                              : -1;
  }
  /* The blend image is read at the source position: cut like the source. */
  MEMIMG blendCut;
  if (blend) {
    // The bracket is open by now, so even this refusal must close it or the surfaces would stay
    // locked.
    if (blend->Width < src.Right || blend->Height < src.Bottom) {
      EndSurfaceSoftwareDraw();
      return -1;
    }
    blend =
        ViewMemImg(&blendCut, blend, src.Left, src.Top, src.Right - src.Left, src.Bottom - src.Top);
  }
  // Must follow BeginSurfaceSoftwareDraw, whose Origin gives the draw area. Both views already
  // start at the clipped corner, hence the position (0, 0) below.
  GetSurfaceDrawParams(&params);
  PaintMemImg(&SurfaceDraw.DestView, &SurfaceDraw.SourceView, 0, 0, trans, blend, &params);
  EndSurfaceSoftwareDraw();
  return 0;
}

/* ---- display rebuilds ------------------------------------------------------- */

void ReleaseAllSurface2DImages(void) {
  HandleTable *t = &Surf2D.Table;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++) {
    Surface2D *e = GetSurface2D(HandleTable_Handle(t, slot));
    SurfaceImage *s = e ? GetSurfaceImage(e->SurfaceImage) : NULL;
    if (s && s->Surface) {
      // The pixels are saved before the surface that holds them is released;
      // RecreateAllSurface2DImages puts them back.
      KeepSurfaceImagePixels(e->SurfaceImage);
      ReleaseSurfaceImagePixels(e->SurfaceImage);
    }
  }
}

void RecreateAllSurface2DImages(void) {
  HandleTable *t = &Surf2D.Table;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++) {
    Surface2D *e = GetSurface2D(HandleTable_Handle(t, slot));
    SurfaceImage *s = e ? GetSurfaceImage(e->SurfaceImage) : NULL;
    // Skips images that live in memory and those that already have a surface, as one shared with
    // an earlier entry may.
    if (!s || s->Software || s->Surface) continue;
    if (CreateSurfaceImagePixels(e->SurfaceImage) == 0) ApplySurfaceImageColorKey(e->SurfaceImage);
    PutBackSurfaceImagePixels(e->SurfaceImage);
  }
}

int RestoreLostSurface2D(void) {
  int lost = 0;
  RestoreLostScreenSurfaces();
  HandleTable *t = &Surf2D.Table;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++) {
    Surface2D *e = GetSurface2D(HandleTable_Handle(t, slot));
    // The call stands on the right of |=, so it runs for each entry even after a loss has been
    // found.
    if (e) lost |= RestoreSurfaceImageIfLost(e->SurfaceImage) != 0;
  }
  return lost;
}

/* Hardware mode, the target on a surface: a blit into a surface store, or
 * through WorkSurface1 into a MEMIMG store. */
static int Surf2D_CopyFromSurface(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  const Surface2D *e) {
  const DisplayStateRecord *d = &DisplayView;
  SurfaceImage *s = GetSurfaceImage(e->SurfaceImage);
  if (!s) return -1;
  // Draw coordinates are relative to the window and the target's offset; the surface needs both
  // added.
  const int32_t dx = DrawState.WindowRect.Left + d->TargetOffsetX;
  const int32_t dy = DrawState.WindowRect.Top + d->TargetOffsetY;
  const RectInt from = {left + dx, top + dy, right + dx, bottom + dy};
  const int32_t w = right - left, h = bottom - top;
  if (s->Surface) {
    const RectInt to = {e->SourceX, e->SourceY, e->SourceX + w, e->SourceY + h};
    if (DispSurf_Blt(s->Surface, &to, d->TargetSurface, &from) != 0) return -1;
    return ClearSurfaceSpareBits(s->Surface, &to); /* screens carry them set */
  }
  // The work surface is sized before WorkSurface1 is read, because growing replaces it.
  if (s->Image.InitMark != MEMIMG_INIT_MARK || EnsureWorkSurfaceSize(w, h) != 0) return -1;
  if (!d->WorkSurface1) return -1;
  // The pixels go to the work surface's corner, which is why the lock below starts at (0, 0) and
  // not at from.
  if (CopySurfaceRect(d->WorkSurface1, d->TargetSurface, 0, 0, &from, -1) != 0) return -1;
  const RectInt locked = {0, 0, w, h};
  void *pixels;
  int32_t pitch;
  if (DispSurf_Lock(d->WorkSurface1, &locked, 0, &pixels, &pitch) != 0) return -1;
  MEMIMG *m = &s->Image;
  PixelTransfer t;
  memset(&t, 0, sizeof(t));
  t.Dest = m->Pixels, t.DestPitch = m->Pitch, t.DestFormat = m->Format;
  t.Src = pixels, t.SrcPitch = pitch, t.SrcFormat = &d->ScreenFormat;
  // Dest is the corner of the whole image here, not of a locked part, so the piece's source
  // position is needed to reach its pixels.
  t.DestX = e->SourceX, t.DestY = e->SourceY;
  t.Right = w, t.Bottom = h;
  int r = TransferPixels(&t);
  DispSurf_Unlock(d->WorkSurface1, &locked);
  // The runs described the old pixels. They are dropped even if the transfer failed, as it may
  // have written some.
  m->RunsValid = 0;
  return r < 0 ? -1 : 0;
}

int CopyTargetToSurface2DGraph(int32_t left, int32_t top, int32_t right, int32_t bottom,
                               GraphRecord *graph) {
  EndSceneIfNeeded();
  MEMIMG *target = DisplayView.TargetMemImg;
  // The rectangle must match the graph's size exactly; nothing is scaled or clipped.
  if (right <= left || bottom <= top || right - left != graph->Width ||
      bottom - top != graph->Height || left < 0 || top < 0)
    return -1;
  int32_t targetWidth = DrawState.TargetWidth, targetHeight = DrawState.TargetHeight;
  // A memory target for which the draw state has no size is measured by its image instead.
  if (target && !DisplayView.TargetSurface && (targetWidth <= 0 || targetHeight <= 0)) {
    targetWidth = target->Width;
    targetHeight = target->Height;
  }
  if (right > targetWidth || bottom > targetHeight) return -1;
  int32_t handle = graph->PieceCount > 0 ? graph->PieceHandles[0] : -1;
  Surface2D *e = GetSurface2D(handle);
  if (!e) return -1;
  if (!DisplayView.SoftwareRenderMode && DisplayView.TargetSurface)
    return Surf2D_CopyFromSurface(left, top, right, bottom, e);
  MEMIMG view;
  MEMIMG *dest = GetSurface2DMemImg(handle, &view);
  if (!target || !dest || right > target->Width || bottom > target->Height) return -1;
  // With the front as target, the screen is read into memory first, so that the copy takes what is
  // shown.
  if (GetDrawTarget() == DRAW_TARGET_FRONT) ReadScreenToPrimaryMemImg();
  RectInt rect = {left, top, right, bottom};
  if (CopyMemImgRect(dest, target, &rect, 0, 0) < 0) return -1;
  // dest may be the local view, whose flag would be lost on return, so the store's own image is
  // marked. It cannot be null here, since dest was obtained through the same check.
  Surf2D_SoftwareImage(e)->Image.RunsValid = 0;
  return 0;
}
