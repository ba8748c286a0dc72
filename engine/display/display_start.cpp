/*
 * display_start.cpp - starting, changing, rebuilding and ending the display.
 *
 * Start-up tries hardware mode first; when its screens or Direct3D cannot
 * be made it logs the change and starts again in software mode, where the
 * screens are MEMIMG images. Every screen-mode change after start-up goes
 * through the re-create path of ChangeScreenMode, which ends the graphics
 * module (all graphs and fonts) and starts it afresh for the new screens.
 */
#include <string.h>

#include "../core/engine.h"
#include "../core/log.h"
#include "../core/sys.h"
#include "../core/sysinfo.h"
#include "../window/window.h"
#include "display.h"
#include "display_sys.h"

enum {
  MODE_CHANGE_SPACING_MS = 2000, /* changes closer than this wait ... */
  MODE_CHANGE_SETTLE_MS = 2060,  /* ... until this long after the last one */
  MODE_CHANGE_PAUSE_MS = 60,
};

void Display_MeasureRefresh(void); /* present.cpp */

DisplayHooksRecord DisplayHooks;

/* ---- telling the graphics layer ---------------------------------------- */
static void Disp_ScreensEnding(int keepSettings) {
  if (DisplayHooks.ScreensEnding) DisplayHooks.ScreensEnding(keepSettings);
}

static void Disp_ScreensMade(int keepSettings) {
  if (DisplayHooks.ScreensMade) DisplayHooks.ScreensMade(keepSettings);
}

static void Disp_SoftwareModeChosen(void) {
  if (DisplayHooks.SoftwareModeChosen) DisplayHooks.SoftwareModeChosen();
}

static void Disp_ApplyDrawTarget(int32_t target) {
  if (DisplayHooks.ApplyDrawTarget) DisplayHooks.ApplyDrawTarget(target);
}

static void Disp_ClearTarget(void) {
  if (DisplayHooks.ClearTarget) DisplayHooks.ClearTarget();
}

/* ---- modes --------------------------------------------------------------- */
/* The last step of every fall-back: the default mode, at the driver's
 * refresh rate. */
static void Disp_SetDefaultMode(DisplayStateRecord *d) {
  d->ScreenWidth = DEFAULT_SCREEN_WIDTH, d->ScreenHeight = DEFAULT_SCREEN_HEIGHT;
  d->ScreenColorBits = DEFAULT_SCREEN_BITS, d->RefreshRate = 0;
}

static void Disp_RestoreMode(DisplayStateRecord *d, const int previous[4]) {
  d->ScreenWidth = previous[0], d->ScreenHeight = previous[1];
  d->ScreenColorBits = previous[2], d->RefreshRate = previous[3];
}

static int Disp_WindowMode(void) { return WindowModeFlag; }

/* The background colour composed in an image's own format, alpha 255. */
static uint32_t Disp_BackgroundValue(const MEMIMG *image) {
  const int *c = WindowState.BackgroundColor;
  return ComposePixel(image->Format, c[0], c[1], c[2], 255);
}

static void Disp_ReadScreenColorFormat(void) {
  DisplayStateRecord *d = &DisplayState;
  if (d->SoftwareRenderMode) {
    if (d->ScreenColorBits != 16 && d->ScreenColorBits != 32) d->ScreenColorBits = 16;
    if (d->ScreenColorBits == 16) {
      SetFormatFromMasks(&d->ScreenFormat, 16, 0xF800, 0x07E0, 0x001F, 0);
      d->ScreenFormatClass = SCREEN_CLASS_RGB555;
    } else {
      SetFormatFromMasks(&d->ScreenFormat, 32, 0xFF0000, 0xFF00, 0xFF, 0);
      d->ScreenFormatClass = SCREEN_CLASS_XRGB8888;
    }
    return;
  }
  /* Hardware mode, which would read the display's DDPIXELFORMAT here, never
   * gets this far: its screens cannot be made (DispSys_HardwareScreensBuilt). */
}

