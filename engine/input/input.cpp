/*
 * input.cpp - the input subsystem's start and end, the reads of keyboard,
 * joypads and mouse, and the public input functions.
 *
 * Start-up tries DirectInput (input_win32.cpp) and falls back to the Win32
 * key state and joystick calls; once the fallback was chosen it stays for
 * the life of the process. The public functions start input lazily when
 * they are called before start-up. Reads are paced to one per millisecond
 * per device unless DirectInput signalled a change through the device's
 * event; the key table then serves every caller in between.
 *
 * In DirectInput mode the keys of the first part of the virtual-key map
 * (letters, digits, arrows, editing keys, keypad) are overwritten from the
 * Win32 key state on the game's thread, so they agree with the messages the
 * game sees; the rest follow DirectInput.
 */
#include <string.h>

#include "../core/log.h"
#include "../core/sys.h"
#include "../window/window.h"
#include "input.h"
#include "input_sys.h"

InputStateRecord InputState;

/* ---- start and end ------------------------------------------------------ */
static int Inp_Initialized(void) { return InputState.DirectInput != NULL; }

static int Inp_UsesDirectInput(void) {
  return InputState.DirectInput != NULL && InputState.DirectInput != INPUT_FALLBACK_MARKER;
}

/* Zeroes the record; the fallback choice is kept. */
static void Inp_ClearState(void) {
  int noDirectInput = InputState.NoDirectInput;
  InputState = InputStateRecord();
  InputState.NoDirectInput = noDirectInput;
}

static int Inp_StartFallback(void) {
  InputStateRecord *s = &InputState;
  int hasZAndR[MAX_PADS] = {};
  IndentLog();
  int found = InpSys_CountJoysticks(hasZAndR);
  for (int i = 0; i < MAX_PADS; i++) s->Pads[i].HasZAndR = hasZAndR[i];
  WriteLogFormat("パッドの数は %d 個です\n", found);
  s->PadsFound = found < 0 ? 0 : found > MAX_PADS ? MAX_PADS : found;
  UnindentLog();
  s->DirectInput = INPUT_FALLBACK_MARKER;
  WriteLog("入力関連の初期化をしました\n");
  /* Every joystick id is polled from now on: one plugged in later works. */
  s->PadCount = MAX_PADS;
  return 0;
}

int InitializeInput(void) {
  if (Inp_Initialized()) return 0;
  Inp_ClearState();
  if (InputState.NoDirectInput) return Inp_StartFallback();
  int r = InpSys_StartDirectInput();
  if (r >= 0) {
    InputState.LastKeyboardRead = Sys_Milliseconds();
    return r;
  }
  InputState.NoDirectInput = 1;
  return Inp_StartFallback();
}

void ShutdownInput(void) {
  if (!Inp_Initialized()) return;
  if (Inp_UsesDirectInput()) {
    WriteLog("DirectInput 関連の終了処理... 完了\n");
    InpSys_EndDirectInput();
  } else {
    WriteLog("入力関連の終了処理... 完了\n");
  }
  Inp_ClearState();
}

void ReacquireInputDevices(void) {
  if (Inp_UsesDirectInput()) InpSys_Reacquire(WindowState.Active);
}

/* ---- reads -------------------------------------------------------------- */
/* The pump may run the window procedure, and a display rebuild there ends
 * DirectInput: after pumping, a read goes on only if the device is still
 * there. */
static int Inp_PumpKeeps(void **device) { return PumpMessages() == 0 && *device != NULL; }

static int Inp_OnMainThread(void) {
  return WindowState.MainWindow != NULL && Sys_CurrentThreadId() == WindowState.MainThreadId;
}

static int Inp_UpdateKeysDirect(void) {
  InputStateRecord *s = &InputState;
  uint32_t now = Sys_Milliseconds();
  int signalled = InpSys_EventIsSet(s->KeyboardEvent);
  if (now != s->LastKeyboardRead || signalled) {
    if (!Inp_PumpKeeps(&s->Keyboard)) return 0;
    if (InpSys_ReadKeyboard(s->KeyState) < 0 &&
        (InpSys_AcquireKeyboard() < 0 || InpSys_ReadKeyboard(s->KeyState) < 0))
      return 0;
    s->LastKeyboardRead = now;
    if (signalled) InpSys_ResetEvent(s->KeyboardEvent);
  }
  /* GetKeyboardState reports the calling thread's view, which only the
   * game's thread keeps up to date. */
  uint8_t vk[KEY_STATE_SIZE];
  if (Inp_OnMainThread() && InpSys_VirtualKeyState(vk) == 0)
    Inp_ApplyVirtualKeys(vk, s->KeyState, INP_MAP_FIRST_PART);
  return 1;
}

