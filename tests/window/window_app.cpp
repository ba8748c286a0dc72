/*
 * window_app.cpp - a small program for the tests that watch the window from
 * outside. The modes that look for the game's window find it by its
 * class: "pimorakuDX", or CLASS when given (an example game's window text,
 * which the engine also gives its window class). Modes:
 *   hold   - starts the engine with the game's settings and runs a message
 *            loop until the window is closed; writes ready.txt once started,
 *            geometry.txt (window and client rectangles, desktop size) and
 *            calls.txt (every ProcessMessage call longer than 30 ms, as
 *            "start end" in timeGetTime milliseconds). Exit code 0, or 3 when
 *            InitializeEngine fails.
 *   close [CLASS] - posts WM_CLOSE to the game's window.
 *   steal MS [CLASS] - shows a window of its own and makes it the active
 *            one, waits MS milliseconds, then activates the game's again;
 *            writes steal.txt with both times.
 *   focus [CLASS] - makes the game's window the foreground window.
 *   mode W H BITS - changes the desktop's display mode (W 0: back to the
 *            registry's mode); exit code 0 when it was changed.
 *   desktop - prints the desktop's display mode, "W H BITS".
 *   keep FILE - stays on its desktop, without a window, while FILE exists
 *            (ten minutes at most), so that the desktop is not made again
 *            while a test runs (see the README on full-screen tests).
 * The engine is used only through its public functions.
 */
#include <windows.h>
#include <mmsystem.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zemlo.h"

static const char kGameClass[] = "pimorakuDX";
static const char *kClass = kGameClass;

enum { LONG_CALL_MS = 30, HOLD_LIMIT_MS = 30000 };

static int Hold(void) {
  SetLogOutputEnabled(1);
  SetWindowTitleText(kClass);
  ChangeWindowMode(1);
  SetScreenMode(256, 160, 16, 60);
  if (InitializeEngine() != 0) return 3;

  HWND h = FindWindowA(kClass, NULL);
  RECT w = {}, c = {};
  GetWindowRect(h, &w);
  GetClientRect(h, &c);
  FILE *g = fopen("geometry.txt", "w");
  fprintf(g, "%ld %ld %ld %ld %ld %ld %d %d\n", w.left, w.top, w.right, w.bottom, c.right, c.bottom,
          GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  fclose(g);
  fclose(fopen("ready.txt", "w"));

  FILE *calls = fopen("calls.txt", "w");
  DWORD begin = timeGetTime();
  for (;;) {
    DWORD start = timeGetTime();
    int r = ProcessMessage();
    DWORD end = timeGetTime();
    if (end - start > LONG_CALL_MS) {
      fprintf(calls, "%lu %lu\n", (unsigned long)start, (unsigned long)end);
      fflush(calls);
    }
    if (r == -1 || end - begin > HOLD_LIMIT_MS) break;
    Sleep(1);
  }
  fclose(calls);
  ShutdownEngine();
  return 0;
}

static int Close(void) {
  HWND h = FindWindowA(kClass, NULL);
  if (!h) return 1;
  PostMessageA(h, WM_CLOSE, 0, 0);
  return 0;
}

static void PumpOwn(DWORD ms) {
  DWORD start = timeGetTime();
  while (timeGetTime() - start < ms) {
    MSG m;
    while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(1);
  }
}

static int Steal(int ms) {
  HWND game = FindWindowA(kClass, NULL);
  if (!game) return 1;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.lpszClassName = "ZemloStealer";
  RegisterClassA(&wc);
  HWND own = CreateWindowExA(0, wc.lpszClassName, "stealer", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                             NULL, NULL, wc.hInstance, NULL);
  DWORD deactivated = timeGetTime();
  ShowWindow(own, SW_SHOW);
  SetForegroundWindow(own);
  PumpOwn((DWORD)ms);
  DWORD reactivated = timeGetTime();
  SetForegroundWindow(game);
  PumpOwn(100);
  FILE *f = fopen("steal.txt", "w");
  fprintf(f, "%lu %lu %d %d\n", (unsigned long)deactivated, (unsigned long)reactivated,
          GetForegroundWindow() == game, 0);
  fclose(f);
  DestroyWindow(own);
  return 0;
}

static int Mode(int width, int height, int bits) {
  if (width == 0) return ChangeDisplaySettingsA(NULL, 0) == DISP_CHANGE_SUCCESSFUL ? 0 : 1;
  DEVMODEA m;
  memset(&m, 0, sizeof(m));
  m.dmSize = sizeof(m);
  m.dmPelsWidth = (DWORD)width;
  m.dmPelsHeight = (DWORD)height;
  m.dmBitsPerPel = (DWORD)bits;
  m.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  return ChangeDisplaySettingsA(&m, 0) == DISP_CHANGE_SUCCESSFUL ? 0 : 1;
}

static int Desktop(void) {
  DEVMODEA m;
  memset(&m, 0, sizeof(m));
  m.dmSize = sizeof(m);
  if (!EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &m)) return 1;
  printf("%lu %lu %lu\n", (unsigned long)m.dmPelsWidth, (unsigned long)m.dmPelsHeight,
         (unsigned long)m.dmBitsPerPel);
  return 0;
}

enum { KEEP_LIMIT_MS = 600000, KEEP_POLL_MS = 100 };

static int Keep(const char *file) {
  GetDesktopWindow(); /* under Wine this starts the desktop's explorer */
  for (DWORD start = GetTickCount(); GetTickCount() - start < KEEP_LIMIT_MS;) {
    if (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) return 0;
    Sleep(KEEP_POLL_MS);
  }
  return 1;
}

int main(int argc, char **argv) {
  if (argc >= 2 && !strcmp(argv[1], "hold")) return Hold();
  if (argc >= 2 && !strcmp(argv[1], "close")) {
    if (argc >= 3) kClass = argv[2];
    return Close();
  }
  if (argc >= 3 && !strcmp(argv[1], "steal")) {
    if (argc >= 4) kClass = argv[3];
    return Steal(atoi(argv[2]));
  }
  if (argc >= 2 && !strcmp(argv[1], "desktop")) return Desktop();
  if (argc >= 2 && !strcmp(argv[1], "focus")) {
    if (argc >= 3) kClass = argv[2];
    HWND game = FindWindowA(kClass, NULL);
    if (game && IsIconic(game)) ShowWindow(game, SW_RESTORE);
    return game && SetForegroundWindow(game) ? 0 : 1;
  }
  if (argc >= 3 && !strcmp(argv[1], "keep")) return Keep(argv[2]);
  if (argc >= 5 && !strcmp(argv[1], "mode"))
    return Mode(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
  fprintf(stderr,
          "usage: window_app hold | close [CLASS] | steal MS [CLASS] | focus [CLASS]\n"
          "       | mode W H BITS | desktop | keep FILE\n");
  return 2;
}
