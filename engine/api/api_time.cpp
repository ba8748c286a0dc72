/*
 * api_time.cpp - public clock, waits and the local date.
 *
 * WaitMilliseconds is built from the public steps and takes the lock one
 * step at a time, so other threads' calls and the message thread run while
 * it waits; it ends early when the window closes.
 */
#include "../core/apilock.h"
#include "../core/clock.h"
#include "../core/sys.h"
#include "api.h"
#include "zemlo.h"

int GetTickMilliseconds(int) {
  EnterApiLock();
  int ms = (int)Sys_Milliseconds();
  LeaveApiLock();
  return ms;
}

int WaitMilliseconds(int ms) {
  uint32_t start = (uint32_t)GetTickMilliseconds(0);
  if (ProcessMessage() != 0) return 0;
  /* Unsigned sums and a signed difference: the tick counter may wrap
   * while we wait. */
  uint32_t deadline = start + (uint32_t)ms;
  for (;;) {
    if ((int32_t)((uint32_t)GetTickMilliseconds(0) - deadline) >= 0) return 0;
    Sys_Sleep(API_WAIT_STEP_MS);
    if (ProcessMessage() != 0) return 0;
  }
}

int ReadFineClock(long long *microseconds) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && microseconds) {
    *microseconds = (long long)GetMicroseconds();
    r = 0;
  }
  LeaveApiLock();
  return r;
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
  LeaveApiLock();
  return r;
}
