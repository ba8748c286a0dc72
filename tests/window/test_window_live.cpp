/* The main window under Wine: creation, log order, typed characters, mode
 * changes, the message thread and repeated start-up. */
#include <doctest/doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/sys.h"
#include "display/display.h"
#include "engine_fixture.h"
#include "test_support.h"
#include "window/window.h"
#include "window/window_sys.h"
#include "zemlo.h"

namespace {

const char kTitle[] = "ZemloLiveTest";

/* Index of the first line at or after `from` that contains `text`, or -1. */
int FindLine(const std::vector<std::string> &lines, const std::string &text, int from) {
  for (int i = from; i < (int)lines.size(); i++)
    if (lines[i].find(text) != std::string::npos) return i;
  return -1;
}

/* The engine with the game's settings in a fresh folder. */
EngineOptions Live(int window) {
  EngineOptions o;
  o.Tag = "window-live";
  o.Title = kTitle;
  o.Window = window;
  return o;
}

/* The style bits Windows reports for h, of those this engine chooses: the
 * low word holds class-specific bits, and Windows adds WS_CLIPSIBLINGS to
 * every top-level window itself. */
DWORD StyleOf(HWND h) {
  return (DWORD)GetWindowLongA(h, GWL_STYLE) & 0xFFFF0000u & ~(DWORD)WS_CLIPSIBLINGS;
}
DWORD ExStyleOf(HWND h) {
  return (DWORD)GetWindowLongA(h, GWL_EXSTYLE) &
         (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE);
}
/* Window mode: a visible popup with a title bar, a system menu and a
 * minimize box (neither resizable nor maximisable), its client area sunken.
 * Full screen: a bare visible popup above every other window. */
const DWORD kWindowModeStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
const DWORD kWindowModeExStyle = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
const DWORD kFullScreenStyle = WS_POPUP | WS_VISIBLE;
const DWORD kFullScreenExStyle = WS_EX_TOPMOST;

void PumpFor(int ms) {
  uint32_t start = GetTickCount();
  while ((int)(GetTickCount() - start) < ms) ProcessMessage();
}

}  // namespace

TEST_CASE("window mode: class, client size, centring and the start-up log") {
  std::string folder;
  {
    EngineFixture e(Live(1));
    folder = e.folder;
    HWND h = FindWindowA(kTitle, NULL);
    REQUIRE(h != NULL);
    CHECK(h == (HWND)WindowState.MainWindow);
    char text[64] = {};
    GetWindowTextA(h, text, sizeof(text));
    CHECK(std::string(text) == kTitle);
    CHECK(IsWindowVisible(h));
    CHECK(StyleOf(h) == kWindowModeStyle);
    CHECK(ExStyleOf(h) == kWindowModeExStyle);

    RECT c, w;
    GetClientRect(h, &c);
    GetWindowRect(h, &w);
    CHECK(c.right - c.left == 256);
    CHECK(c.bottom - c.top == 160);
    int dw = GetSystemMetrics(SM_CXSCREEN), dh = GetSystemMetrics(SM_CYSCREEN);
    CHECK(w.left == (dw - (w.right - w.left)) / 2);
    CHECK(w.top == (dh - (w.bottom - w.top)) / 2);

    int r[4];
    GetClientScreenRect(r);
    POINT origin = {0, 0};
    ClientToScreen(h, &origin);
    CHECK(r[0] == origin.x);
    CHECK(r[1] == origin.y);
    CHECK(r[2] - r[0] == 256);
    CHECK(r[3] - r[1] == 160);
    CHECK(ProcessMessage() == 0);

    /* The caption follows the text once the window exists; the class does
     * not change. */
    CHECK(SetWindowTitleText("renamed") == 0);
    GetWindowTextA(h, text, sizeof(text));
    CHECK(std::string(text) == "renamed");
    CHECK(FindWindowA(kTitle, NULL) == h);
    SetWindowTitleText(kTitle);

    /* No screen saver and no monitor power-down while the game runs. */
    CHECK(SendMessageA(h, WM_SYSCOMMAND, SC_SCREENSAVE, 0) == 1);
    CHECK(SendMessageA(h, WM_SYSCOMMAND, SC_MONITORPOWER, 2) == 1);
  }
  CHECK(FindWindowA(kTitle, NULL) == NULL);

  std::vector<std::string> lines = LogLines(folder);
  /* The window-creation steps in their order, then the shut-down. */
  const char *wanted[] = {
      "ＣＯＭの初期化... 成功しました",
      "メモリ総量:",
      "タイマーの精度を検査します",
      "精度結果 更新回数 マルチメディアタイマー：",
      "ソフトの二重起動検査... 二重起動はされていませんでした",
      "ウインドウクラスを登録します... 登録に成功しました",
      "ウインドウモード起動用のウインドウを作成します",
      "ＩＭＥを無効にしました",
      "ウインドウスタイルをウインドウモード用に変更します... 完了",
      "文字コードバッファの初期化を行います... 完了しました",
      "ウインドウを閉じようとしています",
      "ウインドウが破棄されようとしています",
      "ソフトを終了する準備が整いました",
      "ＣＯＭを終了... 完了",
  };
  int at = 0;
  for (const char *text : wanted) {
    CAPTURE(text);
    int found = FindLine(lines, text, at);
    CHECK(found >= 0);
    if (found >= 0) at = found;
  }
  CHECK(FindLine(lines, "カーソルを不可視にしました", 0) == -1);
}

