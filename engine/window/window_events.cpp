/*
 * window_events.cpp - what the window procedure decides on moves, paints,
 * activation and display changes, and the mouse wheel's counter.
 *
 * The Win32 handlers only unpack their messages and carry out the result;
 * the decisions live here so that the native build tests them. The layers
 * above the window (display, graphics, input) are reached through
 * WindowHooks, which they fill when the engine starts.
 */
#include "../core/engine.h"
#include "../core/log.h"
#include "window.h"

WindowHooksRecord WindowHooks;

void Win_HandleMove(int x, int y) {
  WindowStateRecord *s = &WindowState;
  if (!WindowModeFlag || s->ModeChanging) return;
  int *c = s->ClientRect;
  int w = c[2] - c[0], h = c[3] - c[1];
  c[0] = x, c[1] = y, c[2] = x + w, c[3] = y + h;
  if (EngineReadyFlag && WindowHooks.WindowMoved) WindowHooks.WindowMoved();
}

int Win_HandlePaint(void) {
  if (!WindowModeFlag) return PAINT_NOTHING;
  if (!EngineReadyFlag) return PAINT_BLACK;
  WindowState.Painting = 1;
  if (WindowHooks.ShowLastFrame) WindowHooks.ShowLastFrame();
  WindowState.Painting = 0;
  return PAINT_LAST_FRAME;
}

int Win_HandleDisplayChange(int bits, int width, int height) {
  WindowStateRecord *s = &WindowState;
  int action = DISPLAY_CHANGE_IGNORE;
  if (WindowModeFlag && !s->ModeChanging) {
    int sw = 0, sh = 0, sb = 0;
    if (WindowHooks.ScreenMode) WindowHooks.ScreenMode(&sw, &sh, &sb);
    if (bits != sb || width != sw || height != sh) {
      /* The graphics layer always reloads graphs after a rebuild, so only a
       * desktop the screen cannot live on ends the program. */
      if (bits == 24 || (bits == 8 && sb != 8) || width < sw || height < sh) {
        WriteLog(
            "復元関数が登録されていないためか画面が２４ビットカラーに変更されたため終了します\n");
        WriteLog("またはスクリーンが小さすぎるためか色ビット数の違いが大きいためか終了します\n");
        if (!s->ClosePosted) {
          s->ClosePosted = 1;
          action = DISPLAY_CHANGE_CLOSE;
        }
      } else if (EngineReadyFlag) {
        if (WindowHooks.DesktopChanged) WindowHooks.DesktopChanged();
        action = DISPLAY_CHANGE_REBUILD;
      }
    }
  }
  s->DisplayChangeSeen = 1;
  return action;
}

void Win_HandleActivate(int active, int minimized) {
  WindowStateRecord *s = &WindowState;
  s->Active = active != 0;
  if (s->Creating) return;
  if (!active && EngineReadyFlag) {
    s->RestorePending = 1;
    /* Full screen hands the desktop back to the player: its own mode, and
     * the window out of the way until the game is chosen again. */
    if (!WindowModeFlag && !s->FullScreenReleased && !s->ModeChanging && EndingFlag == 0) {
      s->FullScreenReleased = 1;
      if (WindowHooks.FullScreenLeft) WindowHooks.FullScreenLeft();
      LeaveFullScreenPlace();
    }
  }
  if (!WindowHooks.ReacquireInput) return;
  /* Input devices are acquired again with the cooperation level that fits
   * the new activation: in full screen only once the engine runs and the
   * window is not minimised. */
  if (active) {
    if (WindowModeFlag || (EngineReadyFlag && !minimized)) WindowHooks.ReacquireInput();
  } else if (WindowModeFlag) {
    WindowHooks.ReacquireInput();
  }
}

void Win_HandleTimer(int id) {
  /* A WM_TIMER already queued when its timer stopped is dropped. */
  if (WindowTimerRunning(id) && WindowHooks.TimerFired) WindowHooks.TimerFired(id);
}

/* ---- mouse wheel -------------------------------------------------------- */
/* However many wheel messages a frame brings, the sum stays far from the
 * int range: a wheel that has turned this far has long stopped counting. */
enum { WHEEL_DELTA_LIMIT = 1 << 24 };

void Win_HandleWheel(int delta) {
  int *d = &WindowState.WheelDelta;
  *d += delta;
  if (*d > WHEEL_DELTA_LIMIT) *d = WHEEL_DELTA_LIMIT;
  if (*d < -WHEEL_DELTA_LIMIT) *d = -WHEEL_DELTA_LIMIT;
}

void Win_LatchWheel(void) {
  WindowStateRecord *s = &WindowState;
  s->WheelNotches = s->WheelDelta / WHEEL_NOTCH; /* toward zero: part notches wait */
  s->WheelDelta -= s->WheelNotches * WHEEL_NOTCH;
}

int Win_GetWheelNotches(void) { return WindowState.WheelNotches; }
