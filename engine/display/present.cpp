/*
 * present.cpp - showing the back screen, vertical-sync pacing, the draw
 * target in the devices and clearing it.
 *
 * Hardware mode shows the back surface with one stretching blit into the
 * window's area of the primary surface (the clipper keeps it inside the
 * window), or flips the chain in full screen. Software mode shows
 * BackMemImg in the window with one GDI call. Pacing
 * sleeps most of a frame away instead of spinning in the driver's wait.
 * Where the display's vertical-blank wait does not wait at all (Wine's
 * DirectDraw returns at once; a headless machine has no blank), frames are
 * paced by the clock at the refresh rate, sleeping toward a running
 * deadline so that a frame loop neither spins a core nor drifts.
 */
#include <stddef.h>
#include <string.h>

#include "../core/clock.h"
#include "../core/log.h"
#include "../core/sys.h"
#include "../core/sysinfo.h"
#include "../window/window.h"
#include "display.h"
#include "display_state.h"
#include "display_sys.h"

enum {
  REFRESH_MIN_HZ = 60,       /* lower VREFRESH values mean "unknown" */
  VSYNC_PROBE_WAITS = 3,     /* waits timed to see whether the blank wait waits */
  CLOCK_PACE_SLACK_US = 500, /* a frame may be shown this much early */
  COPY_BENCH_ROUNDS = 8,
  SCAN_SAMPLES_KNOWN = 4, /* samples per pass when the refresh rate is known */
  SCAN_SAMPLES_UNKNOWN = 20,
  SCAN_PASSES = 5,
  SCAN_SYNC_ROUNDS = 3,
  SCAN_GIVE_UP_MS = 200,
};

static int sBlankWaitWorks;   /* the device's vertical-blank wait really waits */
static uint64_t sNextFrameUs; /* deadline of the next clock-paced frame */

static int Disp_HasDisplay(void) { return Display_Ready(); }

/* Sleeps until the next frame deadline at the refresh rate. */
static void Disp_PaceByClock(void) {
  const DisplayStateRecord *d = &DisplayState;
  const int hz = d->RefreshHz > 0 ? d->RefreshHz : ASSUMED_REFRESH_HZ;
  const uint64_t period = 1000000u / (uint64_t)hz;
  uint64_t now = GetMicroseconds();
  if (sNextFrameUs == 0 || now > sNextFrameUs + period) {
    sNextFrameUs = now; /* first frame, or far behind: start afresh */
  } else {
    while (now + CLOCK_PACE_SLACK_US < sNextFrameUs) {
      Sys_Sleep(1);
      now = GetMicroseconds();
    }
  }
  sNextFrameUs += period;
}

/* ---- measuring ------------------------------------------------------------- */

int CopySurfaceRect(void *dest, void *src, int32_t x, int32_t y, const RectInt *rect, int method) {
  if (method == -1) method = DisplayState.UseGdiBitBlt;
  if (method == 1) return DispSurf_GdiCopy(dest, x, y, src, rect);
  return DispSurf_BltFast(dest, x, y, src, rect, 0);
}

int ClearSurfaceSpareBits(void *surface, const RectInt *rect) {
  const ColorFormat *f = &DisplayState.ScreenFormat;
  const uint32_t spare = f->SpareBitmask;
  if (!spare || !surface || rect->Right <= rect->Left || rect->Bottom <= rect->Top) return 0;
  void *pixels;
  int32_t pitch;
  if (DispSurf_Lock(surface, rect, 0, &pixels, &pitch) != 0) return -1;
  const int bpp = f->BytesPerPixel;
  for (int32_t row = 0; row < rect->Bottom - rect->Top; row++) {
    uint8_t *p = (uint8_t *)pixels + (intptr_t)row * pitch;
    for (int32_t col = 0; col < rect->Right - rect->Left; col++, p += bpp) {
      uint32_t v = 0;
      memcpy(&v, p, (size_t)bpp);
      v &= ~spare;
      memcpy(p, &v, (size_t)bpp);
    }
  }
  DispSurf_Unlock(surface, rect);
  return 0;
}

