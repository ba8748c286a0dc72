/*
 * graph.cpp - the graph table: creating empty and derived graphs, copying
 * image pixels into them, deleting them, and the graphics module's start
 * and end.
 *
 * A graph record holds no pixels. A 2D graph owns one Surface2D entry (the
 * display layer's) that points at a reference-counted surface image; a
 * derived graph owns an entry of its own pointing into its parent's surface
 * image, so deleting either one leaves the pixels to the other. Where
 * Direct3D runs, graphs become texture graphs: their texture pieces
 * (texture_piece.cpp) point at reference-counted textures the same way.
 */
#include <string.h>

#include "../core/engine.h"
#include "../core/log.h"
#include "../display/display.h"
#include "surface2d.h"
#include "../file/folder.h"
#include "../window/window.h"
#include "draw.h"
#include "draw_state.h"
#include "font.h"
#include "graph_module.h"
#include "texture_piece.h"

// Maps graph handles to records through the one table in GraphModule and turns each request on a
// handle into work on that graph's pieces. The creating functions end in Graph_AddEntry, where
// Graph_SetKind fixes the kind of store from the caller's options or the module's settings;
// Graph_Create and DeriveGraph then attach the pieces and take the record out again if that fails.
// From then on TexturedFlag decides whether pixel work goes to the texture functions or to the
// Surface2D ones. StartGraphics has to come first, since it makes the tables and fills the
// DrawHooks through which drawing code reaches this module.
GraphModuleRecord GraphModule;

/* ---- module ------------------------------------------------------------- */

static int Graph_IsHandleValid(int32_t handle) { return GetGraphRecord(handle) != NULL; }

static void Graph_BuildBlendRamp(int32_t handle, int32_t value1, int32_t value2) {
  (void)handle;
  BuildBlendImageRamp(value1, value2);
}

static int Graph_IsApplicationActive(void) { return WindowState.Active ? 1 : 0; }

// Read afresh on each call, so a change to TexturesWanted or to the software mode takes effect
// without a restart, while Direct3DAvailable keeps the value StartGraphics found.
static int Graph_Direct3DAvailable(void) {
  return GraphModule.Direct3DAvailable && GraphModule.TexturesWanted &&
         !DisplayView.SoftwareRenderMode;
}

/* The blend graph's first texture piece goes to the device: a blend graph
 * made for it passes its texture copy. */
static void Graph_PassBlendGraph(int32_t handle, int32_t value1, int32_t value2) {
  // Handle -1 stands for no blend graph. Whatever fails on the way (no record, no texture, no
  // piece, no draw data) leaves p null, and the device is then given NULL instead of keeping the
  // image it was given before.
  GraphRecord *b = handle != -1 ? GetGraphRecord(handle) : NULL;
  if (b && b->Kind.MonoFlag) b = GetGraphRecord(b->BlendTexture);
  TexturePiece *p =
      b && b->Kind.TexturedFlag && b->PieceCount > 0 ? GetTexturePiece(b->PieceHandles[0]) : NULL;
  if (p) {
    D3DGraph g;
    if (GetTextureGraphDraw(b, &g) != 0) p = NULL;
  }
  SetDirect3DBlendImage(p ? &p->Draw : NULL, value1, value2);
}

static void Graph_PassFilterMode(int32_t mode) { SetDirect3DFilterMode(mode); }

// Texture pieces and Surface2D entries refer to surface images, so their tables end before the
// image table. The graph table goes last, and graphs must be removed beforehand because
// RemoveGraph needs all four.
static void Graph_FreeTables(void) {
  EndTexturePieceTable();
  EndSurface2DTable();
  SurfImg_EndTable();
  HandleTable_Free(&GraphModule.Graphs);
}

