/*
 * window_win32.cpp - the main window on Win32: creation, restyling between
 * window and full-screen mode, closing, the window procedure, and taking and
 * dispatching messages for the pump.
 *
 * The window belongs to the game's thread; only that thread dispatches its
 * messages. Every function here runs under the API lock.
 */
#include <windows.h>
#include <mmsystem.h>
#include <winnls32.h>
#include <stdio.h>

#include "../core/apilock.h"
#include "../core/clock.h"
#include "../core/engine.h"
#include "../core/log.h"
#include "../core/sys.h"
#include "../core/sysinfo.h"
#include "window.h"
#include "window_sys.h"

enum {
  ICON_RESOURCE_ID = 32512,   /* the program's own icon, if it has one */
  KOREAN_OEM_CODE_PAGE = 949, /* GetOEMCP of a Korean system */
  MODE_CHANGE_WAIT_MS = 1000  /* longest wait for the display-change message */
};

static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

static HWND Win_Main(void) { return (HWND)WindowState.MainWindow; }

/* ---- taking and dispatching --------------------------------------------- */
static MSG sTaken; /* the message taken last; the pump runs under the lock */

int WinSys_TakeMessage(WinMessage *m) {
  MSG peek;
  int got =
      PeekMessageA(&peek, NULL, 0, 0, PM_NOREMOVE) && PeekMessageA(&sTaken, NULL, 0, 0, PM_REMOVE);
  if (!got) got = PeekMessageA(&sTaken, (HWND)-1, 0, 0, PM_REMOVE);
  if (!got && Win_Main()) got = PeekMessageA(&sTaken, Win_Main(), 0, 0, PM_REMOVE);
  if (!got) return 0;
  m->id = sTaken.message;
  m->wParam = (uintptr_t)sTaken.wParam;
  return 1;
}

