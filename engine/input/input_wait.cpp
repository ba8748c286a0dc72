/*
 * input_wait.cpp - the two waits the game uses between screens.
 *
 * Both are built from public functions only and take no lock themselves, so
 * the message thread and the pump keep running while they wait; both end
 * early when the window is closed.
 */
#include "../core/sys.h"
#include "zemlo.h"

enum {
  WAIT_STEP_MS = 1,
  ANY_INPUT_ALL_DEVICES = 7 /* keyboard, joypads and mouse */
};

int WaitMilliseconds(int ms) {
  uint32_t start = (uint32_t)GetTickMilliseconds(0);
  if (ProcessMessage() != 0) return 0;
  /* Unsigned sums and a signed difference: the tick counter may wrap
   * while we wait. */
  uint32_t deadline = start + (uint32_t)ms;
  for (;;) {
    if ((int32_t)((uint32_t)GetTickMilliseconds(0) - deadline) >= 0) return 0;
    Sys_Sleep(WAIT_STEP_MS);
    if (ProcessMessage() != 0) return 0;
  }
}

int WaitAnyInput(void) {
  int result = 0;
  /* First let go of whatever is still held (the click that led here)... */
  if (ProcessMessage() == 0) {
    while (CheckAnyInput(ANY_INPUT_ALL_DEVICES) != 0) {
      Sys_Sleep(WAIT_STEP_MS);
      if (ProcessMessage() != 0) break;
    }
  }
  /* ...then wait for a new press. */
  if (ProcessMessage() == 0) {
    for (;;) {
      result = CheckAnyInput(ANY_INPUT_ALL_DEVICES);
      if (result != 0) break;
      Sys_Sleep(WAIT_STEP_MS);
      if (ProcessMessage() != 0) break;
    }
  }
  return result;
}