int StartGraphics(void) {
  if (GraphModule.Started) return 0;
  WriteLog("グラフィック管理系の初期化を行います\n");
  IndentLog();
  /* Tables left by a module that was marked ended without EndGraphics. */
  if (GraphModule.Graphs.Slots) {
    // Has to happen before the memset below, which would wipe the only pointer to the old slots.
    RemoveAllGraphs(0);
    Graph_FreeTables();
  }
  // The two callbacks outlive the memset, so they may be registered before the module starts.
  // Other settings do not: a transparent colour or draw-target mode set earlier is back to 0 after
  // this.
  GraphReloadHandler handler = GraphModule.ReloadHandler;
  void (*restored)(void) = GraphModule.RestoreCallback;
  memset(&GraphModule, 0, sizeof(GraphModule));
  GraphModule.ReloadHandler = handler;
  GraphModule.RestoreCallback = restored;
  // The tests stop at the first failure, so Graph_FreeTables may also end tables that were not
  // started in this call.
  if (HandleTable_Init(&GraphModule.Graphs, HANDLE_TYPE_GRAPH, GRAPH_TABLE_SIZE) < 0 ||
      SurfImg_StartTable() < 0 || StartSurface2DTable() < 0 || StartTexturePieceTable() < 0) {
    Graph_FreeTables();
    UnindentLog();
    // WriteLog's result doubles as the error code here and in Graph_AddEntry, whose callers test
    // for a value below 0.
    return WriteLog("メモリの確保に失敗しました\n");
  }
  ResetDrawState();
  GraphModule.TexturesWanted = 1;
  GraphModule.AlphaTestDefault = 1;
  GraphModule.Started = 1;
  DrawHooks.IsApplicationActive = Graph_IsApplicationActive;
  DrawHooks.WaitWhileInactive = WaitWhileInactive;
  DrawHooks.IsGraphHandleValid = Graph_IsHandleValid;
  DrawHooks.BuildBlendImageRamp = Graph_BuildBlendRamp;
  DrawHooks.Direct3DAvailable = Graph_Direct3DAvailable;
  DrawHooks.PassBlendGraph = Graph_PassBlendGraph;
  DrawHooks.PassFilterMode = Graph_PassFilterMode;

  GraphModule.Direct3DAvailable = Direct3DStarted();
  WriteLog(GraphModule.Direct3DAvailable ? "３Ｄグラフィック描画機能を使用します\n"
                                         : "３Ｄグラフィック描画機能は使用しません\n");

  GraphModule.ForcedColorBits = 0;
  /* The front screen as draw target, the whole of it as draw area. */
  DrawState.TargetWidth = DrawState.TargetHeight = 0;
  Draw_SetTarget(DRAW_TARGET_FRONT);
  StartFonts();
  UnindentLog();
  WriteLog("グラフィック管理系の初期化は正常に終了しました\n");
  return 0;
}

int EndGraphics(void) {
  if (!GraphModule.Started) return 0;
  // Graphs go while their piece tables still exist; Graph_FreeTables may only follow once graphs,
  // fonts and the remaining 2D entries have been given up.
  RemoveAllGraphs(0);
  EndFonts();
  DeleteAllSurface2D();
  Graph_FreeTables();
  GraphModule.Started = 0;
  DrawHooks.IsApplicationActive = NULL;
  DrawHooks.WaitWhileInactive = NULL;
  DrawHooks.IsGraphHandleValid = NULL;
  DrawHooks.BuildBlendImageRamp = NULL;
  DrawHooks.Direct3DAvailable = NULL;
  DrawHooks.PassBlendGraph = NULL;
  DrawHooks.PassFilterMode = NULL;
  WriteLog("グラフィック管理系の終了処理は正常に終了しました\n");
  return 0;
}

int IsGraphicsStarted(void) { return GraphModule.Started; }
// Changes the flag alone: tables and hooks stay as they are. After a 0, EndGraphics returns at
// once and the next StartGraphics clears away the old tables.
void SetGraphicsStarted(int flag) { GraphModule.Started = flag; }

// Existing graphs keep the kind they were made with; the setting counts for graphs made later and
// for the Direct3DAvailable hook.
int SetTexturesWanted(int flag) {
  GraphModule.TexturesWanted = flag;
  return 0;
}

int SetDrawTargetMode(int flag) {
  GraphModule.DrawTargetMode = flag;
  return 0;
}

int SetSystemMemoryMode(int flag) {
  GraphModule.SystemMemoryMode = flag;
  return 0;
}

