/*
 * input.h - keyboard, mouse and joypad state.
 *
 * One record, InputState, holds everything the input subsystem knows. The
 * devices come from DirectInput 7, else DirectInput 8, else the plain Win32
 * calls (GetKeyboardState, joyGetPosEx); whichever fills it, the keyboard
 * is one 256-byte table indexed by DirectInput key codes (DIK_ values, bit 7
 * set = down) and a joypad is one DirectInput joystick state with its axes
 * in -1000..1000.
 *
 * input.cpp holds the public functions and the read pacing, input_map.cpp
 * the pure conversions (key tables, axis scaling, bit sets), input_wait.cpp
 * the waits built from public functions. The devices themselves live behind
 * input_sys.h (input_win32.cpp; input_posix.cpp has none).
 */
#ifndef ZEMLO_INPUT_INPUT_H
#define ZEMLO_INPUT_INPUT_H

#include <stdint.h>

/* ---- constants ---------------------------------------------------------- */
enum {
  KEY_STATE_SIZE = 256,   /* bytes of the key table, one per key code */
  MAX_PADS = 8,           /* joypads registered or polled */
  PAD_BUTTON_COUNT = 32,  /* button bytes of a joystick state */
  PAD_BIT_BUTTONS = 24,   /* buttons that have a bit in a pad input set */
  DEVICE_NAME_SIZE = 260, /* instance and product names */
  MOUSE_BUTTON_COUNT = 8, /* button bytes of the mouse state */
  AXIS_LIMIT = 1000,      /* axes run from -AXIS_LIMIT to AXIS_LIMIT */
  AXIS_DEAD_ZONE = 2500,  /* DirectInput dead zone: 25 % in 1/10000 */
  KEYBOARD_BUFFER_SIZE = 100,
  PAD_TYPE_KEYBOARD = 0x1000, /* GetPadInputBits: merge the keyboard */
  KEY_DOWN_BIT = 0x80
};

/* Key codes with a name in the engine. */
enum { KEY_ESCAPE = 0x01, KEY_CAPSLOCK = 0x3A, KEY_KANA = 0x70, KEY_KANJI = 0x94 };

/* Bits of a pad input set. */
enum {
  PAD_BIT_DOWN = 0x1,
  PAD_BIT_LEFT = 0x2,
  PAD_BIT_RIGHT = 0x4,
  PAD_BIT_UP = 0x8,
  PAD_BIT_BUTTON0 = 0x10
};

/* The DirectInput joystick state (DIJOYSTATE), byte for byte. */
struct PadJoyState {
  int32_t X, Y, Z, Rx, Ry, Rz;
  int32_t Slider[2];
  uint32_t Pov[4];
  uint8_t Buttons[PAD_BUTTON_COUNT];
};
static_assert(sizeof(PadJoyState) == 80, "DIJOYSTATE is 80 bytes");

/* What joyGetPosEx reports: axes 0..65535 and a button mask. */
struct JoyRawState {
  uint32_t X, Y, Z, R;
  uint32_t ButtonMask;
};

/* ---- state -------------------------------------------------------------- */
struct PadRecord {
  void *Device; /* DirectInput device (DirectInput mode) */
  void *SineEffect, *ConstantEffect;
  void *Event; /* notification event, manual reset */
  PadJoyState State;
  uint32_t LastReadTime;
  int HasZAndR; /* fallback: the joystick has both a Z and an R axis */
  char InstanceName[DEVICE_NAME_SIZE];
  char ProductName[DEVICE_NAME_SIZE];
  int VibrationPower; /* 0 throughout this system: no effect is started */
  int VibrationDuration;
  int VibrationElapsed;
  uint32_t VibrationLastTime;
};

struct InputStateRecord {
  void *DirectInput; /* null before start-up; INPUT_FALLBACK_MARKER in the fallback */
  int Version8;      /* 1 when the DirectInput 8 interface is in use */
  int NoDirectInput; /* 1 once the fallback is in use; survives shut-down */
  void *Keyboard;
  void *KeyboardEvent;
  uint32_t LastKeyboardRead;
  void *Mouse;
  uint8_t KeyState[KEY_STATE_SIZE];
  int PadCount;
  int PadsFound; /* fallback: joysticks found at start-up (all ids are polled) */
  PadRecord Pads[MAX_PADS];

  /* The key table and mouse-button bits taken at the end of the last frame
   * and of the frame before it: a key or button whose state differs between
   * the two went down or up in the last frame. */
  uint8_t FrameKeys[KEY_STATE_SIZE];
  uint8_t PreviousFrameKeys[KEY_STATE_SIZE];
  int FrameMouse, PreviousFrameMouse;
};

/* Stands in the DirectInput object's place while the fallback is in use. */
#define INPUT_FALLBACK_MARKER ((void *)(uintptr_t)-1)

