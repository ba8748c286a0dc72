/*
 * api_graph.cpp - public graphs: loading, making, deriving, deleting,
 * measuring and capturing, and the game's restore callback.
 */
#include "../core/apilock.h"
#include "../graphics/graph.h"
#include "api.h"
#include "zemlo.h"

int LoadImageFile(const char *path, int flag) {
  EnterApiLock();
  int r = path ? LoadImageToGraph(path, flag) : -1;
  LeaveApiLock();
  return r;
}

int MakeBlankGraph(int width, int height) {
  EnterApiLock();
  int r =
      Api_EngineRunning() && Api_GraphSideOk(width, height) ? Graph_MakeBlank(width, height) : -1;
  LeaveApiLock();
  return r;
}

int MakeGraphFromPixels(int width, int height, const unsigned int *pixels, int alphaFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && pixels && Api_GraphSideOk(width, height))
    r = Graph_MakeFromPixels(width, height, pixels, alphaFlag);
  LeaveApiLock();
  return r;
}

int MakeDerivedGraph(int x, int y, int width, int height, int parentGraph) {
  EnterApiLock();
  int r = Api_EngineRunning() ? DeriveGraph(x, y, width, height, parentGraph) : -1;
  LeaveApiLock();
  return r;
}

int DeleteGraph(int graphHandle) {
  EnterApiLock();
  int r = Api_EngineRunning() ? Graph_Delete(graphHandle) : -1;
  LeaveApiLock();
  return r;
}

int GetGraphSize(int graphHandle, int *width, int *height) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning()) {
    int32_t w, h;
    r = QueryGraphSize(graphHandle, &w, &h);
    if (r == 0) {
      if (width) *width = w;
      if (height) *height = h;
    }
  }
  LeaveApiLock();
  return r;
}

int CaptureToGraph(int x, int y, int graphHandle) {
  EnterApiLock();
  int r = Api_EngineRunning() && Api_PointOk(x, y) ? Graph_CaptureTarget(x, y, graphHandle) : -1;
  LeaveApiLock();
  return r;
}

int SetGraphRestoreCallback(void (*callback)(void)) {
  EnterApiLock();
  Graph_SetRestoreCallback(callback);
  LeaveApiLock();
  return 0;
}