// The top byte is dropped, so 0xFF00FF00 is stored as 0x0000FF00. Stores made earlier keep the
// colour they were made with.
int SetGraphTransColor(uint32_t rgb) {
  GraphModule.TransColor = rgb & 0xFFFFFF;
  return 0;
}

uint32_t GetGraphTransColor(void) { return GraphModule.TransColor; }

/* ---- graph entries ------------------------------------------------------ */

GraphRecord *GetGraphRecord(int32_t handle) {
  return (GraphRecord *)HandleTable_Get(&GraphModule.Graphs, handle);
}

void Graph_DefaultOptions(GraphMakeOptions *o) {
  const GraphModuleRecord *m = &GraphModule;
  o->TexturesWanted = m->TexturesWanted;
  o->ForcedColorBits = m->ForcedColorBits;
  o->DrawTarget = m->DrawTargetMode;
  o->SystemMemory = m->SystemMemoryMode;
  o->AlphaTest = m->AlphaTestDefault;
  o->Mono = 0;
}

// Fixes the kind before any pixels exist, because Graph_Create picks the store by TexturedFlag. A
// texture needs four things at once: the caller's wish, the option, Direct3D, and no software
// mode. If one is absent the graph quietly becomes a 2D one, so callers must look at TexturedFlag
// rather than at what they asked for.
static void Graph_SetKind(GraphRecord *g, int textureWanted, int alpha, int palette,
                          const GraphMakeOptions *o) {
  const GraphModuleRecord *m = &GraphModule;
  SurfaceKind *k = &g->Kind;
  int targetBits = GetTargetColorBits();
  k->TexturedFlag = (uint8_t)(textureWanted && o->TexturesWanted && m->Direct3DAvailable &&
                              !DisplayView.SoftwareRenderMode);
  k->PaletteFlag = 0;
  if (o->DrawTarget) {
    k->AlphaChFlag = 0;
    k->DrawValid = 1;
    k->AlphaTestFlag = 0;
  } else {
    k->AlphaChFlag = (uint8_t)(alpha ? 1 : 0);
    k->DrawValid = 0;
    k->AlphaTestFlag = (uint8_t)o->AlphaTest;
  }
  if (k->TexturedFlag) {
    // With no forced depth and a 16-bit target, an alpha texture gets 32 bits and an opaque one
    // 16. The alpha argument is tested, not AlphaChFlag, so a draw target asked for with alpha
    // also gets 32 bits although its AlphaChFlag is 0.
    k->ColorBitDepth = (uint8_t)(o->ForcedColorBits ? o->ForcedColorBits : alpha ? 32 : targetBits);
    k->SysMemoryFlag = 0;
  } else {
    // A 2D graph follows the target's depth with or without alpha, and in software mode a forced
    // depth is ignored.
    k->ColorBitDepth =
        (uint8_t)(o->ForcedColorBits && !DisplayView.SoftwareRenderMode ? o->ForcedColorBits
                                                                        : targetBits);
    k->SysMemoryFlag = (uint8_t)o->SystemMemory;
    k->PaletteFlag = (uint8_t)(palette ? 1 : 0);
  }
  if (o->Mono) {
    /* Blend values, read by the software renderer: never a texture. */
    k->TexturedFlag = k->AlphaChFlag = k->DrawValid = k->AlphaTestFlag = k->PaletteFlag = 0;
    k->SysMemoryFlag = 1;
    k->ColorBitDepth = 8;
    k->MonoFlag = 1;
  }
}

int32_t AddGraphEntry(int32_t width, int32_t height, int textureWanted, GraphRecord **record,
                      int alpha, int palette) {
  return Graph_AddEntry(width, height, textureWanted, record, alpha, palette, NULL);
}

