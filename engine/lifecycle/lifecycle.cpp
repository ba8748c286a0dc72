/*
 * lifecycle.cpp - engine start-up and shut-down: the top of the engine,
 * the one place that knows every subsystem.
 *
 * Engine_Initialize (behind InitializeEngine) first ties the layers together
 * (each layer fills the hook tables of the layers below it), then starts the
 * subsystems in a fixed order; when a step that can fail does, the whole
 * shut-down sequence runs and the result is -1. Engine_Shutdown undoes
 * everything in reverse dependency order and is also the tail of
 * ExitWithError (core/engine.cpp). The public layer above calls both under
 * the API lock.
 * The window steps have no window on a headless machine (window_posix.cpp),
 * so the same sequence runs natively.
 */
#include <string.h>

#include "../core/apilock.h"
#include "../core/clock.h"
#include "../core/engine.h"
#include "../core/error_text.h"
#include "../core/log.h"
#include "../core/memory.h"
#include "../core/sys.h"
#include "../core/sysinfo.h"
#include "../display/display.h"
#include "../file/folder.h"
#include "../graphics/draw.h"
#include "../graphics/graph.h"
#include "../input/input.h"
#include "../sound/music.h"
#include "../sound/sound.h"
#include "../window/window.h"
#include "lifecycle.h"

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
  int32_t target = Graph_MakeBlank(256, 256);
  Draw_SetTarget(target);
  Draw_SetTarget(DRAW_TARGET_FRONT);
  RemoveGraph(target, 0);
  Draw_SetTarget(DRAW_TARGET_BACK);

  GraphImage image;
  memset(&image, 0, sizeof(image));
  SetArgb32Format(&image.Format);
  image.Width = image.Height = 256;
  image.Pitch = 256 * 4;
  image.Pixels = TrackedAllocZeroed(image.Pitch * image.Height, "lifecycle", __LINE__);
  if (!image.Pixels) return;
  int32_t graph = BuildGraphFromImage(&image, NULL, 1);
  SetBlendState(BLEND_SUBTRACT, 128);
  Draw_Image(0, 0, graph, 1);
  SetBlendState(BLEND_NONE, 0);
  Draw_SetTarget(DRAW_TARGET_FRONT);
  Draw_Image(0, 0, graph, 1);
  RemoveGraph(graph, 0);
  graph = BuildGraphFromImage(&image, NULL, 1);
  DrawImageStretched(0, 0, 640, 480, graph, 1);
  RemoveGraph(graph, 0);
  TrackedFree(image.Pixels);
}

/* Lower layers tell higher ones only through hook tables; fill them. */
static void Engine_InstallHooks(void) {
  EngineHooks.Shutdown = Engine_Shutdown;
  InstallInputHooks();
  InstallDisplayHooks();
  InstallGraphicsHooks();
  InstallSoundHooks();
}

int Engine_Initialize(void) {
  /* A second start would open every subsystem again over the running one. */
  if (EngineReadyFlag) return WriteLog("ＺＥＭＬＯは既に初期化されています\n");
  Engine_InstallHooks();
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
    Engine_Shutdown();
    InitializingFlag = 0;
    return -1;
  }

  /* Without a sound device the engine runs silently. */
  StartSound();

  /* A program that asked for no Direct3D starts in software mode. */
  if (DisplayView.NoDirect3D) SetSoftwareRenderMode(0);
  if (StartDisplayWithFallback(WindowState.MainWindow) < 0) {
    Engine_Shutdown();
    InitializingFlag = 0;
    return -1;
  }

  WriteLog("文字コードバッファの初期化を行います... ");
  ClearInputCharBuffer();
  WriteLog("完了しました\n");

  EngineReadyFlag = 1;
  SetWaitVSync(1);
  if (!WindowModeFlag && WindowState.MainWindow) BringToForeground(WindowState.MainWindow, 0);
  Draw_SetTarget(DRAW_TARGET_BACK);
  Draw_SetTarget(DRAW_TARGET_FRONT);
  Engine_PrimeDrawing();
  InitializingFlag = 0;
  return 0;
}

void Engine_Shutdown(void) {
  /* A failed start's reason is the line that failed, not the shut-down's. */
  Err_HoldCallText();
  EndingFlag = 1;
  if (EngineHooks.EndPublicCalls) EngineHooks.EndPublicCalls();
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
  EndSystemInformation();
  EndFileLayer();
  DumpTrackedMemory();
}