void MeasureCopyMethods(void) {
  DisplayStateRecord *d = &DisplayState;
  void *source = d->UseTempPrimary ? d->TempPrimarySurface : d->PrimarySurface;
  if (!source || !d->WorkSurface1) return;
  int32_t w, h;
  GetScreenSize(&w, &h);
  const RectInt whole = {0, 0, w, h};
  uint64_t t0 = GetMicroseconds();
  for (int i = 0; i < COPY_BENCH_ROUNDS; i++)
    DispSurf_BltFast(d->WorkSurface1, 0, 0, source, &whole, 0);
  const uint64_t bltFast = GetMicroseconds() - t0;
  t0 = GetMicroseconds();
  for (int i = 0; i < COPY_BENCH_ROUNDS; i++)
    DispSurf_GdiCopy(d->WorkSurface1, 0, 0, source, &whole);
  const uint64_t bitBlt = GetMicroseconds() - t0;
  d->UseGdiBitBlt = bitBlt > bltFast ? 0 : 1;
  WriteLogFormat("サーフェス間転送には %s を使用します", d->UseGdiBitBlt ? "BitBlt" : "BltFast");
  WriteLogFormat("BitBlt:%.0lfμs   BltFast:%.0lfμs", (double)bitBlt, (double)bltFast);
}

/* Waits until the scan line wraps or the blank begins. 0, or -1 when the
 * device stopped telling. */
static int Disp_WaitNextFrame(void) {
  const int s0 = DispSys_ScanLine();
  if (s0 < 0) return -1;
  const uint32_t start = Sys_Milliseconds();
  for (;;) {
    const int inBlank = DispSys_InVerticalBlank();
    const int line = DispSys_ScanLine();
    if (line < 0 || inBlank < 0) return -1;
    if (line < s0 || inBlank == 1) return 0;
    /* A scan line that never wraps is no scan line. */
    if (Sys_Milliseconds() - start > SCAN_GIVE_UP_MS) return -1;
  }
}

static void Disp_PollWhileInBlank(void) {
  const uint32_t start = Sys_Milliseconds();
  while (DispSys_InVerticalBlank() == 1 && Sys_Milliseconds() - start <= SCAN_GIVE_UP_MS) {
  }
}

/* The frame time by the scan line (hardware mode). Where the device tells
 * neither the scan line nor the blank, nothing is measured. */
static void Disp_MeasureByScanLine(void) {
  DisplayStateRecord *d = &DisplayState;
  const int n = d->RefreshHz > 0 ? SCAN_SAMPLES_KNOWN : SCAN_SAMPLES_UNKNOWN;
  WriteLogFormat("スキャンラインの数:%d\n", WindowState.DesktopHeight);
  if (DispSys_ScanLine() < 0 || DispSys_InVerticalBlank() < 0) {
    WriteLog(
        "スキャンラインと垂直帰線期間の状態を取得できません: 時計でフレームの間隔を保ちます\n");
    WriteLog("１フレームの時間を正常に取得できませんでした\n");
    return;
  }
  int samples[SCAN_SAMPLES_UNKNOWN] = {0};
  uint64_t sumUs = 0, total = 0;
  int aborted = 0;
  for (int i = 0; i < SCAN_SYNC_ROUNDS && !aborted; i++) {
    aborted = Disp_WaitNextFrame() < 0;
    Disp_PollWhileInBlank();
  }
  if (!aborted) aborted = Disp_WaitNextFrame() < 0;
  for (int pass = 1; pass <= SCAN_PASSES && !aborted; pass++) {
    total += (uint64_t)n;
    for (int i = 0; i < n && !aborted; i++) {
      const uint32_t tMs = Sys_Milliseconds();
      const uint64_t tUs = GetMicroseconds();
      Disp_PollWhileInBlank();
      aborted = Disp_WaitNextFrame() < 0;
      samples[i] = (int)(Sys_Milliseconds() - tMs);
      sumUs += GetMicroseconds() - tUs;
    }
    if (aborted || pass == SCAN_PASSES) break;
    for (int i = 0; i + 1 < n && d->FramePeriodMs < 0; i++)
      for (int j = i + 1; j < n; j++)
        if (samples[j] == samples[i]) {
          d->FramePeriodMs = samples[i];
          break;
        }
    if (d->RefreshHz < 0 && sumUs / total > 0) {
      const uint64_t q = 10000000u / (sumUs / total);
      d->RefreshHz = (int)(q / 10 + (q % 10 > 5 ? 1 : 0));
    }
    if (d->FramePeriodMs >= 0) break;
  }
  if (aborted) d->FramePeriodMs = -1;
  if (d->FramePeriodMs >= 0)
    WriteLogFormat("１フレーム当たりの時間は %d msecです", d->FramePeriodMs);
  else
    WriteLog("１フレームの時間を正常に取得できませんでした\n");
  for (int i = 0; i < n; i++) WriteLogFormat("\tTri%02d:%d msec", i, samples[i]);
}

