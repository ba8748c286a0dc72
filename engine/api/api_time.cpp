/*
 * api_time.cpp - public clock, date and screen queries.
 */
#include "../core/apilock.h"
#include "../core/clock.h"
#include "../core/engine.h"
#include "../display/display.h"
#include "api.h"
#include "zemlo.h"

int Api_EngineRunning(void) { return EngineReadyFlag == 1; }

int ReadFineClock(long long *microseconds) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && microseconds) {
    *microseconds = (long long)GetMicroseconds();
    r = 0;
  }
  return Api_Leave(r, __func__);
}

int GetLocalDate(int *year, int *month, int *day, int *hour, int *minute, int *second) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning()) {
    DateTimeFields t;
    GetLocalDateTime(&t);
    if (year) *year = t.Year;
    if (month) *month = t.Month;
    if (day) *day = t.Day;
    if (hour) *hour = t.Hour;
    if (minute) *minute = t.Minute;
    if (second) *second = t.Second;
    r = 0;
  }
  return Api_Leave(r, __func__);
}

int GetScreenState(int *width, int *height, int *colorBits) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning()) {
    int32_t w, h;
    GetScreenSize(&w, &h);
    if (width) *width = w;
    if (height) *height = h;
    if (colorBits) *colorBits = GetTargetColorBits();
    r = 0;
  }
  return Api_Leave(r, __func__);
}

int GetColorRgb(unsigned int color, int *red, int *green, int *blue) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning()) {
    int c[3];
    r = GetColorComponents(color, &c[0], &c[1], &c[2]);
    if (r == 0) {
      if (red) *red = c[0];
      if (green) *green = c[1];
      if (blue) *blue = c[2];
    }
  }
  return Api_Leave(r, __func__);
}
