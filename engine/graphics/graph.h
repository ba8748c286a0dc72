/*
 * graph.h - graphics handles: the graph table, the surface-image table that
 * owns the pixel stores, and the graphics module's start and end.
 *
 * A graph names an image that can be drawn: a picture loaded from a file, an
 * empty image to draw into, or a rectangle of another graph. Its pixels are
 * not in the graph record: a 2D graph owns one Surface2D entry, a texture
 * graph its texture pieces, and each of those points to a reference-counted
 * surface image that holds the DirectDraw surface, texture or MEMIMG. Graphs
 * remember the file they came from so their pixels can be reloaded after the
 * display lost its surfaces.
 */
#ifndef ZEMLO_GRAPHICS_GRAPH_H
#define ZEMLO_GRAPHICS_GRAPH_H

#include <stdint.h>

#include "../render/memimg.h"
#include "image.h"

enum {
  GRAPH_TABLE_SIZE = 32768,
  SURFACE_IMAGE_TABLE_SIZE = 65536,
  GRAPH_MAX_PIECES = 64,
  GRAPH_NAME_SIZE = 64,
  GRAPH_FOLDER_SIZE = 256,
};

/* What kind of pixel store a graph needs; every surface image copies it. */
struct SurfaceKind {
  uint8_t TexturedFlag;
  uint8_t AlphaChFlag;
  uint8_t DrawValid;
  uint8_t SysMemoryFlag;
  uint8_t AlphaTestFlag;
  uint8_t ColorBitDepth;
  uint8_t MonoFlag; /* one 8-bit channel in a software image: a blend graph */
  uint8_t PaletteFlag;
};

struct GraphRecord {
  int32_t CheckNumber;
  int32_t *NotifyFlag;
  int32_t Handle;
  SurfaceKind Kind;
  int32_t PieceHandles[GRAPH_MAX_PIECES]; /* Surface2D or texture-piece handles */
  int32_t PieceCount;
  char FileName[GRAPH_NAME_SIZE];
  char FileFolder[GRAPH_FOLDER_SIZE];
  int32_t SourceX, SourceY; /* top-left pixel inside the file's image */
  int32_t Width, Height;
  int32_t Movie; /* -1: none */
  int32_t ReloadPending;
  /* A blend graph's copy of its values as the alpha of a texture graph,
   * which Direct3D reads (0: none; blend_graph.cpp). */
  int32_t BlendTexture;
};

struct SurfaceImage {
  int32_t CheckNumber;
  int32_t *NotifyFlag;
  SurfaceKind Kind;
  int32_t Software;    /* 1: the store is Image (a MEMIMG) */
  int32_t FormatIndex; /* 10-13 software, 9 plain surface, else a texture format */
  int32_t DepthRequest;
  void *Surface; /* DirectDraw surface; null for software stores */
  MEMIMG Image;
  void *DepthSurface;
  MEMIMG DepthImage;
  uint32_t TransColor; /* 0x00RRGGBB in force when the entry was made */
  uint16_t Width, Height;
  int32_t RefCount;
  int32_t LockPitch;
  void *LockAddress;
  int32_t LockCount;
  RectInt LockRect; /* a surface's locked rectangle */
  int32_t LockRectSet;
  /* The surface's pixels while the device is rebuilt (tracked memory,
   * rows of Width pixels in KeptFormat); null otherwise. */
  uint8_t *KeptPixels;
  ColorFormat KeptFormat;
};

typedef int (*GraphReloadHandler)(void);

/* Module. */
/* Fills the display's and the window's hooks into graphics
 * (graphics_hooks.cpp). */
void InstallGraphicsHooks(void);
int StartGraphics(void);
int EndGraphics(void);
int IsGraphicsStarted(void);
void SetGraphicsStarted(int flag);
int SetTexturesWanted(int flag);
int SetDrawTargetMode(int flag);
int SetSystemMemoryMode(int flag);
/* 0x00RRGGBB used as the colour key of new stores. */
int SetGraphTransColor(uint32_t rgb);
uint32_t GetGraphTransColor(void);

