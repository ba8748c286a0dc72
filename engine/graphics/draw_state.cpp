/*
 * draw_state.cpp - the draw state record, its defaults and setters.
 */
#include <string.h>

#include "draw_state.h"

// Holds the one shared draw state record and changes it through small setters that devices later
// read from. A setter first compares the request with the record and returns early when nothing
// changes, so hooks run only on real changes. Blend and tint changes are also folded into
// DeviceColor, the packed form handed to the devices. The hooks reach the window, graph table and
// Direct3D, and each one is tested before it is called, so the state also works with an empty hook
// table.
DrawStateRecord DrawState;
DrawStateHooks DrawHooks;

static int32_t Draw_Limit255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Packs alpha over the tint. Without blending alpha is 255 whatever BlendValue holds; with
// blending, value 128 and tint 0xFF8000 give 0x80FF8000.
static void Draw_UpdateDeviceColor(void) {
  uint32_t alpha = DrawState.BlendMode != BLEND_NONE ? (uint32_t)DrawState.BlendValue : 255;
  DrawState.DeviceColor = alpha << 24 | (DrawState.BrightColor & 0xFFFFFF);
}

void ResetDrawState(void) {
  memset(&DrawState, 0, sizeof(DrawState));
  Display_ForgetTarget();
  // 0 could be a real handle, so "no blend graph" has to be -1 after the memset.
  DrawState.BlendGraph = -1;
  DrawState.BlendMode = BLEND_NONE;
  DrawState.BlendValue = 0;
  DrawState.BrightColor = 0xFFFFFF;
  DrawState.DrawMode = 0;
  // Must follow the blend and tint defaults it is derived from; the result is 0xFFFFFFFF.
  Draw_UpdateDeviceColor();
}

void GetClipArea(RectInt *out) { *out = DrawState.DrawArea; }

void GetDrawParams(DrawParams *out) {
  out->DrawArea = DrawState.DrawArea;
  out->BlendMode = DrawState.BlendMode;
  out->BlendValue = DrawState.BlendValue;
  out->BrightColor = DrawState.BrightColor;
}

int SetBlendState(int32_t mode, int32_t value) {
  if (mode == DrawState.BlendMode && value == DrawState.BlendValue) return 0;
  // The wait comes only when the blend really changes, and needs both hooks.
  if (DrawHooks.IsApplicationActive && DrawHooks.WaitWhileInactive &&
      !DrawHooks.IsApplicationActive())
    DrawHooks.WaitWhileInactive();
  DrawState.BlendMode = mode;
  DrawState.BlendValue = Draw_Limit255(value);
  Draw_UpdateDeviceColor();
  return 0;
}

int SetTintRgb(int32_t red, int32_t green, int32_t blue) {
  uint32_t rgb = (uint32_t)Draw_Limit255(red) << 16 | (uint32_t)Draw_Limit255(green) << 8 |
                 (uint32_t)Draw_Limit255(blue);
  if (rgb == DrawState.BrightColor) return 0;
  DrawState.BrightColor = rgb;
  /* Without Direct3D the software renderer reads BrightColor itself. */
  if (DrawHooks.Direct3DAvailable && DrawHooks.Direct3DAvailable()) Draw_UpdateDeviceColor();
  return 0;
}

void SetTintColorValue(uint32_t rgb) {
  rgb &= 0xFFFFFF;
  if (rgb == DrawState.BrightColor) return;
  DrawState.BrightColor = rgb;
  Draw_UpdateDeviceColor();
}

int SetBlendImageGraph(int32_t handle, int32_t value1, int32_t value2) {
  // -1 switches the blend graph off and skips the handle check.
  if (handle != -1 && !(DrawHooks.IsGraphHandleValid && DrawHooks.IsGraphHandleValid(handle)))
    return -1;
  value1 = Draw_Limit255(value1);
  value2 = Draw_Limit255(value2);
  if (handle == DrawState.BlendGraph && value1 == DrawState.BlendGraphValue1 &&
      value2 == DrawState.BlendGraphValue2)
    return 0;
  DrawState.BlendGraph = handle;
  DrawState.BlendGraphValue1 = value1;
  DrawState.BlendGraphValue2 = value2;
  if (DrawHooks.PassBlendGraph && DrawHooks.Direct3DAvailable && DrawHooks.Direct3DAvailable())
    DrawHooks.PassBlendGraph(handle, value1, value2);
  // The software ramp is rebuilt whether or not Direct3D is available, and for -1 too.
  if (DrawHooks.BuildBlendImageRamp) DrawHooks.BuildBlendImageRamp(handle, value1, value2);
  return 0;
}

void ReapplyBlendImageGraph(void) {
  if (DrawState.BlendGraph == -1) return;
  if (DrawHooks.PassBlendGraph && DrawHooks.Direct3DAvailable && DrawHooks.Direct3DAvailable())
    DrawHooks.PassBlendGraph(DrawState.BlendGraph, DrawState.BlendGraphValue1,
                             DrawState.BlendGraphValue2);
}

int SetFilterMode(int32_t mode) {
  if (mode == DrawState.DrawMode) return 0;
  DrawState.DrawMode = mode;
  if (DrawHooks.PassFilterMode) DrawHooks.PassFilterMode(mode);
  return 0;
}

int32_t GetDrawTarget(void) { return DisplayView.Target; }
int32_t GetFilterMode(void) { return DrawState.DrawMode; }
