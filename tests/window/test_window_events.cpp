/*
 * test_window_events.cpp - what the window procedure decides on moves,
 * paints, display changes and activation, with the layers above stood in
 * for by recording hooks.
 */
#include <doctest/doctest.h>

#include "core/apilock.h"
#include "core/engine.h"
#include "window/window.h"

namespace {

struct Calls {
  int moved, shown, rebuilt, reacquired;
};
Calls gCalls;
int gScreen[3] = {256, 160, 16};

void FakeScreenMode(int *w, int *h, int *bits) {
  *w = gScreen[0], *h = gScreen[1];
  if (bits) *bits = gScreen[2];
}
void FakeMoved(void) { gCalls.moved++; }
void FakeShow(void) {
  CHECK(WindowState.Painting == 1); /* the frame is shown inside the paint */
  gCalls.shown++;
}
void FakeRebuild(void) { gCalls.rebuilt++; }
void FakeReacquire(void) { gCalls.reacquired++; }

/* A running engine in window mode with every hook listening. */
struct EventsFixture {
  WindowHooksRecord savedHooks = WindowHooks;
  WindowStateRecord savedState = WindowState;
  int savedMode = WindowModeFlag, savedReady = EngineReadyFlag;
  EventsFixture() {
    gCalls = Calls();
    WindowHooks = WindowHooksRecord();
    WindowHooks.ScreenMode = FakeScreenMode;
    WindowHooks.WindowMoved = FakeMoved;
    WindowHooks.ShowLastFrame = FakeShow;
    WindowHooks.DesktopChanged = FakeRebuild;
    WindowHooks.ReacquireInput = FakeReacquire;
    WindowState = WindowStateRecord();
    WindowModeFlag = 1;
    EngineReadyFlag = 1;
  }
  ~EventsFixture() {
    WindowHooks = savedHooks;
    WindowState = savedState;
    WindowModeFlag = savedMode;
    EngineReadyFlag = savedReady;
  }
};

}  // namespace

TEST_CASE_FIXTURE(EventsFixture, "A move shifts the client rectangle and tells the layers above") {
  int *c = WindowState.ClientRect;
  c[0] = 10, c[1] = 20, c[2] = 266, c[3] = 180;
  Win_HandleMove(-5, 300);
  CHECK(c[0] == -5);
  CHECK(c[1] == 300);
  CHECK(c[2] == 251); /* the size is kept */
  CHECK(c[3] == 460);
  CHECK(gCalls.moved == 1);

  /* Before the engine runs the rectangle follows, nobody is told. */
  EngineReadyFlag = 0;
  Win_HandleMove(0, 0);
  CHECK(c[2] == 256);
  CHECK(gCalls.moved == 1);

  /* During a restyle or in full screen the rectangle is left alone. */
  EngineReadyFlag = 1;
  WindowState.ModeChanging = 1;
  Win_HandleMove(40, 40);
  WindowState.ModeChanging = 0;
  WindowModeFlag = 0;
  Win_HandleMove(40, 40);
  CHECK(c[0] == 0);
  CHECK(gCalls.moved == 1);
}

TEST_CASE_FIXTURE(EventsFixture, "A paint shows black, the last frame or nothing") {
  const struct {
    int windowMode, ready, want, shown;
  } cases[] = {
      {1, 0, PAINT_BLACK, 0},
      {1, 1, PAINT_LAST_FRAME, 1},
      {0, 1, PAINT_NOTHING, 0},
      {0, 0, PAINT_NOTHING, 0},
  };
  for (const auto &k : cases) {
    CAPTURE(k.windowMode);
    CAPTURE(k.ready);
    gCalls = Calls();
    WindowModeFlag = k.windowMode;
    EngineReadyFlag = k.ready;
    CHECK(Win_HandlePaint() == k.want);
    CHECK(gCalls.shown == k.shown);
    CHECK(WindowState.Painting == 0);
  }
}

TEST_CASE_FIXTURE(EventsFixture, "A display change closes, rebuilds or is ignored") {
  /* The screen: 256 x 160 at 16 bits. */
  const struct {
    const char *what;
    int windowMode, modeChanging, ready, bits, width, height, want;
  } cases[] = {
      {"same mode", 1, 0, 1, 16, 256, 160, DISPLAY_CHANGE_IGNORE},
      {"larger desktop", 1, 0, 1, 16, 1024, 768, DISPLAY_CHANGE_REBUILD},
      {"32-bit desktop", 1, 0, 1, 32, 1024, 768, DISPLAY_CHANGE_REBUILD},
      {"not yet running", 1, 0, 0, 32, 1024, 768, DISPLAY_CHANGE_IGNORE},
      {"24-bit desktop", 1, 0, 1, 24, 1024, 768, DISPLAY_CHANGE_CLOSE},
      {"8-bit desktop", 1, 0, 1, 8, 1024, 768, DISPLAY_CHANGE_CLOSE},
      {"too narrow", 1, 0, 1, 16, 255, 768, DISPLAY_CHANGE_CLOSE},
      {"too low", 1, 0, 1, 16, 1024, 159, DISPLAY_CHANGE_CLOSE},
      {"full screen", 0, 0, 1, 24, 100, 100, DISPLAY_CHANGE_IGNORE},
      {"own restyle", 1, 1, 1, 24, 100, 100, DISPLAY_CHANGE_IGNORE},
  };
  for (const auto &k : cases) {
    CAPTURE(k.what);
    gCalls = Calls();
    WindowState = WindowStateRecord();
    WindowModeFlag = k.windowMode;
    WindowState.ModeChanging = k.modeChanging;
    EngineReadyFlag = k.ready;
    CHECK(Win_HandleDisplayChange(k.bits, k.width, k.height) == k.want);
    CHECK(gCalls.rebuilt == (k.want == DISPLAY_CHANGE_REBUILD));
    CHECK(WindowState.ClosePosted == (k.want == DISPLAY_CHANGE_CLOSE));
    CHECK(WindowState.DisplayChangeSeen == 1);
  }
  /* An 8-bit screen lives on an 8-bit desktop; a second close is not asked
   * for while the first is on its way. */
  WindowState = WindowStateRecord();
  WindowModeFlag = 1;
  EngineReadyFlag = 1;
  gScreen[2] = 8;
  CHECK(Win_HandleDisplayChange(8, 1024, 768) == DISPLAY_CHANGE_REBUILD);
  gScreen[2] = 16;
  WindowState.ClosePosted = 1;
  CHECK(Win_HandleDisplayChange(24, 1024, 768) == DISPLAY_CHANGE_IGNORE);
}

