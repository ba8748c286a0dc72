/*
 * display_start.cpp - starting, changing, rebuilding and ending the display.
 *
 * Start-up tries hardware mode first: DirectDraw screen surfaces (primary,
 * back surface, Z buffer, two work surfaces) and Direct3D. When the screens
 * or Direct3D cannot be made it logs the change and starts again in
 * software mode, where the screens are MEMIMG images. Every screen-mode change after start-up goes
 * through the re-create path of ChangeScreenMode, which ends the graphics
 * module (all graphs and fonts) and starts it afresh for the new screens.
 */
#include <string.h>

#include "../core/engine.h"
#include "../core/log.h"
#include "../core/sys.h"
#include "../core/sysinfo.h"
#include "../window/window.h"
#include "d3d_sys.h"
#include "display.h"
#include "display_state.h"
#include "display_sys.h"

enum {
  MODE_CHANGE_SPACING_MS = 2000, /* changes closer than this wait ... */
  MODE_CHANGE_SETTLE_MS = 2060,  /* ... until this long after the last one */
  MODE_CHANGE_PAUSE_MS = 60,
  COOP_WINDOW = 8,        /* DDSCL_NORMAL */
  COOP_FULLSCREEN = 0x11, /* DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN */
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
  int bitCount = 0;
  uint32_t m[4] = {0, 0, 0, 0};
  if (DispSys_ReadDisplayFormat(&bitCount, m) != 0) return;
  SetFormatFromMasks(&d->ScreenFormat, bitCount, m[1], m[2], m[3], m[0]);
  WriteLog("カラー情報\n");
  IndentLog();
  WriteLogFormat("A:%08x  B:%08x  G:%08x  B:%08x", (unsigned)m[0], (unsigned)m[1], (unsigned)m[2],
                 (unsigned)m[3]);
  UnindentLog();
  d->ScreenColorBits = bitCount;
  d->ScreenFormatClass = ScreenFormatClass(&d->ScreenFormat);
}

/* A screen-sized surface; failures end the program only when the display
 * was running (fatal), else they make the set-up fail so that start-up can
 * fall back to software mode. */
static void *Disp_MakeSurface(int kind, int systemMemory, int device3d, const char *text,
                              int fatal) {
  int32_t w, h;
  GetScreenSize(&w, &h);
  DispSurfaceRequest r = {kind, w, h, systemMemory, device3d, NULL};
  void *s = DispSurf_Create(&r);
  if (!s) {
    if (fatal) ExitWithError(text);
    WriteLogFormat("%s\n", text);
  }
  return s;
}

static uint32_t Disp_BackgroundColour(void) {
  const int *c = WindowState.BackgroundColor;
  return Display_MakeColor(c[0], c[1], c[2]);
}

static int Disp_ReleaseScreenSurfaces(void);

/* Display memory assumed when the driver does not tell. */
enum { DISP_DEFAULT_DISPLAY_MEMORY = 16 << 20 };

/* The DirectDraw object, and what the video card says of itself in the log
 * and the system information. */
static int Disp_CreateObject(void) {
  if (DispSys_CreateObject() != 0) return -1;
  SystemInfo *info = &SystemInfoRecord;
  WriteLog("ビデオカードの情報\n");
  IndentLog();
  uint16_t v[4];
  if (DispSys_DeviceIdentifier(info->DisplayDriverName, sizeof(info->DisplayDriverName),
                               info->DisplayDriverDescription,
                               sizeof(info->DisplayDriverDescription), v) == 0) {
    WriteLogFormat("ビデオカードドライバ:%s バージョン:%u.%u.%u.%u ドライバ記述:%s ",
                   info->DisplayDriverName, (unsigned)v[0], (unsigned)v[1], (unsigned)v[2],
                   (unsigned)v[3], info->DisplayDriverDescription);
  } else {
    info->DisplayDriverName[0] = info->DisplayDriverDescription[0] = 0;
  }
  uint32_t total, available;
  if (DispSys_DisplayMemory(&total, &available) == 0) {
    info->TotalDisplayMemory = total, info->FreeDisplayMemory = available;
    WriteLogFormat("ビデオメモリ総量:%.2fMB ビデオメモリ空き容量:%.2fMB", total / 1048576.0,
                   available / 1048576.0);
  } else {
    info->TotalDisplayMemory = DISP_DEFAULT_DISPLAY_MEMORY, info->FreeDisplayMemory = 0;
  }
  UnindentLog();
  return 0;
}