void Display_MeasureRefresh(void) {
  DisplayStateRecord *d = &DisplayState;
  d->RefreshHz = -1;
  if (OsCode >= OS_CODE_NT351) {
    d->RefreshHz = DispSys_RefreshRate();
    if (d->RefreshHz < REFRESH_MIN_HZ) d->RefreshHz = -1;
  }
  d->FramePeriodMs = -1;
  sNextFrameUs = 0;
  /* Does the blank wait wait? Three waits span at least two frames. */
  sBlankWaitWorks = 0;
  if (DispSys_InVerticalBlank() >= 0) {
    uint64_t t0 = GetMicroseconds();
    for (int i = 0; i < VSYNC_PROBE_WAITS; i++) DispSys_WaitVerticalBlank();
    uint64_t spent = GetMicroseconds() - t0;
    sBlankWaitWorks = spent >= 1000000u / 60;
  }
  if (d->SoftwareRenderMode) {
    d->RefreshHz = ASSUMED_REFRESH_HZ;
    d->MinVSyncWaitMs = -1;
    return;
  }
  Disp_MeasureByScanLine();
  if (!sBlankWaitWorks)
    WriteLog("垂直帰線期間の待ちが待たないため、時計でフレームの間隔を保ちます\n");
  d->MinVSyncWaitMs = d->FramePeriodMs < 0 ? -1 : (2 * d->FramePeriodMs - 4) / 3;
}

static void Disp_WaitVerticalSync(void) {
  DisplayStateRecord *d = &DisplayState;
  if (!sBlankWaitWorks) {
    Disp_PaceByClock();
  } else if (d->MinVSyncWaitMs >= 0 &&
             (int32_t)(Sys_Milliseconds() - d->LastVSyncTime) < d->MinVSyncWaitMs) {
    while ((int32_t)(Sys_Milliseconds() - d->LastVSyncTime) < d->MinVSyncWaitMs) Sys_Sleep(1);
    DispSys_WaitVerticalBlank();
  } else {
    Sys_Sleep(0);
    if (DispSys_InVerticalBlank() != 1) DispSys_WaitVerticalBlank();
  }
  d->LastVSyncTime = Sys_Milliseconds();
}

int WaitVerticalBlanks(int count) {
  if (!DispSys_HasObject()) return -1;
  WaitWhileInactive();
  if (!sBlankWaitWorks) {
    /* No blank to poll for: one clock-paced frame per blank. */
    for (int i = 0; i < count; i++) {
      Disp_PaceByClock();
      if (PumpMessages() < 0) return -1;
    }
    return 0;
  }
  if (count == 0) {
    while (DispSys_InVerticalBlank() != 1 && PumpMessages() == 0) {
    }
    return 0;
  }
  for (int i = 0; i < count; i++) {
    while (DispSys_InVerticalBlank() == 1 && PumpMessages() == 0) {
    }
    while (DispSys_InVerticalBlank() != 1 && PumpMessages() == 0) {
    }
    if (PumpMessages() < 0) return -1;
  }
  return 0;
}

