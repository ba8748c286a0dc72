/*
 * blend_graph.cpp - blend graphs: a weight of 0-255 for every pixel, which
 * modulates each image drawn while the blend graph is set (the wipes and
 * fades of a scene change).
 *
 * The weights are kept once for each renderer, made from one array of
 * values. The graph itself is a software image of one 8-bit channel: the
 * software renderer reads it through its ramp wherever it draws (software
 * mode, and 2D graphs in hardware mode). Where Direct3D draws, a texture
 * graph beside it holds the same values as its alpha over white, which the
 * blend-texture stages read; it is removed with the graph. A file gives its
 * values as the brightness of its pixels (a grey image gives its greys).
 */
#include <string.h>

#include "../core/log.h"
#include "../core/memory.h"
#include "../render/transfer.h"
#include "../window/window.h"
#include "draw_state.h"
#include "graph.h"
#include "graph_module.h"

/* The texture copy of the values, where graphs become textures; 0 when
 * they do not (the graph then serves the software renderer alone). */
static int Blend_MakeTexture(GraphRecord *blend, const uint8_t *values) {
  const int32_t w = blend->Width, h = blend->Height;
  uint32_t *pixels = (uint32_t *)TrackedAlloc(w * h * 4, __FILE__, __LINE__);
  if (!pixels) return -1;
  for (int32_t i = 0; i < w * h; i++) pixels[i] = (uint32_t)values[i] << 24 | 0xFFFFFFu;
  GraphImage image;
  memset(&image, 0, sizeof(image));
  SetArgb32Format(&image.Format);
  image.Width = w, image.Height = h, image.Pitch = w * 4, image.Pixels = pixels;
  GraphMakeOptions o;
  Graph_DefaultOptions(&o);
  o.TexturesWanted = 1;
  o.ForcedColorBits = 32; /* eight bits of alpha */
  o.DrawTarget = 0;
  o.AlphaTest = 0;
  const int32_t texture = Graph_BuildFromImage(&image, NULL, 1, &o);
  TrackedFree(pixels);
  GraphRecord *t = GetGraphRecord(texture);
  if (!t) return -1;
  if (!t->Kind.TexturedFlag) {
    RemoveGraph(texture, 0);
    return 0;
  }
  /* The device reads one blend texture: a graph cut into several is refused. */
  if (t->PieceCount != 1) {
    RemoveGraph(texture, 0);
    return WriteLog("ブレンド用グラフィックがテクスチャの最大サイズを越えています\n");
  }
  blend->BlendTexture = texture;
  return 0;
}

int32_t Graph_MakeBlend(int32_t width, int32_t height, const uint8_t *values) {
  GraphMakeOptions o;
  Graph_DefaultOptions(&o);
  o.Mono = 1;
  const int32_t handle = Graph_Create(width, height, 0, 0, 0, &o);
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return WriteLog("ブレンド用グラフィックの作成に失敗しました\n");
  GraphImage image;
  memset(&image, 0, sizeof(image));
  SetGrey8Format(&image.Format);
  image.Width = width, image.Height = height, image.Pitch = width;
  image.Pixels = (void *)values; /* read only: the transfer copies it */
  if (SetGraphImage(&image, NULL, 0, 0, handle, NULL) != 0 || Blend_MakeTexture(g, values) != 0) {
    RemoveGraph(handle, 0);
    return WriteLog("ブレンド用グラフィックの作成に失敗しました\n");
  }
  return handle;
}

/* The brightness of every pixel, 0-255 (a grey keeps its value), into a
 * block of tracked memory; null when it cannot be had. */
static uint8_t *Blend_Brightness(const GraphImage *image) {
  const int32_t w = image->Width, h = image->Height;
  if (w <= 0 || h <= 0 || (int64_t)w * h > IMAGE_MAX_BYTES / 4) return NULL;
  uint32_t *rgb = (uint32_t *)TrackedAlloc(w * h * 4, __FILE__, __LINE__);
  uint8_t *values = (uint8_t *)TrackedAlloc(w * h, __FILE__, __LINE__);
  ColorFormat xrgb;
  SetFormatFromMasks(&xrgb, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  PixelTransfer t;
  memset(&t, 0, sizeof(t));
  t.Dest = rgb, t.DestPitch = w * 4, t.DestFormat = &xrgb;
  t.Src = image->Pixels, t.SrcPitch = image->Pitch, t.SrcFormat = &image->Format;
  t.Right = w, t.Bottom = h;
  if (!rgb || !values || TransferPixels(&t) < 0) {
    TrackedFree(rgb);
    TrackedFree(values);
    return NULL;
  }
  for (int32_t i = 0; i < w * h; i++) {
    const uint32_t v = rgb[i];
    values[i] =
        (uint8_t)((77 * (v >> 16 & 0xFF) + 150 * (v >> 8 & 0xFF) + 29 * (v & 0xFF) + 128) >> 8);
  }
  TrackedFree(rgb);
  return values;
}

int32_t Graph_LoadBlend(const char *path) {
  WaitWhileInactive();
  GraphImage image;
  if (LoadGraphImageFile(path, &image) != 0)
    return WriteLogFormat("ブレンド用グラフィックファイル %s のロードに失敗しました", path);
  uint8_t *values = Blend_Brightness(&image);
  const int32_t width = image.Width, height = image.Height;
  ReleaseGraphImage(&image);
  if (!values)
    return WriteLogFormat("ブレンド用グラフィックファイル %s を読むメモリの確保に失敗しました",
                          path);
  const int32_t handle = Graph_MakeBlend(width, height, values);
  TrackedFree(values);
  return handle;
}

int Graph_SetBlend(int32_t handle, int32_t border, int32_t range) {
  if (handle == -1) return SetBlendImageGraph(-1, 0, 0);
  const GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
  if (!g->Kind.MonoFlag) return WriteLog("ブレンド用グラフィックではありません\n");
  return SetBlendImageGraph(handle, border, range);
}