void WinSys_DispatchTaken(void) {
  MSG msg = sTaken; /* a nested pump may take another one meanwhile */
  if (!TranslateAcceleratorA(Win_Main(), NULL, &msg)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

/* ---- cursor and caption ------------------------------------------------- */
void WinSys_ShowCursorCount(int show) {
  /* Leave the display count at exactly 0 (shown) or -1 (hidden), however
   * often this is called. */
  int c = ShowCursor(show ? TRUE : FALSE);
  if (show) {
    while (c < 0) c = ShowCursor(TRUE);
    while (c > 0) c = ShowCursor(FALSE);
  } else {
    while (c >= 0) c = ShowCursor(FALSE);
    while (c < -1) c = ShowCursor(TRUE);
  }
}

void WinSys_PostSetCursor(void) { PostMessageA(Win_Main(), WM_SETCURSOR, (WPARAM)Win_Main(), 0); }

void WinSys_SetCaption(const char *text) { SetWindowTextA(Win_Main(), text); }

int WinSys_SetTimer(int id, int ms) {
  return Win_Main() && SetTimer(Win_Main(), (UINT_PTR)id, (UINT)ms, NULL) ? 0 : -1;
}

void WinSys_KillTimer(int id) {
  if (Win_Main()) KillTimer(Win_Main(), (UINT_PTR)id);
}

/* ---- geometry ----------------------------------------------------------- */
/* The client area in desktop coordinates. */
static void Win_ReadClientRect(void) {
  RECT r;
  if (!GetClientRect(Win_Main(), &r)) return;
  POINT a = {r.left, r.top}, b = {r.right, r.bottom};
  ClientToScreen(Win_Main(), &a);
  ClientToScreen(Win_Main(), &b);
  int *c = WindowState.ClientRect;
  c[0] = a.x, c[1] = a.y, c[2] = b.x, c[3] = b.y;
}

/* Window-mode outer rectangle: client of the scaled screen size, centred. */
static void Win_WindowModeRect(int *x, int *y, int *w, int *h) {
  WindowStateRecord *s = &WindowState;
  int sw, sh;
  Win_ScreenSize(&sw, &sh);
  RECT r = {0, 0, Win_ScaledSize(sw, s->WindowScale), Win_ScaledSize(sh, s->WindowScale)};
  AdjustWindowRectEx(&r, Win_WindowStyle(s->StyleNumber, 1, s->ShowStyleFlag), FALSE,
                     Win_WindowExStyle(s->StyleNumber, 1));
  *w = r.right - r.left;
  *h = r.bottom - r.top;
  Win_CenteredOrigin(s->DesktopWidth, s->DesktopHeight, *w, *h, x, y);
}

/* The style tables carry no WS_VISIBLE for full screen: written as they
 * stand they would hide a shown window until the next ShowWindow. */
static void Win_SetStyleKeepingVisible(HWND h, uint32_t style) {
  const LONG visible = GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE;
  SetWindowLongA(h, GWL_STYLE, (LONG)style | visible);
}

static void Win_FinishRestyle(void) {
  WriteLog("完了\n");
  SetActiveWindow(Win_Main());
  PostMessageA(Win_Main(), WM_SETCURSOR, (WPARAM)Win_Main(), 0);
}

/* The window's place in window mode: centred on the desktop, its client
 * area's corner on the desktop when the window is larger. */
static void Win_PlaceForWindowMode(HWND h) {
  WindowStateRecord *s = &WindowState;
  int x, y, w, ht;
  Win_WindowModeRect(&x, &y, &w, &ht);
  SetWindowPos(h, NULL, x, y, w, ht, SWP_NOZORDER | SWP_NOACTIVATE);
  Win_ReadClientRect();
  int *c = s->ClientRect;
  if (c[0] < 0 || c[1] < 0) {
    SetWindowPos(h, NULL, x - c[0], y - c[1], 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Win_ReadClientRect();
  }
}

/* placeNow 0: the window keeps its place and size until Win_PlaceForWindowMode,
 * for a full screen whose mode is still in force, where the window-mode
 * place may lie off the screen (Wine then unmaps the window's X window, and
 * the keyboard focus does not come back to it). */
static void Win_RestyleWindowMode(int placeNow) {
  WindowStateRecord *s = &WindowState;
  HWND h = Win_Main();
  WriteLog("ウインドウスタイルをウインドウモード用に変更します... ");
  SetWindowLongA(h, GWL_EXSTYLE, (LONG)Win_WindowExStyle(s->StyleNumber, 1));
  Win_SetStyleKeepingVisible(h, Win_WindowStyle(s->StyleNumber, 1, s->ShowStyleFlag));
  /* Back from full screen the window must give up its top-most place,
   * which only SetWindowPos can take away. */
  SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
  if (placeNow) Win_PlaceForWindowMode(h);
  Win_SetCursorVisible(1);
  Win_FinishRestyle();
}

void WinSys_RestyleForWindowMode(void) { Win_RestyleWindowMode(1); }

static void Win_RestyleForFullScreen(void) {
  WindowStateRecord *s = &WindowState;
  HWND h = Win_Main();
  int sw, sh;
  Win_ScreenSize(&sw, &sh);
  WriteLog("ウインドウスタイルをフルスクリーンモード用に変更します... ");
  SetWindowLongA(h, GWL_EXSTYLE, (LONG)Win_WindowExStyle(s->StyleNumber, 0));
  Win_SetStyleKeepingVisible(h, Win_WindowStyle(s->StyleNumber, 0, 0));
  s->ClientRect[0] = 0, s->ClientRect[1] = 0, s->ClientRect[2] = sw, s->ClientRect[3] = sh;
  ShowWindow(h, SW_SHOW);
  UpdateWindow(h);
  SetWindowPos(h, HWND_TOPMOST, 0, 0, sw, sh, SWP_NOREDRAW);
  Win_SetCursorVisible(0);
  Win_FinishRestyle();
}

void WinSys_KeepFullScreenStyle(void) {
  WindowStateRecord *s = &WindowState;
  HWND h = Win_Main();
  if (!h || WindowModeFlag) return;
  SetWindowLongA(h, GWL_EXSTYLE, (LONG)Win_WindowExStyle(s->StyleNumber, 0));
  Win_SetStyleKeepingVisible(h, Win_WindowStyle(s->StyleNumber, 0, 0));
  SetWindowPos(h, NULL, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinSys_FitWindowToClient(void) {
  WindowStateRecord *s = &WindowState;
  HWND h = Win_Main();
  if (!h) return; /* messages sent while the window is being created */
  int sw, sh;
  Win_ScreenSize(&sw, &sh);
  double scale = WindowModeFlag ? s->WindowScale : 1.0;
  int cw = Win_ScaledSize(sw, scale), ch = Win_ScaledSize(sh, scale);
  RECT wr, cr;
  GetWindowRect(h, &wr);
  if (!GetClientRect(h, &cr)) return;
  int right = wr.right - (cr.right - cr.left) + cw;
  int bottom = wr.bottom - (cr.bottom - cr.top) + ch;
  MoveWindow(h, wr.left, wr.top, right - wr.left, bottom - wr.top, TRUE);
  if (WindowModeFlag && s->ShowStyleFlag == 0) {
    s->ShowStyleFlag = 1;
    WinSys_RestyleForWindowMode();
  }
}

int WinSys_ApplyWindowMode(void) {
  WindowStateRecord *s = &WindowState;
  s->ModeChanging = 1;
  s->DisplayChangeSeen = 0;
  const int displayStarted =
      WindowHooks.DisplayStarted && WindowHooks.DisplayStarted() && WindowHooks.ApplyScreenMode;
  if (!WindowModeFlag)
    Win_RestyleForFullScreen();
  else
    Win_RestyleWindowMode(!displayStarted); /* placed once the desktop has its mode */
  int result = 0;
  if (displayStarted) {
    /* The display re-applies its screen mode for the new window mode; a
     * mode change ends in WM_DISPLAYCHANGE. The wait is bounded: a mode
     * change the desktop does not notice sends none. */
    result = WindowHooks.ApplyScreenMode();
    uint32_t start = Sys_Milliseconds();
    while (PumpMessages() == 0 && !s->DisplayChangeSeen &&
           (int32_t)(Sys_Milliseconds() - start) < MODE_CHANGE_WAIT_MS) {
    }
    if (WindowModeFlag) Win_PlaceForWindowMode(Win_Main());
  } else {
    PumpMessages();
  }
  s->ModeChanging = 0;
  return result;
}

/* ---- creation ----------------------------------------------------------- */
static void Win_LogMemory(void) {
  MEMORYSTATUS m;
  m.dwLength = sizeof(m);
  GlobalMemoryStatus(&m);
  uint32_t total = (uint32_t)m.dwTotalPhys, avail = (uint32_t)m.dwAvailPhys;
  WriteLogFormat("メモリ総量:%.2fMB  空きメモリ領域:%.2fMB ", total / 1048576.0, avail / 1048576.0);
  char text[64];
  snprintf(text, sizeof(text), "%.2fMB\n", avail / 1048576.0);
  Sys_DebugOutput(text);
  SystemInfoRecord.TotalPhysicalMemory = total;
  SystemInfoRecord.FreePhysicalMemory = avail;
}

static int Win_RegisterClass(void) {
  WindowStateRecord *s = &WindowState;
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WindowProcedure;
  wc.hInstance = (HINSTANCE)s->Instance;
  wc.hIcon = LoadIconA((HINSTANCE)s->Instance, MAKEINTRESOURCEA(ICON_RESOURCE_ID));
  wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(NULL_BRUSH);
  wc.lpszClassName = s->ClassName;
  WriteLog("ウインドウクラスを登録します... ");
  if (!RegisterClassExA(&wc)) return WriteLog("ウインドウクラスの登録に失敗しました\n");
  WriteLog("登録に成功しました\n");
  return 0;
}

static HWND Win_CreateWindow(void) {
  WindowStateRecord *s = &WindowState;
  HINSTANCE inst = (HINSTANCE)s->Instance;
  if (WindowModeFlag) {
    WriteLog("ウインドウモード起動用のウインドウを作成します\n");
    s->CursorRequested = 1;
    int x, y, w, h;
    Win_WindowModeRect(&x, &y, &w, &h);
    return CreateWindowExA(Win_WindowExStyle(s->StyleNumber, 1), s->ClassName, s->WindowText,
                           Win_WindowStyle(s->StyleNumber, 1, s->ShowStyleFlag), x, y, w, h, NULL,
                           NULL, inst, NULL);
  }
  WriteLog("フルスクリーンモード用のウインドウを作成します\n");
  s->CursorRequested = 0;
  int sw, sh;
  Win_ScreenSize(&sw, &sh);
  return CreateWindowExA(WS_EX_TOPMOST, s->ClassName, s->WindowText, WS_POPUP, 0, 0, sw, sh, NULL,
                         NULL, inst, NULL);
}

/* A start-up that ends before the window exists: shut-down will not see a
 * window, so undo here what creation changed. The screen saver setting is
 * system-wide: a refused second copy must leave it as the first copy set
 * it. A registered class would make every later start-up in this process
 * fail. */
static void Win_AbandonCreation(int classRegistered) {
  WindowStateRecord *s = &WindowState;
  QuitRequested = 1;
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, (UINT)s->ScreenSaverBefore, NULL,
                        SPIF_SENDWININICHANGE);
  if (classRegistered) UnregisterClassA(s->ClassName, (HINSTANCE)s->Instance);
  if (s->TimerPeriod) Sys_EndTimerPeriod(s->TimerPeriod);
  s->TimerPeriod = 0;
  s->Creating = 0;
}

int WinSys_CreateMainWindow(void) {
  WindowStateRecord *s = &WindowState;
  s->Instance = GetModuleHandleA(NULL);
  s->MainThreadId = GetCurrentThreadId();

  Win_LogMemory();
  s->DesktopWidth = GetSystemMetrics(SM_CXSCREEN);
  s->DesktopHeight = GetSystemMetrics(SM_CYSCREEN);
  s->DesktopColorBits = Sys_DesktopColorDepth();

  SelectTimeSource();
  TimerMinimumPeriod = Sys_TimerMinimumPeriod();
  s->TimerPeriod = TimerMinimumPeriod;
  Sys_BeginTimerPeriod(s->TimerPeriod);
  TestTimerAccuracy(PumpMessages);

  BOOL saverActive = FALSE;
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &saverActive, 0);
  s->ScreenSaverBefore = saverActive ? 1 : 0;
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, NULL, SPIF_SENDWININICHANGE);

  WriteLog("ソフトの二重起動検査... ");
  if (FindWindowA(s->ClassName, NULL)) {
    Win_AbandonCreation(0);
    return WriteLog("二重起動されています、ソフトを終了します\n");
  }
  WriteLog("二重起動はされていませんでした\n");

  s->Creating = 1;
  if (Win_RegisterClass() < 0) {
    Win_AbandonCreation(0);
    return -1;
  }
  if (!s->WindowText[0]) snprintf(s->WindowText, sizeof(s->WindowText), DEFAULT_WINDOW_TEXT);
  HWND h = Win_CreateWindow();
  if (!h) {
    Win_AbandonCreation(1);
    return WriteLog("ウインドウの作成に失敗しました\n");
  }
  s->MainWindow = h;

  ShowWindow(h, SW_SHOW);
  UpdateWindow(h);
  s->ClosePosted = 0;
  s->Destroyed = 0;
  s->Active = 1;
  if (!WindowModeFlag) {
    WriteLog("カーソルを不可視にしました\n");
    SetCursor(NULL);
  }
  WriteLog("ＩＭＥを無効にしました\n");
  WINNLSEnableIME(h, FALSE);
  if (WindowModeFlag) Win_ReadClientRect();
  s->KoreanCharset = GetOEMCP() == KOREAN_OEM_CODE_PAGE;
  Win_SetCursorVisible(s->CursorRequested);
  EndingFlag = 0;

  /* Let the first messages of the new window settle, then fit it; in window
   * mode the fit also gives it its final, visible style. */
  BringWindowToTop(h);
  uint32_t start = timeGetTime();
  while ((int32_t)(timeGetTime() - start) < CREATE_SETTLE_MS) PumpMessages();
  WinSys_FitWindowToClient();
  s->Creating = 0;

  s->MessageThreadEnded = 0;
  s->MessageThread = Sys_StartThread(MessageThread, NULL, 0);
  if (!s->MessageThread)
    WriteLog("ProcessMessage をひたすら呼びつづけるスレッドの立ち上げに失敗しました\n");
  return 0;
}

/* ---- foreground and closing --------------------------------------------- */
void WinSys_BringToForeground(void *window, int topmost) {
  HWND h = (HWND)window;
  DWORD mine = GetWindowThreadProcessId(h, NULL);
  DWORD theirs = GetWindowThreadProcessId(GetForegroundWindow(), NULL);
  AttachThreadInput(mine, theirs, TRUE);
  DWORD timeout = 0;
  SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, (PVOID)0, 0);
  SetForegroundWindow(h);
  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, (PVOID)(uintptr_t)timeout, 0);
  AttachThreadInput(mine, theirs, FALSE);
  if (topmost == 1)
    SetWindowPos(Win_Main(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
}

void WinSys_LeaveFullScreenPlace(void) {
  HWND h = Win_Main();
  SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(h, SW_SHOWMINNOACTIVE);
}

void WinSys_ReturnToFullScreenPlace(void) {
  HWND h = Win_Main();
  if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
  SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void WinSys_CloseMainWindow(void) {
  WindowStateRecord *s = &WindowState;
  HWND h = Win_Main();
  /* The player's own setting, not simply "on". */
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, (UINT)s->ScreenSaverBefore, NULL,
                        SPIF_SENDWININICHANGE);
  WINNLSEnableIME(h, TRUE);
  Win_SetCursorVisible(1);

  if (!s->ClosePosted) {
    s->ClosePosted = 1;
    PostMessageA(h, WM_CLOSE, 0, 0);
  }
  while (PumpMessages() == 0) {
    /* Destroyed without WM_DESTROY reaching us: nothing more will come. */
    if (!IsWindow(h)) QuitRequested = 1;
  }
  UnregisterClassA(s->ClassName, (HINSTANCE)s->Instance);
}

/* ---- window procedure --------------------------------------------------- */
static void Win_OnPaint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (Win_HandlePaint() == PAINT_BLACK)
    FillRect(dc, &ps.rcPaint, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EndPaint(window, &ps);
}

static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowStateRecord *s = &WindowState;
  switch (message) {
    case WM_CLOSE:
      WriteLog("ウインドウを閉じようとしています\n");
      DestroyWindow(Win_Main() ? Win_Main() : window);
      if (EndingFlag == 0) EndingFlag = 4;
      return 0;
    case WM_DESTROY:
      WriteLog("ウインドウが破棄されようとしています\n");
      s->Destroyed = 1;
      WriteLog("ソフトを終了する準備が整いました\n");
      PostQuitMessage(0);
      QuitRequested = 1;
      break;
    case WM_MOVE:
      Win_HandleMove((short)LOWORD(lParam), (short)HIWORD(lParam));
      break;
    case WM_SIZE:
      if (wParam != SIZE_MAXIMIZED) WinSys_FitWindowToClient();
      break;
    case WM_ACTIVATEAPP:
      if (wParam == 0) Win_HandleActivate(0, 0);
      break;
    case WM_ACTIVATE:
      Win_HandleActivate(LOWORD(wParam) != 0, HIWORD(wParam) != 0);
      break;
    case WM_PAINT:
      Win_OnPaint(window);
      break;
    case WM_DISPLAYCHANGE:
      if (Win_HandleDisplayChange((int)wParam, LOWORD(lParam), HIWORD(lParam)) ==
          DISPLAY_CHANGE_CLOSE)
        PostMessageA(Win_Main(), WM_CLOSE, 0, 0);
      break;
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      if (!s->CursorShown) {
        SetCursor(NULL);
        WinSys_ShowCursorCount(0);
      }
      break;
    case WM_KEYDOWN:
      if (!IsInputCharBufferFull()) {
        int code = Win_MapKeyDown((int)wParam);
        if (code >= 0) StoreInputChar(code);
      }
      break;
    case WM_CHAR: {
      int code = Win_MapCharCode((int)wParam);
      if (code >= 0) StoreInputChar(code);
      break;
    }
    case WM_MOUSEWHEEL:
      Win_HandleWheel((short)HIWORD(wParam));
      return 0;
    case WM_SYSCOMMAND:
      /* No screen saver and no monitor power-down while the game runs. */
      if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 1;
      break;
    case WM_TIMER:
      Win_HandleTimer((int)wParam);
      return 0;
    case WM_MOVING:
      if (!WindowModeFlag) GetWindowRect(window, (RECT *)lParam);
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