static int Disp_PresentByBlit(void) {
  DisplayStateRecord *d = &DisplayState;
  if (!Disp_HasDisplay()) return -1;
  if (d->Target == DRAW_TARGET_FRONT) {
    d->FrameCounter++;
    return WaitVerticalBlanks(1);
  }
  int32_t w, h;
  GetScreenSize(&w, &h);
  int destW = w, destH = h;
  if (WindowModeFlag) {
    double scale = WindowState.WindowScale > 0 ? WindowState.WindowScale : 1.0;
    destW = (int)(w * scale);
    destH = (int)(h * scale);
  }
  if (d->SoftwareRenderMode) {
    uint32_t start = Sys_Milliseconds();
    if (d->WaitVSync) Disp_WaitVerticalSync();
    DispSys_ShowImage(&d->BackMemImg, 0, 0, destW, destH, 0, 0, w, h);
    d->SoftwarePresentMs = (int)(Sys_Milliseconds() - start);
    d->PrimaryStale = 1;
  } else {
    EndSceneIfNeeded();
    const RectInt source = {0, 0, w, h};
    if (WindowModeFlag) {
      if (d->WaitVSync) Disp_WaitVerticalSync();
      const int *c = WindowState.ClientRect;
      const RectInt dest = {c[0], c[1], c[0] + destW, c[1] + destH};
      DispSurf_Blt(d->PrimarySurface, &dest, d->BackSurface, &source);
    } else {
      if (d->WaitVSync) Disp_WaitVerticalSync();
      if (d->GdiVisibleMode)
        DispSurf_Blt(d->PrimarySurface, NULL, d->BackSurface, NULL);
      else
        DispSurf_BltFast(d->PrimarySurface, 0, 0, d->BackSurface, &source, 0);
    }
  }
  d->FrameCounter++;
  return 0;
}

/* Surfaces are lost together (a display mode change, another program's
 * full screen), the screens with every store in display memory: one look
 * at the screens per frame tells whether the stores need looking at. */
static int Disp_ScreensLost(void) {
  const DisplayStateRecord *d = &DisplayState;
  return (d->PrimarySurface && DispSurf_IsLost(d->PrimarySurface)) ||
         (d->BackSurface && DispSurf_IsLost(d->BackSurface));
}

int Display_PresentScreen(void) {
  DisplayStateRecord *d = &DisplayState;
  if (!Disp_HasDisplay()) return -1;
  WaitWhileInactive();
  if (d->ObjectReleased) return -1; /* full screen away: nothing to show on */
  if (!d->SoftwareRenderMode && Disp_ScreensLost()) Display_RestoreLostSurfaces();
  if (d->SoftwareRenderMode || d->GdiVisibleMode || WindowModeFlag) return Disp_PresentByBlit();
  if (d->Target == DRAW_TARGET_FRONT && d->WaitVSync) {
    d->FrameCounter++;
    return WaitVerticalBlanks(1);
  }
  /* Full screen: the chain flips. Where the flip does not wait for the
   * blank, the clock paces it. */
  EndSceneIfNeeded();
  if (d->WaitVSync && !sBlankWaitWorks) Disp_PaceByClock();
  DispSurf_Flip(d->PrimarySurface, d->WaitVSync);
  if (d->WaitVSync) Sys_Sleep(1);
  d->FrameCounter++;
  return 0;
}

/* ---- the temporary primary ------------------------------------------------
 * Where the front screen cannot be drawn directly (UseTempPrimary), front
 * drawing goes to TempPrimarySurface, which a 17 ms window timer copies to
 * the window's area of the primary surface while the front is the target. */

/* The window's area of the primary surface: the screen at the client
 * origin. */