extern InputStateRecord InputState;

/* ---- subsystem (input.cpp) ---------------------------------------------- */
/* 0, also in the fallback; 1 when the keyboard event could not be set up.
 * Fatal device errors end the process. */
int InitializeInput(void);
void ShutdownInput(void);
/* Called by the window procedure whenever the activation changes. */
void ReacquireInputDevices(void);
/* Fills the window's hook into input. */
void InstallInputHooks(void);
int UpdateKeyState(void);    /* 1 when the key table was refreshed, else 0 */
int UpdatePadState(int pad); /* pad index 0..7; 0, or -1 */
int GetPadInputBits(int padType);
/* What the public input calls read: 1 while the scan code is down, the
 * mouse-button bits, the first pressed device in the 1/2/4 flags (a scan
 * code, -1 for a pad or mouse button, 0 for none), the cursor in screen
 * pixels. */
int Inp_IsKeyDown(int keyCode);
int Inp_GetMouseButtons(void);
int Inp_CheckAnyInput(int deviceFlags);
void Inp_GetMousePosition(int *x, int *y);
/* The frame edges: 1 when the key (0-255) or mouse button (one bit of
 * GetMouseButtons) went down (pressed) or up (released) between the last
 * two frame ends, else 0 (also for codes and bits outside those ranges). */
int Inp_IsKeyPressed(int keyCode);
int Inp_IsKeyReleased(int keyCode);
int Inp_IsMouseButtonPressed(int bit);
int Inp_IsMouseButtonReleased(int bit);
/* End of a frame (the window's FrameEnded hook): the frame tables move on
 * by one and the current key table and mouse buttons are taken. */
void Inp_EndFrame(void);
/* Pads the game can read: those DirectInput registered, or in the fallback
 * the joysticks found at start-up; 0 before start-up. */
int Inp_GetPadCount(void);
/* Pad 0..count-1: its pad input set (directions and buttons 0-23, as
 * GetPadInputBits) and its X and Y axes (-AXIS_LIMIT..AXIS_LIMIT, dead zone
 * applied) into the non-null pointers; 0, or -1 for another pad number. */
int Inp_GetPadState(int pad, int *bits, int *x, int *y);

/* ---- pure conversions (input_map.cpp) ----------------------------------- */
/* joyGetPosEx axis value 0..65535 -> -1000..1000 with the 25 % dead zone. */
int Inp_ScaleJoyAxis(uint32_t raw);
/* Fallback joystick reading -> joystick state. */
void Inp_PadStateFromRaw(const JoyRawState *raw, int hasZAndR, PadJoyState *out);
/* Win32 key states (GetKeyboardState, by virtual key) into the key table.
 * The first part of the map covers the keys that follow the Win32 state
 * even in DirectInput mode; the fallback uses both parts. */
enum { INP_MAP_FIRST_PART = 1, INP_MAP_BOTH_PARTS = 2 };
void Inp_ApplyVirtualKeys(const uint8_t vkState[KEY_STATE_SIZE], uint8_t keys[KEY_STATE_SIZE],
                          int parts);
/* Directions and buttons 0..23 of a joystick state as a pad input set. */
int Inp_PadBits(const PadJoyState *state);
/* The keyboard keys that stand for pad directions and buttons. */
int Inp_KeyboardPadBits(const uint8_t keys[KEY_STATE_SIZE]);
/* Lowest key code that is down, Caps Lock, Kana and Kanji aside; -1 if none. */
int Inp_LowestKeyDown(const uint8_t keys[KEY_STATE_SIZE]);
/* Edges between two key tables: 1 when the key is down in `now` and not in
 * `before` (went down), or the other way round (went up); 0 for key codes
 * outside the table. */
int Inp_KeyWentDown(const uint8_t before[KEY_STATE_SIZE], const uint8_t now[KEY_STATE_SIZE],
                    int keyCode);
int Inp_KeyWentUp(const uint8_t before[KEY_STATE_SIZE], const uint8_t now[KEY_STATE_SIZE],
                  int keyCode);
/* The same for one mouse-button bit (a single bit of the low 8); 0 for any
 * other value. */
int Inp_ButtonWentDown(int before, int now, int bit);
int Inp_ButtonWentUp(int before, int now, int bit);
/* Bit n for each of the 8 mouse button bytes with bit 7 set. */
int Inp_MouseBits(const uint8_t buttons[MOUSE_BUTTON_COUNT]);
/* Fallback mouse bits from the virtual keys 1, 2 and 4. */
int Inp_VirtualKeyMouseBits(const uint8_t vkState[KEY_STATE_SIZE]);
/* Cursor position (desktop) -> engine coordinates. */
void Inp_CursorToClient(int cursorX, int cursorY, const int clientRect[4], double scale,
                        int windowMode, int *x, int *y);

#endif
