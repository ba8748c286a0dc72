/*
 * input_map.cpp - the pure conversions of the input subsystem: the virtual
 * key -> key code map, joystick axis scaling, and the bit sets of pads and
 * mouse buttons. Nothing here touches a device, so all of it is tested
 * natively.
 */
#include <string.h>

#include "input.h"

/* ---- virtual key -> key code -------------------------------------------- */
struct KeyPair {
  uint8_t VirtualKey, KeyCode;
};

/* Keys that follow the Win32 key state even when DirectInput reads the
 * keyboard: letters, digits, arrows, punctuation, the editing keys and the
 * numeric keypad. */
static const KeyPair kMapFirstPart[] = {
    {65, 30},   {66, 48},   {67, 46},  {68, 32},  {69, 18},   {70, 33},  {71, 34},  {72, 35},
    {73, 23},   {74, 36},   {75, 37},  {76, 38},  {77, 50},   {78, 49},  {79, 24},  {80, 25},
    {81, 16},   {82, 19},   {83, 31},  {84, 20},  {85, 22},   {86, 47},  {87, 17},  {88, 45},
    {89, 21},   {90, 44},   {48, 11},  {49, 2},   {50, 3},    {51, 4},   {52, 5},   {53, 6},
    {54, 7},    {55, 8},    {56, 9},   {57, 10},  {37, 203},  {38, 200}, {39, 205}, {40, 208},
    {187, 39},  {186, 146}, {219, 26}, {221, 27}, {192, 145}, {226, 43}, {188, 51}, {189, 12},
    {220, 125}, {190, 52},  {191, 53}, {46, 211}, {27, 1},    {32, 57},  {8, 14},   {9, 15},
    {13, 28},   {96, 82},   {97, 79},  {98, 80},  {99, 81},   {100, 75}, {101, 76}, {102, 77},
    {103, 71},  {104, 72},  {105, 73}, {106, 55}, {107, 78},  {109, 74}, {110, 83}, {111, 181}};

/* Keys only the fallback takes from Win32: keypad Enter, shifts, controls,
 * page keys, End, Home, Insert, Alts, the lock keys, Pause, F1-F12. */
static const KeyPair kMapSecondPart[] = {
    {13, 156}, {160, 42}, {161, 54}, {162, 29}, {163, 157}, {33, 201}, {34, 209},
    {35, 207}, {36, 199}, {45, 210}, {164, 56}, {165, 184}, {145, 70}, {20, 58},
    {19, 197}, {112, 59}, {113, 60}, {114, 61}, {115, 62},  {116, 63}, {117, 64},
    {118, 65}, {119, 66}, {120, 67}, {121, 68}, {122, 87},  {123, 88}};

enum {
  MAP_FIRST_COUNT = sizeof(kMapFirstPart) / sizeof(kMapFirstPart[0]),
  MAP_SECOND_COUNT = sizeof(kMapSecondPart) / sizeof(kMapSecondPart[0])
};

static void Inp_ApplyPairs(const KeyPair *pairs, int count, const uint8_t *vk, uint8_t *keys) {
  for (int i = 0; i < count; i++) keys[pairs[i].KeyCode] = vk[pairs[i].VirtualKey];
}

void Inp_ApplyVirtualKeys(const uint8_t vkState[KEY_STATE_SIZE], uint8_t keys[KEY_STATE_SIZE],
                          int parts) {
  if (parts == INP_MAP_BOTH_PARTS) {
    memset(keys, 0, KEY_STATE_SIZE);
    Inp_ApplyPairs(kMapSecondPart, MAP_SECOND_COUNT, vkState, keys);
  }
  Inp_ApplyPairs(kMapFirstPart, MAP_FIRST_COUNT, vkState, keys);
}

/* ---- joysticks ---------------------------------------------------------- */
enum {
  RAW_AXIS_MAX = 65535,
  RAW_AXIS_CENTRE = 32767,
  RAW_DEAD_LOW = 24576,  /* below: negative side */
  RAW_DEAD_HIGH = 40960, /* above: positive side */
  RAW_AXIS_SPAN = 24576  /* raw units from a dead-zone edge to an end */
};

int Inp_ScaleJoyAxis(uint32_t raw) {
  if (raw == 0) return -AXIS_LIMIT;
  if (raw == RAW_AXIS_CENTRE) return 0;
  if (raw >= RAW_AXIS_MAX) return AXIS_LIMIT;
  /* Integer division truncates toward zero, as the scale asks. */
  if (raw < RAW_DEAD_LOW) return ((int)raw - RAW_DEAD_LOW) * AXIS_LIMIT / RAW_AXIS_SPAN;
  if (raw > RAW_DEAD_HIGH) return ((int)raw - RAW_DEAD_HIGH) * AXIS_LIMIT / RAW_AXIS_SPAN;
  return 0;
}

void Inp_PadStateFromRaw(const JoyRawState *raw, int hasZAndR, PadJoyState *out) {
  memset(out, 0, sizeof(*out));
  out->X = Inp_ScaleJoyAxis(raw->X);
  out->Y = Inp_ScaleJoyAxis(raw->Y);
  if (hasZAndR) {
    out->Z = Inp_ScaleJoyAxis(raw->Z);
    out->Rz = Inp_ScaleJoyAxis(raw->R);
  }
  for (int b = 0; b < PAD_BIT_BUTTONS; b++)
    out->Buttons[b] = (raw->ButtonMask >> b) & 1 ? KEY_DOWN_BIT : 0;
}