int32_t Graph_AddEntry(int32_t width, int32_t height, int textureWanted, GraphRecord **record,
                       int alpha, int palette, const GraphMakeOptions *options) {
  GraphMakeOptions defaults;
  if (!options) {
    Graph_DefaultOptions(&defaults);
    options = &defaults;
  }
  HandleTable *t = &GraphModule.Graphs;
  if (!t->Slots) return WriteLog("ＺＥＭＬＯが初期化されていません\n");
  /* A full table or no memory for a record is the caller's failure to
   * handle: the engine itself goes on. */
  if (HandleTable_IsFull(t)) return WriteLog("グラフィックの数が許容量を越えました\n");
  GraphRecord *g = NULL;
  int32_t handle = HandleTable_Add(t, (int32_t)sizeof(GraphRecord), (void **)&g);
  if (handle < 0) return WriteLog("メモリの確保に失敗しました\n");
  // The record is complete but has no pieces yet. PieceCount 0 lets RemoveGraph take it away at
  // this stage without touching a piece.
  g->Handle = handle;
  g->Width = width;
  g->Height = height;
  g->Movie = -1;
  g->PieceCount = 0;
  Graph_SetKind(g, textureWanted, alpha, palette, options);
  if (record) *record = g;
  return handle;
}

int32_t CreateGraph(int32_t width, int32_t height, int textureWanted, int alpha, int palette) {
  return Graph_Create(width, height, textureWanted, alpha, palette, NULL);
}

int32_t Graph_Create(int32_t width, int32_t height, int textureWanted, int alpha, int palette,
                     const GraphMakeOptions *options) {
  GraphRecord *g = NULL;
  int32_t handle = Graph_AddEntry(width, height, textureWanted, &g, alpha, palette, options);
  if (handle < 0) return -1;
  int r = g->Kind.TexturedFlag ? CreateTexturePieces(g) : CreateSurface2DForGraph(g);
  if (r < 0) {
    WriteLog("グラフィックの作成に失敗しました\n");
    // RemoveGraph frees the pieces counted in PieceCount together with the record, so a failed
    // creation uses up no handle.
    RemoveGraph(handle, 0);
    return -1;
  }
  return handle;
}

// Works on its own copy of the options, so the module's settings are not touched even while the
// graph is being made.
int32_t CreateTextureGraphOfKind(int32_t width, int32_t height, int colorBits, int alpha,
                                 int alphaTest) {
  GraphMakeOptions o;
  Graph_DefaultOptions(&o);
  o.TexturesWanted = 1;
  o.ForcedColorBits = colorBits;
  o.DrawTarget = 0;
  o.AlphaTest = alphaTest;
  int32_t handle = Graph_Create(width, height, 1, alpha, 0, &o);
  GraphRecord *g = GetGraphRecord(handle);
  // Graph_Create succeeds with a 2D graph when Direct3D cannot be used. That is no use to a caller
  // who needs a texture, so the graph is removed and -1 returned.
  if (g && !g->Kind.TexturedFlag) {
    RemoveGraph(handle, 0);
    return -1;
  }
  return g ? handle : -1;
}

int32_t CreateBlankGraph(int32_t width, int32_t height, int noTexture) {
  return CreateGraph(width, height, noTexture == 0, GraphModule.AlphaDefault, 0);
}

static int32_t Graph_CreateForImage(const GraphImage *image, const GraphImage *alpha,
                                    int textureWanted, const GraphMakeOptions *options) {
  // A separate alpha image is paired with the colours pixel by pixel, so both must have the same
  // size.
  if (alpha && (alpha->Width != image->Width || alpha->Height != image->Height)) return -1;
  int hasAlpha = image->Format.AlphaBits != 0 || alpha;
  // An 8-bit image counts as a palette image only when no alpha is involved: with a separate alpha
  // image the same picture gives hasAlpha 1 and palette 0.
  int palette = image->Format.BytesPerPixel == 1 && image->Format.AlphaBits == 0 && !alpha;
  return Graph_Create(image->Width, image->Height, textureWanted, hasAlpha, palette, options);
}

int32_t CreateGraphForImage(const GraphImage *image, const GraphImage *alpha, int textureWanted) {
  return Graph_CreateForImage(image, alpha, textureWanted, NULL);
}