static int Disp_CreateScreenSurfaces(void) {
  DisplayStateRecord *d = &DisplayState;
  if (!d->SoftwareRenderMode && (!DispSys_HasObject() || d->Devices)) return -1;
  WriteLog("出力画面用の DirectDrawSurface を作成します\n");
  IndentLog();
  if (d->SoftwareRenderMode) {
    int32_t w, h;
    GetScreenSize(&w, &h);
    const int use32 = GetTargetColorBits() != 16;
    d->ScreenIsMemImg = 1;
    if (CreateScreenMemImg(&d->PrimaryMemImg, w, h, use32) != 0)
      ExitWithError("プライマリサーフェス用の MEMIMG の作成に失敗しました\n");
    if (CreateScreenMemImg(&d->BackMemImg, w, h, use32) != 0)
      ExitWithError("バックサーフェス用の MEMIMG の作成に失敗しました\n");
    if (CreateDepthMemImg(&d->ZBufferMemImg, w, h) != 0)
      ExitWithError("Ｚバッファサーフェス用の MEMIMG の作成に失敗しました\n");
    FillMemImg(&d->PrimaryMemImg, NULL, Disp_BackgroundValue(&d->PrimaryMemImg));
    FillMemImg(&d->BackMemImg, NULL, Disp_BackgroundValue(&d->BackMemImg));
    d->PrimaryStale = 0;
    WriteLog("各スクリーンメモリの配置位置\n");
    IndentLog();
    WriteLog("PrimaryBuffer : SYSTEMMEMORY( MEMIMG ) ");
    WriteLog("BaskBuffer : SYSTEMMEMORY( MEMIMG ) ");
  } else {
    d->ScreenIsMemImg = 0;
    d->TargetColorBits = d->ScreenColorBits;
    if (DispSys_CreateHardwareScreens() != 0) {
      UnindentLog();
      return -1;
    }
    WriteLog("各スクリーンメモリの配置位置\n");
    IndentLog();
  }
  UnindentLog();
  UnindentLog();
  WriteLog("出力画面用の DirectDrawSurface の作成は正常に終了しました\n");
  return 0;
}

static int Disp_ReleaseScreenSurfaces(void) {
  DisplayStateRecord *d = &DisplayState;
  if (!d->SoftwareRenderMode && !DispSys_HasObject()) return -1;
  if (d->ScreenIsMemImg) {
    ReleaseMemImg(&d->PrimaryMemImg);
    ReleaseMemImg(&d->BackMemImg);
    ReleaseMemImg(&d->ZBufferMemImg);
    memset(&d->PrimaryMemImg, 0, sizeof(MEMIMG));
    memset(&d->BackMemImg, 0, sizeof(MEMIMG));
    memset(&d->ZBufferMemImg, 0, sizeof(MEMIMG));
    d->ScreenIsMemImg = 0;
  }
  d->TargetMemImg = NULL;
  d->TargetZMemImg = NULL;
  return 0;
}

/* The window or full-screen mode on the desktop. 0, or -1 when refused. */
static int Disp_ApplyDisplayMode(int deskW, int deskH, int width, int height, int bits) {
  DisplayStateRecord *d = &DisplayState;
  WriteLogFormat("画面モードの変更処理を開始します %u x %u  %u bit ", (unsigned)width,
                 (unsigned)height, (unsigned)bits);
  IndentLog();
  if (Disp_WindowMode()) {
    WriteLog("ウインドウモードにします\n");
    if (deskW < width || deskH < height) {
      UnindentLog();
      ExitWithError("デスクトップ画面のサイズが足りません、ソフトを終了します");
    }
    if (d->DisplayModeChanged) {
      WriteLog("フルスクリーンモードから抜けます\n");
      DispSys_ChangeDisplaySettings(0, 0, 0, 0, 0);
      d->DisplayModeChanged = 0;
    }
    int desktopBits = DispSys_DesktopColorBits();
    if (desktopBits == 24) {
      UnindentLog();
      return -1;
    }
    d->ScreenColorBits = desktopBits;
    d->CooperativeFlags = 8;
  } else {
    if (bits == 24) {
      UnindentLog();
      return -1;
    }
    WriteLog("画面解像度を変更します... ");
    /* Both modes change the mode through the display settings (there are no
     * hardware screens, so no exclusive DirectDraw object sets it). */
    d->CooperativeFlags = 0x11;
    if (DispSys_ChangeDisplaySettings(width, height, bits, d->RefreshRate, 1) != 0 &&
        DispSys_ChangeDisplaySettings(width, height, bits, 0, 0) != 0) {
      WriteLog("画面モードの変更に失敗しました\n");
      UnindentLog();
      return -1;
    }
    d->ScreenColorBits = bits;
    d->DisplayModeChanged = 1;
    WriteLog("成功しました\n");
  }
  UnindentLog();
  WriteLog("画面モードの変更は正常に終了しました \n");
  return 0;
}

