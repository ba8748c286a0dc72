/*
 * api_draw_state.cpp - the public draw state: blend mode, bright colour,
 * blend graph, draw area, filter and the transparent colour of new graphs.
 */
#include "../core/apilock.h"
#include "../graphics/draw.h"
#include "../graphics/graph.h"
#include "api.h"
#include "zemlo.h"

int SetDrawBlendMode(int mode, int value) {
  EnterApiLock();
  int r = -1;
  // The range test takes BLEND_NONE as the lowest mode and BLEND_INVERT as the highest; a mode
  // added outside them is refused until this line changes. The value is passed on unchecked.
  if (Api_EngineRunning() && mode >= BLEND_NONE && mode <= BLEND_INVERT)
    r = SetBlendState(mode, value);
  return Api_Leave(r, __func__);
}

int GetDrawBlendMode(int *mode, int *value) {
  EnterApiLock();
  int r = -1;
  // Either pointer may be null when the caller wants only the other value. While the engine is not
  // running, neither is written.
  if (Api_EngineRunning()) {
    if (mode) *mode = DrawState.BlendMode;
    if (value) *value = DrawState.BlendValue;
    r = 0;
  }
  return Api_Leave(r, __func__);
}

// The channels are not checked here; SetTintRgb receives them as given and its result is returned.
int SetDrawBright(int red, int green, int blue) {
  EnterApiLock();
  int r = Api_EngineRunning() ? SetTintRgb(red, green, blue) : -1;
  return Api_Leave(r, __func__);
}

int SetDrawBlendGraph(int graphHandle, int borderValue, int borderRange) {
  EnterApiLock();
  int r = -1;
  // Both border numbers must lie in 0 to 255; the handle is left to Graph_SetBlend.
  if (Api_EngineRunning() && Api_ChannelOk(borderValue) && Api_ChannelOk(borderRange))
    r = Graph_SetBlend(graphHandle, borderValue, borderRange);
  return Api_Leave(r, __func__);
}

int SetDrawArea(int left, int top, int right, int bottom) {
  EnterApiLock();
  int r = Api_EngineRunning() ? SetClipArea(left, top, right, bottom) : -1;
  return Api_Leave(r, __func__);
}

// The area is copied to a local first, so that each of the four pointers may be null on its own.
int GetDrawArea(int *left, int *top, int *right, int *bottom) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning()) {
    RectInt a;
    GetClipArea(&a);
    if (left) *left = a.Left;
    if (top) *top = a.Top;
    if (right) *right = a.Right;
    if (bottom) *bottom = a.Bottom;
    r = 0;
  }
  return Api_Leave(r, __func__);
}

int SetTransparentColor(int red, int green, int blue) {
  EnterApiLock();
  int r = -1;
  // The check keeps the packing below sound: 255, 128, 0 gives 0xFF8000, but a green of 256 would
  // spill into red's lowest bit.
  if (Api_EngineRunning() && Api_ChannelOk(red) && Api_ChannelOk(green) && Api_ChannelOk(blue))
    r = SetGraphTransColor((uint32_t)red << 16 | (uint32_t)green << 8 | (uint32_t)blue);
  return Api_Leave(r, __func__);
}

int SetDrawFilterMode(int mode) {
  EnterApiLock();
  // && binds tighter than ?:, so a stopped engine and a mode other than 0 or 1 both give -1.
  int r = Api_EngineRunning() && (mode == 0 || mode == 1) ? SetFilterMode(mode) : -1;
  return Api_Leave(r, __func__);
}