TEST_CASE_FIXTURE(EventsFixture,
                  "Activation re-acquires input where the cooperation level allows") {
  const struct {
    int windowMode, ready, creating, active, minimized, reacquired;
  } cases[] = {
      {1, 1, 0, 1, 0, 1}, {1, 1, 0, 0, 0, 1}, {1, 0, 0, 1, 1, 1}, /* window: always */
      {0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 0}, {0, 0, 0, 1, 0, 0}, /* full screen: running, shown */
      {0, 1, 0, 0, 0, 0},                                         /* full screen, deactivated */
      {1, 1, 1, 1, 0, 0},                                         /* still being created */
  };
  for (const auto &k : cases) {
    CAPTURE(k.windowMode);
    CAPTURE(k.ready);
    CAPTURE(k.active);
    CAPTURE(k.minimized);
    gCalls = Calls();
    WindowModeFlag = k.windowMode;
    EngineReadyFlag = k.ready;
    WindowState.Creating = k.creating;
    WindowState.Active = !k.active;
    Win_HandleActivate(k.active, k.minimized);
    CHECK(WindowState.Active == k.active);
    CHECK(gCalls.reacquired == k.reacquired);
  }
}

TEST_CASE_FIXTURE(EventsFixture, "The window is built for the display's screen size") {
  int w = -1, h = -1;
  Win_ScreenSize(&w, &h);
  CHECK(w == 256);
  CHECK(h == 160);
  WindowHooks.ScreenMode = nullptr; /* no display linked in */
  Win_ScreenSize(&w, &h);
  CHECK(w == 0);
  CHECK(h == 0);
}

namespace {
int gFramesEnded;
void FakeFrameEnded(void) {
  gFramesEnded++;
  /* The wheel move is latched before the layers above hear of the frame. */
  CHECK(WindowState.WheelDelta > -WHEEL_NOTCH);
  CHECK(WindowState.WheelDelta < WHEEL_NOTCH);
}
}  // namespace

TEST_CASE_FIXTURE(EventsFixture, "The wheel's notches are the last frame's, part notches wait") {
  WindowHooks.FrameEnded = FakeFrameEnded;
  gFramesEnded = 0;
  int savedQuit = QuitRequested;
  QuitRequested = 0;
  struct {
    int deltas[3]; /* WM_MOUSEWHEEL deltas during the frame (0: none) */
    int notches;   /* GetMouseWheelMove after the frame's ProcessMessage */
  } frames[] = {
      {{0, 0, 0}, 0},
      {{120, 0, 0}, 1},
      {{0, 0, 0}, 0}, /* the move is the last frame's only */
      {{120, 120, 120}, 3},
      {{-120, 0, 0}, -1},
      {{120, -120, 0}, 0},
      {{60, 0, 0}, 0},  /* half a notch of a fine wheel waits... */
      {{30, 30, 0}, 1}, /* ...and makes a whole one with the next two quarters */
      {{-40, 0, 0}, 0},
      {{-40, -40, -40}, -1},    /* -160: one notch, -40 waits (toward zero) */
      {{-20, 0, 0}, 0},         /* -60 */
      {{32767, 32767, 0}, 545}, /* (65534 - 60) / 120 = 545.6 */
  };
  int frame = 0;
  for (auto &f : frames) {
    CAPTURE(frame);
    for (int d : f.deltas)
      if (d) Win_HandleWheel(d);
    REQUIRE(Win_ProcessMessage() == 0);
    CHECK(Win_GetWheelNotches() == f.notches);
    CHECK(Win_GetWheelNotches() == f.notches); /* reading does not reset it */
    CHECK(gFramesEnded == ++frame);
  }

  /* A flood of wheel messages saturates instead of overflowing. */
  for (int i = 0; i < 100000; i++) Win_HandleWheel(32767);
  REQUIRE(Win_ProcessMessage() == 0);
  CHECK(Win_GetWheelNotches() == (1 << 24) / WHEEL_NOTCH);
  for (int i = 0; i < 200000; i++) Win_HandleWheel(-32768);
  REQUIRE(Win_ProcessMessage() == 0);
  CHECK(Win_GetWheelNotches() == -(1 << 24) / WHEEL_NOTCH);

  /* Once the window is gone no frame ends: the last move stays. */
  Win_HandleWheel(240);
  int before = Win_GetWheelNotches(), ended = gFramesEnded;
  QuitRequested = 1;
  CHECK(Win_ProcessMessage() == -1);
  CHECK(Win_GetWheelNotches() == before);
  CHECK(gFramesEnded == ended);
  QuitRequested = savedQuit;
}