/* How a new graph is made. The module's settings (SetTexturesWanted,
 * SetDrawTargetMode, SetSystemMemoryMode, the forced depth and the alpha-test
 * default) are the defaults; a caller that wants something else for one
 * graph passes its own options instead of switching the settings around the
 * call. A null options pointer means the defaults. */
struct GraphMakeOptions {
  int TexturesWanted;  /* the graph may become a texture */
  int ForcedColorBits; /* 0: the target depth (32 for alpha textures) */
  int DrawTarget;      /* made to be drawn into */
  int SystemMemory;    /* a 2D graph keeps its pixels in system memory */
  int AlphaTest;       /* the AlphaTestFlag of a graph that is no draw target */
  int Mono;            /* one 8-bit channel in system memory (a blend graph) */
};
void Graph_DefaultOptions(GraphMakeOptions *options);
int32_t Graph_AddEntry(int32_t width, int32_t height, int textureWanted, GraphRecord **record,
                       int alpha, int palette, const GraphMakeOptions *options);
int32_t Graph_Create(int32_t width, int32_t height, int textureWanted, int alpha, int palette,
                     const GraphMakeOptions *options);
int32_t Graph_BuildFromImage(GraphImage *image, GraphImage *alpha, int textureWanted,
                             const GraphMakeOptions *options);

/* Graphs. */
int32_t LoadImageToGraph(const char *path, int noTexture);
/* The same from a whole image file of size bytes in memory (the caller's,
 * read during the call only). */
int32_t Graph_LoadFromMemory(const void *data, int32_t size, int noTexture);
int32_t AddGraphEntry(int32_t width, int32_t height, int textureWanted, GraphRecord **record,
                      int alpha, int palette);
int32_t CreateGraph(int32_t width, int32_t height, int textureWanted, int alpha, int palette);
/* A texture graph made with these creation settings in force (textures
 * wanted, the colour depth, alpha channel or alpha test, not a draw target);
 * the previous settings are put back. -1 when no texture graph came of it. */
int32_t CreateTextureGraphOfKind(int32_t width, int32_t height, int colorBits, int alpha,
                                 int alphaTest);
int32_t CreateBlankGraph(int32_t width, int32_t height, int noTexture);
int32_t CreateGraphForImage(const GraphImage *image, const GraphImage *alpha, int textureWanted);
int32_t DeriveGraph(int32_t x, int32_t y, int32_t width, int32_t height, int32_t parent);
int SetGraphImage(const GraphImage *image, const GraphImage *alpha, int32_t srcX, int32_t srcY,
                  int32_t handle, const char *name);
int SetGraphImageRect(const GraphImage *image, const GraphImage *alpha, const RectInt *src,
                      int32_t x, int32_t y, int32_t handle);
int32_t BuildGraphFromImage(GraphImage *image, GraphImage *alpha, int textureWanted);
int RemoveGraph(int32_t handle, int logFlag);
int RemoveAllGraphs(int logFlag);
GraphRecord *GetGraphRecord(int32_t handle);
/* -2 and -4 give the screen size (640 x 480 while it is 0). */
int QueryGraphSize(int32_t handle, int32_t *width, int32_t *height);
/* Names that do not fit (64 bytes with the terminator, folders 256) are
 * stored empty, so the graph is never reloaded from a wrong file. */
int SetGraphSourceName(int32_t handle, const char *name);
int SetGraphNotifyFlag(int32_t handle, int32_t *flag);
int FillGraphColor(int32_t handle, int red, int green, int blue, int alpha);
/* Copies (x1, y1)-(x2, y2) of the current draw target into the graph, which
 * must have exactly that size. */