static int Disp_ReapplyDisplayMode(void) {
  const DisplayStateRecord *d = &DisplayState;
  Disp_ApplyDisplayMode(WindowState.DesktopWidth, WindowState.DesktopHeight, d->ScreenWidth,
                        d->ScreenHeight, d->ScreenColorBits);
  return 0;
}

/* ---- the fall-back ladder ------------------------------------------------ */
enum { RUNG_REQUEST, RUNG_PREVIOUS, RUNG_DEFAULT };
typedef int (*ModeSetter)(DisplayStateRecord *d, int rung);

/* Every screen-mode change falls back the same way: the mode asked for (in
 * DisplayState when called), then the previous mode, then the default mode.
 * 0 when the request or the previous mode was set, -2 when the default was;
 * a default that cannot be set either ends the program with fatalText.
 * skipPrevious: the previous mode is the request itself, not tried again. */
static int Disp_FallBackLadder(const int previous[4], int skipPrevious, ModeSetter set,
                               const char *fatalText) {
  DisplayStateRecord *d = &DisplayState;
  if (set(d, RUNG_REQUEST) == 0) return 0;
  Disp_RestoreMode(d, previous);
  if (!skipPrevious && set(d, RUNG_PREVIOUS) == 0) return 0;
  Disp_SetDefaultMode(d);
  if (set(d, RUNG_DEFAULT) == 0) return -2;
  ExitWithError(fatalText);
}

/* A running software display going full screen: the request at its refresh
 * rate, then at the driver's; the fall-backs at the driver's. */
static int Disp_SetSoftwareFullScreen(DisplayStateRecord *d, int rung) {
  if (rung == RUNG_REQUEST) {
    if (DispSys_ChangeDisplaySettings(d->ScreenWidth, d->ScreenHeight, d->ScreenColorBits,
                                      d->RefreshRate, 1) == 0)
      return 0;
    d->RefreshRate = 0;
  }
  return DispSys_ChangeDisplaySettings(d->ScreenWidth, d->ScreenHeight, d->ScreenColorBits, 0, 0);
}

/* The first set-up: the window or full-screen mode on the desktop. */
static int Disp_SetFirstMode(DisplayStateRecord *d, int) {
  return Disp_ApplyDisplayMode(WindowState.DesktopWidth, WindowState.DesktopHeight, d->ScreenWidth,
                               d->ScreenHeight, d->ScreenColorBits);
}