/* Hardware screens. 0, or -1 (after releasing what was made). */
static int Disp_CreateHardwareScreens(int fatal) {
  DisplayStateRecord *d = &DisplayState;
  const uint32_t background = Disp_BackgroundColour();
  if (Disp_WindowMode()) {
    d->PrimarySurface = Disp_MakeSurface(DISP_SURFACE_PRIMARY, 0, 1,
                                         "プライマリサーフェスの作成に失敗しました", fatal);
    if (d->PrimarySurface)
      d->BackSurface = Disp_MakeSurface(DISP_SURFACE_OFFSCREEN, 0, 1,
                                        "バックサーフェスの作成に失敗しました", fatal);
    if (!d->BackSurface) return Disp_ReleaseScreenSurfaces(), -1;
    DispSurf_Fill(d->BackSurface, NULL, background, 1);
  } else {
    d->PrimarySurface = Disp_MakeSurface(DISP_SURFACE_FLIPPING, 0, 1,
                                         "プライマリサーフェスの作成に失敗しました", fatal);
    if (!d->PrimarySurface) return Disp_ReleaseScreenSurfaces(), -1;
    d->BackSurface = DispSurf_BackBuffer(d->PrimarySurface);
    if (!d->BackSurface) {
      if (fatal) ExitWithError("バックバッファのポインタ取得に失敗しました");
      WriteLog("バックバッファのポインタ取得に失敗しました\n");
      return Disp_ReleaseScreenSurfaces(), -1;
    }
    /* Both buffers of the chain start in the background colour. */
    for (int i = 0; i < 3; i++) {
      DispSurf_Fill(d->BackSurface, NULL, background, 1);
      DispSurf_Flip(d->PrimarySurface, 0);
    }
  }
  if (d->UseTempPrimary) {
    d->TempPrimarySurface = Disp_MakeSurface(
        DISP_SURFACE_OFFSCREEN, 0, 1, "テンポラリプライマリサーフェスの作成に失敗しました", fatal);
    if (!d->TempPrimarySurface) return Disp_ReleaseScreenSurfaces(), -1;
    DispSurf_Fill(d->TempPrimarySurface, NULL, background, 1);
  }
  d->WorkSurface1 =
      Disp_MakeSurface(DISP_SURFACE_OFFSCREEN, 1, 0, "作業用サーフェスの作成に失敗しました", fatal);
  if (d->WorkSurface1)
    d->WorkSurface2 = Disp_MakeSurface(DISP_SURFACE_OFFSCREEN, 1, 0,
                                       "作業用サーフェス２の作成に失敗しました", fatal);
  if (!d->WorkSurface2) return Disp_ReleaseScreenSurfaces(), -1;
  DispSurf_SetColorKey(d->WorkSurface1, 0);
  DispSurf_SetColorKey(d->WorkSurface2, 0);
  GetScreenSize(&d->WorkWidth, &d->WorkHeight);
  int32_t w, h;
  GetScreenSize(&w, &h);
  DispSurfaceRequest z = {DISP_SURFACE_ZBUFFER, w, h, 0, 0, NULL};
  d->ZBufferSurface = DispSurf_Create(&z);
  if (!d->ZBufferSurface || DispSurf_AttachZBuffer(d->BackSurface, d->ZBufferSurface) != 0) {
    WriteLog("Ｚバッファの作成に失敗しました\n");
    return Disp_ReleaseScreenSurfaces(), -1;
  }
  return Display_CreatePalette();
}