static int Inp_UpdateKeysFallback(void) {
  InputStateRecord *s = &InputState;
  uint32_t now = Sys_Milliseconds();
  if (now == s->LastKeyboardRead) return 1;
  s->LastKeyboardRead = now;
  uint8_t vk[KEY_STATE_SIZE];
  if (PumpMessages() == 0 && InpSys_VirtualKeyState(vk) == 0)
    Inp_ApplyVirtualKeys(vk, s->KeyState, INP_MAP_BOTH_PARTS);
  return 1;
}

int UpdateKeyState(void) {
  if (InputState.Keyboard) return Inp_UpdateKeysDirect();
  if (InputState.NoDirectInput && Inp_Initialized()) return Inp_UpdateKeysFallback();
  return 0;
}

static int Inp_UpdatePadDirect(int pad) {
  PadRecord *p = &InputState.Pads[pad];
  uint32_t now = Sys_Milliseconds();
  int signalled = InpSys_EventIsSet(p->Event);
  if (now == p->LastReadTime && !signalled) return 0;
  PadJoyState state;
  if (InpSys_ReadPad(pad, &state) < 0) {
    if (!Inp_PumpKeeps(&p->Device)) return -1;
    InpSys_AcquirePad(pad);
    if (!Inp_PumpKeeps(&p->Device) || InpSys_ReadPad(pad, &state) < 0) return -1;
  }
  p->State = state;
  p->LastReadTime = now;
  if (signalled) InpSys_ResetEvent(p->Event);
  return 0;
}

static int Inp_UpdatePadFallback(int pad) {
  PadRecord *p = &InputState.Pads[pad];
  uint32_t now = Sys_Milliseconds();
  if (now == p->LastReadTime) return 0;
  p->LastReadTime = now;
  JoyRawState raw;
  if (InpSys_ReadJoystick(pad, &raw) < 0)
    memset(&p->State, 0, sizeof(p->State));
  else
    Inp_PadStateFromRaw(&raw, p->HasZAndR, &p->State);
  return 0;
}

int UpdatePadState(int pad) {
  if (pad < 0 || pad >= MAX_PADS || pad >= InputState.PadCount) return -1;
  if (Inp_UsesDirectInput()) return InputState.Pads[pad].Device ? Inp_UpdatePadDirect(pad) : -1;
  if (Inp_Initialized()) return Inp_UpdatePadFallback(pad);
  return -1;
}

/* ---- bit sets ----------------------------------------------------------- */
/* Public input functions start input themselves when it is not running
 * (after a display rebuild ended it, say), except after the engine has asked
 * its window to close. DirectInput needs the main window, so without one
 * (before start-up) nothing is started and nothing reads as down. */
static int Inp_StartLazily(void) {
  if (Inp_Initialized() || WindowState.ClosePosted || !WindowState.MainWindow) return 0;
  return InitializeInput();
}

int GetPadInputBits(int padType) {
  WaitWhileInactive();
  Inp_StartLazily();
  int withKeyboard = (padType & PAD_TYPE_KEYBOARD) != 0;
  int n = (padType & ~PAD_TYPE_KEYBOARD) - 1;
  int count = InputState.PadCount;
  if ((n < -1 || n >= count) && count > 0 && !withKeyboard) return 0;
  int bits = 0;
  /* Only pads 1..count have records; other numbers read no pad. */
  if (n >= 0 && n < count) {
    UpdatePadState(n); /* a failed read leaves the last state */
    bits = Inp_PadBits(&InputState.Pads[n].State);
  }
  if (withKeyboard) {
    UpdateKeyState();
    bits |= Inp_KeyboardPadBits(InputState.KeyState);
  }
  return bits;
}

