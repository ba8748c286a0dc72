/*
 * texture_piece.h - texture pieces: the Direct3D textures a texture graph
 * is cut into, their table, loading pixels into them and drawing them.
 *
 * A device takes textures only up to a maximum size (a power of two, maybe
 * square only), so a graph is split into columns and rows of power-of-two
 * textures; each piece records where it lies in the graph and in its
 * texture, and the quad that draws it. A derived graph's pieces point into
 * the parent's textures (reference-counted surface images). The Direct3D
 * device, its formats and the drawing itself are the display's.
 */
#ifndef ZEMLO_GRAPHICS_TEXTURE_PIECE_H
#define ZEMLO_GRAPHICS_TEXTURE_PIECE_H

#include <stdint.h>

#include "../display/display.h"
#include "graph.h"

enum {
  TEXTURE_PIECE_TABLE_SIZE = 65536,
  TEXTURE_MAX_PIECES = 64,   /* pieces of one graph */
  TEXTURE_MIN_SPLIT = 32,    /* no dimension is split below this */
  TEXTURE_SPLIT_LIST = 2048, /* room for the sizes of one dimension */
};

struct TexturePiece {
  int32_t CheckNumber;
  int32_t *NotifyFlag;
  int32_t DrawOffsetX, DrawOffsetY; /* position in the graph */
  int32_t TextureX, TextureY;       /* position inside the texture */
  int32_t Width, Height;            /* the used area */
  D3DPiece Draw;                    /* the quad relative to the graph, and the texture */
  int32_t Owner;                    /* graph handle */
  int32_t SurfaceImage;
};

/* Table start and end, inside StartGraphics / EndGraphics. */
int StartTexturePieceTable(void);
void EndTexturePieceTable(void);

/* The sizes one dimension of n pixels is cut into; their count. */
int32_t SplitTextureSizes(int32_t n, int renderTarget, int32_t *sizes, int32_t max);
int32_t AddSurface3DData(int32_t textureWidth, int32_t textureHeight, int32_t x, int32_t y,
                         int32_t width, int32_t height, int32_t owner, const TexturePiece *parent,
                         int32_t textureX, int32_t textureY, const SurfaceKind *kind);
TexturePiece *GetTexturePiece(int32_t handle);
int CreateTexturePieces(GraphRecord *graph);
int CreateDerivedTexturePieces(GraphRecord *graph, int32_t x, int32_t y, int32_t width,
                               int32_t height, const GraphRecord *parent);
int DeleteTexturePiece(int32_t handle);
int DeleteGraphTexturePieces(GraphRecord *graph);
int DeleteAllTexturePieces(void);
int32_t TexturePieceCount(void);

/* Copies src of the image to (x, y) of the piece's texture; keyToAlpha: the
 * transparent colour may become alpha 0. 0 / -1. */
int TransferImageToTexture(const GraphImage *image, const GraphImage *alpha, const RectInt *src,
                           int32_t x, int32_t y, int32_t handle, int keyToAlpha);
/* src of the image placed at (x, y) of the graph, cut over its pieces. */
int TransferImageToTextureGraph(const GraphImage *image, const GraphImage *alpha,
                                const RectInt *src, int32_t x, int32_t y, GraphRecord *graph);
/* Every piece takes the image's pixels from (x, y) plus its draw offset. */
int TransferImageToTexturePieces(const GraphImage *image, const GraphImage *alpha, int32_t x,
                                 int32_t y, GraphRecord *graph);
/* 0, or -1 when a piece's texture was lost (it is restored then). */
int RestoreGraphTextures(GraphRecord *graph);
int RestoreAllTextures(void);
/* Around a display rebuild: the textures are released with their pixels
 * kept, made again empty (and keyed), and given their kept pixels once the
 * Direct3D device is there again (textures a device was made over could
 * come back black: a blank graph drawn into, after a window became a full
 * screen of another depth). */
void ReleaseAllTextureStores(void);
void RecreateAllTextureStores(void);
void PutBackAllTexturePixels(void);

/* The graph as the display draws it (each piece's texture looked up now);
 * -1 when a piece is invalid. */
int GetTextureGraphDraw(const GraphRecord *graph, D3DGraph *out);
/* Copies left..bottom of the draw target into the graph's pieces. */
int CopyScreenToTextureGraph(int32_t left, int32_t top, int32_t right, int32_t bottom,
                             GraphRecord *graph, int flag);

#endif
