/*
 * api_graph.cpp - public graphs: loading, making (blend graphs too), deriving, deleting,
 * measuring, capturing and saving as PNG files, and the game's restore
 * callback.
 */
#include "../core/apilock.h"
#include "../graphics/graph.h"
#include "api.h"
#include "zemlo.h"

// Only a null path is refused here. There is no running check, so a call before start-up still
// reaches LoadImageToGraph, whose result decides.
int LoadImageFile(const char *path, int flag) {
  EnterApiLock();
  int r = path ? LoadImageToGraph(path, flag) : -1;
  return Api_Leave(r, __func__);
}

// As with LoadImageFile, the running state is not asked; a null block or a size of 0 or less is
// refused before any byte is read.
int LoadImageFromMemory(const void *fileImage, int size, int flag) {
  EnterApiLock();
  int r = Api_BytesOk(fileImage, size) ? Graph_LoadFromMemory(fileImage, size, flag) : -1;
  return Api_Leave(r, __func__);
}

int MakeBlankGraph(int width, int height) {
  EnterApiLock();
  int r =
      Api_EngineRunning() && Api_GraphSideOk(width, height) ? Graph_MakeBlank(width, height) : -1;
  return Api_Leave(r, __func__);
}

// The array's length is not passed, so it cannot be checked: the caller must supply width * height
// pixels. At the largest side that is 4096 * 4096 * 4 = 67108864 bytes, which still fits an int.
int MakeGraphFromPixels(int width, int height, const unsigned int *pixels, int alphaFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && pixels && Api_GraphSideOk(width, height))
    r = Graph_MakeFromPixels(width, height, pixels, alphaFlag);
  return Api_Leave(r, __func__);
}

int LoadBlendGraph(const char *path) {
  EnterApiLock();
  int r = Api_EngineRunning() && path ? Graph_LoadBlend(path) : -1;
  return Api_Leave(r, __func__);
}

// The values are single bytes, not 32-bit pixels, and their number cannot be checked here either.
int MakeBlendGraphFromPixels(int width, int height, const unsigned char *values) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && values && Api_GraphSideOk(width, height))
    r = Graph_MakeBlend(width, height, values);
  return Api_Leave(r, __func__);
}

// The rectangle and the parent handle are left to DeriveGraph.
int MakeDerivedGraph(int x, int y, int width, int height, int parentGraph) {
  EnterApiLock();
  int r = Api_EngineRunning() ? DeriveGraph(x, y, width, height, parentGraph) : -1;
  return Api_Leave(r, __func__);
}

int DeleteGraph(int graphHandle) {
  EnterApiLock();
  int r = Api_EngineRunning() ? Graph_Delete(graphHandle) : -1;
  return Api_Leave(r, __func__);
}

int GetGraphSize(int graphHandle, int *width, int *height) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning()) {
    int32_t w, h;
    r = QueryGraphSize(graphHandle, &w, &h);
    // The locals are copied out only on success, so a failed query leaves the caller's variables
    // untouched. Either pointer may be null.
    if (r == 0) {
      if (width) *width = w;
      if (height) *height = h;
    }
  }
  return Api_Leave(r, __func__);
}

int CaptureToGraph(int x, int y, int graphHandle) {
  EnterApiLock();
  // Only the range of the position is checked here, and a negative one within it passes on to
  // Graph_CaptureTarget.
  int r = Api_EngineRunning() && Api_PointOk(x, y) ? Graph_CaptureTarget(x, y, graphHandle) : -1;
  return Api_Leave(r, __func__);
}

int SaveGraphToPng(int graphHandle, const char *path) {
  EnterApiLock();
  int r = Api_EngineRunning() && path ? Graph_SaveToPng(graphHandle, path) : -1;
  return Api_Leave(r, __func__);
}

// Works whether or not the engine is running and has no failure to report, so it leaves through
// LeaveApiLock and returns 0.
int SetGraphRestoreCallback(void (*callback)(void)) {
  EnterApiLock();
  Graph_SetRestoreCallback(callback);
  LeaveApiLock();
  return 0;
}
