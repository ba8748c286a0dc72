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
#include <string.h>
#include <stdio.h>

#include "../display/display.h"
#include "../graphics/draw.h"
#include "../graphics/graph.h"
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

/* One round through every drawing path, so that the first frame of a
 * program pays no set-up costs: a drawable graph as target, a blended draw,
 * a plain draw on the front screen and a stretched one. */
static void Engine_PrimeDrawing(void) {
  SetDrawTargetMode(1);
  int32_t target = CreateBlankGraph(256, 256, 0);
  SetDrawTargetMode(0);
  SetDrawTargetInternal(target);
  SetDrawTargetInternal(DRAW_TARGET_FRONT);
  RemoveGraph(target, 0);
  SetDrawTargetInternal(DRAW_TARGET_BACK);

  GraphImage image;
  memset(&image, 0, sizeof(image));
  SetArgb32Format(&image.Format);
  image.Width = image.Height = 256;
  image.Pitch = 256 * 4;
  image.Pixels = TrackedAllocZeroed(image.Pitch * image.Height, "lifecycle", __LINE__);
  if (!image.Pixels) return;
  int32_t graph = BuildGraphFromImage(&image, NULL, 1);
  SetBlendState(BLEND_SUBTRACT, 128);
  DrawImageInternal(0, 0, graph, 1);
  SetBlendState(BLEND_NONE, 0);
  SetDrawTargetInternal(DRAW_TARGET_FRONT);
  DrawImageInternal(0, 0, graph, 1);
  RemoveGraph(graph, 0);
  graph = BuildGraphFromImage(&image, NULL, 1);
  DrawImageStretched(0, 0, 640, 480, graph, 1);
  RemoveGraph(graph, 0);
  TrackedFree(image.Pixels);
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

  if (StartDisplayWithFallback(WindowState.MainWindow) < 0) {
    ShutdownEngineInternal();
    InitializingFlag = 0;
    return -1;
  }

  WriteLog("文字コードバッファの初期化を行います... ");
  ClearInputCharBuffer();
  WriteLog("完了しました\n");

  EngineReadyFlag = 1;
  SetWaitVSync(1);
  if (!WindowModeFlag && WindowState.MainWindow) BringToForeground(WindowState.MainWindow, 0);
  SetDrawTargetInternal(DRAW_TARGET_BACK);
  SetDrawTargetInternal(DRAW_TARGET_FRONT);
  Engine_PrimeDrawing();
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
  ShutdownDisplay();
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
