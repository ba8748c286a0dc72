/*
 * message.cpp - the message pump, the inactive wait and the message thread.
 *
 * The pump empties the game thread's queue in passes. A pass ends when the
 * queue is empty or after every PUMP_MESSAGE_LIMIT-th dispatched message; the
 * call returns after a pass that dispatched nothing, so a flood of messages
 * cannot keep the game from drawing. While the application is inactive the
 * game's thread stays inside the pump, sleeping 1 ms per pass, until the
 * window is activated again or the quit request arrives: a game loop needs
 * no pause logic of its own.
 *
 * The message thread runs one pass every MESSAGE_THREAD_PERIOD_MS under the
 * API lock. It owns no window, so it dispatches nothing; what it keeps going
 * is the pump's periodic tail while the game's thread is busy elsewhere:
 * the layers' periodic work (WindowHooks.PeriodicWork), which also runs on
 * every round of the inactive wait, since the game's thread keeps the lock
 * through it.
 *
 * Taking and dispatching go through Pump_TakeMessage / Pump_DispatchTaken
 * (window_sys.h), so the pass rules can be exercised without a window.
 */
#include "../core/apilock.h"
#include "../core/sys.h"
#include "window.h"
#include "window_sys.h"

int (*Pump_TakeMessage)(WinMessage *m) = WinSys_TakeMessage;
void (*Pump_DispatchTaken)(void) = WinSys_DispatchTaken;

/* The layers' periodic work, guarded so that it cannot pump again. */
static void Pump_PeriodicWork(void) {
  if (!WindowHooks.PeriodicWork) return;
  WindowState.PumpGuard = 1;
  WindowHooks.PeriodicWork();
  WindowState.PumpGuard = 0;
}

static void Pump_NoteInactive(void) {
  WindowState.InactiveSince = Sys_Milliseconds();
  WindowState.InactiveNoted = 1;
}

/* One pass over the queue. Returns 1 when the caller must leave the pump
 * (the quit request came in while messages were waiting); *idle tells
 * whether the pass counts as one that dispatched nothing. */
static int Pump_Pass(int *count, int *idle) {
  WindowStateRecord *w = &WindowState;
  WinMessage m;
  *idle = 1;
  while (Pump_TakeMessage(&m)) {
    if (m.id == WIN_MSG_ACTIVATEAPP && WindowModeFlag) w->Active = (int)(m.wParam & 0xFFFF);
    if (QuitRequested == 1) return 1;
    if (m.id == WIN_MSG_QUIT) QuitRequested = 1;
    Pump_DispatchTaken();
    if (++*count == PUMP_MESSAGE_LIMIT) {
      *count = 0;
      return 0; /* the pass ends here; idle keeps its value */
    }
    *idle = 0;
  }
  return 0;
}

int PumpMessages(void) {
  WindowStateRecord *w = &WindowState;
  if (w->PumpGuard) return 0;
  if (!w->MainWindow) return QuitRequested == 1 ? -1 : 0;

  int onMainThread = Sys_CurrentThreadId() == w->MainThreadId;
  int idleBefore = 0, count = 0, notedHere = 0;
  for (;;) {
    if ((w->ClosePosted || w->Active) && (idleBefore || QuitRequested == 1)) break;
    if (!w->Active && !notedHere) {
      Pump_NoteInactive();
      notedHere = 1;
    }
    if (!w->Active) {
      Sys_Sleep(1);
      Pump_PeriodicWork();
    }
    int idle;
    if (Pump_Pass(&count, &idle)) break;
    if (!w->Active) Sys_Sleep(1);
    if (QuitRequested == 1) break;
    if (!onMainThread) break; /* other threads make one pass */
    idleBefore = idle;
  }

  if (onMainThread && !WindowModeFlag) {
    /* The display's dialog-flip setting is re-applied here once the display
     * exists. */
    Win_SetCursorVisible(w->CursorRequested);
  }
  /* Periodic tail: the layers' work; no joypad effect timers or text-input
   * step run here (effects are never started and typed text is never
   * read). */
  Pump_PeriodicWork();
  return QuitRequested == 1 ? -1 : 0;
}

int Win_ProcessMessage(void) {
  int r = PumpMessages();
  /* Back from a deactivation, the game's loop comes here first: what the
   * display lost is restored before its next frame is drawn. */
  if (r == 0 && WindowState.Active && WindowState.RestorePending) WaitWhileInactive();
  /* The frame ends here: what the game reads as this frame's wheel move and
   * key edges is taken now and stays until the next call. */
  if (r == 0) {
    Win_LatchWheel();
    if (WindowHooks.FrameEnded) WindowHooks.FrameEnded();
  }
  return r;
}

int WaitWhileInactive(void) {
  WindowStateRecord *w = &WindowState;
  /* Without a window nothing could ever activate the application. */
  if (w->Painting || !w->MainWindow) return 0;
  if (!w->Active) {
    Pump_NoteInactive();
    while (PumpMessages() == 0 && !w->Active) {
    }
    if (!w->Active) return 0; /* the program ends */
  }
  /* Back from a deactivation: what the display lost meanwhile is restored
   * before the caller draws (a full screen returns to its mode first). */
  if (w->RestorePending) {
    w->RestorePending = 0;
    if (w->FullScreenReleased) {
      w->FullScreenReleased = 0;
      ReturnToFullScreenPlace();
    }
    if (WindowHooks.Reactivated) WindowHooks.Reactivated();
  }
  return 0;
}

void MessageThread(void *) {
  while (QuitRequested != 1) {
    if (!EnterApiLockUntilQuit()) break;
    int r = PumpMessages();
    LeaveApiLockNoYield();
    if (r < 0) break;
    Sys_Sleep(MESSAGE_THREAD_PERIOD_MS);
  }
  WithdrawFromApiLockQueue();
  WindowState.MessageThreadEnded = 1;
}
