/*
 * api_engine.cpp - public start-up, shut-down and the settings made before
 * or after them: the log, the caption, window or full screen, the screen
 * mode.
 */
#include "../core/apilock.h"
#include "../core/engine.h"
#include "../core/log.h"
#include "../display/display.h"
#include "../lifecycle/lifecycle.h"
#include "../window/window.h"
#include "api.h"
#include "zemlo.h"

int InitializeEngine(void) {
  EnterApiLock();
  EngineHooks.EndPublicCalls = Api_End;
  int r = Engine_Initialize();
  LeaveApiLock();
  return r;
}

int ShutdownEngine(void) {
  EnterApiLock();
  Engine_Shutdown();
  LeaveApiLock();
  DestroyApiLock();
  return 0;
}

int SetLogOutputEnabled(int flag) {
  EnterApiLock();
  Log_SetOutputEnabled(flag);
  LeaveApiLock();
  return 0;
}

int SetWindowTitleText(const char *text) {
  EnterApiLock();
  int r = Win_SetTitleText(text);
  LeaveApiLock();
  return r;
}

int ChangeWindowMode(int windowFlag) {
  EnterApiLock();
  int r = Win_ChangeWindowMode(windowFlag);
  LeaveApiLock();
  return r;
}

int SetScreenMode(int width, int height, int colorBits, int refreshRate) {
  EnterApiLock();
  int r = Display_SetScreenMode(width, height, colorBits, refreshRate);
  LeaveApiLock();
  return r;
}
