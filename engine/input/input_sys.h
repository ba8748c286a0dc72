/*
 * input_sys.h - what the portable input code asks of the devices.
 *
 * input_win32.cpp implements these with DirectInput, user32 and winmm;
 * input_posix.cpp stands in for a machine without them (no DirectInput, no
 * joysticks, nothing ever down). The device pointers live in InputState.
 */
#ifndef ZEMLO_INPUT_INPUT_SYS_H
#define ZEMLO_INPUT_INPUT_SYS_H

#include <stdint.h>

#include "input.h"

/* Sets up DirectInput 7, else 8, with the joypads, the mouse and the
 * keyboard, logging each step. 0 when it is in use, 1 when it is in use but
 * the keyboard event could not be set up, -1 when neither version could be
 * set up (nothing is left over then). Device errors end the process. */
int InpSys_StartDirectInput(void);
/* Releases every device and the DirectInput object. */
void InpSys_EndDirectInput(void);
/* Re-acquires the devices with the cooperation level for `active`. */
void InpSys_Reacquire(int active);

/* DirectInput reads; 0, or -1 when the device could not be read. */
int InpSys_ReadKeyboard(uint8_t keys[KEY_STATE_SIZE]);
int InpSys_AcquireKeyboard(void);
int InpSys_ReadMouse(uint8_t buttons[MOUSE_BUTTON_COUNT]); /* with one re-acquire */
int InpSys_ReadPad(int pad, PadJoyState *out);             /* polls first */
int InpSys_AcquirePad(int pad);
/* 1 when the device's notification event is set; Reset clears it. */
int InpSys_EventIsSet(void *event);
void InpSys_ResetEvent(void *event);

/* Win32 state. */
int InpSys_VirtualKeyState(uint8_t vkState[KEY_STATE_SIZE]); /* 0, or -1 */
/* Fallback joysticks: counts ids 0.. until the first failure, noting for
 * each whether it has both a Z and an R axis. */
int InpSys_CountJoysticks(int hasZAndR[MAX_PADS]);
int InpSys_ReadJoystick(int id, JoyRawState *out); /* 0, or -1 */
void InpSys_CursorPosition(int *x, int *y);

#ifndef ZEMLO_PRODUCT
/* The headless stand-in's devices (input_posix.cpp), set by tests. */
struct InputPosixRecord {
  uint8_t VirtualKeys[KEY_STATE_SIZE]; /* what GetKeyboardState would report */
  int JoystickCount;
  int HasZAndR[MAX_PADS];
  JoyRawState Joysticks[MAX_PADS];
  int CursorX, CursorY;
};
extern InputPosixRecord InpPosix;
#endif

#endif