static RectInt Disp_WindowArea(void) {
  int32_t w, h;
  GetScreenSize(&w, &h);
  const int *c = WindowState.ClientRect;
  const RectInt area = {c[0], c[1], c[0] + w, c[1] + h};
  return area;
}

static void Disp_ShowTempPrimary(void) {
  const DisplayStateRecord *d = &DisplayState;
  if (!d->PrimarySurface || !d->TempPrimarySurface) return;
  const RectInt area = Disp_WindowArea();
  const RectInt whole = {0, 0, area.Right - area.Left, area.Bottom - area.Top};
  DispSurf_Blt(d->PrimarySurface, &area, d->TempPrimarySurface, &whole);
}

void Display_FrontScreenTimer(int id) {
  if (id != FRONT_SCREEN_TIMER_ID) return;
  Disp_ShowTempPrimary();
  /* It runs on while there is a primary surface to show on. */
  if (!DisplayState.PrimarySurface) StopWindowTimer(FRONT_SCREEN_TIMER_ID);
}

static int sGdiVisibleApplied; /* the state SetGdiVisibleMode applied last */

int SetGdiVisibleMode(int on) {
  DisplayStateRecord *d = &DisplayState;
  const int applied = on == 1;
  if (applied == sGdiVisibleApplied) return 0;
  d->GdiVisibleMode = applied;
  if (!DispSys_HasObject()) return 0;
  if (applied && !d->SoftwareRenderMode) DispSys_FlipToGdiSurface();
  /* Each screen selected again, so the clipper follows the new state, and
   * the draw target (with its draw area) back as it was. */
  const int32_t previous = d->Target;
  if (DisplayHooks.ApplyDrawTarget) {
    DisplayHooks.ApplyDrawTarget(DRAW_TARGET_BACK);
    DisplayHooks.ApplyDrawTarget(DRAW_TARGET_FRONT);
    DisplayHooks.ApplyDrawTarget(previous);
  }
  sGdiVisibleApplied = applied;
  return 0;
}

int SelectDisplayTarget(int32_t target, const DisplayTargetStore *store) {
  DisplayStateRecord *d = &DisplayState;
  const int hardware = !d->SoftwareRenderMode;
  if (d->Target == DRAW_TARGET_FRONT && d->UseTempPrimary && hardware) {
    StopWindowTimer(FRONT_SCREEN_TIMER_ID);
    Disp_ShowTempPrimary();
  }
  d->TargetMemImg = NULL;
  d->TargetZMemImg = NULL;
  d->TargetSurface = NULL;
  d->TargetDepthSurface = NULL;
  d->TargetOffsetX = d->TargetOffsetY = 0;
  if (target == DRAW_TARGET_FRONT) {
    d->TargetMemImg = d->ScreenIsMemImg ? &d->PrimaryMemImg : NULL;
    d->TargetSurface = d->UseTempPrimary ? d->TempPrimarySurface : d->PrimarySurface;
    /* Drawing on the front screen in a window addresses the desktop; the
     * window's area is kept by the draw area, not by the clipper. */
    if (hardware && (WindowModeFlag || d->GdiVisibleMode)) DispSys_SetClipper(d->PrimarySurface, 0);
    if (hardware && d->UseTempPrimary && d->PrimarySurface && d->TempPrimarySurface) {
      /* Front drawing starts from what the window shows. */
      DispSys_SetClipper(d->PrimarySurface, 1);
      const RectInt area = Disp_WindowArea();
      const RectInt whole = {0, 0, area.Right - area.Left, area.Bottom - area.Top};
      DispSurf_Blt(d->TempPrimarySurface, &whole, d->PrimarySurface, &area);
      StartWindowTimer(FRONT_SCREEN_TIMER_ID, FRONT_SCREEN_TIMER_MS);
    }
  } else {
    if (target == DRAW_TARGET_BACK) {
      d->TargetMemImg = d->ScreenIsMemImg ? &d->BackMemImg : NULL;
      d->TargetZMemImg = d->ScreenIsMemImg ? &d->ZBufferMemImg : NULL;
      d->TargetSurface = d->BackSurface;
    } else {
      if (!store || (!store->Image && !store->Surface)) return -1;
      d->TargetMemImg = store->Surface ? NULL : store->Image;
      d->TargetSurface = store->Surface;
      d->TargetZMemImg = store->Depth;
      d->TargetDepthSurface = store->DepthSurface;
      d->TargetOffsetX = store->OffsetX;
      d->TargetOffsetY = store->OffsetY;
      d->TargetWidth = store->Width;
      d->TargetHeight = store->Height;
    }
    if (hardware && (WindowModeFlag || d->GdiVisibleMode)) DispSys_SetClipper(d->PrimarySurface, 1);
  }
  d->Target = target;
  d->TargetInVideoMemory = d->TargetSurface ? DispSurf_InVideoMemory(d->TargetSurface) : 0;
  return 0;
}