TEST_CASE("full-screen mode: a top-most popup of the screen size") {
  EngineFixture e(Live(0));
  HWND h = (HWND)WindowState.MainWindow;
  REQUIRE(h != NULL);
  CHECK(StyleOf(h) == kFullScreenStyle);
  CHECK(ExStyleOf(h) == kFullScreenExStyle);
  /* The screen mode in force: 256 x 160 where the display offers it, else
   * the 640 x 480 fall-back (Wine's virtual desktop). */
  const int sw = DisplayView.ScreenWidth, sh = DisplayView.ScreenHeight;
  CHECK(((sw == 256 && sh == 160) || (sw == 640 && sh == 480)));
  RECT w;
  GetWindowRect(h, &w);
  CHECK(w.left == 0);
  CHECK(w.top == 0);
  CHECK(w.right == sw);
  CHECK(w.bottom == sh);
  CHECK(WindowState.CursorShown == 0);
  std::vector<std::string> lines = LogLines(e.folder);
  int made = FindLine(lines, "フルスクリーンモード用のウインドウを作成します", 0);
  CHECK(made >= 0);
  CHECK(FindLine(lines, "カーソルを不可視にしました", made) == made + 1);
  CHECK(FindLine(lines, "ＩＭＥを無効にしました", made) == made + 2);
  CHECK(FindLine(lines, "ウインドウスタイルを", 0) == -1); /* no restyle in full screen */
}

TEST_CASE("a desktop change the screen cannot follow closes the window") {
  EngineFixture e(Live(1));
  HWND h = (HWND)WindowState.MainWindow;
  /* A larger desktop at the same depth can be followed. */
  SendMessageA(h, WM_DISPLAYCHANGE, 16, MAKELPARAM(800, 600));
  CHECK(WindowState.DisplayChangeSeen == 1);
  CHECK(WindowState.ClosePosted == 0);
  CHECK(ProcessMessage() == 0);

  /* 24 bits cannot; the close is posted once even for two such changes. */
  WindowState.DisplayChangeSeen = 0;
  SendMessageA(h, WM_DISPLAYCHANGE, 24, MAKELPARAM(1024, 768));
  SendMessageA(h, WM_DISPLAYCHANGE, 16, MAKELPARAM(200, 100));
  CHECK(WindowState.DisplayChangeSeen == 1);
  CHECK(WindowState.ClosePosted == 1);
  uint32_t start = GetTickCount();
  int r = 0;
  while (r == 0 && GetTickCount() - start < 2000) r = ProcessMessage();
  CHECK(r == -1);
  CHECK(WindowState.Destroyed == 1);
  CHECK(EndingFlag == 4); /* closed before shut-down began */

  std::vector<std::string> lines = LogLines(e.folder);
  int first = FindLine(
      lines, "復元関数が登録されていないためか画面が２４ビットカラーに変更されたため終了します", 0);
  REQUIRE(first >= 0);
  CHECK(lines[first + 1] ==
        "T:またはスクリーンが小さすぎるためか色ビット数の違いが大きいためか終了します");
  CHECK(FindLine(lines, "ウインドウを閉じようとしています", first) > first);
  int closes = 0;
  for (const std::string &l : lines)
    if (l.find("ウインドウを閉じようとしています") != std::string::npos) closes++;
  CHECK(closes == 1);
}

