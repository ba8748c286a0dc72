/*
 * api_window.cpp - the public message pump and the mouse cursor.
 */
#include "../core/apilock.h"
#include "../window/window.h"
#include "api.h"
#include "zemlo.h"

int ProcessMessage(void) {
  EnterApiLock();
  int r = Win_ProcessMessage();
  LeaveApiLock();
  return r;
}

int SetMouseCursorVisible(int flag) {
  EnterApiLock();
  int r = Win_SetCursorVisible(flag);
  LeaveApiLock();
  return r;
}
