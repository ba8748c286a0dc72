/*
 * window.h - the main window, the message pump and the message thread.
 *
 * One record, WindowState, holds everything the window subsystem knows:
 * the settings made before start-up, the window itself, and the message
 * state the pump and the window procedure share. The window and its
 * messages are Win32 matters (window_win32.cpp); the pass rules of the pump,
 * the character-code ring, the style tables and the settings are portable
 * and call the platform through window_sys.h.
 */
#ifndef ZEMLO_WINDOW_WINDOW_H
#define ZEMLO_WINDOW_WINDOW_H

#include <stdint.h>

#include "../core/sys.h"

/* ---- constants ---------------------------------------------------------- */
enum {
  WINDOW_TEXT_SIZE = 256,        /* caption and class name, with terminator */
  WINDOW_STYLE_COUNT = 7,        /* entries of the style tables */
  CHAR_BUFFER_SIZE = 1025,       /* bytes of the character-code ring */
  PUMP_MESSAGE_LIMIT = 5,        /* messages dispatched before a pass ends */
  MESSAGE_THREAD_PERIOD_MS = 17, /* pause of the message thread between passes */
  CREATE_SETTLE_MS = 200         /* pumping after the window is first shown */
};

#define DEFAULT_WINDOW_TEXT "Zemlo"
#define DEFAULT_CLASS_NAME "D123987X"

/* Message numbers the portable code looks at. */
enum {
  WIN_MSG_QUIT = 0x0012,
  WIN_MSG_ACTIVATEAPP = 0x001C,
  WIN_MSG_KEYDOWN = 0x0100,
  WIN_MSG_CHAR = 0x0102
};

/* ---- state -------------------------------------------------------------- */
struct WindowStateRecord {
  /* The window (Win32 handles kept as opaque pointers). */
  void *MainWindow; /* null before creation and after shut-down */
  void *Instance;
  uint32_t MainThreadId;
  char WindowText[WINDOW_TEXT_SIZE];
  char ClassName[WINDOW_TEXT_SIZE];
  int StyleNumber;   /* 0 throughout this system */
  int ShowStyleFlag; /* 1: the window-mode style includes WS_VISIBLE */
  double WindowScale;
  int ClientRect[4]; /* left, top, right, bottom in desktop coordinates */
  int DesktopWidth, DesktopHeight, DesktopColorBits;
  int BackgroundColor[3]; /* red, green, blue the screens are cleared to */
  int CursorRequested, CursorShown;
  int ModeChanging;      /* ChangeWindowMode restyles the window */
  int Creating;          /* from class registration until the window is fitted */
  int KoreanCharset;     /* text input: 1 Korean, 0 Shift-JIS */
  int TimerPeriod;       /* raised at creation, lowered at close; 0 when not raised */
  int ScreenSaverBefore; /* the screen saver switch found at creation */

  /* The message thread. */
  SysThread *MessageThread;
  volatile int MessageThreadEnded;

  /* Message state shared by the pump and the window procedure. */
  volatile int Active;
  int ClosePosted;
  int Destroyed;
  int Painting;
  int DisplayChangeSeen;
  int RestorePending;     /* deactivated since lost surfaces were last restored */
  int FullScreenReleased; /* full screen gave the desktop back and was minimised */
  uint32_t InactiveSince;
  int InactiveNoted;
  int PumpGuard;

  /* The mouse wheel: WM_MOUSEWHEEL deltas gathered since the last frame
   * (WHEEL_DELTA units), and the whole notches the last frame ended with. */
  int WheelDelta;
  int WheelNotches;
};

extern WindowStateRecord WindowState;
extern int WindowModeFlag; /* 1 window mode, 0 full screen */

/* Character-code ring: the characters typed into the window, filled by the
 * window procedure and emptied at start-up. */
struct CharBufferRecord {
  unsigned char Data[CHAR_BUFFER_SIZE];
  int WriteIndex, ReadIndex;
};
extern CharBufferRecord CharBuffer;

/* ---- what the window tells the layers above ------------------------------ */
/* The display, graphics and input layers fill their entries when the
 * engine starts; an empty entry means nobody above listens. */
struct WindowHooksRecord {
  /* The screen mode the window is built for, with unset parts already
   * given their defaults; bits may be null. */
  void (*ScreenMode)(int *width, int *height, int *bits);
  /* 1 while a display runs. */
  int (*DisplayStarted)(void);
  /* The display follows a change of WindowModeFlag; its result. */
  int (*ApplyScreenMode)(void);
  /* WM_PAINT in window mode: the last finished frame is shown again. */
  void (*ShowLastFrame)(void);
  /* The window moved: a draw target on the window follows it. */
  void (*WindowMoved)(void);
  /* The desktop's display mode changed under the window. */
  void (*DesktopChanged)(void);
  /* The activation changed: input devices are acquired again. */
  void (*ReacquireInput)(void);
  /* Full screen lost the activation: the display gives the desktop its
   * own mode back and lets its surfaces go. */
  void (*FullScreenLeft)(void);
  /* Active again after a deactivation, before drawing goes on: the display
   * restores or rebuilds what was lost. */
  void (*Reactivated)(void);
  /* A window timer of the display went off (its id). */
  void (*TimerFired)(int id);
  /* The pump's periodic work, on every pass of the message thread and of
   * the game's pump: music streams are topped up. */
  void (*PeriodicWork)(void);
  /* The game's frame ended (ProcessMessage pumped and the window lives):
   * input takes the key and button tables its edges are measured against. */
  void (*FrameEnded)(void);
};

