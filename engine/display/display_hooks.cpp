/*
 * display_hooks.cpp - how the window below reaches the display: the screen
 * mode the window is built for, window-mode changes, repainting the last
 * frame and rebuilding after a change of the desktop's mode.
 */
#include "../window/window.h"
#include "display.h"
#include "display_state.h"

static int Disp_HookStarted(void) { return DisplayState.Started; }

static int Disp_HookApplyScreenMode(void) { return SwitchDisplayWindowMode(); }

/* The last finished frame, without waiting for the vertical blank. */
static void Disp_HookShowLastFrame(void) {
  if (DisplayState.Target != DRAW_TARGET_BACK) return;
  int wait = DisplayState.WaitVSync;
  SetWaitVSync(0);
  Display_PresentScreen();
  SetWaitVSync(wait);
}

static void Disp_HookRebuild(void) { RebuildDisplay(); }

static void Disp_HookFullScreenLeft(void) { ReleaseDirectDrawObject(); }

/* Back from a deactivation: a full screen that gave its object up is
 * rebuilt in its mode; otherwise only what the driver lost is restored. */
static void Disp_HookReactivated(void) {
  if (!DisplayState.Started) return;
  if (DisplayState.ObjectReleased) {
    RebuildDisplay();
    KeepFullScreenStyle();
  } else {
    Display_RestoreLostSurfaces();
  }
}

void InstallDisplayHooks(void) {
  WindowHooks.ScreenMode = Display_RequestedMode;
  WindowHooks.DisplayStarted = Disp_HookStarted;
  WindowHooks.ApplyScreenMode = Disp_HookApplyScreenMode;
  WindowHooks.ShowLastFrame = Disp_HookShowLastFrame;
  WindowHooks.DesktopChanged = Disp_HookRebuild;
  WindowHooks.FullScreenLeft = Disp_HookFullScreenLeft;
  WindowHooks.Reactivated = Disp_HookReactivated;
  WindowHooks.TimerFired = Display_FrontScreenTimer;
}