static int Disp_CreateScreenSurfaces(int fatal) {
  DisplayStateRecord *d = &DisplayState;
  if (!d->SoftwareRenderMode && (!DispSys_HasObject() || d->PrimarySurface)) return -1;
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
    if (Disp_CreateHardwareScreens(fatal) != 0) {
      UnindentLog();
      return -1;
    }
    WriteLog("各スクリーンメモリの配置位置\n");
    IndentLog();
    WriteLogFormat("PrimaryBuffer : %s  ",
                   DispSurf_InVideoMemory(d->PrimarySurface) ? "VIDEOMEMORY" : "SYSTEMMEMORY");
    WriteLogFormat("BaskBuffer : %s  ",
                   DispSurf_InVideoMemory(d->BackSurface) ? "VIDEOMEMORY" : "SYSTEMMEMORY");
  }
  UnindentLog();
  UnindentLog();
  WriteLog("出力画面用の DirectDrawSurface の作成は正常に終了しました\n");
  return 0;
}

int EnsureWorkSurfaceSize(int32_t width, int32_t height) {
  DisplayStateRecord *d = &DisplayState;
  if (!d->WorkSurface1 || !d->WorkSurface2) return 0; /* none to grow (software mode) */
  if (width <= d->WorkWidth && height <= d->WorkHeight) return 0;
  const int32_t w = width > d->WorkWidth ? width : d->WorkWidth;
  const int32_t h = height > d->WorkHeight ? height : d->WorkHeight;
  DispSurfaceRequest r = {DISP_SURFACE_OFFSCREEN, w, h, 1, 0, NULL};
  void *first = DispSurf_Create(&r), *second = first ? DispSurf_Create(&r) : NULL;
  if (!second) {
    DispSurf_Release(first);
    return WriteLogFormat("作業用サーフェスの作成に失敗しました %dx%d", w, h);
  }
  DispSurf_SetColorKey(first, 0);
  DispSurf_SetColorKey(second, 0);
  DispSurf_Release(d->WorkSurface1);
  DispSurf_Release(d->WorkSurface2);
  d->WorkSurface1 = first, d->WorkSurface2 = second;
  d->WorkWidth = w, d->WorkHeight = h;
  return 0;
}