int ChangeScreenMode(int width, int height, int bits, int force, int refresh) {
  DisplayStateRecord *d = &DisplayState;
  const int recreate = BlendTables.Built;
  if (width == -1) width = d->ScreenWidth;
  if (height == -1) height = d->ScreenHeight;
  if (bits == -1) bits = d->ScreenColorBits;
  if (refresh == -1) refresh = d->RefreshRate;
  if (width == d->ScreenWidth && height == d->ScreenHeight && bits == d->ScreenColorBits &&
      refresh == d->RefreshRate && !force)
    return 0;

  WriteLog("画面モード変更処理を開始します\n");
  IndentLog();
  const int previous[4] = {d->ScreenWidth, d->ScreenHeight, d->ScreenColorBits, d->RefreshRate};
  d->ScreenWidth = width, d->ScreenHeight = height, d->ScreenColorBits = bits;
  d->RefreshRate = refresh;
  if ((!InitializingFlag && !EngineReadyFlag) || (!DispSys_HasObject() && !d->SoftwareRenderMode)) {
    UnindentLog();
    return 0;
  }

  /* Drivers get time to settle between display-mode changes. A window on
   * the desktop changes no display mode, so only full-screen changes (and
   * leaving full screen) are spaced. */
  if (!Disp_WindowMode() || d->DisplayModeChanged) {
    uint32_t now = Sys_Milliseconds();
    if (d->LastModeChangeTime != 0 && now - d->LastModeChangeTime < MODE_CHANGE_SPACING_MS)
      Sys_Sleep((int)(d->LastModeChangeTime + MODE_CHANGE_SETTLE_MS - now));
    else
      Sys_Sleep(MODE_CHANGE_PAUSE_MS);
    d->LastModeChangeTime = Sys_Milliseconds();
  }

  Disp_ScreensEnding(recreate);
  Disp_ReleaseScreenSurfaces();

  int result = 0;
  if (recreate) {
    if (d->SoftwareRenderMode) {
      /* Back to a window from full screen: the desktop gets its own mode
       * back (it would otherwise stay at the game's resolution). */
      if (Disp_WindowMode() && d->DisplayModeChanged) {
        WriteLog("フルスクリーンモードから抜けます\n");
        DispSys_ChangeDisplaySettings(0, 0, 0, 0, 0);
      }
      d->DisplayModeChanged = 0;
      if (!Disp_WindowMode()) {
        WriteLog("画面解像度を変更します... ");
        result = Disp_FallBackLadder(previous, 0, Disp_SetSoftwareFullScreen,
                                     "予期せぬ画面モード変更不能現象が起きました2\n");
        d->DisplayModeChanged = 1;
        WriteLog("成功しました\n");
      }
    }
    /* A running display is always in software mode: there is no hardware
     * branch that re-creates the DirectDraw object here. */
  } else {
    Display_RequestedMode(&d->ScreenWidth, &d->ScreenHeight, &d->ScreenColorBits);
    if (!Disp_WindowMode()) FitWindowToClient();
    const int requestWasPrevious =
        width == previous[0] && height == previous[1] && bits == previous[2] && previous[3] == 0;
    result = Disp_FallBackLadder(previous, requestWasPrevious, Disp_SetFirstMode,
                                 "予期せぬ画面モード変更不能現象が起きました\n");
  }

  Disp_ReadScreenColorFormat();
  if (Disp_WindowMode() || d->SoftwareRenderMode) FitWindowToClient();
  if (Disp_CreateScreenSurfaces() != 0) {
    UnindentLog();
    WriteLog("DirectDrawSurface の初期化に失敗しました\n");
    return -1;
  }
  /* The graphics layer brings back the default font of before the change
   * and, for a running display, its transparent colour. */
  Disp_ScreensMade(recreate);
  Display_MeasureRefresh();
  UnindentLog();
  WriteLog("画面モード変更処理は正常に終了しました\n");
  PumpMessages();
  d->FrameCounter = 0;
  return result;
}

int SetSoftwareRenderMode(int) {
  DisplayStateRecord *d = &DisplayState;
  Disp_SoftwareModeChosen();
  d->SoftwareRenderMode = 1;
  d->NoDirect3D = 1;
  if (DispSys_HasObject()) {
    int32_t previous = d->Target;
    ChangeScreenMode(-1, -1, -1, 1, -1);
    if (previous == DRAW_TARGET_BACK || previous == DRAW_TARGET_FRONT)
      Disp_ApplyDrawTarget(previous);
  }
  return 0;
}

