/*
 * present.cpp - showing the back screen, vertical-sync pacing, the draw
 * target in the devices and clearing it.
 *
 * Software mode shows BackMemImg in the window with one GDI call. Pacing
 * sleeps most of a frame away instead of spinning in the driver's wait.
 * Where the display's vertical-blank wait does not wait at all (Wine's
 * DirectDraw returns at once; a headless machine has no blank), frames are
 * paced by the clock at the refresh rate, sleeping toward a running
 * deadline so that a frame loop neither spins a core nor drifts.
 */
#include <stddef.h>

#include "../core/apilock.h"
#include "../core/clock.h"
#include "../core/log.h"
#include "../core/sys.h"
#include "../core/sysinfo.h"
#include "../window/window.h"
#include "display.h"
#include "display_sys.h"

enum {
  REFRESH_MIN_HZ = 60,       /* lower VREFRESH values mean "unknown" */
  VSYNC_PROBE_WAITS = 3,     /* waits timed to see whether the blank wait waits */
  CLOCK_PACE_SLACK_US = 500, /* a frame may be shown this much early */
};

static int sBlankWaitWorks;   /* the device's vertical-blank wait really waits */
static uint64_t sNextFrameUs; /* deadline of the next clock-paced frame */

static int Disp_HasDisplay(void) { return DisplayState.SoftwareRenderMode || DispSys_HasObject(); }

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
  /* No frame-time measurement over GetScanLine: vertical-sync waits do not
   * sleep, and presentation is paced by the clock. */
  WriteLog("１フレームの時間を正常に取得できませんでした\n");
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
  }
  d->FrameCounter++;
  return 0;
}

int PresentScreenInternal(void) {
  if (!Disp_HasDisplay()) return -1;
  WaitWhileInactive();
  /* Only software mode runs, and it presents by blit, in a window and in
   * full screen alike: there is no flipping chain. */
  return Disp_PresentByBlit();
}

int PresentScreen(void) {
  EnterApiLock();
  int r = PresentScreenInternal();
  LeaveApiLock();
  return r;
}

int SelectDisplayTarget(int32_t target, MEMIMG *image, MEMIMG *depth) {
  DisplayStateRecord *d = &DisplayState;
  d->TargetMemImg = NULL;
  d->TargetZMemImg = NULL;
  d->TargetSurface = NULL;
  d->TargetOffsetX = d->TargetOffsetY = 0;
  if (target == DRAW_TARGET_FRONT) {
    d->TargetMemImg = d->ScreenIsMemImg ? &d->PrimaryMemImg : NULL;
  } else if (target == DRAW_TARGET_BACK) {
    d->TargetMemImg = d->ScreenIsMemImg ? &d->BackMemImg : NULL;
    d->TargetZMemImg = d->ScreenIsMemImg ? &d->ZBufferMemImg : NULL;
  } else {
    if (!image) return -1;
    d->TargetMemImg = image;
    d->TargetZMemImg = depth;
  }
  d->Target = target;
  d->TargetInVideoMemory = 0;
  return 0;
}

int ClearDisplayTarget(void) {
  DisplayStateRecord *d = &DisplayState;
  if (!Disp_HasDisplay()) return -1;
  if (d->SoftwareRenderMode) {
    MEMIMG *t = d->TargetMemImg;
    if (t && t->Pixels) {
      const int *c = WindowState.BackgroundColor;
      FillMemImg(t, NULL, ComposePixel(t->Format, c[0], c[1], c[2], 255));
    }
    if (d->TargetZMemImg && d->TargetZMemImg->Pixels) FillMemImg(d->TargetZMemImg, NULL, 0xFFFF);
  }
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