/* ---- public functions --------------------------------------------------- */
int Inp_IsKeyDown(int keyCode) {
  WaitWhileInactive();
  Inp_StartLazily();
  if (!Inp_Initialized()) return 0;
  if (keyCode < 0 || keyCode >= KEY_STATE_SIZE) return 0;
  UpdateKeyState();
  return (InputState.KeyState[keyCode] & KEY_DOWN_BIT) ? 1 : 0;
}

int Inp_GetMouseButtons(void) {
  if (InputState.Mouse) {
    uint8_t buttons[MOUSE_BUTTON_COUNT];
    return InpSys_ReadMouse(buttons) == 0 ? Inp_MouseBits(buttons) : 0;
  }
  uint8_t vk[KEY_STATE_SIZE];
  return InpSys_VirtualKeyState(vk) == 0 ? Inp_VirtualKeyMouseBits(vk) : 0;
}

int Inp_CheckAnyInput(int flags) {
  WaitWhileInactive();
  Inp_StartLazily();
  /* Flag 2 (joypads) is not consulted: the pads go with the keyboard. */
  if (flags & 1) {
    UpdateKeyState();
    int code = Inp_LowestKeyDown(InputState.KeyState);
    if (code >= 0) return code;
    for (int pad = 1; pad <= InputState.PadCount; pad++)
      if (GetPadInputBits(pad) != 0) return -1;
  }
  if ((flags & 4) && Inp_GetMouseButtons() != 0) return -1;
  return 0;
}

void Inp_GetMousePosition(int *x, int *y) {
  int cx, cy, px, py;
  InpSys_CursorPosition(&cx, &cy);
  Inp_CursorToClient(cx, cy, WindowState.ClientRect, WindowState.WindowScale, WindowModeFlag, &px,
                     &py);
  if (x) *x = px;
  if (y) *y = py;
}

/* ---- frame edges -------------------------------------------------------- */
/* The tables are taken once per frame, at its end, so a press the game's
 * loop polls for is seen in exactly one frame however often it asks, and a
 * press that happens while the game is busy between two reads is not lost. */
void Inp_EndFrame(void) {
  InputStateRecord *s = &InputState;
  memcpy(s->PreviousFrameKeys, s->FrameKeys, KEY_STATE_SIZE);
  s->PreviousFrameMouse = s->FrameMouse;
  Inp_StartLazily();
  if (!Inp_Initialized()) {
    memset(s->FrameKeys, 0, KEY_STATE_SIZE);
    s->FrameMouse = 0;
    return;
  }
  UpdateKeyState();
  memcpy(s->FrameKeys, s->KeyState, KEY_STATE_SIZE);
  s->FrameMouse = Inp_GetMouseButtons();
}

int Inp_IsKeyPressed(int keyCode) {
  return Inp_KeyWentDown(InputState.PreviousFrameKeys, InputState.FrameKeys, keyCode);
}

int Inp_IsKeyReleased(int keyCode) {
  return Inp_KeyWentUp(InputState.PreviousFrameKeys, InputState.FrameKeys, keyCode);
}

int Inp_IsMouseButtonPressed(int bit) {
  return Inp_ButtonWentDown(InputState.PreviousFrameMouse, InputState.FrameMouse, bit);
}

int Inp_IsMouseButtonReleased(int bit) {
  return Inp_ButtonWentUp(InputState.PreviousFrameMouse, InputState.FrameMouse, bit);
}

/* ---- pads --------------------------------------------------------------- */
int Inp_GetPadCount(void) {
  Inp_StartLazily();
  if (Inp_UsesDirectInput()) return InputState.PadCount;
  return Inp_Initialized() ? InputState.PadsFound : 0;
}

int Inp_GetPadState(int pad, int *bits, int *x, int *y) {
  WaitWhileInactive();
  if (pad < 0 || pad >= Inp_GetPadCount()) return -1;
  UpdatePadState(pad); /* a failed read leaves the last state */
  const PadJoyState *state = &InputState.Pads[pad].State;
  if (bits) *bits = Inp_PadBits(state);
  if (x) *x = state->X;
  if (y) *y = state->Y;
  return 0;
}

void InstallInputHooks(void) {
  WindowHooks.ReacquireInput = ReacquireInputDevices;
  WindowHooks.FrameEnded = Inp_EndFrame;
}
