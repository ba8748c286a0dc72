/*
 * texture_piece.cpp - the texture-piece table: cutting texture graphs into
 * power-of-two textures, deriving and deleting pieces, loading pixels into
 * them, restoring them, and copying the draw target back into them.
 *
 * Cutting. Each dimension is split on its own into sizes no larger than
 * the device's maximum and, for graphs that are not draw targets, no larger
 * than the power of two that covers the screen width: a 256 x 160 picture
 * on a 256-wide screen is one 256 x 256 texture, a 1000-wide one four
 * columns of 256 where 256 is the limit. A square-only device gets square
 * pieces: each oblong piece is cut into squares of its shorter side.
 *
 * Loading writes straight into the locked texture; where a texture cannot
 * be locked, the pixels go into a system-memory work texture that the
 * device then loads. Pieces of a derived graph share the parent's surface
 * images, which count their references.
 */
#include <math.h>
#include <string.h>

#include "../core/engine.h"
#include "../core/handle_table.h"
#include "../core/log.h"
#include "../core/memory.h"
#include "../display/display.h"
#include "../display/store.h"
#include "../render/transfer.h"
#include "../window/window.h"
#include "draw_state.h"
#include "texture_piece.h"

// Keeps pieces in one handle table, which graphs refer to only by handle. Creation runs from a
// split into sizes, through a list of rectangles, to AddSurface3DData, which pairs each piece with
// a counted surface image; deletion drops that count again. Loading cuts a source rectangle down
// to each piece and then moves to texture coordinates, so three coordinate systems meet here:
// image, graph and texture. Around a display rebuild the order is ReleaseAllTextureStores,
// RecreateAllTextureStores, PutBackAllTexturePixels. StartTexturePieceTable must come before any
// piece is added.
static struct { HandleTable Table; } TexPieces;

/* ---- table ----------------------------------------------------------------- */

int StartTexturePieceTable(void) {
  return HandleTable_Init(&TexPieces.Table, HANDLE_TYPE_TEXTURE_PIECE, TEXTURE_PIECE_TABLE_SIZE);
}

// The pieces go before the table, because their surface images can be reached only through handles
// that the table still resolves.
void EndTexturePieceTable(void) {
  DeleteAllTexturePieces();
  HandleTable_Free(&TexPieces.Table);
}

TexturePiece *GetTexturePiece(int32_t handle) {
  return (TexturePiece *)HandleTable_Get(&TexPieces.Table, handle);
}

int32_t TexturePieceCount(void) { return TexPieces.Table.UsedCount; }

/* ---- splitting ------------------------------------------------------------- */

int32_t SplitTextureSizes(int32_t n, int renderTarget, int32_t *sizes, int32_t max) {
  if (n <= 0 || max < 1) return 0;
  const int32_t m = (int32_t)GetMinTextureSize();
  const int32_t maxSize = (int32_t)GetMaxTextureSize();
  int32_t screenW;
  GetScreenSize(&screenW, NULL);
  // d is the smallest size used for cutting: the device's minimum, but at least TEXTURE_MIN_SPLIT.
  // Only a dimension that fits in d as a whole may get a smaller texture.
  const int32_t d = m > TEXTURE_MIN_SPLIT ? m : TEXTURE_MIN_SPLIT;
  if (n <= d) {
    // Halves while the pixels still fit and the device's minimum allows it: n = 10 with a minimum
    // of 1 goes from 32 to 16 and stops, since 8 would be too small.
    int32_t size = d;
    while (size > m && size / 2 >= n) size /= 2;
    sizes[0] = size;
    return 1;
  }
  // g is the largest size a piece may have. For graphs that are not draw targets it is the first
  // power of two from 8 up that covers the screen width: 640 gives 1024.
  int32_t g = maxSize;
  if (!renderTarget && maxSize >= screenW) {
    g = 8;
    while (g < screenW) g *= 2;
  }
  // h becomes the largest power of two not above n, held between d and g.
  int32_t h = g;
  while (h > d && h > n) h /= 2;
  // One texture is enough when the next power of two is still within g: n = 160 with g = 256 gives
  // h = 128, which is too small, so 256 is used. An n that is itself a power of two keeps h. Wide
  // graphs that are not draw targets go on to the loop even if one texture could hold them.
  if ((renderTarget || n < screenW) && g >= 2 * h) {
    sizes[0] = h < n ? 2 * h : h;
    return 1;
  }
  int32_t count = 0;
  // Takes the largest size that fits, then smaller ones for the rest. It ends when n is used up,
  // or when the rest would fill more than three quarters of another h, as doubling the last piece
  // then wastes little. With a screen 640 wide and g = 1024, n = 800 gives 512, 256, 32, while n =
  // 1000 leaves 488 after the first 512 and becomes a single 1024.
  for (;;) {
    if (count == max) return -1;
    sizes[count++] = h;
    n -= h;
    if (n < 1 || (3 * h / 4 < n && h < g)) break;
    while (n < h && h > d) h /= 2;
  }
  // Pixels are left only after the three-quarter exit, which requires h < g, so the doubled size
  // stays within g.
  if (n >= 1) sizes[count - 1] = 2 * h;
  // Two equal pieces at the end become one of twice the size where g allows. With the same screen
  // and g and a minimum of at most 32, n = 810 first gives 512, 256, 32, 32 and ends as 512, 256,
  // 64.
  if (count >= 2 && sizes[count - 1] == sizes[count - 2] && g >= 2 * sizes[count - 1]) {
    sizes[count - 2] *= 2;
    count--;
  }
  return count;
}

