/*
 * api_screen.cpp - public colours, the screen's state, the draw target and
 * presentation.
 */
#include "../core/apilock.h"
#include "../display/display.h"
#include "../graphics/draw.h"
#include "api.h"
#include "zemlo.h"

unsigned int MakeColor(int red, int green, int blue) {
  EnterApiLock();
  // Unlike GetColorRgb, this asks nothing about the engine, so the call reaches the display layer
  // whether or not it runs.
  uint32_t c = Display_MakeColor(red, green, blue);
  LeaveApiLock();
  return c;
}

int GetScreenState(int *width, int *height, int *colorBits) {
  EnterApiLock();
  // Stays -1 while the engine is not running, and the caller's variables are then left untouched.
  int r = -1;
  if (Api_EngineRunning()) {
    int32_t w, h;
    GetScreenSize(&w, &h);
    if (width) *width = w;
    if (height) *height = h;
    if (colorBits) *colorBits = GetTargetColorBits();
    r = 0;
  }
  LeaveApiLock();
  return r;
}

int GetColorRgb(unsigned int color, int *red, int *green, int *blue) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning()) {
    // The components land in locals first: the caller's variables change only once the conversion
    // has succeeded, and a null pointer just skips that component.
    int c[3];
    r = GetColorComponents(color, &c[0], &c[1], &c[2]);
    if (r == 0) {
      if (red) *red = c[0];
      if (green) *green = c[1];
      if (blue) *blue = c[2];
    }
  }
  LeaveApiLock();
  return r;
}

int SetDrawTarget(int target) {
  EnterApiLock();
  int r = Draw_SetTarget(target);
  LeaveApiLock();
  return r;
}

int ClearDrawTarget(void) {
  EnterApiLock();
  int r = Draw_ClearTarget();
  LeaveApiLock();
  return r;
}

int PresentScreen(void) {
  EnterApiLock();
  int r = Display_PresentScreen();
  LeaveApiLock();
  return r;
}
