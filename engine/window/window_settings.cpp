/*
 * window_settings.cpp - the window's settings, style tables and cursor.
 *
 * Everything here is portable: the values that exist before the window (text,
 * mode, scale), the style tables the window is built from, the centring
 * arithmetic and the cursor-visibility bookkeeping. The window itself is
 * reached through window_sys.h.
 */
#include <stdio.h>

#include "../core/log.h"
#include "window.h"
#include "window_sys.h"

WindowStateRecord WindowState = {};
int WindowModeFlag;

/* ---- style tables ------------------------------------------------------- */
/* Indexed by style number; this program always uses 0 (StyleNumber). */
static const uint32_t kWindowStyles[WINDOW_STYLE_COUNT] = {
    0x80CA0000, 0x80080000, 0x80080000, 0x80CA0000, 0x80080000, 0x80C80000, 0x80CA0000};
static const uint32_t kWindowExStyles[WINDOW_STYLE_COUNT] = {0x300, 0x300, 0, 0x80, 0x80, 0x100, 0};
static const uint32_t kFullScreenStyles[WINDOW_STYLE_COUNT] = {
    0x80000000, 0x80000000, 0x80000000, 0x80000000, 0x80000000, 0, 0};
static const uint32_t kFullScreenExStyles[WINDOW_STYLE_COUNT] = {8, 8, 8, 8, 8, 0, 0};
static const uint32_t kVisibleStyle = 0x10000000; /* WS_VISIBLE */

static int Win_StyleIndex(int number) {
  return number >= 0 && number < WINDOW_STYLE_COUNT ? number : 0;
}

uint32_t Win_WindowStyle(int number, int windowMode, int showStyle) {
  int i = Win_StyleIndex(number);
  if (!windowMode) return kFullScreenStyles[i];
  return kWindowStyles[i] | (showStyle == 1 ? kVisibleStyle : 0);
}

uint32_t Win_WindowExStyle(int number, int windowMode) {
  int i = Win_StyleIndex(number);
  return windowMode ? kWindowExStyles[i] : kFullScreenExStyles[i];
}

/* ---- geometry ----------------------------------------------------------- */
void Win_ScreenSize(int *width, int *height) {
  *width = *height = 0;
  if (WindowHooks.ScreenMode) WindowHooks.ScreenMode(width, height, NULL);
}

int Win_ScaledSize(int size, double scale) {
  if (scale <= 0) scale = 1.0;
  return (int)(size * scale);
}

void Win_CenteredOrigin(int desktopW, int desktopH, int w, int h, int *x, int *y) {
  /* C division truncates toward zero, as the window's placement expects
   * when the window is larger than the desktop. */
  *x = (desktopW - w) / 2;
  *y = (desktopH - h) / 2;
}

int GetClientScreenRect(int rect[4]) {
  for (int i = 0; i < 4; i++) rect[i] = WindowState.ClientRect[i];
  return 0;
}

/* ---- cursor ------------------------------------------------------------- */
int Win_SetCursorVisible(int flag) {
  WindowStateRecord *w = &WindowState;
  w->CursorRequested = flag;
  int shown = flag == 1 ? 1 : 0;
  if (shown == w->CursorShown) return 0;
  WinSys_ShowCursorCount(shown);
  if (w->MainWindow) WinSys_PostSetCursor();
  w->CursorShown = shown;
  return 0;
}

/* ---- settings ----------------------------------------------------------- */
int Win_SetTitleText(const char *text) {
  snprintf(WindowState.WindowText, sizeof(WindowState.WindowText), "%s", text ? text : "");
  if (WindowState.MainWindow) WinSys_SetCaption(WindowState.WindowText);
  return 0;
}

int Win_ChangeWindowMode(int flag) {
  WriteLog("ChangeWindowMode実行 \n");
  if (flag == WindowModeFlag) return 0;
  WindowState.ShowStyleFlag = 1;
  WindowModeFlag = flag;
  WriteLog(flag ? "ウインドウモードフラグが立てられました\n"
                : "ウインドウモードフラグが倒されました\n");
  /* Before start-up the flag only decides how the window will be created. */
  if (!WindowState.MainWindow) return 0;
  return WinSys_ApplyWindowMode();
}