extern WindowHooksRecord WindowHooks;

/* ---- window (window.cpp over the platform file) ------------------------- */
int CreateMainWindow(void);
void CloseMainWindow(void);
/* Sizes the window so its client area shows the screen at the window scale. */
void FitWindowToClient(void);
/* Full screen: puts the full-screen window style back after the display
 * device changed it (Wine's exclusive DirectDraw adds WS_SYSMENU). */
void KeepFullScreenStyle(void);
/* A switch to full screen found no mode the display would set: the game
 * goes on in its window (WindowModeFlag 1, window style), and the call's
 * reason is this step's log line. */
void GiveUpFullScreen(void);
int GetClientScreenRect(int rect[4]);
void BringToForeground(void *window, int topmost);
/* Full screen without the focus: the window is minimised (not activated)
 * and leaves the top-most place; on return it takes both back. */
void LeaveFullScreenPlace(void);
void ReturnToFullScreenPlace(void);

/* Window timers: the timer `id` goes off every `ms` milliseconds from
 * message dispatch (WindowHooks.TimerFired) until it is stopped. 0 / -1. */
int StartWindowTimer(int id, int ms);
void StopWindowTimer(int id);
int WindowTimerRunning(int id);

/* ---- message decisions (window_events.cpp) ------------------------------ */
/* What the window procedure does; the Win32 handlers carry them out. */
enum { PAINT_NOTHING = 0, PAINT_BLACK = 1, PAINT_LAST_FRAME = 2 };
enum { DISPLAY_CHANGE_IGNORE = 0, DISPLAY_CHANGE_CLOSE = 1, DISPLAY_CHANGE_REBUILD = 2 };

/* WM_MOVE to client origin (x, y): the client rectangle follows in window
 * mode, and so does a draw target on the window once the engine runs. */
void Win_HandleMove(int x, int y);
/* WM_PAINT: black before the engine runs, the last frame afterwards,
 * nothing in full screen. PAINT_LAST_FRAME has been shown when it returns. */
int Win_HandlePaint(void);
/* WM_DISPLAYCHANGE to width x height x bits: a window whose screen no longer
 * fits (or whose colours cannot be kept) is closed; any other change of
 * the desktop under a running engine rebuilds the display. The caller posts
 * WM_CLOSE for DISPLAY_CHANGE_CLOSE; a rebuild has run when it returns. */
int Win_HandleDisplayChange(int bits, int width, int height);
/* WM_ACTIVATE / WM_ACTIVATEAPP: active, and whether the window was
 * minimised (HIWORD of wParam). */
void Win_HandleActivate(int active, int minimized);
/* WM_TIMER of a timer started with StartWindowTimer. */
void Win_HandleTimer(int id);

/* ---- settings and styles (window_settings.cpp) -------------------------- */
/* Style and extended style of entry `number` for a mode; the window-mode
 * style gains WS_VISIBLE while showStyle is 1. Numbers outside the table
 * give entry 0. */
uint32_t Win_WindowStyle(int number, int windowMode, int showStyle);
uint32_t Win_WindowExStyle(int number, int windowMode);
/* Screen size the window is built for: the display's mode (0 x 0 without
 * a display). */
void Win_ScreenSize(int *width, int *height);
/* Client size in window mode: trunc(size * scale), scale <= 0 taken as 1. */
int Win_ScaledSize(int size, double scale);
/* Top-left corner that centres w x h on the desktop (rounding toward 0). */
void Win_CenteredOrigin(int desktopW, int desktopH, int w, int h, int *x, int *y);
/* Applies the cursor visibility request; posts WM_SETCURSOR on a change. */
int Win_SetCursorVisible(int flag);
/* The caption (cut to the record's size; null for none); 0. */
int Win_SetTitleText(const char *text);
/* 1 window, 0 full screen: before start-up only the flag, after it the
 * window and display are made over; 0 or -1. */
int Win_ChangeWindowMode(int flag);

/* ---- messages (message.cpp) --------------------------------------------- */
int PumpMessages(void);
/* One frame's messages, then what a deactivation lost is restored, the
 * wheel's notches are latched and the layers hear that the frame ended; 0,
 * or -1 once the window is gone. */
int Win_ProcessMessage(void);
int WaitWhileInactive(void);
/* The message thread's body; sets MessageThreadEnded when it stops. */
void MessageThread(void *unused);

/* ---- mouse wheel (window_events.cpp) ------------------------------------ */
enum { WHEEL_NOTCH = 120 }; /* WHEEL_DELTA: one notch of a plain wheel */
/* WM_MOUSEWHEEL: the signed delta (away from the user > 0) is gathered. */
void Win_HandleWheel(int delta);
/* At the end of a frame: the whole notches gathered become the frame's
 * wheel move; a part notch (fine-grained wheels) waits for the next. */
void Win_LatchWheel(void);
/* The notches the last frame ended with. */
int Win_GetWheelNotches(void);

/* ---- character codes (char_buffer.cpp) ---------------------------------- */
void ClearInputCharBuffer(void);
int StoreInputChar(int code); /* 0, or -1 when the ring is full */
int IsInputCharBufferFull(void);
/* Takes the oldest code out of the ring: 1-255, or 0 when it is empty. */
int Win_ReadInputChar(void);
/* WM_KEYDOWN virtual key -> stored code, or -1 for keys not in the table. */
int Win_MapKeyDown(int virtualKey);
/* WM_CHAR code -> stored code, or -1 for dropped control codes. */
int Win_MapCharCode(int code);

#endif