TEST_CASE("ChangeWindowMode restyles a running window") {
  EngineFixture e(Live(1));
  HWND h = (HWND)WindowState.MainWindow;
  RECT before;
  GetWindowRect(h, &before);

  CHECK(ChangeWindowMode(1) == 0); /* unchanged: only the first log line */
  int r = ChangeWindowMode(0);
  CHECK((r == 0 || r == -2)); /* -2: fell back to 640 x 480 */
  CHECK(WindowModeFlag == 0);
  RECT w;
  GetWindowRect(h, &w);
  CHECK(w.left == 0);
  CHECK(w.top == 0);
  CHECK(w.right - w.left == DisplayView.ScreenWidth);
  CHECK(w.bottom - w.top == DisplayView.ScreenHeight);
  CHECK(StyleOf(h) == kFullScreenStyle);
  CHECK(ExStyleOf(h) == kFullScreenExStyle);
  CHECK(WindowState.CursorShown == 0);

  CHECK(ChangeWindowMode(1) == 0);
  /* Back in a window of the mode in force (a full-screen fall-back to
   * 640 x 480 stays in force), at the old place when the size is the old. */
  RECT c;
  GetClientRect(h, &c);
  CHECK(c.right == DisplayView.ScreenWidth);
  CHECK(c.bottom == DisplayView.ScreenHeight);
  GetWindowRect(h, &w);
  if (c.right == 256) {
    CHECK(w.left == before.left);
    CHECK(w.top == before.top);
  }
  CHECK(StyleOf(h) == kWindowModeStyle);
  /* The top-most place of full screen is given up too (SetWindowLongA
   * alone cannot clear WS_EX_TOPMOST). */
  CHECK(ExStyleOf(h) == kWindowModeExStyle);
  CHECK(WindowState.CursorShown == 1);
  CHECK(WindowState.ModeChanging == 0);

  std::vector<std::string> lines = LogLines(e.folder);
  int a = FindLine(lines, "ChangeWindowMode実行 ", 0);
  int b = FindLine(lines, "ChangeWindowMode実行 ", a + 1);
  REQUIRE(a >= 0);
  REQUIRE(b == a + 1); /* the unchanged call logged nothing more */
  CHECK(lines[b + 1] == "T:ウインドウモードフラグが倒されました");
  CHECK(lines[b + 2] == "T:ウインドウスタイルをフルスクリーンモード用に変更します... 完了");
  int c2 = FindLine(lines, "ChangeWindowMode実行 ", b + 1);
  REQUIRE(c2 > b);
  CHECK(lines[c2 + 1] == "T:ウインドウモードフラグが立てられました");
  CHECK(lines[c2 + 2] == "T:ウインドウスタイルをウインドウモード用に変更します... 完了");
  ChangeWindowMode(1);
}

TEST_CASE("typed characters reach the ring through the window procedure") {
  EngineFixture e(Live(1));
  HWND h = (HWND)WindowState.MainWindow;
  CHECK(CharBuffer.WriteIndex == 0);
  PostMessageA(h, WM_CHAR, 10, 0);
  PostMessageA(h, WM_CHAR, 1, 0);
  PostMessageA(h, WM_KEYDOWN, VK_DELETE, 0);
  PostMessageA(h, WM_KEYDOWN, VK_LEFT, 0);
  PostMessageA(h, WM_KEYDOWN, VK_RIGHT, 0);
  PostMessageA(h, WM_KEYDOWN, VK_UP, 0);
  PostMessageA(h, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(h, WM_KEYDOWN, VK_F1, 0); /* not in the table */
  PostMessageA(h, WM_CHAR, 'a', 0);
  PumpFor(50);
  const unsigned char expected[] = {13, 16, 29, 28, 30, 31, 'a'};
  std::string stored((const char *)CharBuffer.Data, (size_t)CharBuffer.WriteIndex);
  CAPTURE(stored);
  REQUIRE(CharBuffer.WriteIndex == (int)sizeof(expected));
  for (size_t i = 0; i < sizeof(expected); i++) {
    CAPTURE(i);
    CHECK(CharBuffer.Data[i] == expected[i]);
  }

  /* The game reads them back in order, then 0. */
  for (size_t i = 0; i < sizeof(expected); i++) {
    CAPTURE(i);
    CHECK(GetTypedChar() == expected[i]);
  }
  CHECK(GetTypedChar() == 0);

  /* A double-byte character ("あ", 0x82 0xA0) comes as its two bytes. */
  PostMessageA(h, WM_CHAR, 0x82, 0);
  PostMessageA(h, WM_CHAR, 0xA0, 0);
  PostMessageA(h, WM_CHAR, 8, 0);
  PumpFor(50);
  CHECK(GetTypedChar() == 0x82);
  CHECK(GetTypedChar() == 0xA0);
  CHECK(GetTypedChar() == 8);
  CHECK(GetTypedChar() == 0);

  ClearInputCharBuffer();
  for (int i = 0; i < CHAR_BUFFER_SIZE + 5; i++) PostMessageA(h, WM_CHAR, 'a' + i % 26, 0);
  PostMessageA(h, WM_KEYDOWN, VK_DELETE, 0);
  PumpFor(200);
  CHECK(CharBuffer.WriteIndex == CHAR_BUFFER_SIZE - 1);
  CHECK(CharBuffer.Data[CHAR_BUFFER_SIZE - 2] == 'a' + (CHAR_BUFFER_SIZE - 2) % 26);
}

TEST_CASE("the wheel's notches reach GetMouseWheelMove through the window procedure") {
  EngineFixture e(Live(1));
  HWND h = (HWND)WindowState.MainWindow;
  struct {
    int deltas[3]; /* 0: no message */
    int notches;
  } frames[] = {{{WHEEL_DELTA, 0, 0}, 1},
                {{0, 0, 0}, 0},
                {{-WHEEL_DELTA, -WHEEL_DELTA, 0}, -2},
                {{WHEEL_DELTA / 2, 0, 0}, 0},
                {{WHEEL_DELTA / 2, WHEEL_DELTA, 0}, 2}};
  REQUIRE(ProcessMessage() == 0);
  CHECK(GetMouseWheelMove() == 0);
  int frame = 0;
  for (auto &f : frames) {
    CAPTURE(frame++);
    for (int d : f.deltas)
      if (d) PostMessageA(h, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)d), 0);
    REQUIRE(ProcessMessage() == 0);
    CHECK(GetMouseWheelMove() == f.notches);
  }
}