/* ---- pieces ---------------------------------------------------------------- */

/* 1 for a corner on the top-left side of the graph's diagonal from
 * bottom-left to top-right. */
static uint8_t TexPiece_Diagonal(float x, float y, int32_t graphW, int32_t graphH) {
  // A corner exactly on the diagonal counts as 1. In a 200 x 100 graph the corner (200, 0) gives
  // 100 - 0.5 x 200 = 0 >= 0, so 1, and (200, 100) gives 0.
  return (float)graphH - ((float)graphH / (float)graphW) * x >= y ? 1 : 0;
}

// Reads the corners that AddSurface3DData stored, so it must run after it. The size passed is the
// whole graph's, not the piece's, so that all pieces are judged against the same diagonal.
static void TexPiece_SetDiagonals(TexturePiece *p, int32_t graphW, int32_t graphH) {
  for (int k = 0; k < 4; k++)
    p->Draw.Diagonal[k] =
        TexPiece_Diagonal(p->Draw.Corners[k].X, p->Draw.Corners[k].Y, graphW, graphH);
}

// With a parent, the new piece takes a reference to the parent's image, and textureWidth,
// textureHeight and kind are not used. Without one it gets an image of its own. The Diagonal flags
// are left to the caller.
int32_t AddSurface3DData(int32_t textureWidth, int32_t textureHeight, int32_t x, int32_t y,
                         int32_t width, int32_t height, int32_t owner, const TexturePiece *parent,
                         int32_t textureX, int32_t textureY, const SurfaceKind *kind) {
  HandleTable *t = &TexPieces.Table;
  if (!Direct3DStarted() || !t->Slots)
    return WriteLog("３Ｄグラフィックエンジンが初期化されていません\n");
  if (HandleTable_IsFull(t)) return WriteLog("３Ｄグラフィックの数が許容量を越えました。\n");
  int32_t image;
  if (parent) {
    image = parent->SurfaceImage;
    if (RetainSurfaceImage(image) < 0)
      return WriteLog("メモリの確保に失敗しました in AddSurface3DData \n");
    // The caller counts textureX and textureY from the parent piece's own area. Adding the
    // parent's position makes them texture coordinates, which also holds for a graph derived from
    // a derived graph.
    textureX += parent->TextureX;
    textureY += parent->TextureY;
  } else {
    image = AddSurfaceImage(1, textureWidth, textureHeight, GetGraphTransColor(), kind);
    if (image < 0) return -1;
  }
  TexturePiece *p = NULL;
  int32_t handle = HandleTable_Add(t, (int32_t)sizeof(TexturePiece), (void **)&p);
  if (handle < 0) {
    // Gives back the reference taken above. A parent's image survives this because the parent
    // still counts; a new image is removed.
    if (DropSurfaceImage(image) == 0) RemoveSurfaceImage(image);
    return WriteLog("メモリの確保に失敗しました in AddSurface3DData \n");
  }
  const SurfaceImage *s = GetSurfaceImage(image);
  p->DrawOffsetX = x, p->DrawOffsetY = y;
  p->TextureX = textureX, p->TextureY = textureY;
  p->Width = width, p->Height = height;
  p->Owner = owner;
  p->SurfaceImage = image;
  p->Draw.Texture = s->Surface;
  p->Draw.TextureWidth = s->Width, p->Draw.TextureHeight = s->Height;
  // Texture coordinates are fractions of the surface's real size, not of the used area: 200 used
  // pixels in a texture 256 wide end at u1 = 0.78125, which keeps the padding out of the picture.
  const float u0 = (float)textureX / s->Width, u1 = (float)(textureX + width) / s->Width;
  const float v0 = (float)textureY / s->Height, v1 = (float)(textureY + height) / s->Height;
  const float x0 = (float)x, x1 = (float)(x + width), y0 = (float)y, y1 = (float)(y + height);
  // Corner order is top-left, top-right, bottom-left, bottom-right; the Diagonal flags use the
  // same index.
  const D3DPieceCorner corners[4] = {
      {x0, y0, u0, v0}, {x1, y0, u1, v0}, {x0, y1, u0, v1}, {x1, y1, u1, v1}};
  memcpy(p->Draw.Corners, corners, sizeof(corners));
  return handle;
}

