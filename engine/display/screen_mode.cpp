/*
 * screen_mode.cpp - the screen mode requested before the display starts.
 */
#include "../core/apilock.h"
#include "../core/log.h"
#include "display.h"

DisplayStateRecord DisplayState;

int Display_RequestedColorBits(void) {
  return DisplayState.ScreenColorBits ? DisplayState.ScreenColorBits : 16;
}

int SetTempPrimaryFlag(int flag) {
  DisplayState.UseTempPrimary = flag;
  return 0;
}

int SetWaitVSync(int flag) {
  DisplayState.WaitVSync = flag;
  return 0;
}

static int Display_SetScreenMode(int width, int height, int bits, int refresh) {
  DisplayStateRecord *d = &DisplayState;
  if (width == -1) width = d->ScreenWidth;
  if (height == -1) height = d->ScreenHeight;
  if (bits == -1) bits = d->ScreenColorBits;
  if (refresh == -1) refresh = d->RefreshRate;
  if (width == 0 || height == 0) return -1;
  if (bits != 8 && bits != 16 && bits != 32) return -1;
  if (d->Started) {
    /* Changing a running screen needs the display devices. */
    return WriteLog("画面モードの変更はまだできません\n");
  }
  d->TargetColorBits = bits;
  d->ScreenWidth = width;
  d->ScreenHeight = height;
  d->ScreenColorBits = bits;
  d->RefreshRate = refresh;
  return 0;
}

int SetScreenMode(int width, int height, int bits, int refresh) {
  EnterApiLock();
  int r = Display_SetScreenMode(width, height, bits, refresh);
  LeaveApiLock();
  return r;
}

int GetScreenSize(int32_t *width, int32_t *height) {
  *width = DisplayState.ScreenWidth ? DisplayState.ScreenWidth : DEFAULT_SCREEN_WIDTH;
  *height = DisplayState.ScreenHeight ? DisplayState.ScreenHeight : DEFAULT_SCREEN_HEIGHT;
  return 0;
}

int GetTargetColorBits(void) {
  return DisplayState.TargetColorBits ? DisplayState.TargetColorBits : 16;
}
