/*
 * graph_save.cpp - a graph, the back screen or the front screen written as
 * a PNG file: the game's screenshot.
 *
 * The pixels are read where they live. A graph's pieces are read through
 * the surface-image locks, which serve software images, DirectDraw surfaces
 * and textures alike; the screens are handed over by the display as it
 * keeps them (Display_ReadScreen). Pending Direct3D drawing is finished
 * before anything is read. Every layout is converted to 0xAARRGGBB by
 * TransferPixels; layouts of 8 bits get the colour table that gives their
 * indices a colour. The file itself goes through the save-data writer: the
 * same path rules, and a temporary file that takes the old one's place.
 */
#include <string.h>

#include "../core/log.h"
#include "../core/memory.h"
#include "../display/display.h"
#include "../file/save_file.h"
#include "../window/window.h"
#include "../render/transfer.h"
#include "graph.h"
#include "surface2d.h"
#include "texture_piece.h"

/* The picture being put together, 0xAARRGGBB, rows of Width. */
struct SaveCanvas {
  uint32_t *Pixels;
  int32_t Width, Height;
  ColorFormat Format;
};

/* Converts w x h pixels of a block in format to (x, y) of the canvas. */
static int Save_Convert(SaveCanvas *c, int32_t x, int32_t y, const void *pixels, int32_t pitch,
                        const ColorFormat *format, int32_t w, int32_t h) {
  PixelTransfer t;
  memset(&t, 0, sizeof(t));
  t.Dest = c->Pixels, t.DestPitch = c->Width * 4, t.DestFormat = &c->Format;
  t.Src = pixels, t.SrcPitch = pitch, t.SrcFormat = format;
  t.DestX = x, t.DestY = y;
  t.Right = w, t.Bottom = h;
  return TransferPixels(&t) < 0 ? WriteLog("グラフィックの色の変換に失敗しました\n") : 0;
}

/* The layout of a store as TransferPixels reads it: an 8-bit store gets the
 * table of its indices (a software image's palette, or a grey ramp for the
 * single channel of a blend graph). */
static const ColorFormat *Save_StoreFormat(const SurfaceImage *s, const ColorFormat *format,
                                           ColorFormat *own) {
  if (!s->Software || format->BytesPerPixel != 1) return format;
  const MEMIMG *m = &s->Image;
  if (m->PixelType == MEMIMG_MONO8) {
    SetGrey8Format(own);
    return own;
  }
  *own = *format;
  const ColorFormat *entry = GetMemImgFormat(m->PixelType, 0, 0);
  for (int i = 0; i < COLOR_TABLE_SIZE; i++) {
    uint32_t v = 0;
    memcpy(&v, (const uint8_t *)m->Palette + i * entry->BytesPerPixel, entry->BytesPerPixel);
    const uint32_t r = (v & entry->RedBitmask) >> entry->RedShift;
    const uint32_t g = (v & entry->GreenBitmask) >> entry->GreenShift;
    const uint32_t b = (v & entry->BlueBitmask) >> entry->BlueShift;
    own->ColorTable[i][0] = (uint8_t)(b << (8 - entry->BlueBits) | b >> (2 * entry->BlueBits - 8));
    own->ColorTable[i][1] =
        (uint8_t)(g << (8 - entry->GreenBits) | g >> (2 * entry->GreenBits - 8));
    own->ColorTable[i][2] = (uint8_t)(r << (8 - entry->RedBits) | r >> (2 * entry->RedBits - 8));
    own->ColorTable[i][3] = 0;
  }
  return own;
}

/* One piece of a graph: the rectangle in its store, and where it lies in
 * the graph. */