int DeleteTexturePiece(int32_t handle) {
  TexturePiece *p = GetTexturePiece(handle);
  if (!p) return -1;
  // The image goes only with its last reference, so a derived graph can still draw after its
  // parent was deleted.
  if (DropSurfaceImage(p->SurfaceImage) == 0) RemoveSurfaceImage(p->SurfaceImage);
  if (p->NotifyFlag) *p->NotifyFlag = 1;
  return HandleTable_Remove(&TexPieces.Table, handle);
}

int DeleteGraphTexturePieces(GraphRecord *graph) {
  // Handles that are already invalid are passed over, as the results are ignored. The count is
  // then cleared so that no later loop uses the old handles.
  for (int32_t i = 0; i < graph->PieceCount; i++) DeleteTexturePiece(graph->PieceHandles[i]);
  graph->PieceCount = 0;
  return 0;
}

int DeleteAllTexturePieces(void) {
  HandleTable *t = &TexPieces.Table;
  if (!t->Slots) return -1;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++) {
    int32_t handle = HandleTable_Handle(t, slot);
    if (handle >= 0) DeleteTexturePiece(handle);
  }
  return 0;
}

struct TexPieceRect {
  int32_t X, Y, W, H;
};

int CreateTexturePieces(GraphRecord *graph) {
  if (!Direct3DStarted()) return -1;
  int32_t columns[TEXTURE_SPLIT_LIST], rows[TEXTURE_SPLIT_LIST];
  const int target = graph->Kind.DrawValid;
  const int32_t nc = SplitTextureSizes(graph->Width, target, columns, TEXTURE_SPLIT_LIST);
  const int32_t nr = SplitTextureSizes(graph->Height, target, rows, TEXTURE_SPLIT_LIST);
  // This limit also keeps the fixed array below from overflowing when the grid is filled, row by
  // row from the top left.
  if (nc < 1 || nr < 1 || (int64_t)nc * nr > TEXTURE_MAX_PIECES)
    return WriteLogFormat("エラー：画像の分割数が最大数の %d を超えました", TEXTURE_MAX_PIECES);
  TexPieceRect pieces[TEXTURE_MAX_PIECES];
  int32_t count = 0;
  for (int32_t r = 0, y = 0; r < nr; y += rows[r++])
    for (int32_t c = 0, x = 0; c < nc; x += columns[c++])
      pieces[count++] = TexPieceRect{x, y, columns[c], rows[r]};
  if (Display_TexturesSquareOnly()) {
    // The count is taken before the loop because squares are appended to the same array; they need
    // no second look.
    const int32_t oblong = count;
    for (int32_t i = 0; i < oblong; i++) {
      TexPieceRect *p = &pieces[i];
      if (p->W == p->H) continue;
      const int tall = p->H > p->W;
      // Both sides are powers of two, so the division leaves no rest: 256 x 64 gives side 64 and 3
      // extra squares, while the piece itself shrinks to the first square.
      const int32_t side = tall ? p->W : p->H, extra = (tall ? p->H / p->W : p->W / p->H) - 1;
      if (count + extra > TEXTURE_MAX_PIECES)
        return WriteLogFormat("エラー：画像の分割数が最大数の %d を超えました", TEXTURE_MAX_PIECES);
      for (int32_t k = 1; k <= extra; k++)
        pieces[count++] = tall ? TexPieceRect{p->X, p->Y + k * side, side, side}
                               : TexPieceRect{p->X + k * side, p->Y, side, side};
      p->W = p->H = side;
    }
  }
  graph->PieceCount = 0;
  for (int32_t i = 0; i < count; i++) {
    const TexPieceRect *p = &pieces[i];
    /* Squares cut from a piece at the graph's edge may lie wholly outside. */
    if (p->X >= graph->Width || p->Y >= graph->Height) continue;
    // The texture keeps its full size, but the used area stops at the graph's edge: a 256 x 160
    // graph in a 256 x 256 texture has w = 256 and h = 160.
    const int32_t w = p->W < graph->Width - p->X ? p->W : graph->Width - p->X;
    const int32_t h = p->H < graph->Height - p->Y ? p->H : graph->Height - p->Y;
    int32_t handle =
        AddSurface3DData(p->W, p->H, p->X, p->Y, w, h, graph->Handle, NULL, 0, 0, &graph->Kind);
    if (handle < 0) return -1;
    TexPiece_SetDiagonals(GetTexturePiece(handle), graph->Width, graph->Height);
    // The count grows with each stored handle, so after a failure part way the graph still lists
    // exactly the pieces made so far.
    graph->PieceHandles[graph->PieceCount++] = handle;
  }
  return 0;
}

