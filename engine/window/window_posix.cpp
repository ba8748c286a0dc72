/*
 * window_posix.cpp - the window subsystem on a headless machine.
 *
 * The native build has no window system: no window is ever created, the
 * queue is always empty, and the pump therefore only reports the quit
 * request. This keeps start-up, shut-down and the portable window code
 * buildable and testable natively.
 */
#include "window.h"
#include "window_sys.h"

enum { HEADLESS_DESKTOP_WIDTH = 1024, HEADLESS_DESKTOP_HEIGHT = 768, HEADLESS_DESKTOP_BITS = 32 };

/* No window, but a desktop the display can measure the screen against. */
int WinSys_CreateMainWindow(void) {
  WindowState.DesktopWidth = HEADLESS_DESKTOP_WIDTH;
  WindowState.DesktopHeight = HEADLESS_DESKTOP_HEIGHT;
  WindowState.DesktopColorBits = HEADLESS_DESKTOP_BITS;
  return 0;
}
void WinSys_CloseMainWindow(void) {}
void WinSys_FitWindowToClient(void) {}
void WinSys_KeepFullScreenStyle(void) {}
void WinSys_RestyleForWindowMode(void) {}
void WinSys_BringToForeground(void *, int) {}
void WinSys_LeaveFullScreenPlace(void) {}
void WinSys_ReturnToFullScreenPlace(void) {}

int WinSys_TakeMessage(WinMessage *) { return 0; }
void WinSys_DispatchTaken(void) {}
void WinSys_ShowCursorCount(int) {}
void WinSys_PostSetCursor(void) {}
void WinSys_SetCaption(const char *) {}
/* No window here: a timer only counts as running; tests fire it through
 * Win_HandleTimer. */
int WinSys_SetTimer(int, int) { return 0; }
void WinSys_KillTimer(int) {}
int WinSys_ApplyWindowMode(void) { return 0; }