void Display_ForgetTarget(void) { DisplayState.Target = DRAW_TARGET_FRONT; }

int ClearDisplayTarget(void) {
  DisplayStateRecord *d = &DisplayState;
  if (!Disp_HasDisplay()) return -1;
  EndSceneIfNeeded();
  const int *c = WindowState.BackgroundColor;
  if (d->SoftwareRenderMode || !d->TargetSurface) {
    MEMIMG *t = d->TargetMemImg;
    if (t && t->Pixels) FillMemImg(t, NULL, ComposePixel(t->Format, c[0], c[1], c[2], 255));
    if (d->TargetZMemImg && d->TargetZMemImg->Pixels) FillMemImg(d->TargetZMemImg, NULL, 0xFFFF);
    return 0;
  }
  const uint32_t colour = Display_MakeColor(c[0], c[1], c[2]);
  if (d->Target == DRAW_TARGET_BACK || d->Target == DRAW_TARGET_FRONT) {
    int32_t w, h;
    GetScreenSize(&w, &h);
    RectInt rect = {0, 0, w, h};
    if (d->Target == DRAW_TARGET_FRONT && WindowModeFlag && !d->UseTempPrimary) {
      const int *client = WindowState.ClientRect;
      rect.Left += client[0], rect.Right += client[0];
      rect.Top += client[1], rect.Bottom += client[1];
    }
    DispSurf_Fill(d->TargetSurface, &rect, colour, 0);
    if (d->ZBufferSurface) {
      const RectInt whole = {0, 0, w, h};
      DispSurf_DepthFill(d->ZBufferSurface, &whole, 0xFFFF);
    }
    return 0;
  }
  /* A graph's rectangle of its surface (a derived graph shares it). */
  const RectInt rect = {d->TargetOffsetX, d->TargetOffsetY, d->TargetOffsetX + d->TargetWidth,
                        d->TargetOffsetY + d->TargetHeight};
  if (d->TargetDepthSurface) DispSurf_DepthFill(d->TargetDepthSurface, &rect, 0xFFFF);
  /* Graph surfaces hold their pixels, as their colour key, without the
   * spare bits. */
  DispSurf_Fill(d->TargetSurface, &rect, colour & ~d->ScreenFormat.SpareBitmask, 1);
  return 0;
}

int ReadScreenToPrimaryMemImg(void) {
  DisplayStateRecord *d = &DisplayState;
  if (!d->SoftwareRenderMode || !d->PrimaryStale) return 0;
  DispSys_ReadWindow(&d->PrimaryMemImg);
  d->PrimaryStale = 0;
  return 0;
}

int ShowPrimaryMemImgRect(const RectInt *rect) {
  DisplayStateRecord *d = &DisplayState;
  int32_t w, h;
  GetScreenSize(&w, &h);
  RectInt r = *rect;
  RectInt screen = {0, 0, w, h};
  ClipRectangle(&r, &screen);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return 0;
  return DispSys_ShowImage(&d->PrimaryMemImg, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top,
                           r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}