// The rectangle is given in the parent's coordinates. With parent pieces starting at 0 and 256, x
// = 200 and width = 100 give two pieces: draw offset 0, width 56, from column 200 of the first,
// and draw offset 56, width 44, from column 0 of the second. No pixels are copied.
int CreateDerivedTexturePieces(GraphRecord *graph, int32_t x, int32_t y, int32_t width,
                               int32_t height, const GraphRecord *parent) {
  // Cleared first, so that the clean-up on failure deletes only pieces made in this call.
  graph->PieceCount = 0;
  for (int32_t i = 0; i < parent->PieceCount; i++) {
    const TexturePiece *pp = GetTexturePiece(parent->PieceHandles[i]);
    if (!pp) {
      DeleteGraphTexturePieces(graph);
      return -1;
    }
    /* The overlap of the rectangle and the parent's piece. */
    RectInt overlap = {x, y, x + width, y + height};
    const RectInt piece = {pp->DrawOffsetX, pp->DrawOffsetY, pp->DrawOffsetX + pp->Width,
                           pp->DrawOffsetY + pp->Height};
    ClipRectangle(&overlap, &piece);
    if (overlap.Right <= overlap.Left || overlap.Bottom <= overlap.Top) continue;
    int32_t handle =
        AddSurface3DData(0, 0, overlap.Left - x, overlap.Top - y, overlap.Right - overlap.Left,
                         overlap.Bottom - overlap.Top, graph->Handle, pp,
                         overlap.Left - pp->DrawOffsetX, overlap.Top - pp->DrawOffsetY, NULL);
    if (handle < 0) {
      DeleteGraphTexturePieces(graph);
      return -1;
    }
    TexPiece_SetDiagonals(GetTexturePiece(handle), width, height);
    graph->PieceHandles[graph->PieceCount++] = handle;
  }
  // A rectangle that touches none of the parent's pieces is a failure, not an empty graph.
  return graph->PieceCount > 0 ? 0 : -1;
}

/* ---- loading pixels -------------------------------------------------------- */

static const ColorFormat *TexPiece_Format(const SurfaceImage *s) {
  return GetTextureFormatSlot(s->FormatIndex);
}

