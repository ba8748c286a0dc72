/* The input subsystem on the headless build: DirectInput is never there,
 * so start-up takes the fallback and every read goes through the stand-in
 * devices of input_posix.cpp, which the tests set. */
#include <doctest/doctest.h>

#include <atomic>
#include <string.h>
#include <string>
#include <thread>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/sys.h"
#include "engine_fixture.h"
#include "input/input.h"
#include "input/input_sys.h"
#include "window/window.h"
#include "test_support.h"
#include "zemlo.h"

namespace {

enum { VK_LBUTTON = 1, VK_CAPITAL = 20, VK_ESCAPE = 27, VK_A = 65, VK_Z = 90, VK_SPACE = 32 };

/* Changes what the stand-in reports, under the lock the readers hold, and
 * lets the millisecond pass after which the key table is read again. */
void SetVirtualKey(int vk, int down) {
  EnterApiLock();
  InpPosix.VirtualKeys[vk] = down ? 0x80 : 0;
  LeaveApiLock();
  Sys_Sleep(2);
}

/* The input stand-ins cleared for a run (with the joysticks the fall-back
 * counts at start-up) and after it. */
struct CleanStandIns {
  explicit CleanStandIns(int joysticks) {
    InpPosix = InputPosixRecord();
    InpPosix.JoystickCount = joysticks;
  }
  ~CleanStandIns() { InpPosix = InputPosixRecord(); }
};

/* The engine (log on, full screen, the screen mode left as it was) in a
 * fresh folder. */
EngineOptions Headless(const char *tag) {
  EngineOptions o;
  o.Tag = tag;
  o.Window = 0;
  o.Width = 0;
  return o;
}

/* The engine run with clean stand-in devices. */
struct HeadlessEngine : CleanStandIns, EngineFixture {
  explicit HeadlessEngine(int joysticks = 0)
      : CleanStandIns(joysticks), EngineFixture(Headless("input")) {}
};

bool Contains(const std::string &log, const char *text) {
  return log.find(text) != std::string::npos;
}

}  // namespace

TEST_CASE("start-up without DirectInput logs the fallback and polls eight pads") {
  std::string folder;
  {
    HeadlessEngine e;
    folder = e.folder;
    CHECK(InputState.NoDirectInput == 1);
    CHECK(InputState.DirectInput == INPUT_FALLBACK_MARKER);
    CHECK(InputState.PadCount == MAX_PADS);
    CHECK(InitializeInput() == 0); /* already running */
  }
  CHECK(InputState.DirectInput == NULL);
  CHECK(InputState.NoDirectInput == 1); /* the choice stays for the process */
  std::string log = NormalizeLogTimes(ReadFileBytes(folder + "/Log.txt"));
  size_t pads = log.find("T:\tパッドの数は 0 個です\r\n");
  size_t done = log.find("T:入力関連の初期化をしました\r\n");
  size_t end = log.find("T:入力関連の終了処理... 完了\r\n");
  size_t com = log.find("T:ＣＯＭを終了... 完了\r\n");
  REQUIRE(pads != std::string::npos);
  REQUIRE(done != std::string::npos);
  REQUIRE(end != std::string::npos);
  REQUIRE(com != std::string::npos);
  CHECK(pads < done);
  CHECK(done < end);
  CHECK(end < com); /* input ends before the window and COM */
  CHECK_FALSE(Contains(log, "DirectInput 関連の終了処理"));
}

TEST_CASE("the fallback's joystick count reaches the log") {
  std::string folder;
  {
    CleanStandIns clean(3);
    InpPosix.HasZAndR[1] = 1;
    EngineFixture e(Headless("input-pads"));
    folder = e.folder;
    CHECK(InputState.Pads[0].HasZAndR == 0);
    CHECK(InputState.Pads[1].HasZAndR == 1);
  }
  CHECK(Contains(NormalizeLogTimes(ReadFileBytes(folder + "/Log.txt")), "パッドの数は 3 個です"));
}