int Inp_PadBits(const PadJoyState *state) {
  int bits = 0;
  if (state->Y > 0) bits |= PAD_BIT_DOWN;
  if (state->X < 0) bits |= PAD_BIT_LEFT;
  if (state->X > 0) bits |= PAD_BIT_RIGHT;
  if (state->Y < 0) bits |= PAD_BIT_UP;
  for (int b = 0; b < PAD_BIT_BUTTONS; b++)
    if (state->Buttons[b] & KEY_DOWN_BIT) bits |= PAD_BIT_BUTTON0 << b;
  return bits;
}

/* Keyboard stand-ins for the pad: directions on the arrows and the keypad,
 * the first ten buttons on Z X C A S D Q W Escape Space. */
static const struct {
  uint8_t Key;
  int Bit;
} kKeyboardPad[] = {{0x50, PAD_BIT_DOWN}, {0xD0, PAD_BIT_DOWN},  {0x4B, PAD_BIT_LEFT},
                    {0xCB, PAD_BIT_LEFT}, {0x4D, PAD_BIT_RIGHT}, {0xCD, PAD_BIT_RIGHT},
                    {0x48, PAD_BIT_UP},   {0xC8, PAD_BIT_UP},    {0x2C, 0x10},
                    {0x2D, 0x20},         {0x2E, 0x40},          {0x1E, 0x80},
                    {0x1F, 0x100},        {0x20, 0x200},         {0x10, 0x400},
                    {0x11, 0x800},        {0x01, 0x1000},        {0x39, 0x2000}};

int Inp_KeyboardPadBits(const uint8_t keys[KEY_STATE_SIZE]) {
  int bits = 0;
  for (const auto &k : kKeyboardPad)
    if (keys[k.Key] & KEY_DOWN_BIT) bits |= k.Bit;
  return bits;
}

/* ---- frame edges -------------------------------------------------------- */
static int Inp_KeyCodeOk(int keyCode) { return keyCode >= 0 && keyCode < KEY_STATE_SIZE; }

int Inp_KeyWentDown(const uint8_t before[KEY_STATE_SIZE], const uint8_t now[KEY_STATE_SIZE],
                    int keyCode) {
  if (!Inp_KeyCodeOk(keyCode)) return 0;
  return (now[keyCode] & KEY_DOWN_BIT) && !(before[keyCode] & KEY_DOWN_BIT);
}

int Inp_KeyWentUp(const uint8_t before[KEY_STATE_SIZE], const uint8_t now[KEY_STATE_SIZE],
                  int keyCode) {
  return Inp_KeyWentDown(now, before, keyCode);
}

/* One of the mouse state's 8 button bits, and no other bit with it. */
static int Inp_MouseBitOk(int bit) {
  return bit > 0 && bit < (1 << MOUSE_BUTTON_COUNT) && (bit & (bit - 1)) == 0;
}

int Inp_ButtonWentDown(int before, int now, int bit) {
  if (!Inp_MouseBitOk(bit)) return 0;
  return (now & bit) && !(before & bit);
}

int Inp_ButtonWentUp(int before, int now, int bit) { return Inp_ButtonWentDown(now, before, bit); }

/* ---- keys and mouse ----------------------------------------------------- */
int Inp_LowestKeyDown(const uint8_t keys[KEY_STATE_SIZE]) {
  for (int code = 0; code < KEY_STATE_SIZE; code++) {
    /* Lock and input-mode keys stay "down" while toggled on some systems. */
    if (code == KEY_CAPSLOCK || code == KEY_KANA || code == KEY_KANJI) continue;
    if (keys[code] & KEY_DOWN_BIT) return code;
  }
  return -1;
}

int Inp_MouseBits(const uint8_t buttons[MOUSE_BUTTON_COUNT]) {
  int bits = 0;
  for (int n = 0; n < MOUSE_BUTTON_COUNT; n++)
    if (buttons[n] & KEY_DOWN_BIT) bits |= 1 << n;
  return bits;
}

enum { VK_LEFT_BUTTON = 1, VK_RIGHT_BUTTON = 2, VK_MIDDLE_BUTTON = 4 };

int Inp_VirtualKeyMouseBits(const uint8_t vkState[KEY_STATE_SIZE]) {
  int bits = 0;
  if (vkState[VK_LEFT_BUTTON] & KEY_DOWN_BIT) bits |= 1;
  if (vkState[VK_RIGHT_BUTTON] & KEY_DOWN_BIT) bits |= 2;
  if (vkState[VK_MIDDLE_BUTTON] & KEY_DOWN_BIT) bits |= 4;
  return bits;
}

void Inp_CursorToClient(int cursorX, int cursorY, const int clientRect[4], double scale,
                        int windowMode, int *x, int *y) {
  if (!windowMode) {
    *x = cursorX;
    *y = cursorY;
    return;
  }
  if (scale <= 0) scale = 1.0; /* as the window is sized when no scale was set */
  *x = (int)((cursorX - clientRect[0]) / scale);
  *y = (int)((cursorY - clientRect[1]) / scale);
}