int32_t DeriveGraph(int32_t x, int32_t y, int32_t width, int32_t height, int32_t parent) {
  GraphRecord *p = GetGraphRecord(parent);
  /* A blend graph's values go to Direct3D whole, through its own texture. */
  if (!p || p->Kind.MonoFlag) return -1;
  /* A rectangle that starts outside the parent, or is empty, shows nothing
   * of it; refusing it keeps the piece inside the parent's pixels. */
  if (x < 0 || y < 0 || x >= p->Width || y >= p->Height || width <= 0 || height <= 0) return -1;
  // A rectangle reaching past the edge is cut, not refused: 32 x 32 at (90, 70) in a 100 x 80
  // parent becomes 10 x 10. Subtracting x from the parent's width, rather than adding x and width,
  // cannot overflow for a huge width.
  if (width > p->Width - x) width = p->Width - x;
  if (height > p->Height - y) height = p->Height - y;
  GraphRecord *g = NULL;
  int32_t handle = AddGraphEntry(width, height, p->Kind.TexturedFlag, &g, p->Kind.AlphaChFlag,
                                 p->Kind.PaletteFlag);
  if (handle < 0) return -1;
  g->Movie = p->Movie;
  memcpy(g->FileName, p->FileName, sizeof(g->FileName));
  memcpy(g->FileFolder, p->FileFolder, sizeof(g->FileFolder));
  // AddGraphEntry chose a kind from the settings in force now, which may differ from those the
  // parent was made with. The new pieces share the parent's surface images, so the parent's kind
  // must replace it before the store is picked below.
  g->Kind = p->Kind;
  // Offsets add up through nested derivations, because a reload needs the position in the file's
  // picture: x 10 in a parent that starts at 64 gives 74.
  g->SourceX = p->SourceX + x;
  g->SourceY = p->SourceY + y;
  int r = g->Kind.TexturedFlag ? CreateDerivedTexturePieces(g, x, y, width, height, p)
                               : CreateDerivedSurface2D(g, x, y, width, height, p);
  if (r < 0) {
    WriteLog("グラフィックの派生に失敗しました終了します");
    RemoveGraph(handle, 0);
    return -1;
  }
  return handle;
}

int RemoveGraph(int32_t handle, int logFlag) {
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
  /* Movies are not played by this engine: Movie stays -1. */
  if (g->Kind.TexturedFlag) {
    FlushVertexBatch(); /* pending draws may use its textures */
    DeleteGraphTexturePieces(g);
  } else {
    for (int32_t i = 0; i < g->PieceCount; i++) DeleteSurface2D(g->PieceHandles[i]);
  }
  g->PieceCount = 0;
  /* A blend graph's texture copy goes with it. */
  if (g->BlendTexture && g->BlendTexture != handle) RemoveGraph(g->BlendTexture, 0);
  if (logFlag) WriteLogFormat("グラフィック %s の削除", g->FileName);
  // The flag belongs to whoever registered it and must stay valid until the graph is removed or
  // another pointer is set. It is written before HandleTable_Remove, after which g may no longer
  // be used.
  if (g->NotifyFlag) *g->NotifyFlag = 1;
  return HandleTable_Remove(&GraphModule.Graphs, handle);
}

int RemoveAllGraphs(int logFlag) {
  HandleTable *t = &GraphModule.Graphs;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++) {
    // Asked for at each slot, since removing a blend graph also removes its texture copy, which
    // may sit in a slot still ahead.
    int32_t handle = HandleTable_Handle(t, slot);
    if (handle >= 0) RemoveGraph(handle, logFlag);
  }
  return 0;
}

/* ---- pixels ------------------------------------------------------------- */

int SetGraphImage(const GraphImage *image, const GraphImage *alpha, int32_t srcX, int32_t srcY,
                  int32_t handle, const char *name) {
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
  // Stores the current working folder along with the name. A NULL name leaves the graph nameless,
  // and ReloadGraphsFromFiles then passes over it.
  SetGraphSourceName(handle, name);
  // ReloadGraphsFromFiles hands these two back as srcX and srcY, so a graph cut from a larger
  // picture gets its own part again.
  g->SourceX = srcX;
  g->SourceY = srcY;
  if (g->Kind.TexturedFlag) return TransferImageToTexturePieces(image, alpha, srcX, srcY, g);
  return TransferImageToSurface2D(image, alpha, srcX, srcY, g);
}

