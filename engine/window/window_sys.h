/*
 * window_sys.h - what the portable window code asks of the window system.
 *
 * window_win32.cpp implements these with user32; window_posix.cpp stands in
 * for a headless machine, where no window is ever created.
 */
#ifndef ZEMLO_WINDOW_WINDOW_SYS_H
#define ZEMLO_WINDOW_WINDOW_SYS_H

#include <stdint.h>

/* The part of a taken message the pump decides on. */
struct WinMessage {
  uint32_t id;
  uintptr_t wParam;
};

/* The main window: created for the settings in WindowState (class, text,
 * mode, screen size), closed with its class, fitted to the screen size,
 * brought to the front. */
int WinSys_CreateMainWindow(void);
void WinSys_CloseMainWindow(void);
void WinSys_FitWindowToClient(void);
/* Full screen: the window gets its full-screen style back (device set-up
 * may change it). */
void WinSys_KeepFullScreenStyle(void);
/* The window style, place and cursor of window mode. */
void WinSys_RestyleForWindowMode(void);
void WinSys_BringToForeground(void *window, int topmost);
void WinSys_LeaveFullScreenPlace(void);
void WinSys_ReturnToFullScreenPlace(void);

/* Takes one message of the calling thread: any window's first, then a
 * thread message, then one for the main window. 1 when one was taken; it is
 * kept for WinSys_DispatchTaken. */
int WinSys_TakeMessage(WinMessage *m);
/* Translates and dispatches the message taken last. */
void WinSys_DispatchTaken(void);

/* ShowCursor until the display count is >= 0 (show) or < 0 (hide). */
void WinSys_ShowCursorCount(int show);
/* Posts WM_SETCURSOR to the main window. */
void WinSys_PostSetCursor(void);
/* Sets the main window's caption. */
void WinSys_SetCaption(const char *text);
/* SetTimer / KillTimer on the main window. 0 / -1. */
int WinSys_SetTimer(int id, int ms);
void WinSys_KillTimer(int id);
/* Restyles the existing window for WindowModeFlag and lets the display
 * follow; the tail of ChangeWindowMode. Returns the display's result. */
int WinSys_ApplyWindowMode(void);

/* Where the pump takes and dispatches messages; tests put fakes here. */
extern int (*Pump_TakeMessage)(WinMessage *m);
extern void (*Pump_DispatchTaken)(void);

#endif
