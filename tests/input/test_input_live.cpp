/* Input under Wine with DirectInput: what start-up sets up and logs, the
 * order against the window, shut-down, and input started again after it was
 * ended while the engine runs. */
#include <doctest/doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/sys.h"
#include "input/input.h"
#include "test_support.h"
#include "zemlo.h"

namespace {

const char kTitle[] = "ZemloInputLive";

/* Index of the first line equal to `text`, or -1. */
int LineIndex(const std::vector<std::string> &lines, const std::string &text) {
  for (int i = 0; i < (int)lines.size(); i++)
    if (lines[i] == text) return i;
  return -1;
}

int LineContaining(const std::vector<std::string> &lines, const std::string &text) {
  for (int i = 0; i < (int)lines.size(); i++)
    if (lines[i].find(text) != std::string::npos) return i;
  return -1;
}

}  // namespace

TEST_CASE("DirectInput start-up, its log, restart after an end, and shut-down") {
  std::string folder = MakeTempFolder("input-live");
  char previous[FOLDER_TEXT_SIZE];
  Sys_GetWorkingFolder(previous, sizeof(previous));
  Sys_SetWorkingFolder(folder.c_str());

  /* Before start-up there is no window to give DirectInput: nothing starts
   * and nothing reads as down. */
  CHECK(IsKeyDown(KEY_ESCAPE) == 0);
  CHECK(CheckAnyInput(7) == 0);
  CHECK(InputState.DirectInput == NULL);

  SetLogOutputEnabled(1);
  SetWindowTitleText(kTitle);
  ChangeWindowMode(1);
  SetScreenMode(256, 160, 16, 60);
  REQUIRE(InitializeEngine() == 0);
  CHECK(InputState.DirectInput != NULL);
  CHECK(InputState.DirectInput != INPUT_FALLBACK_MARKER);
  CHECK(InputState.NoDirectInput == 0);
  CHECK(InputState.Version8 == 0); /* version 7 is tried first and Wine has it */
  CHECK(InputState.Keyboard != NULL);
  CHECK(InputState.KeyboardEvent != NULL);
  CHECK(InputState.Mouse != NULL);
  CHECK(InputState.PadCount == 0); /* no joystick in the virtual display */
  CHECK(IsKeyDown(KEY_ESCAPE) == 0);
  CHECK(GetPadInputBits(PAD_TYPE_KEYBOARD) == 0);

  /* A display rebuild ends DirectInput; the next input call starts it again. */
  EnterApiLock();
  ShutdownInput();
  LeaveApiLock();
  CHECK(InputState.Keyboard == NULL);
  CHECK(IsKeyDown(KEY_ESCAPE) == 0);
  CHECK(InputState.Keyboard != NULL);
  CHECK(InputState.Mouse != NULL);

  /* The cursor, moved by the program itself, in client coordinates. */
  HWND h = FindWindowA(kTitle, NULL);
  POINT origin = {0, 0};
  ClientToScreen(h, &origin);
  SetCursorPos(origin.x + 100, origin.y + 50);
  int x = -1, y = -1;
  CHECK(GetMousePosition(&x, &y) == 0);
  CHECK(x == 100);
  CHECK(y == 50);

  ShutdownEngine();
  Sys_SetWorkingFolder(previous);
  CHECK(InputState.DirectInput == NULL);
  CHECK(InputState.Keyboard == NULL);
  CHECK(InputState.Mouse == NULL);

  std::vector<std::string> lines = LogLines(folder);
  int window = LineIndex(lines, "T:ウインドウモード起動用のウインドウを作成します");
  int begin = LineIndex(lines, "T:DirectInput関係初期化処理");
  int object = LineIndex(lines, "T:\tDirectInput7 の取得中... 成功");
  int init = LineIndex(lines, "T:\t\t引き続き初期化処理... 初期化成功");
  int pads = LineIndex(lines, "T:\tジョイパッドの初期化... ");
  int padsDone = LineIndex(lines, "T:\tジョイパッドの初期化は正常に終了しました");
  int mouse = LineIndex(lines, "T:\tマウスデバイスの初期化... 初期化成功");
  int keyboard = LineIndex(lines, "T:\tキーボードデバイスの初期化... 初期化成功");
  int done = LineIndex(lines, "T:DirectInput 関連の初期化は正常に終了しました");
  int charBuffer = LineContaining(lines, "文字コードバッファの初期化を行います");
  int end = LineIndex(lines, "T:DirectInput 関連の終了処理... 完了");
  int close = LineIndex(lines, "T:ウインドウを閉じようとしています");
  const int order[] = {window, begin,    object, init,       pads, padsDone,
                       mouse,  keyboard, done,   charBuffer, end,  close};
  for (int i = 0; i < (int)(sizeof(order) / sizeof(order[0])); i++) {
    CAPTURE(i);
    CHECK(order[i] >= 0);
    if (i > 0) CHECK(order[i - 1] < order[i]);
  }
  /* The restart in the middle wrote its own round of lines. */
  int second = -1;
  for (int i = done + 1; i < (int)lines.size(); i++)
    if (lines[i] == "T:DirectInput 関連の初期化は正常に終了しました") second = i;
  CHECK(second > done);
}