int InitDisplay(void) {
  DisplayStateRecord *d = &DisplayState;
  if (DispSys_HasObject()) return -1;
  WriteLog("DirectDraw 関連の初期化を行います\n");
  IndentLog();
  if (d->SoftwareRenderMode) Disp_SoftwareModeChosen();
  if (DispSys_CreateObject() != 0) ExitWithError("DirectDrawオブジェクトの作成に失敗しました");
  Display_RequestedMode(&d->ScreenWidth, &d->ScreenHeight, &d->ScreenColorBits);
  d->TargetColorBits = d->ScreenColorBits;
  if (!d->SoftwareRenderMode && !DispSys_HardwareScreensBuilt()) {
    /* No hardware screens on this platform yet: fail before touching the
     * display mode, so the fall-back does not wait out the spacing of mode
     * changes. */
    UnindentLog();
    WriteLog("DirectDrawSurface の初期化に失敗しました\n");
    ShutdownDisplay();
    return -1;
  }
  /* -2 means the mode fell back to the default mode and runs: a start-up. */
  if (ChangeScreenMode(-1, -1, -1, 1, -1) == -1) {
    UnindentLog();
    ShutdownDisplay();
    return -1;
  }
  d->Started = 1;
  Disp_ApplyDrawTarget(DRAW_TARGET_BACK);
  Disp_ClearTarget();
  Disp_ApplyDrawTarget(DRAW_TARGET_FRONT);
  /* No movie playback: no overlay surface. */
  WriteLog("オーバーレイサーフェスは使用しません\n");
  UnindentLog();
  WriteLog("DirectDraw 関連の初期化は正常に終了しました\n");
  BuildBlendTables(MmxAvailable);
  return 0;
}

int StartDisplayWithFallback(void *) {
  if (InitDisplay() != 0) {
    if (DisplayState.SoftwareRenderMode) ExitWithError("DirectDraw の初期化に失敗しました");
    WriteLog("ソフトウエアレンダリングモードに変更します\n");
    SetSoftwareRenderMode(0);
    if (InitDisplay() != 0) ExitWithError("DirectDraw の初期化に失敗しました");
  }
  if (DisplayHooks.StartupDone) DisplayHooks.StartupDone();
  return 0;
}

int ShutdownDisplay(void) {
  DisplayStateRecord *d = &DisplayState;
  if (!d->SoftwareRenderMode && !DispSys_HasObject()) return 0;
  WriteLog("DirectDraw 関連の終了処理をおこないます\n");
  IndentLog();
  Disp_ScreensEnding(0);
  Disp_ReleaseScreenSurfaces();
  WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
  DispSys_ReleaseObject();
  WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
  if (d->DisplayModeChanged) DispSys_ChangeDisplaySettings(0, 0, 0, 0, 0);
  d->DisplayModeChanged = 0;
  if (d->SoftwareRenderMode) WriteLog("画面モードを元に戻す処理は正常に終了しました\n");
  UnindentLog();
  WriteLog("DirectDraw 関連の終了処理は正常に終了しました\n");
  BlendTables.Built = 0;
  d->Started = 0;
  d->LastModeChangeTime = 0; /* a new start-up begins without spacing */
  return 0;
}

int RestoreLostScreenSurfaces(void) {
  /* MEMIMG screens cannot be lost, and they are the only screens made. */
  return DispSys_HasObject() ? 0 : -1;
}

int RebuildDisplay(void) {
  DisplayStateRecord *d = &DisplayState;
  if (!d->Started) return 0;
  Disp_ReleaseScreenSurfaces();
  if (d->GdiVisibleMode) {
    Disp_ReapplyDisplayMode();
  } else {
    DispSys_ReleaseObject();
    if (DispSys_CreateObject() != 0)
      ExitWithError("DirectDraw オブジェクトの作成処理時にエラーが発生しました");
    Disp_ReapplyDisplayMode();
  }
  Disp_CreateScreenSurfaces();
  if (DisplayHooks.ReselectTarget) DisplayHooks.ReselectTarget();
  Disp_ClearTarget();
  PresentScreenInternal();
  if (DisplayHooks.PixelsLost) DisplayHooks.PixelsLost();
  return 0;
}