static int Save_ReadStore(SaveCanvas *c, int32_t store, const RectInt *rect, int32_t x, int32_t y) {
  const SurfaceImage *s = GetSurfaceImage(store);
  if (!s) return -1;
  int32_t pitch;
  void *pixels;
  const ColorFormat *format = NULL;
  const int locked = LockSurfaceImage(store, &pitch, &pixels, 0, rect, &format);
  if (locked == -1) return -1;
  /* A store locked already holds another rectangle: not read from here. */
  int r = locked == -2 ? WriteLog("グラフィックのロックに失敗しました\n") : 0;
  if (r == 0 && format) {
    ColorFormat own;
    r = Save_Convert(c, x, y, pixels, pitch, Save_StoreFormat(s, format, &own),
                     rect->Right - rect->Left, rect->Bottom - rect->Top);
  }
  UnlockSurfaceImage(store, rect);
  return format ? r : -1;
}

static int Save_ReadGraph(const GraphRecord *g, SaveCanvas *c) {
  for (int32_t i = 0; i < g->PieceCount; i++) {
    int32_t store, x, y;
    RectInt rect;
    if (g->Kind.TexturedFlag) {
      const TexturePiece *p = GetTexturePiece(g->PieceHandles[i]);
      if (!p) return -1;
      store = p->SurfaceImage, x = p->DrawOffsetX, y = p->DrawOffsetY;
      rect = {p->TextureX, p->TextureY, p->TextureX + p->Width, p->TextureY + p->Height};
    } else {
      const Surface2D *e = GetSurface2D(g->PieceHandles[i]);
      if (!e) return -1;
      store = e->SurfaceImage, x = e->DrawOffsetX, y = e->DrawOffsetY;
      rect = {e->SourceX, e->SourceY, e->SourceX + e->Width, e->SourceY + e->Height};
    }
    if (x < 0 || y < 0 || x > c->Width - (rect.Right - rect.Left) ||
        y > c->Height - (rect.Bottom - rect.Top))
      return -1;
    if (Save_ReadStore(c, store, &rect, x, y) != 0) return -1;
  }
  return 0;
}

static int Save_TakeScreen(void *context, const void *pixels, int32_t pitch,
                           const ColorFormat *format) {
  SaveCanvas *c = (SaveCanvas *)context;
  return Save_Convert(c, 0, 0, pixels, pitch, format, c->Width, c->Height);
}

static int Save_ReadScreen(int32_t target, SaveCanvas *c) {
  return Display_ReadScreen(target, c->Width, c->Height, Save_TakeScreen, c);
}

int32_t Graph_SaveToPng(int32_t handle, const char *path) {
  WaitWhileInactive();
  SaveCanvas c;
  memset(&c, 0, sizeof(c));
  const int screen = handle == DRAW_TARGET_BACK || handle == DRAW_TARGET_FRONT;
  const GraphRecord *g = screen ? NULL : GetGraphRecord(handle);
  if (!screen && !g) return -1;
  if (QueryGraphSize(handle, &c.Width, &c.Height) != 0 || c.Width <= 0 || c.Height <= 0) return -1;
  if (c.Width > IMAGE_MAX_SIDE || c.Height > IMAGE_MAX_SIDE ||
      (int64_t)c.Width * c.Height > IMAGE_MAX_BYTES / 4)
    return WriteLog("保存するグラフィックが大きすぎます\n");
  c.Pixels = (uint32_t *)TrackedAllocZeroed(c.Width * c.Height * 4, __FILE__, __LINE__);
  if (!c.Pixels) return WriteLog("保存するグラフィック用のメモリの確保に失敗しました\n");
  SetArgb32Format(&c.Format);
  /* Drawing that Direct3D still holds lands first. */
  EndSceneIfNeeded();
  int r = screen ? Save_ReadScreen(handle, &c) : Save_ReadGraph(g, &c);
  const int alpha = g && g->Kind.AlphaChFlag;
  if (!alpha)
    for (int32_t i = 0; i < c.Width * c.Height; i++) c.Pixels[i] |= 0xFF000000u;
  unsigned char *bytes = NULL;
  int32_t size = 0;
  if (r == 0) r = EncodePng(c.Pixels, c.Width, c.Height, alpha, &bytes, &size);
  TrackedFree(c.Pixels);
  if (r == 0) r = File_SaveWholeFile(path, bytes, size);
  TrackedFree(bytes);
  return r;
}
