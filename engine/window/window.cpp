/*
 * window.cpp - creating, fitting and closing the main window: the portable
 * bookkeeping around the platform's window calls (window_sys.h).
 */
#include <string.h>

#include "../core/apilock.h"
#include "../core/engine.h"
#include "../core/error_text.h"
#include "../core/log.h"
#include "window.h"
#include "window_sys.h"

/* Zeroes the window state and the log's line state, keeping the settings
 * made before start-up. */
static void Win_ResetState(void) {
  WindowStateRecord *s = &WindowState;
  char text[WINDOW_TEXT_SIZE], className[WINDOW_TEXT_SIZE];
  memcpy(text, s->WindowText, sizeof(text));
  memcpy(className, s->ClassName, sizeof(className));
  double scale = s->WindowScale;
  *s = WindowStateRecord();
  memcpy(s->WindowText, text, sizeof(text));
  memcpy(s->ClassName, className, sizeof(className));
  s->WindowScale = scale;
  QuitRequested = 0;
  Log.indent = 0;
  Log.midLine = 0;
}

int CreateMainWindow(void) {
  WindowStateRecord *s = &WindowState;
  Win_ResetState();
  EndingFlag = 0; /* a new run; the last one's shut-down is over */
  /* Without a class name of its own the program is known by its text. */
  if (!s->ClassName[0]) {
    const char *name = s->WindowText[0] ? s->WindowText : DEFAULT_CLASS_NAME;
    size_t n = strnlen(name, sizeof(s->ClassName) - 1);
    memcpy(s->ClassName, name, n);
    s->ClassName[n] = 0;
  }
  return WinSys_CreateMainWindow();
}

void CloseMainWindow(void) {
  WindowStateRecord *s = &WindowState;
  if (!s->MainWindow) return;
  WinSys_CloseMainWindow();
  if (s->MessageThread) {
    /* The thread may be queued for the lock we hold; wake it so that it
     * sees the quit request now rather than at its next poll. */
    WakeApiLockWaiters();
    while (!s->MessageThreadEnded) Sys_Sleep(1);
    Sys_JoinThread(s->MessageThread);
    s->MessageThread = NULL;
  }
  if (s->TimerPeriod) Sys_EndTimerPeriod(s->TimerPeriod);
  s->TimerPeriod = 0;
  s->MainWindow = NULL;
}

void FitWindowToClient(void) {
  if (WindowState.MainWindow) WinSys_FitWindowToClient();
}

void KeepFullScreenStyle(void) {
  if (WindowState.MainWindow) WinSys_KeepFullScreenStyle();
}

void GiveUpFullScreen(void) {
  if (WindowModeFlag) return;
  WindowModeFlag = 1;
  WriteLog("フルスクリーンモードにできないため、ウインドウモードに戻ります\n");
  Err_HoldCallText();
  if (WindowState.MainWindow) WinSys_RestyleForWindowMode();
}

void BringToForeground(void *window, int topmost) {
  if (window) WinSys_BringToForeground(window, topmost);
}

void LeaveFullScreenPlace(void) {
  if (WindowState.MainWindow) WinSys_LeaveFullScreenPlace();
}

void ReturnToFullScreenPlace(void) {
  if (WindowState.MainWindow) WinSys_ReturnToFullScreenPlace();
}

/* ---- timers ---------------------------------------------------------------- */

enum { WINDOW_TIMER_MAX = 4 };
static int sTimers[WINDOW_TIMER_MAX]; /* ids running; 0 is a free slot */

int StartWindowTimer(int id, int ms) {
  if (id == 0) return -1;
  int free = -1;
  for (int i = 0; i < WINDOW_TIMER_MAX; i++) {
    if (sTimers[i] == id) free = i; /* started again: SetTimer resets it */
    if (sTimers[i] == 0 && free < 0) free = i;
  }
  if (free < 0 || WinSys_SetTimer(id, ms) != 0) return -1;
  sTimers[free] = id;
  return 0;
}

void StopWindowTimer(int id) {
  for (int i = 0; i < WINDOW_TIMER_MAX; i++)
    if (sTimers[i] == id) {
      WinSys_KillTimer(id);
      sTimers[i] = 0;
    }
}

int WindowTimerRunning(int id) {
  for (int i = 0; i < WINDOW_TIMER_MAX; i++)
    if (id != 0 && sTimers[i] == id) return 1;
  return 0;
}
