/*
 * input_posix.cpp - the input devices on a machine without DirectInput or
 * a window system: DirectInput is never available, no joystick is
 * attached and nothing is down until a test says otherwise through
 * InpPosix. The portable input code thus runs its fallback path natively.
 */
#include <string.h>

#include "input_sys.h"

InputPosixRecord InpPosix;

int InpSys_StartDirectInput(void) { return -1; }
void InpSys_EndDirectInput(void) {}
void InpSys_Reacquire(int) {}

int InpSys_ReadKeyboard(uint8_t *) { return -1; }
int InpSys_AcquireKeyboard(void) { return -1; }
int InpSys_ReadMouse(uint8_t *) { return -1; }
int InpSys_ReadPad(int, PadJoyState *) { return -1; }
int InpSys_AcquirePad(int) { return -1; }
int InpSys_EventIsSet(void *) { return 0; }
void InpSys_ResetEvent(void *) {}

int InpSys_VirtualKeyState(uint8_t vkState[KEY_STATE_SIZE]) {
  memcpy(vkState, InpPosix.VirtualKeys, KEY_STATE_SIZE);
  return 0;
}

int InpSys_CountJoysticks(int hasZAndR[MAX_PADS]) {
  for (int i = 0; i < InpPosix.JoystickCount && i < MAX_PADS; i++)
    hasZAndR[i] = InpPosix.HasZAndR[i];
  return InpPosix.JoystickCount;
}

int InpSys_ReadJoystick(int id, JoyRawState *out) {
  if (id < 0 || id >= InpPosix.JoystickCount || id >= MAX_PADS) return -1;
  *out = InpPosix.Joysticks[id];
  return 0;
}

void InpSys_CursorPosition(int *x, int *y) {
  *x = InpPosix.CursorX;
  *y = InpPosix.CursorY;
}