TEST_CASE("keys: IsKeyDown and CheckAnyInput follow the Win32 key state") {
  HeadlessEngine e;
  CHECK(IsKeyDown(KEY_ESCAPE) == 0);
  CHECK(CheckAnyInput(7) == 0);

  SetVirtualKey(VK_ESCAPE, 1);
  CHECK(IsKeyDown(KEY_ESCAPE) == 1);
  CHECK(CheckAnyInput(1) == KEY_ESCAPE);
  CHECK(CheckAnyInput(4) == 0); /* the keyboard only with flag 1 */
  SetVirtualKey(VK_ESCAPE, 0);
  CHECK(IsKeyDown(KEY_ESCAPE) == 0);

  SetVirtualKey(VK_CAPITAL, 1); /* Caps Lock alone counts as nothing */
  CHECK(IsKeyDown(KEY_CAPSLOCK) == 1);
  CHECK(CheckAnyInput(1) == 0);
  SetVirtualKey(VK_A, 1);
  CHECK(CheckAnyInput(1) == 30);
  SetVirtualKey(VK_A, 0);
  SetVirtualKey(VK_CAPITAL, 0);

  CHECK(IsKeyDown(-1) == 0);
  CHECK(IsKeyDown(KEY_STATE_SIZE) == 0);
}

TEST_CASE("mouse: fallback button bits, CheckAnyInput flag 4, position") {
  HeadlessEngine e;
  CHECK(GetMouseButtons() == 0);
  SetVirtualKey(VK_LBUTTON, 1);
  CHECK(GetMouseButtons() == 1);
  CHECK(CheckAnyInput(4) == -1);
  CHECK(CheckAnyInput(1) == 0); /* a button is no key */
  CHECK(CheckAnyInput(7) == -1);
  SetVirtualKey(VK_LBUTTON, 0);
  CHECK(CheckAnyInput(7) == 0);

  InpPosix.CursorX = 100;
  InpPosix.CursorY = 50;
  int x = -7, y = -7;
  CHECK(GetMousePosition(&x, &y) == 0);
  CHECK(x == 100);
  CHECK(y == 50);
  CHECK(GetMousePosition(NULL, &y) == 0);
  CHECK(GetMousePosition(&x, NULL) == 0);
}

TEST_CASE("pads: fallback joysticks, keyboard merging and pad numbers") {
  HeadlessEngine e;
  /* No joystick: every pad reads as nothing, the keyboard still merges. */
  CHECK(GetPadInputBits(1) == 0);
  SetVirtualKey(VK_Z, 1);
  CHECK(GetPadInputBits(PAD_TYPE_KEYBOARD) == 0x10);
  CHECK(GetPadInputBits(PAD_TYPE_KEYBOARD | 1) == 0x10);
  CHECK(GetPadInputBits(PAD_TYPE_KEYBOARD | 9) == 0x10); /* no pad 9: keyboard only */
  CHECK(GetPadInputBits(1) == 0);
  SetVirtualKey(VK_Z, 0);

  EnterApiLock();
  InpPosix.JoystickCount = 2;
  InpPosix.Joysticks[0] = {32767, 32767, 0, 0, 0};   /* centred */
  InpPosix.Joysticks[1] = {16384, 32768, 0, 0, 0x3}; /* left, buttons 0 and 1 */
  LeaveApiLock();
  Sys_Sleep(2);
  CHECK(GetPadInputBits(2) == (0x2 | 0x10 | 0x20));
  CHECK(GetPadInputBits(1) == 0);
  CHECK(GetPadInputBits(9) == 0);
  CHECK(GetPadInputBits(0) == 0);
  CHECK(CheckAnyInput(1) == -1); /* a pad counts with the keyboard */
  CHECK(CheckAnyInput(2) == 0);
  CHECK(CheckAnyInput(4) == 0);

  SetVirtualKey(VK_SPACE, 1);
  CHECK(GetPadInputBits(PAD_TYPE_KEYBOARD | 2) == (0x2 | 0x10 | 0x20 | 0x2000));
  CHECK(CheckAnyInput(1) == 0x39); /* a key wins over the pads */
  SetVirtualKey(VK_SPACE, 0);
}

