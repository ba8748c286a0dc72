/*
 * api_input.cpp - public keyboard, mouse and any-input calls, and the wait
 * for a new press.
 *
 * The reads work before start-up too (the input layer starts lazily and
 * answers 0 without a device; no pad is there and no text was typed). WaitAnyInput is built from
 * the public steps and takes the lock one step at a time, so other threads' calls and the message
 * thread run while it waits; it ends early when the window closes.
 */
#include "../core/apilock.h"
#include "../core/sys.h"
#include "../input/input.h"
#include "../window/window.h"
#include "api.h"
#include "zemlo.h"

enum { ANY_INPUT_ALL_DEVICES = 7 }; /* keyboard, joypads and mouse */

/* The header's numbers are the input and window layers' own. */
static_assert(ZEMLO_KEY_ESCAPE == KEY_ESCAPE && ZEMLO_KEY_CAPSLOCK == KEY_CAPSLOCK &&
                  ZEMLO_KEY_KANA == KEY_KANA && ZEMLO_KEY_KANJI == KEY_KANJI,
              "key codes the input layer names");
static_assert(ZEMLO_PAD_DOWN == PAD_BIT_DOWN && ZEMLO_PAD_LEFT == PAD_BIT_LEFT &&
                  ZEMLO_PAD_RIGHT == PAD_BIT_RIGHT && ZEMLO_PAD_UP == PAD_BIT_UP &&
                  ZEMLO_PAD_BUTTON0 == PAD_BIT_BUTTON0,
              "pad input bits");
static_assert(ZEMLO_PAD_AXIS_MAX == AXIS_LIMIT && ZEMLO_PAD_COUNT_MAX == MAX_PADS, "pad ranges");
static_assert((ZEMLO_PAD_BUTTON0 << (PAD_BIT_BUTTONS - 1)) > 0, "every pad button fits an int");
static_assert(ZEMLO_TYPED_TEXT_MAX == CHAR_BUFFER_SIZE - 1, "one ring slot always stays free");

int GetMousePosition(int *x, int *y) {
  EnterApiLock();
  Inp_GetMousePosition(x, y);
  LeaveApiLock();
  return 0;
}

int GetMouseButtons(void) {
  EnterApiLock();
  int r = Inp_GetMouseButtons();
  LeaveApiLock();
  return r;
}

int IsKeyDown(int keyCode) {
  EnterApiLock();
  int r = Inp_IsKeyDown(keyCode);
  LeaveApiLock();
  return r;
}

int IsKeyPressed(int keyCode) {
  EnterApiLock();
  int r = Inp_IsKeyPressed(keyCode);
  LeaveApiLock();
  return r;
}

int IsKeyReleased(int keyCode) {
  EnterApiLock();
  int r = Inp_IsKeyReleased(keyCode);
  LeaveApiLock();
  return r;
}

int IsMouseButtonPressed(int button) {
  EnterApiLock();
  int r = Inp_IsMouseButtonPressed(button);
  LeaveApiLock();
  return r;
}

int IsMouseButtonReleased(int button) {
  EnterApiLock();
  int r = Inp_IsMouseButtonReleased(button);
  LeaveApiLock();
  return r;
}

int GetMouseWheelMove(void) {
  EnterApiLock();
  int r = Win_GetWheelNotches();
  LeaveApiLock();
  return r;
}

int GetPadCount(void) {
  EnterApiLock();
  int r = Inp_GetPadCount();
  LeaveApiLock();
  return r;
}

int GetPadState(int pad, int *buttons, int *x, int *y) {
  EnterApiLock();
  int r = Inp_GetPadState(pad, buttons, x, y);
  return Api_Leave(r, __func__);
}

int GetTypedChar(void) {
  EnterApiLock();
  int r = Win_ReadInputChar();
  LeaveApiLock();
  return r;
}

int CheckAnyInput(int deviceFlags) {
  EnterApiLock();
  int r = Inp_CheckAnyInput(deviceFlags);
  LeaveApiLock();
  return r;
}

int WaitAnyInput(void) {
  int result = 0;
  /* First let go of whatever is still held (the click that led here)... */
  if (ProcessMessage() == 0) {
    while (CheckAnyInput(ANY_INPUT_ALL_DEVICES) != 0) {
      Sys_Sleep(API_WAIT_STEP_MS);
      if (ProcessMessage() != 0) break;
    }
  }
  /* ...then wait for a new press. */
  if (ProcessMessage() == 0) {
    for (;;) {
      result = CheckAnyInput(ANY_INPUT_ALL_DEVICES);
      if (result != 0) break;
      Sys_Sleep(API_WAIT_STEP_MS);
      if (ProcessMessage() != 0) break;
    }
  }
  return result;
}