// src is not checked against the image here; the caller must keep it inside, as
// TexPiece_TransferPart does. Only the place in the texture is checked.
int TransferImageToTexture(const GraphImage *image, const GraphImage *alpha, const RectInt *src,
                           int32_t x, int32_t y, int32_t handle, int keyToAlpha) {
  // Drawing still waiting in the batch may use this texture, so it is sent out before the pixels
  // change.
  FlushVertexBatch();
  TexturePiece *p = GetTexturePiece(handle);
  if (!p) return -1;
  SurfaceImage *s = GetSurfaceImage(p->SurfaceImage);
  const ColorFormat *format = s ? TexPiece_Format(s) : NULL;
  if (!s || !s->Surface || !format) return -1;
  const int32_t w = src->Right - src->Left, h = src->Bottom - src->Top;
  if (w <= 0 || h <= 0) return 0;
  if (x < 0 || y < 0 || x + w > s->Width || y + h > s->Height) return -1;
  const RectInt dest = {x, y, x + w, y + h};
  void *pixels = NULL;
  int32_t pitch = 0;
  void *work = NULL;
  if (DispSurf_Lock(s->Surface, &dest, 1, &pixels, &pitch) != 0) {
    /* A texture that cannot be locked is loaded from a work texture. */
    DispSurfaceRequest r = {DISP_SURFACE_TEXTURE, s->Width, s->Height, 1, 0, format};
    work = DispSurf_Create(&r);
    if (!work) ExitWithError("テンポラリテクスチャサーフェスの作成に失敗しました");
    if (DispSurf_Lock(work, &dest, 1, &pixels, &pitch) != 0) {
      DispSurf_Release(work);
      return WriteLog("グラフィックのロックに失敗しました");
    }
  }
  PixelTransfer t;
  memset(&t, 0, sizeof(t));
  t.Dest = pixels, t.DestPitch = pitch, t.DestFormat = format;
  t.Src = image->Pixels, t.SrcPitch = image->Pitch, t.SrcFormat = &image->Format;
  if (alpha)
    t.AlphaSrc = alpha->Pixels, t.AlphaPitch = alpha->Pitch, t.AlphaFormat = &alpha->Format;
  t.Left = src->Left, t.Top = src->Top, t.Right = src->Right, t.Bottom = src->Bottom;
  // The key colour turns into alpha only if the texture can store alpha and neither the image nor
  // a separate alpha image supplies any; otherwise it would compete with real alpha values.
  t.KeyToAlpha = keyToAlpha && format->AlphaBits != 0 && !alpha && image->Format.AlphaBits == 0;
  t.KeyColor = s->TransColor;
  // The result is kept until the end, so that a failed transfer still unlocks the surface and
  // releases the work texture.
  const int r = TransferPixels(&t);
  if (work) {
    // The work texture has to be unlocked before the device can load from it.
    DispSurf_Unlock(work, &dest);
    DispSurf_Restore(s->Surface);
    const int32_t rect[4] = {x, y, x + w, y + h};
    if (DispSurf_LoadTexture(s->Surface, x, y, work, rect) != 0)
      ExitWithError(
          "作業用テクスチャサーフェスから描画用テクスチャサーフェスへの画像転送に失敗しました");
    DispSurf_Release(work);
  } else {
    DispSurf_Unlock(s->Surface, &dest);
  }
  ApplySurfaceImageColorKey(p->SurfaceImage);
  return r < 0 ? -1 : 0;
}

/* The part of src (placed at (x, y) of the graph) that falls on a piece. */
static int TexPiece_TransferPart(const GraphImage *image, const GraphImage *alpha,
                                 const RectInt *src, int32_t x, int32_t y, int32_t handle) {
  const TexturePiece *p = GetTexturePiece(handle);
  if (!p) return -1;
  // Starts in graph coordinates: where src would land, cut to what this piece covers.
  RectInt placed = {x, y, x + src->Right - src->Left, y + src->Bottom - src->Top};
  const RectInt piece = {p->DrawOffsetX, p->DrawOffsetY, p->DrawOffsetX + p->Width,
                         p->DrawOffsetY + p->Height};
  ClipRectangle(&placed, &piece);
  /* Never read outside the image (or its alpha image). */
  RectInt bounds = {0, 0, image->Width, image->Height};
  if (alpha) {
    if (alpha->Width < bounds.Right) bounds.Right = alpha->Width;
    if (alpha->Height < bounds.Bottom) bounds.Bottom = alpha->Height;
  }
  // The same area carried back into image coordinates, where it can be cut to the image's bounds.
  RectInt part = {src->Left + placed.Left - x, src->Top + placed.Top - y,
                  src->Left + placed.Right - x, src->Top + placed.Bottom - y};
  const RectInt before = part;
  ClipRectangle(&part, &bounds);
  // Having nothing to copy to this piece counts as success, so a small source can be offered to
  // every piece of a graph.
  if (part.Right <= part.Left || part.Bottom <= part.Top) return 0;
  // What the bounds cut off at the left and top must move the destination too: a source starting
  // at -10 and placed at 0 is read from 0 and written at 10.
  placed.Left += part.Left - before.Left, placed.Top += part.Top - before.Top;
  return TransferImageToTexture(image, alpha, &part, p->TextureX + placed.Left - p->DrawOffsetX,
                                p->TextureY + placed.Top - p->DrawOffsetY, handle, 1);
}