/* One frame of the game's loop: the input seen at its end. */
void Frame(void) {
  REQUIRE(ProcessMessage() == 0);
  Sys_Sleep(2); /* the next frame reads the key table afresh */
}

TEST_CASE("key and button edges: one frame each, measured at ProcessMessage") {
  HeadlessEngine e;
  Frame();
  CHECK(IsKeyPressed(ZEMLO_KEY_A) == 0);

  /* A key that goes down between two frames is pressed in the frame after
   * the next ProcessMessage, however often it is asked, and not before. */
  SetVirtualKey(VK_A, 1);
  CHECK(IsKeyDown(ZEMLO_KEY_A) == 1);
  CHECK(IsKeyPressed(ZEMLO_KEY_A) == 0);
  Frame();
  CHECK(IsKeyPressed(ZEMLO_KEY_A) == 1);
  CHECK(IsKeyPressed(ZEMLO_KEY_A) == 1);
  CHECK(IsKeyReleased(ZEMLO_KEY_A) == 0);
  CHECK(IsKeyPressed(ZEMLO_KEY_Z) == 0);
  Frame(); /* still held: no new press */
  CHECK(IsKeyPressed(ZEMLO_KEY_A) == 0);
  CHECK(IsKeyReleased(ZEMLO_KEY_A) == 0);
  SetVirtualKey(VK_A, 0);
  CHECK(IsKeyReleased(ZEMLO_KEY_A) == 0);
  Frame();
  CHECK(IsKeyReleased(ZEMLO_KEY_A) == 1);
  CHECK(IsKeyPressed(ZEMLO_KEY_A) == 0);
  Frame();
  CHECK(IsKeyReleased(ZEMLO_KEY_A) == 0);

  /* A key held through a frame the game spent busy still gives its edge. */
  SetVirtualKey(VK_ESCAPE, 1);
  SetVirtualKey(VK_SPACE, 1);
  Frame();
  CHECK(IsKeyPressed(ZEMLO_KEY_ESCAPE) == 1);
  CHECK(IsKeyPressed(ZEMLO_KEY_SPACE) == 1);
  SetVirtualKey(VK_ESCAPE, 0);
  Frame();
  CHECK(IsKeyReleased(ZEMLO_KEY_ESCAPE) == 1);
  CHECK(IsKeyReleased(ZEMLO_KEY_SPACE) == 0);
  SetVirtualKey(VK_SPACE, 0);

  SetVirtualKey(VK_LBUTTON, 1);
  CHECK(IsMouseButtonPressed(ZEMLO_MOUSE_LEFT) == 0);
  Frame();
  CHECK(IsMouseButtonPressed(ZEMLO_MOUSE_LEFT) == 1);
  CHECK(IsMouseButtonPressed(ZEMLO_MOUSE_RIGHT) == 0);
  CHECK(IsMouseButtonPressed(ZEMLO_MOUSE_LEFT | ZEMLO_MOUSE_RIGHT) == 0);
  CHECK(IsMouseButtonReleased(ZEMLO_MOUSE_LEFT) == 0);
  SetVirtualKey(VK_LBUTTON, 0);
  Frame();
  CHECK(IsMouseButtonPressed(ZEMLO_MOUSE_LEFT) == 0);
  CHECK(IsMouseButtonReleased(ZEMLO_MOUSE_LEFT) == 1);
  Frame();
  CHECK(IsMouseButtonReleased(ZEMLO_MOUSE_LEFT) == 0);
}