int CopyTargetToGraph(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t handle, int flag);
int SetGraphReloadHandler(GraphReloadHandler handler);
int FlagGraphsForReload(void);
/* Graphs the program makes (graph_code.cpp). A cleared graph that can be a
 * draw target; a graph from an image or from 0xAARRGGBB pixels (alpha kept
 * or dropped), a texture where Direct3D draws, else a software image. */
int32_t Graph_MakeBlank(int32_t width, int32_t height);
int32_t Graph_MakeFromImage(GraphImage *image);
int32_t Graph_MakeFromPixels(int32_t width, int32_t height, const uint32_t *pixels, int alpha);
/* Removes the graph; a removed draw target gives way to the back screen and
 * a removed blend graph to none. */
int Graph_Delete(int32_t graph);
/* Copies the draw target's pixels at (x, y) into the whole graph. */
int Graph_CaptureTarget(int32_t x, int32_t y, int32_t graph);
/* Blend graphs (blend_graph.cpp): weights 0-255 for the pixels of images
 * drawn while one is set, from width x height values (rows of width) or
 * from the brightness of an image file. Graph handle, or -1. */
int32_t Graph_MakeBlend(int32_t width, int32_t height, const uint8_t *values);
int32_t Graph_LoadBlend(const char *path);
/* Sets a blend graph (-1: none) with its border value and range (limited to
 * 0-255); -1 for a graph that is no blend graph. */
int Graph_SetBlend(int32_t handle, int32_t border, int32_t range);
/* Writes the graph, or the back or front screen, as a PNG file below the
 * working folder (the save-data rules of File_SaveWholeFile): RGBA for a
 * graph with an alpha channel, RGB otherwise. 0, or -1 (graph_save.cpp). */
int32_t Graph_SaveToPng(int32_t handle, const char *path);
/* The game's function called after graphs were reloaded (null: none). */
void Graph_SetRestoreCallback(void (*callback)(void));
int ReloadGraphsFromFiles(void);

/* The DirectDraw objects of every 2D store are released around a display
 * rebuild and made again (pixels lost, key set again). */
void ReleaseAllSurface2DImages(void);
void RecreateAllSurface2DImages(void);
/* Around a rebuild of the device: a store's pixels are copied out before
 * its surface is released and written into the new surface (in the new
 * format) once it exists. A lost surface has nothing to keep. 0 / -1. */
int KeepSurfaceImagePixels(int32_t handle);
int PutBackSurfaceImagePixels(int32_t handle);
/* Restores lost 2D stores (all of them); non-zero when one was lost. */
int RestoreLostSurface2D(void);

/* Surface images. */
int32_t AddSurfaceImage(int32_t refCount, int32_t width, int32_t height, uint32_t transColor,
                        const SurfaceKind *kind);
int RemoveSurfaceImage(int32_t handle);
int CreateSurfaceImagePixels(int32_t handle);
int ReleaseSurfaceImagePixels(int32_t handle);
int32_t RetainSurfaceImage(int32_t handle);
int32_t DropSurfaceImage(int32_t handle);
SurfaceImage *GetSurfaceImage(int32_t handle);
int SetSurfaceImageZBuffer(int32_t handle, int32_t request);
int ApplySurfaceImageColorKey(int32_t handle);
/* 0, -1 when the surface was lost (it is restored then); software stores
 * are never lost. */
int RestoreSurfaceImageIfLost(int32_t handle);
/* Pitch and address of the pixels at the rectangle's top-left (the whole
 * store when rect is null) and the store's format. 0; -2 when the entry was
 * locked already (the cached values are returned and the count rises); -1. */
int LockSurfaceImage(int32_t handle, int32_t *pitch, void **address, int writeOnly,
                     const RectInt *rect, const ColorFormat **format);
int UnlockSurfaceImage(int32_t handle, const RectInt *rect);
/* Colour fill of a DirectDraw surface; -1 for software stores. */
int FillSurfaceImage(int32_t handle, int red, int green, int blue, int alpha);

#endif