int SetGraphImageRect(const GraphImage *image, const GraphImage *alpha, const RectInt *src,
                      int32_t x, int32_t y, int32_t handle) {
  // Unlike SetGraphImage, this leaves the name and source position alone, so a graph loaded from a
  // file is still reloaded from that file.
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
  if (g->Kind.TexturedFlag) return TransferImageToTextureGraph(image, alpha, src, x, y, g);
  return TransferImageRectToSurface2D(image, alpha, src, x, y, g);
}

int32_t BuildGraphFromImage(GraphImage *image, GraphImage *alpha, int textureWanted) {
  return Graph_BuildFromImage(image, alpha, textureWanted, NULL);
}

int32_t Graph_BuildFromImage(GraphImage *image, GraphImage *alpha, int textureWanted,
                             const GraphMakeOptions *options) {
  UpdateSpareBitmask(&image->Format);
  if (alpha) UpdateSpareBitmask(&alpha->Format);
  int32_t handle = Graph_CreateForImage(image, alpha, textureWanted, options);
  if (handle < 0) return -1;
  // The graph has no name at this point; LoadImageToGraph gives it one afterwards.
  SetGraphImage(image, alpha, 0, 0, handle, NULL);
  return handle;
}

int FillGraphColor(int32_t handle, int red, int green, int blue, int alpha) {
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
  // Reports success with the pixels unchanged.
  if (DisplayView.SoftwareRenderMode) return 0;
  if (g->Kind.TexturedFlag) {
    for (int32_t i = 0; i < g->PieceCount; i++) {
      TexturePiece *p = GetTexturePiece(g->PieceHandles[i]);
      // The fill covers the whole surface image, not the graph's rectangle, so a derived graph and
      // its parent change together. After a failure the pieces already filled stay filled.
      if (p && FillSurfaceImage(p->SurfaceImage, red, green, blue, alpha) < 0) return -1;
    }
    return 0;
  }
  for (int32_t i = 0; i < g->PieceCount; i++) {
    Surface2D *e = GetSurface2D(g->PieceHandles[i]);
    if (e && FillSurfaceImage(e->SurfaceImage, red, green, blue, alpha) < 0) return -1;
  }
  return 0;
}

int CopyTargetToGraph(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t handle, int flag) {
  WaitWhileInactive();
  // An open scene is ended before the target's pixels are read. x2 and y2 lie one past the last
  // pixel: Graph_CaptureTarget copies a 64 x 32 graph from (10, 20) as (10, 20)-(74, 52). Only the
  // texture path uses flag.
  EndSceneIfNeeded();
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
  if (g->Kind.TexturedFlag) return CopyScreenToTextureGraph(x1, y1, x2, y2, g, flag);
  return CopyTargetToSurface2DGraph(x1, y1, x2, y2, g);
}

/* ---- queries and settings ----------------------------------------------- */

int QueryGraphSize(int32_t handle, int32_t *width, int32_t *height) {
  // The two screens have no record in the table, so they are answered before the lookup;
  // Graph_CaptureTarget relies on this when a screen is the draw target.
  if (handle == DRAW_TARGET_BACK || handle == DRAW_TARGET_FRONT)
    return GetScreenSize(width, height);
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
  *width = g->Width;
  *height = g->Height;
  return 0;
}

int SetGraphSourceName(int32_t handle, const char *name) {
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
  /* name may be g->FileName itself (reloading): copy through a buffer. */
  char stored[GRAPH_NAME_SIZE] = "";
  if (name && strlen(name) < sizeof(stored)) strcpy(stored, name);
  char folder[GRAPH_FOLDER_SIZE] = "";
  // The folder is the one set at this moment, so a relative name must be stored before the working
  // folder changes. If it cannot be read, an empty folder is kept.
  if (GetWorkingFolder(folder) != 0) folder[0] = '\0';
  memcpy(g->FileName, stored, sizeof(stored));
  memcpy(g->FileFolder, folder, sizeof(folder));
  return 0;
}

int SetGraphNotifyFlag(int32_t handle, int32_t *flag) {
  GraphRecord *g = GetGraphRecord(handle);
  if (!g) return -1;
  g->NotifyFlag = flag;
  // Cleared at once and set to 1 by RemoveGraph, so its owner can tell when the graph has gone. A
  // graph holds one such pointer: a new one replaces the old, and NULL detaches it.
  if (flag) *flag = 0;
  return 0;
}