namespace {
std::vector<uint32_t> gPassThreads;
std::vector<uint32_t> gPassTimes;
int RecordingTake(WinMessage *m) {
  gPassThreads.push_back(Sys_CurrentThreadId());
  gPassTimes.push_back(GetTickCount());
  return WinSys_TakeMessage(m);
}
}  // namespace

TEST_CASE("the message thread passes while the game's thread is busy elsewhere") {
  EngineFixture e(Live(1));
  REQUIRE(WindowState.MessageThread != NULL);
  EnterApiLock();
  gPassThreads.clear();
  gPassTimes.clear();
  Pump_TakeMessage = RecordingTake;
  uint32_t start = GetTickCount();
  LeaveApiLock();
  Sleep(300); /* busy outside the engine: no lock held */
  EnterApiLock();
  Pump_TakeMessage = WinSys_TakeMessage;
  std::vector<uint32_t> threads = gPassThreads, times = gPassTimes;
  LeaveApiLock();

  uint32_t me = GetCurrentThreadId();
  int passes = 0;
  for (size_t i = 0; i < threads.size(); i++) {
    CHECK(threads[i] != me);
    if (times[i] >= start) passes++;
  }
  /* 300 ms at one pass per 17 ms plus the pass itself. */
  CHECK(passes >= 8);
  CHECK(passes <= 19);
}

TEST_CASE("twenty start-ups and shut-downs in a row, none stuck") {
  for (int i = 0; i < 20; i++) {
    CAPTURE(i);
    uint32_t start = GetTickCount();
    {
      EngineFixture e(Live(i % 2));
      REQUIRE(WindowState.MessageThread != NULL);
      Sleep(i % 3 * 20); /* let the message thread reach different points */
      ProcessMessage();
    }
    /* 10 s means a cycle got stuck (waiting for a thread or a message that
     * never comes), not a slow machine: under a full load Wine has taken
     * over 2 s. */
    uint32_t took = GetTickCount() - start;
    CHECK(took < 10000);
    CHECK(WindowState.MainWindow == NULL);
    CHECK(WindowState.MessageThread == NULL);
    CHECK(FindWindowA(kTitle, NULL) == NULL);
  }
}

TEST_CASE("the player's screen-saver setting is given back at exit, whichever it was") {
  BOOL original = FALSE;
  REQUIRE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &original, 0));
  for (BOOL setting : {FALSE, TRUE}) {
    CAPTURE(setting);
    REQUIRE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, (UINT)setting, NULL, 0));
    {
      EngineFixture e(Live(1));
      BOOL during = TRUE;
      SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &during, 0);
      CHECK(during == FALSE); /* no screen saver over the game */
    }
    BOOL after = !setting;
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &after, 0);
    CHECK(after == setting);
  }
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, (UINT)original, NULL, 0);
}
