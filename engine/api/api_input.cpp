/*
 * api_input.cpp - public keyboard, mouse and any-input calls, and the wait
 * for a new press.
 *
 * The reads work before start-up too (the input layer starts lazily and
 * answers 0 without a device). WaitAnyInput is built from the public steps
 * and takes the lock one step at a time, so other threads' calls and the
 * message thread run while it waits; it ends early when the window closes.
 */
#include "../core/apilock.h"
#include "../core/sys.h"
#include "../input/input.h"
#include "../window/window.h"
#include "api.h"
#include "zemlo.h"

enum { ANY_INPUT_ALL_DEVICES = 7 }; /* keyboard, joypads and mouse */

int GetMousePosition(int *x, int *y) {
  EnterApiLock();
  Inp_GetMousePosition(x, y);
  LeaveApiLock();
  return 0;
}

int GetMouseButtons(void) {
  EnterApiLock();
  int r = Inp_GetMouseButtons();
  LeaveApiLock();
  return r;
}

int IsKeyDown(int keyCode) {
  EnterApiLock();
  int r = Inp_IsKeyDown(keyCode);
  LeaveApiLock();
  return r;
}

int CheckAnyInput(int deviceFlags) {
  EnterApiLock();
  int r = Inp_CheckAnyInput(deviceFlags);
  LeaveApiLock();
  return r;
}

int WaitAnyInput(void) {
  int result = 0;
  /* First let go of whatever is still held (the click that led here)... */
  if (ProcessMessage() == 0) {
    while (CheckAnyInput(ANY_INPUT_ALL_DEVICES) != 0) {
      Sys_Sleep(API_WAIT_STEP_MS);
      if (ProcessMessage() != 0) break;
    }
  }
  /* ...then wait for a new press. */
  if (ProcessMessage() == 0) {
    for (;;) {
      result = CheckAnyInput(ANY_INPUT_ALL_DEVICES);
      if (result != 0) break;
      Sys_Sleep(API_WAIT_STEP_MS);
      if (ProcessMessage() != 0) break;
    }
  }
  return result;
}
