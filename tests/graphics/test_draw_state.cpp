/*
 * test_draw_state.cpp - draw state defaults and setters.
 */
#include <doctest/doctest.h>

#include <string.h>

#include "graphics/draw_state.h"

// Counters bumped by the stub hooks below, plus the answer TestActive gives. They are file-wide,
// so each subcase sets the ones it reads before its first call.
static int sFilterPassed, sRampBuilt, sWaits, sActive;
static int TestActive(void) { return sActive; }
static int TestWait(void) { return ++sWaits; }
static int TestValid(int32_t h) { return h == 0x10000001; }
static int TestNoD3D(void) { return 0; }
static int TestD3D(void) { return 1; }
static void TestFilter(int32_t) { sFilterPassed++; }
static void TestRamp(int32_t, int32_t, int32_t) { sRampBuilt++; }

TEST_CASE("draw state defaults, setters and the device colour") {
  // doctest runs this body from the top for each subcase, so each one starts with null hooks and
  // default state and installs only the hooks it needs.
  memset(&DrawHooks, 0, sizeof(DrawHooks));
  ResetDrawState();
  CHECK(DrawState.DeviceColor == 0xFFFFFFFFu);
  CHECK(GetDrawTarget() == DRAW_TARGET_FRONT);
  CHECK(DrawState.BlendGraph == -1);
  CHECK(DrawState.BrightColor == 0xFFFFFFu);

  SUBCASE("blend value is limited and feeds the device colour's alpha") {
    DrawHooks.IsApplicationActive = TestActive;
    DrawHooks.WaitWhileInactive = TestWait;
    sActive = 0, sWaits = 0;
    CHECK(SetBlendState(3, 300) == 0);
    CHECK(DrawState.BlendValue == 255);
    CHECK(sWaits == 1); /* inactive: waited before storing */
    // A changed mode or value waits again while inactive, which makes sWaits 2. 128 is 0x80 and
    // becomes the top byte of the device colour.
    CHECK(SetBlendState(BLEND_ALPHA, 128) == 0);
    CHECK(DrawState.DeviceColor == 0x80FFFFFFu);
    CHECK(SetBlendState(BLEND_ALPHA, 128) == 0);
    CHECK(sWaits == 2); /* unchanged: no wait */
    CHECK(SetBlendState(BLEND_NONE, 128) == 0);
    CHECK(DrawState.DeviceColor == 0xFFFFFFFFu);
    CHECK(SetBlendState(BLEND_ADD, -7) == 0);
    CHECK(DrawState.BlendValue == 0);
  }
  SUBCASE("tint values are limited; the device colour follows when Direct3D is there") {
    DrawHooks.Direct3DAvailable = TestD3D;
    CHECK(SetTintRgb(300, -4, 128) == 0);
    CHECK(DrawState.BrightColor == 0xFF0080u);
    CHECK(DrawState.DeviceColor == 0xFFFF0080u);
    DrawHooks.Direct3DAvailable = TestNoD3D;
    // With the hook answering 0, only BrightColor changes and the device colour keeps the earlier
    // tint.
    SetTintRgb(1, 2, 3);
    CHECK(DrawState.BrightColor == 0x010203u);
    CHECK(DrawState.DeviceColor == 0xFFFF0080u);
    // The top byte 0xAB is dropped. This setter updates the device colour even though TestNoD3D is
    // still installed.
    SetTintColorValue(0xAB123456);
    CHECK(DrawState.BrightColor == 0x123456u);
    CHECK(DrawState.DeviceColor == 0xFF123456u);
  }
  SUBCASE("blend graph: invalid handles refused, values limited, unchanged calls do nothing") {
    DrawHooks.IsGraphHandleValid = TestValid;
    DrawHooks.BuildBlendImageRamp = TestRamp;
    sRampBuilt = 0;
    CHECK(SetBlendImageGraph(0x10000002, 1, 2) == -1);
    CHECK(SetBlendImageGraph(0x10000001, 400, -1) == 0);
    CHECK(DrawState.BlendGraph == 0x10000001);
    CHECK(DrawState.BlendGraphValue1 == 255);
    CHECK(DrawState.BlendGraphValue2 == 0);
    // These are the values the previous call stored after limiting 400 and -1, so the ramp is not
    // built again.
    CHECK(SetBlendImageGraph(0x10000001, 255, 0) == 0);
    CHECK(sRampBuilt == 1);
    // -1 clears the graph; it is accepted although TestValid would refuse it.
    CHECK(SetBlendImageGraph(-1, 0, 0) == 0);
    CHECK(DrawState.BlendGraph == -1);
  }
  SUBCASE("filter mode is passed on only when it changes") {
    DrawHooks.PassFilterMode = TestFilter;
    sFilterPassed = 0;
    SetFilterMode(1);
    SetFilterMode(1);
    CHECK(GetFilterMode() == 1);
    CHECK(sFilterPassed == 1);
  }
  memset(&DrawHooks, 0, sizeof(DrawHooks));
}
