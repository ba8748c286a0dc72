/*
 * surface2d.h - 2D surfaces: the pieces that tie a graph that is not a
 * texture to its surface image, and drawing them.
 *
 * Every surface image is a MEMIMG and drawing is the software renderer's
 * (there are no DirectDraw surfaces to blit or lock).
 *
 * The table belongs to the graphics layer, not to the display: its entries
 * are pieces of graphs, created, derived and deleted with them, and fonts
 * keep their text screens here. The display is handed only the MEMIMG of a
 * graph that becomes the draw target.
 */
#ifndef ZEMLO_GRAPHICS_SURFACE2D_H
#define ZEMLO_GRAPHICS_SURFACE2D_H

#include <stdint.h>

#include "graph.h"

enum { SURFACE2D_TABLE_SIZE = 32768 };

struct Surface2D {
  int32_t CheckNumber;
  int32_t *NotifyFlag;
  int32_t Owner;        /* graph handle */
  int32_t SurfaceImage; /* surface-image handle */
  int32_t Width, Height;
  int32_t DrawOffsetX, DrawOffsetY; /* position of the piece inside the graph */
  int32_t SourceX, SourceY;         /* position inside the surface image */
};

/* Table start and end, inside StartGraphics / EndGraphics. */
int StartSurface2DTable(void);
void EndSurface2DTable(void);

int32_t AddSurface2D(int32_t width, int32_t height, int32_t drawX, int32_t drawY, int32_t owner,
                     const Surface2D *parent, int32_t srcX, int32_t srcY, const SurfaceKind *kind);
int CreateSurface2DForGraph(GraphRecord *graph);
int CreateDerivedSurface2D(GraphRecord *graph, int32_t x, int32_t y, int32_t width, int32_t height,
                           const GraphRecord *parent);
Surface2D *GetSurface2D(int32_t handle);
int SetSurface2DNotifyFlag(int32_t handle, int32_t *flag);
int DeleteSurface2D(int32_t handle);
int DeleteAllSurface2D(void);
/* The MEMIMG an entry's pixels live in: the surface image's own image, or a
 * view of it at the entry's source position when the entry covers part of
 * it (the view is written to *view). Null without a software store. */
MEMIMG *GetSurface2DMemImg(int32_t handle, MEMIMG *view);
int TransferImageToSurface2D(const GraphImage *image, const GraphImage *alpha, int32_t srcX,
                             int32_t srcY, GraphRecord *graph);
int TransferImageRectToSurface2D(const GraphImage *image, const GraphImage *alpha,
                                 const RectInt *src, int32_t x, int32_t y, GraphRecord *graph);
/* Draws an entry at (x, y) of the current draw target, honouring the draw
 * state; 0, or -1 without display or for an invalid handle. */
int DrawSurface2DGraph(int32_t x, int32_t y, int32_t handle, int trans);
int CopyTargetToSurface2DGraph(int32_t left, int32_t top, int32_t right, int32_t bottom,
                               GraphRecord *graph);

#endif