int TransferImageToTextureGraph(const GraphImage *image, const GraphImage *alpha,
                                const RectInt *src, int32_t x, int32_t y, GraphRecord *graph) {
  // Stops at the first piece that fails; the pieces before it already hold the new pixels.
  for (int32_t i = 0; i < graph->PieceCount; i++)
    if (TexPiece_TransferPart(image, alpha, src, x, y, graph->PieceHandles[i]) < 0) return -1;
  return 0;
}

int TransferImageToTexturePieces(const GraphImage *image, const GraphImage *alpha, int32_t x,
                                 int32_t y, GraphRecord *graph) {
  // The rectangle may reach past the image; the cut per piece then leaves the uncovered part of
  // the textures as it was.
  const RectInt src = {x, y, x + graph->Width, y + graph->Height};
  return TransferImageToTextureGraph(image, alpha, &src, 0, 0, graph);
}

/* ---- loss and rebuild ------------------------------------------------------ */

int RestoreGraphTextures(GraphRecord *graph) {
  int lost = 0;
  // Goes on after a loss, so that one call restores all the graph's textures; -1 then tells the
  // caller that pixels have to be loaded again.
  for (int32_t i = 0; i < graph->PieceCount; i++) {
    const TexturePiece *p = GetTexturePiece(graph->PieceHandles[i]);
    if (p && RestoreSurfaceImageIfLost(p->SurfaceImage) != 0) lost = 1;
  }
  return lost ? -1 : 0;
}

int RestoreAllTextures(void) {
  HandleTable *t = &TexPieces.Table;
  int lost = 0;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++) {
    const TexturePiece *p = GetTexturePiece(HandleTable_Handle(t, slot));
    if (p && RestoreSurfaceImageIfLost(p->SurfaceImage) != 0) lost = 1;
  }
  return lost ? -1 : 0;
}

void ReleaseAllTextureStores(void) {
  HandleTable *t = &TexPieces.Table;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++) {
    TexturePiece *p = GetTexturePiece(HandleTable_Handle(t, slot));
    SurfaceImage *s = p ? GetSurfaceImage(p->SurfaceImage) : NULL;
    if (s && s->Surface) {
      // The pixels have to be kept while the surface still exists. An image shared by several
      // pieces is handled at the first of them, as the others find no surface.
      KeepSurfaceImagePixels(p->SurfaceImage);
      ReleaseSurfaceImagePixels(p->SurfaceImage);
    }
    // Done for every piece, including those whose shared image was released earlier in the loop,
    // so that none keeps a pointer to a texture that is gone.
    if (p) p->Draw.Texture = NULL;
  }
}

void RecreateAllTextureStores(void) {
  HandleTable *t = &TexPieces.Table;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++) {
    TexturePiece *p = GetTexturePiece(HandleTable_Handle(t, slot));
    SurfaceImage *s = p ? GetSurfaceImage(p->SurfaceImage) : NULL;
    if (!s) continue;
    // The test for a missing surface makes a shared image only once. Draw.Texture stays null here
    // until GetTextureGraphDraw looks the texture up for the next drawing.
    if (!s->Surface && CreateSurfaceImagePixels(p->SurfaceImage) == 0)
      ApplySurfaceImageColorKey(p->SurfaceImage);
  }
}

void PutBackAllTexturePixels(void) {
  HandleTable *t = &TexPieces.Table;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++) {
    TexturePiece *p = GetTexturePiece(HandleTable_Handle(t, slot));
    if (p) PutBackSurfaceImagePixels(p->SurfaceImage);
  }
}

/* ---- drawing --------------------------------------------------------------- */

