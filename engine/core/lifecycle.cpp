/*
 * lifecycle.cpp - engine start-up, shut-down and the fatal-error exit.
 *
 * InitializeEngine starts the subsystems in a fixed order; when a step that
 * can fail does, the whole shut-down sequence runs and the result is -1.
 * ShutdownEngineInternal undoes everything in reverse dependency order and
 * is also the tail of ExitWithError, the one way the engine ends the process
 * on its own. The window steps have no window on a headless machine
 * (window_posix.cpp), so the same sequence runs natively.
 */
#include <stdarg.h>
#include <stdio.h>

#include "../display/display.h"
#include "../file/folder.h"
#include "../input/input.h"
#include "../sound/sound.h"
#include "../window/window.h"
#include "apilock.h"
#include "clock.h"
#include "engine.h"
#include "log.h"
#include "memory.h"
#include "sys.h"
#include "sysinfo.h"

int InitializingFlag;
int EngineReadyFlag;
int EndingFlag;
char StartFolder[FOLDER_TEXT_SIZE];

static int sComStarted;

static int Engine_StartCom(void) {
  if (sComStarted) return -1;
  WriteLog("ＣＯＭの初期化... ");
  if (Sys_ComInitialize() != 0) return WriteLog("ＣＯＭの初期化に失敗しました\n");
  WriteLog("成功しました\n");
  sComStarted = 1;
  return 0;
}

static void Engine_EndCom(void) {
  if (!sComStarted) return;
  Sys_ComUninitialize();
  WriteLog("ＣＯＭを終了... 完了\n");
  sComStarted = 0;
}

static int Engine_Initialize(void) {
  InitializingFlag = 1;
  StartFileLayer();
  OpenLogFile();

  int desktopBits = Sys_DesktopColorDepth();
  if ((desktopBits == 24 && WindowModeFlag) || Display_RequestedColorBits() == 24)
    return WriteLog("ＺＥＭＬＯは２４ビットカラーモードに対応していません\n");

  SelectTimeSource();
  LogSystemInformation();
  if (OsCode == OS_CODE_VISTA) SetTempPrimaryFlag(1);

  if (Engine_StartCom() < 0 || CreateMainWindow() < 0 || InitializeInput() < 0) {
    ShutdownEngineInternal();
    InitializingFlag = 0;
    return -1;
  }

  /* Without a sound device the engine runs silently. */
  StartSound();

  WriteLog("文字コードバッファの初期化を行います... ");
  ClearInputCharBuffer();
  WriteLog("完了しました\n");

  EngineReadyFlag = 1;
  SetWaitVSync(1);
  if (!WindowModeFlag && WindowState.MainWindow) BringToForeground(WindowState.MainWindow, 0);
  InitializingFlag = 0;
  return 0;
}

int InitializeEngine(void) {
  EnterApiLock();
  int r = Engine_Initialize();
  LeaveApiLock();
  return r;
}

void ShutdownEngineInternal(void) {
  EndingFlag = 1;
  ShutdownInput();
  EndSound();
  CloseMainWindow();
  Engine_EndCom();
  EngineReadyFlag = 0;
  /* Drain what is left; without a window (closed above, or never created)
   * the pump has nothing to take, so it runs only while one exists. */
  while (WindowState.MainWindow && PumpMessages() == 0 && QuitRequested != 1) {
  }
  EndFileLayer();
  DumpTrackedMemory();
}

int ShutdownEngine(void) {
  EnterApiLock();
  ShutdownEngineInternal();
  LeaveApiLock();
  DestroyApiLock();
  return 0;
}

void ExitWithError(const char *text) {
  WriteLog(text);
  WriteLog("\n");
  ShutdownEngineInternal();
  DestroyApiLock();
  Sys_ExitProcess(-1);
}

void ExitWithErrorFormat(const char *format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  ExitWithError(text);
}