static int Disp_ReleaseScreenSurfaces(void) {
  DisplayStateRecord *d = &DisplayState;
  if (!d->SoftwareRenderMode && !DispSys_HasObject()) return -1;
  Display_ReleasePalette(1);
  if (d->ZBufferSurface) {
    DispSurf_DetachZBuffer(d->BackSurface, d->ZBufferSurface);
    DispSurf_Release(d->ZBufferSurface);
  }
  if (d->PrimarySurface) {
    WriteLog("メインサーフェスを破棄をします... 完了しました\n");
    DispSys_SetClipper(d->PrimarySurface, 0);
    /* In full screen this drops the reference the back-buffer query took. */
    DispSurf_Release(d->BackSurface);
    DispSurf_Release(d->PrimarySurface);
  }
  DispSurf_Release(d->TempPrimarySurface);
  DispSurf_Release(d->WorkSurface1);
  DispSurf_Release(d->WorkSurface2);
  d->PrimarySurface = d->BackSurface = d->TempPrimarySurface = NULL;
  d->WorkSurface1 = d->WorkSurface2 = d->ZBufferSurface = NULL;
  d->WorkWidth = d->WorkHeight = 0;
  d->TargetSurface = NULL;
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
      if (d->SoftwareRenderMode)
        DispSys_ChangeDisplaySettings(0, 0, 0, 0, 0);
      else
        DispSys_RestoreDisplayMode();
      d->DisplayModeChanged = 0;
    }
    int desktopBits = DispSys_DesktopColorBits();
    if (desktopBits == 24) {
      UnindentLog();
      return -1;
    }
    d->ScreenColorBits = desktopBits;
    if (!d->SoftwareRenderMode && DispSys_SetCooperativeLevel(COOP_WINDOW) != 0) {
      UnindentLog();
      ExitWithError("DirectDrawの協調レベルの設定に失敗しました、ソフトを終了します");
    }
    d->CooperativeFlags = COOP_WINDOW;
  } else {
    if (bits == 24) {
      UnindentLog();
      return -1;
    }
    WriteLog("画面解像度を変更します... ");
    int failed;
    if (d->SoftwareRenderMode) {
      failed = DispSys_ChangeDisplaySettings(width, height, bits, d->RefreshRate, 1) != 0 &&
               DispSys_ChangeDisplaySettings(width, height, bits, 0, 0) != 0;
    } else {
      if (DispSys_SetCooperativeLevel(COOP_FULLSCREEN) != 0) {
        UnindentLog();
        ExitWithError("DirectDrawの協調レベルの設定に失敗しました、ソフトを終了します");
      }
      failed = DispSys_SetDisplayMode(width, height, bits, d->RefreshRate) != 0;
      if (failed) {
        d->RefreshRate = 0;
        failed = DispSys_SetDisplayMode(width, height, bits, 0) != 0;
      }
    }
    d->CooperativeFlags = COOP_FULLSCREEN;
    if (failed) {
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
  return Disp_ApplyDisplayMode(WindowState.DesktopWidth, WindowState.DesktopHeight, d->ScreenWidth,
                               d->ScreenHeight, d->ScreenColorBits);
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

/* A running hardware display going full screen: as above, through the
 * exclusive DirectDraw object. */
static int Disp_SetHardwareFullScreen(DisplayStateRecord *d, int rung) {
  if (rung == RUNG_REQUEST) {
    if (DispSys_SetDisplayMode(d->ScreenWidth, d->ScreenHeight, d->ScreenColorBits,
                               d->RefreshRate) == 0)
      return 0;
    d->RefreshRate = 0;
  }
  return DispSys_SetDisplayMode(d->ScreenWidth, d->ScreenHeight, d->ScreenColorBits, 0);
}

/* The first set-up: the window or full-screen mode on the desktop. */
static int Disp_SetFirstMode(DisplayStateRecord *d, int) {
  return Disp_ApplyDisplayMode(WindowState.DesktopWidth, WindowState.DesktopHeight, d->ScreenWidth,
                               d->ScreenHeight, d->ScreenColorBits);
}

/* Drivers get time to settle between display-mode changes. A window on the
 * desktop changes no display mode, so only full-screen changes (and leaving
 * full screen) are spaced. */
static void Disp_SpaceModeChanges(void) {
  DisplayStateRecord *d = &DisplayState;
  if (Disp_WindowMode() && !d->DisplayModeChanged) return;
  uint32_t now = Sys_Milliseconds();
  if (d->LastModeChangeTime != 0 && now - d->LastModeChangeTime < MODE_CHANGE_SPACING_MS)
    Sys_Sleep((int)(d->LastModeChangeTime + MODE_CHANGE_SETTLE_MS - now));
  else
    Sys_Sleep(MODE_CHANGE_PAUSE_MS);
  d->LastModeChangeTime = Sys_Milliseconds();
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

  Disp_SpaceModeChanges();
  Disp_ScreensEnding(recreate);
  EndDirect3D();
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
    } else {
      WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
      d->CooperativeFlags = COOP_WINDOW;
      DispSys_SetCooperativeLevel(COOP_WINDOW);
      if (d->DisplayModeChanged) DispSys_RestoreDisplayMode();
      DispSys_ReleaseObject();
      WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
      if (Disp_CreateObject() != 0)
        ExitWithError("DirectDraw オブジェクトの作成処理時にエラーが発生しました");
      const int flags = Disp_WindowMode() ? COOP_WINDOW : COOP_FULLSCREEN;
      if (DispSys_SetCooperativeLevel(flags) != 0) {
        UnindentLog();
        ExitWithError("DirectDrawの協調レベルの設定に失敗しました、ソフトを終了します");
      }
      d->CooperativeFlags = flags;
      d->DisplayModeChanged = 0;
      if (!Disp_WindowMode()) {
        WriteLog("画面解像度を変更します... ");
        result = Disp_FallBackLadder(previous, 0, Disp_SetHardwareFullScreen,
                                     "予期せぬ画面モード変更不能現象が起きました2\n");
        d->DisplayModeChanged = 1;
        WriteLog("成功しました\n");
      } else {
        /* The desktop's depth is the window's. */
        int desktopBits = DispSys_DesktopColorBits();
        if (desktopBits != 24) d->ScreenColorBits = desktopBits;
      }
      if (DispSys_CreateClipper() != 0)
        ExitWithError("DirectDrawClipperオブジェクトの作成時にエラーが発生しました");
    }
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
  if (Disp_CreateScreenSurfaces(recreate) != 0) {
    UnindentLog();
    WriteLog("DirectDrawSurface の初期化に失敗しました\n");
    return -1;
  }
  if (!d->SoftwareRenderMode && !d->NoDirect3D && StartDirect3D() != 0) {
    UnindentLog();
    Disp_ReleaseScreenSurfaces();
    return -1;
  }
  /* The exclusive level and the Direct3D device may restyle a full-screen
   * window. */
  if (!d->SoftwareRenderMode) KeepFullScreenStyle();
  /* The graphics layer brings back the default font of before the change
   * and, for a running display, its transparent colour. */
  Disp_ScreensMade(recreate);
  if (!d->SoftwareRenderMode) MeasureCopyMethods();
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
  if (Disp_CreateObject() != 0) ExitWithError("DirectDrawオブジェクトの作成に失敗しました");
  Display_RequestedMode(&d->ScreenWidth, &d->ScreenHeight, &d->ScreenColorBits);
  d->TargetColorBits = d->ScreenColorBits;
  d->AskedColorBits = d->ScreenColorBits;
  /* No device that can make hardware screens (a headless machine), or a
   * full screen that Direct3D could not draw: fail before touching the
   * display mode, so the fall-back neither waits out the spacing of mode
   * changes nor gives the desktop its mode back in between. */
  const char *early = NULL;
  if (!d->SoftwareRenderMode && !DispSys_HardwareScreensBuilt())
    early = "DirectDrawSurface の初期化に失敗しました\n";
  else if (!d->SoftwareRenderMode && !Disp_WindowMode() && !d->NoDirect3D &&
           !Direct3DCanStart(d->ScreenColorBits))
    early = "Direct3D が使えないため画面モードは変更しません\n";
  if (early) {
    UnindentLog();
    WriteLog(early);
    ShutdownDisplay();
    return -1;
  }
  if (!d->SoftwareRenderMode && DispSys_CreateClipper() != 0) {
    WriteLog("ＤｉｒｅｃｔＤｒａｗＣｌｉｐｐｅｒオブジェクトの作成に失敗しました\n");
    ExitWithError("DirectDrawClipperオブジェクトの作成時にエラーが発生しました");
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
  StopWindowTimer(FRONT_SCREEN_TIMER_ID);
  if (!d->SoftwareRenderMode && !DispSys_HasObject() && !d->ObjectReleased) return 0;
  WriteLog("DirectDraw 関連の終了処理をおこないます\n");
  IndentLog();
  Disp_ScreensEnding(0);
  if (!d->SoftwareRenderMode) EndDirect3D();
  Display_ReleasePalette(0);
  Disp_ReleaseScreenSurfaces();
  DispSys_ReleaseClipper();
  WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
  if (!d->SoftwareRenderMode && d->DisplayModeChanged) {
    DispSys_SetCooperativeLevel(COOP_WINDOW);
    DispSys_RestoreDisplayMode();
    d->DisplayModeChanged = 0;
  }
  DispSys_ReleaseObject();
  WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
  if (d->DisplayModeChanged) DispSys_ChangeDisplaySettings(0, 0, 0, 0, 0);
  d->DisplayModeChanged = 0;
  if (d->SoftwareRenderMode) WriteLog("画面モードを元に戻す処理は正常に終了しました\n");
  UnindentLog();
  WriteLog("DirectDraw 関連の終了処理は正常に終了しました\n");
  BlendTables.Built = 0;
  d->Started = 0;
  d->ObjectReleased = 0;
  d->LastModeChangeTime = 0; /* a new start-up begins without spacing */
  return 0;
}

/* The number of screen surfaces found lost (and restored), or -1. */
static int Disp_RestoreLostScreens(void) {
  DisplayStateRecord *d = &DisplayState;
  if (!DispSys_HasObject()) return -1;
  void *screens[4] = {d->PrimarySurface, d->TempPrimarySurface, d->BackSurface, d->ZBufferSurface};
  int lost = 0;
  for (int i = 0; i < 4; i++)
    if (screens[i] && DispSurf_IsLost(screens[i])) {
      DispSurf_Restore(screens[i]);
      lost++;
    }
  return lost;
}

int RestoreLostScreenSurfaces(void) { return Disp_RestoreLostScreens() < 0 ? -1 : 0; }

int Display_RestoreLostSurfaces(void) {
  DisplayStateRecord *d = &DisplayState;
  if (d->SoftwareRenderMode || !d->Started || !DispSys_HasObject()) return 0;
  const int screens = Disp_RestoreLostScreens() > 0;
  const int stores = DisplayHooks.RestoreLostStores ? DisplayHooks.RestoreLostStores() != 0 : 0;
  if (!screens && !stores) return 0;
  WriteLog("失われたサーフェスを復元しました\n");
  /* A restored screen holds nothing either: the frame starts from the
   * background colour, not from whatever the driver left. */
  if (screens) Disp_ClearTarget();
  if (DisplayHooks.PixelsLost) DisplayHooks.PixelsLost();
  return 1;
}

int ReleaseDirectDrawObject(void) {
  DisplayStateRecord *d = &DisplayState;
  WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
  if (!d->Started || d->ObjectReleased || (!d->SoftwareRenderMode && !DispSys_HasObject())) {
    WriteLog("既に解放されています\n");
    return 0;
  }
  const int changed = d->DisplayModeChanged;
  if (!d->SoftwareRenderMode) {
    /* Everything made from the object goes with it: the next object could
     * not use them. */
    EndSceneIfNeeded();
    ReleaseDirect3DObject();
    if (DisplayHooks.ReleaseSurfaceStores) DisplayHooks.ReleaseSurfaceStores();
    Disp_ReleaseScreenSurfaces();
    Display_ReleasePalette(1);
    DispSys_ReleaseClipper();
    if (d->DisplayModeChanged) {
      DispSys_SetCooperativeLevel(COOP_WINDOW);
      DispSys_RestoreDisplayMode();
    }
    DispSys_ReleaseObject();
  } else if (d->DisplayModeChanged) {
    DispSys_ChangeDisplaySettings(0, 0, 0, 0, 0);
  }
  d->DisplayModeChanged = 0;
  d->ObjectReleased = 1;
  WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
  return changed;
}

/* The screen mode for the window mode now in force, after a switch: a full
 * screen the display refuses falls back to the default mode (-2); -1 when
 * that is refused too, with the mode asked for kept. */
static int Disp_ApplySwitchedMode(void) {
  DisplayStateRecord *d = &DisplayState;
  /* A window took the desktop's depth; full screen has the game's again. */
  if (!Disp_WindowMode() && d->AskedColorBits) d->ScreenColorBits = d->AskedColorBits;
  if (Disp_ReapplyDisplayMode() == 0) return 0;
  if (Disp_WindowMode()) return -1;
  const int asked[4] = {d->ScreenWidth, d->ScreenHeight, d->ScreenColorBits, d->RefreshRate};
  Disp_SetDefaultMode(d);
  if (Disp_ReapplyDisplayMode() == 0) return -2;
  Disp_RestoreMode(d, asked);
  GiveUpFullScreen();
  Disp_ReapplyDisplayMode();
  return -1;
}

/* Everything made from the DirectDraw object, made again: after a loss
 * (the desktop's mode changed, full screen given back and taken again) or
 * for a switch between a window and full screen. Graphs and fonts keep
 * their handles; their stores are made again with the pixels they held or
 * read again from their files. The result is the display mode's (0, -2,
 * -1), which only a switch can fail. */
static int Disp_Rebuild(int windowModeSwitch) {
  DisplayStateRecord *d = &DisplayState;
  WriteLog("画面を再構築します\n");
  IndentLog();
  const int hardware = !d->SoftwareRenderMode;
  if (hardware) {
    EndSceneIfNeeded();
    ReleaseDirect3DObject();
  }
  if (hardware && DisplayHooks.ReleaseSurfaceStores) DisplayHooks.ReleaseSurfaceStores();
  Disp_ReleaseScreenSurfaces();
  DispSys_ReleaseClipper();
  if (!d->GdiVisibleMode || !DispSys_HasObject()) {
    DispSys_ReleaseObject();
    if (Disp_CreateObject() != 0)
      ExitWithError("DirectDraw オブジェクトの作成処理時にエラーが発生しました");
  }
  d->ObjectReleased = 0;
  int result = 0;
  if (windowModeSwitch)
    result = Disp_ApplySwitchedMode();
  else
    Disp_ReapplyDisplayMode();
  /* A window is placed and sized by the window layer once the switch is
   * done. */
  /* Graph surfaces are made in the display's new format and their kept
   * pixels converted to it. */
  Disp_ReadScreenColorFormat();
  if (hardware) {
    if (DisplayHooks.RecreateSurfaceStores) DisplayHooks.RecreateSurfaceStores();
    if (DispSys_CreateClipper() != 0)
      ExitWithError("DirectDrawClipperオブジェクトの作成時にエラーが発生しました");
  }
  Disp_CreateScreenSurfaces(1);
  if (DisplayHooks.ReselectTarget) DisplayHooks.ReselectTarget();
  /* Every textured draw needs the device: without it the program could
   * only draw nothing, so it ends with a reason instead. */
  if (hardware && AcquireDirect3DObject() != 0) {
    UnindentLog();
    ExitWithError("Direct3D を再び取得できませんでした、ソフトを終了します");
  }
  if (hardware && DisplayHooks.DeviceStoresReady) DisplayHooks.DeviceStoresReady();
  if (windowModeSwitch) {
    /* The exclusive level and the device may restyle a full-screen window;
     * the new mode has its own refresh rate and copy costs. */
    if (hardware) {
      KeepFullScreenStyle();
      MeasureCopyMethods();
    }
    Display_MeasureRefresh();
    d->FrameCounter = 0;
  }
  Disp_ClearTarget();
  Display_PresentScreen();
  if (DisplayHooks.PixelsLost) DisplayHooks.PixelsLost();
  UnindentLog();
  WriteLog("画面の再構築は正常に終了しました\n");
  return result;
}

int RebuildDisplay(void) {
  if (!DisplayState.Started) return 0;
  Disp_Rebuild(0);
  return 0;
}

int SwitchDisplayWindowMode(void) {
  if (!DisplayState.Started) return ChangeScreenMode(-1, -1, -1, 1, -1);
  Disp_SpaceModeChanges();
  return Disp_Rebuild(1);
}