int GetTextureGraphDraw(const GraphRecord *graph, D3DGraph *out) {
  out->Width = graph->Width, out->Height = graph->Height;
  out->PieceCount = 0;
  out->AlphaChannel = out->AlphaTest = 0;
  for (int32_t i = 0; i < graph->PieceCount; i++) {
    TexturePiece *p = GetTexturePiece(graph->PieceHandles[i]);
    const SurfaceImage *s = p ? GetSurfaceImage(p->SurfaceImage) : NULL;
    if (!s || !s->Surface) return -1;
    p->Draw.Texture = s->Surface;
    // The first piece's alpha flags stand for the whole graph; CreateTexturePieces gives all its
    // pieces the same kind.
    if (i == 0) out->AlphaChannel = s->Kind.AlphaChFlag, out->AlphaTest = s->Kind.AlphaTestFlag;
    out->Pieces[out->PieceCount++] = &p->Draw;
  }
  return out->PieceCount > 0 ? 0 : -1;
}

/* ---- screen read-back ------------------------------------------------------ */

static void TexPiece_ReadDone(void *context, int32_t index) {
  // index counts through PieceHandles just as it does through the array built below, which is why
  // that array keeps an entry even for a piece without a surface.
  const GraphRecord *graph = (const GraphRecord *)context;
  const TexturePiece *p = GetTexturePiece(graph->PieceHandles[index]);
  if (p) ApplySurfaceImageColorKey(p->SurfaceImage);
}

int CopyScreenToTextureGraph(int32_t left, int32_t top, int32_t right, int32_t bottom,
                             GraphRecord *graph, int flag) {
  if (graph->PieceCount < 1 || !GetTexturePiece(graph->PieceHandles[0])) return -1;
  /* The graph's pieces as the display reads them: their textures and where
   * each one's pixels lie. */
  DisplayReadPiece *pieces = (DisplayReadPiece *)TrackedAllocZeroed(
      (size_t)graph->PieceCount * sizeof(DisplayReadPiece), "texture_piece", __LINE__);
  if (!pieces) return -1;
  for (int32_t i = 0; i < graph->PieceCount; i++) {
    const TexturePiece *p = GetTexturePiece(graph->PieceHandles[i]);
    const SurfaceImage *s = p ? GetSurfaceImage(p->SurfaceImage) : NULL;
    if (!s) continue; /* no surface: the display refuses the piece */
    DisplayReadPiece *r = &pieces[i];
    r->Surface = s->Surface;
    r->Format = TexPiece_Format(s);
    r->DrawOffsetX = p->DrawOffsetX, r->DrawOffsetY = p->DrawOffsetY;
    r->TextureX = p->TextureX, r->TextureY = p->TextureY;
    r->Width = p->Width, r->Height = p->Height;
    r->SurfaceWidth = s->Width, r->SurfaceHeight = s->Height;
    r->TransColor = s->TransColor;
  }
  const SurfaceImage *first =
      GetSurfaceImage(GetTexturePiece(graph->PieceHandles[0])->SurfaceImage);
  DisplayReadBack rb;
  memset(&rb, 0, sizeof(rb));
  rb.Rect = RectInt{left, top, right, bottom};
  rb.OriginX = DrawState.WindowRect.Left, rb.OriginY = DrawState.WindowRect.Top;
  rb.TargetW = DrawState.TargetWidth, rb.TargetH = DrawState.TargetHeight;
  // The desktop is read only in window mode, with the front screen as draw target and flag 0.
  rb.Desktop = flag == 0 && WindowModeFlag && GetDrawTarget() == DRAW_TARGET_FRONT;
  // The colour key applies only when the graph has neither an alpha channel nor an alpha test,
  // judged by its first piece.
  rb.Keyed = !(first && (first->Kind.AlphaChFlag || first->Kind.AlphaTestFlag));
  rb.GraphWidth = graph->Width, rb.GraphHeight = graph->Height;
  rb.Pieces = pieces, rb.PieceCount = graph->PieceCount;
  rb.PieceDone = TexPiece_ReadDone, rb.Context = graph;
  const int r = Display_ReadTargetIntoTextures(&rb);
  // The array lives only for the call above; the graph passed as context belongs to the caller.
  TrackedFree(pieces);
  return r;
}