TEST_CASE("pads: count and state of the fallback's joysticks") {
  {
    HeadlessEngine none;
    CHECK(GetPadCount() == 0);
    int b = -7;
    CHECK(GetPadState(0, &b, NULL, NULL) == -1);
    CHECK(b == -7);
  }
  HeadlessEngine e(2);
  CHECK(GetPadCount() == 2);
  EnterApiLock();
  InpPosix.Joysticks[0] = {32767, 32767, 0, 0, 0};
  LeaveApiLock();
  struct {
    JoyRawState raw;
    int bits, x, y;
  } cases[] = {
      {{32767, 32767, 0, 0, 0}, 0, 0, 0},                                       /* centred */
      {{0, 65535, 0, 0, 0}, ZEMLO_PAD_LEFT | ZEMLO_PAD_DOWN, -1000, 1000},      /* ends */
      {{16384, 40000, 0, 0, 0x1}, ZEMLO_PAD_LEFT | ZEMLO_PAD_BUTTON0, -333, 0}, /* dead zone */
      {{53248, 12288, 0, 0, 0x800002},
       ZEMLO_PAD_RIGHT | ZEMLO_PAD_UP | ZEMLO_PAD_BUTTON0 << 1 | ZEMLO_PAD_BUTTON0 << 23,
       500,
       -500},
      {{40961, 24575, 0, 0, 0x1000000}, 0, 0, 0}, /* button 24 has no bit */
  };
  for (auto &c : cases) {
    CAPTURE(c.raw.X);
    CAPTURE(c.raw.Y);
    EnterApiLock();
    InpPosix.Joysticks[1] = c.raw;
    LeaveApiLock();
    Sys_Sleep(2);
    int bits = -7, x = -7, y = -7;
    CHECK(GetPadState(1, &bits, &x, &y) == 0);
    CHECK(bits == c.bits);
    CHECK(x == c.x);
    CHECK(y == c.y);
    /* Pad 0 stays centred. */
    CHECK(GetPadState(0, &bits, &x, &y) == 0);
    CHECK(bits == 0);
    CHECK(x == 0);
    CHECK(y == 0);
  }
  CHECK(GetPadState(1, NULL, NULL, NULL) == 0);
  int untouched = -7;
  CHECK(GetPadState(2, &untouched, &untouched, &untouched) == -1);
  CHECK(GetPadState(-1, &untouched, NULL, NULL) == -1);
  CHECK(untouched == -7);
  /* A joystick that stops answering reads as centred with nothing down. */
  EnterApiLock();
  InpPosix.JoystickCount = 1;
  LeaveApiLock();
  Sys_Sleep(2);
  int bits = -7, x = -7, y = -7;
  CHECK(GetPadState(1, &bits, &x, &y) == 0);
  CHECK(bits == 0);
  CHECK(x == 0);
  CHECK(y == 0);
}

TEST_CASE("typed text: the ring read through GetTypedChar, emptied at start-up") {
  EnterApiLock();
  StoreInputChar('q'); /* typed before the engine starts: start-up drops it */
  LeaveApiLock();
  HeadlessEngine e;
  CHECK(GetTypedChar() == 0);
  const int typed[] = {'N', 0x83, 0x8A, 8, 13, 27, 16, 29};
  EnterApiLock();
  for (int c : typed) StoreInputChar(c);
  LeaveApiLock();
  for (int c : typed) CHECK(GetTypedChar() == c);
  CHECK(GetTypedChar() == 0);
}

TEST_CASE("WaitMilliseconds waits at least as long as asked") {
  HeadlessEngine e;
  int start = GetTickMilliseconds(0);
  CHECK(WaitMilliseconds(30) == 0);
  CHECK(GetTickMilliseconds(0) - start >= 30);
  start = GetTickMilliseconds(0);
  CHECK(WaitMilliseconds(0) == 0);
  CHECK(WaitMilliseconds(-5) == 0);
  CHECK(GetTickMilliseconds(0) - start < 1000);
}

TEST_CASE("WaitAnyInput waits for release, then for a new press") {
  HeadlessEngine e;
  SetVirtualKey(VK_SPACE, 1); /* still held from before the wait */
  std::atomic<int> done{0}, result{0};
  std::thread waiter([&] {
    result = WaitAnyInput();
    done = 1;
  });
  Sys_Sleep(60);
  CHECK(done == 0); /* the held key does not end the wait */
  SetVirtualKey(VK_SPACE, 0);
  Sys_Sleep(60);
  CHECK(done == 0); /* nor does letting go */
  SetVirtualKey(VK_A, 1);
  for (int i = 0; i < 1000 && !done; i++) Sys_Sleep(2);
  CHECK(done == 1);
  CHECK(result == 30);
  waiter.join();
  SetVirtualKey(VK_A, 0);
}
