/* The pure input conversions: axis scaling with its dead zone, pad and
 * mouse bit sets, the virtual-key map and the cursor scaling. */
#include <doctest/doctest.h>

#include <string.h>

#include "input/input.h"

TEST_CASE("joystick axis scaling: ends, dead zone and truncation toward zero") {
  struct {
    uint32_t raw;
    int scaled;
  } cases[] = {
      {0, -1000}, {1, -999},    {12288, -500}, {16384, -333}, {24575, 0},
      {24576, 0}, {32767, 0},   {32768, 0},    {40960, 0},    {40961, 0},
      {40985, 1}, {53248, 500}, {65534, 999},  {65535, 1000},
  };
  for (auto c : cases) {
    CAPTURE(c.raw);
    CHECK(Inp_ScaleJoyAxis(c.raw) == c.scaled);
  }
}

TEST_CASE("fallback joystick state: Z and R only with both axes, 24 buttons") {
  JoyRawState raw = {0, 65535, 0, 65535, 0xFFFFFFFFu};
  PadJoyState s;
  Inp_PadStateFromRaw(&raw, 0, &s);
  CHECK(s.X == -1000);
  CHECK(s.Y == 1000);
  CHECK(s.Z == 0);
  CHECK(s.Rz == 0);
  CHECK(s.Buttons[0] == 0x80);
  CHECK(s.Buttons[23] == 0x80);
  CHECK(s.Buttons[24] == 0); /* the mask's upper bits have no byte */
  Inp_PadStateFromRaw(&raw, 1, &s);
  CHECK(s.Z == -1000);
  CHECK(s.Rz == 1000);
  CHECK(s.Rx == 0);
}

TEST_CASE("pad bits from a joystick state") {
  struct {
    int x, y;
    int buttons[3]; /* indices of pressed buttons, -1 for none */
    int bits;
  } cases[] = {
      {0, 0, {-1, -1, -1}, 0},
      {0, 1, {-1, -1, -1}, 0x1},
      {-1, 0, {-1, -1, -1}, 0x2},
      {1000, 0, {-1, -1, -1}, 0x4},
      {0, -1000, {-1, -1, -1}, 0x8},
      {-5, -5, {-1, -1, -1}, 0xA},
      {0, 0, {0, 23, -1}, 0x10 | (0x10 << 23)},
      {0, 0, {24, 31, -1}, 0}, /* buttons beyond 23 have no bit */
  };
  for (auto &c : cases) {
    PadJoyState s = {};
    s.X = c.x;
    s.Y = c.y;
    for (int b : c.buttons)
      if (b >= 0) s.Buttons[b] = 0x80;
    CAPTURE(c.bits);
    CHECK(Inp_PadBits(&s) == c.bits);
  }
  PadJoyState low = {};
  low.Buttons[0] = 0x7F; /* only bit 7 means pressed */
  CHECK(Inp_PadBits(&low) == 0);
}

TEST_CASE("keyboard keys merged as pad bits") {
  struct {
    int key;
    int bit;
  } cases[] = {{0x50, 0x1},   {0xD0, 0x1},    {0x4B, 0x2},    {0xCB, 0x2},   {0x4D, 0x4},
               {0xCD, 0x4},   {0x48, 0x8},    {0xC8, 0x8},    {0x2C, 0x10},  {0x2D, 0x20},
               {0x2E, 0x40},  {0x1E, 0x80},   {0x1F, 0x100},  {0x20, 0x200}, {0x10, 0x400},
               {0x11, 0x800}, {0x01, 0x1000}, {0x39, 0x2000}, {0x1C, 0},     {0x2F, 0}};
  for (auto c : cases) {
    uint8_t keys[KEY_STATE_SIZE] = {};
    keys[c.key] = 0x80;
    CAPTURE(c.key);
    CHECK(Inp_KeyboardPadBits(keys) == c.bit);
  }
  uint8_t keys[KEY_STATE_SIZE] = {};
  keys[0xC8] = keys[0xCB] = keys[0x39] = 0x80;
  CHECK(Inp_KeyboardPadBits(keys) == (0x8 | 0x2 | 0x2000));
}

TEST_CASE("lowest key down skips Caps Lock, Kana and Kanji") {
  uint8_t keys[KEY_STATE_SIZE] = {};
  CHECK(Inp_LowestKeyDown(keys) == -1);
  keys[0x3A] = keys[0x70] = keys[0x94] = 0x80;
  CHECK(Inp_LowestKeyDown(keys) == -1);
  keys[0xC8] = 0x80;
  CHECK(Inp_LowestKeyDown(keys) == 0xC8);
  keys[0x39] = 0x80;
  CHECK(Inp_LowestKeyDown(keys) == 0x39);
  keys[0x01] = 0x01; /* toggle bit only: not down */
  CHECK(Inp_LowestKeyDown(keys) == 0x39);
  keys[0xFF] = 0x80;
  keys[0x39] = keys[0xC8] = 0;
  CHECK(Inp_LowestKeyDown(keys) == 0xFF);
}

TEST_CASE("mouse bits: DirectInput buttons and the fallback's virtual keys") {
  uint8_t buttons[MOUSE_BUTTON_COUNT] = {0x80, 0, 0x80, 0x7F, 0, 0, 0, 0x80};
  CHECK(Inp_MouseBits(buttons) == (0x1 | 0x4 | 0x80));
  uint8_t vk[KEY_STATE_SIZE] = {};
  vk[1] = 0x80;
  vk[4] = 0x81;
  vk[3] = 0x80; /* VK_CANCEL is no button */
  CHECK(Inp_VirtualKeyMouseBits(vk) == (0x1 | 0x4));
  vk[2] = 0x80;
  CHECK(Inp_VirtualKeyMouseBits(vk) == 0x7);
}

TEST_CASE("virtual keys into the key table") {
  struct {
    int vk, code, bothPartsOnly;
  } cases[] = {{27, 0x01, 0}, {65, 30, 0},  {90, 44, 0},   {48, 11, 0},  {37, 203, 0}, {40, 208, 0},
               {13, 28, 0},   {32, 57, 0},  {111, 181, 0}, {226, 43, 0}, {160, 42, 1}, {162, 29, 1},
               {112, 59, 1},  {123, 88, 1}, {20, 58, 1},   {33, 201, 1}, {165, 184, 1}};
  for (auto c : cases) {
    CAPTURE(c.vk);
    uint8_t vk[KEY_STATE_SIZE] = {};
    vk[c.vk] = 0x80;
    uint8_t keys[KEY_STATE_SIZE];
    memset(keys, 0x80, sizeof(keys));
    Inp_ApplyVirtualKeys(vk, keys, INP_MAP_BOTH_PARTS);
    CHECK(keys[c.code] == 0x80);
    int down = 0;
    for (int i = 0; i < KEY_STATE_SIZE; i++) down += keys[i] != 0;
    /* Enter is both the main and the keypad Enter in the fallback. */
    CHECK(down == (c.vk == 13 ? 2 : 1));

    /* The first part alone overwrites its own keys and leaves the rest. */
    uint8_t direct[KEY_STATE_SIZE] = {};
    direct[c.code] = 0x40;
    Inp_ApplyVirtualKeys(vk, direct, INP_MAP_FIRST_PART);
    CHECK(direct[c.code] == (c.bothPartsOnly ? 0x40 : 0x80));
  }
  /* The first part also clears keys Win32 reports as up. */
  uint8_t vk[KEY_STATE_SIZE] = {};
  uint8_t keys[KEY_STATE_SIZE] = {};
  keys[0x01] = keys[0x2A] = 0x80;
  Inp_ApplyVirtualKeys(vk, keys, INP_MAP_FIRST_PART);
  CHECK(keys[0x01] == 0);
  CHECK(keys[0x2A] == 0x80); /* left shift follows DirectInput */
}

TEST_CASE("cursor position into engine coordinates") {
  const int client[4] = {384, 304, 640, 464};
  struct {
    int cx, cy;
    double scale;
    int windowMode, x, y;
  } cases[] = {
      {484, 354, 1.0, 1, 100, 50},  {384, 304, 1.0, 1, 0, 0},   {383, 303, 1.0, 1, -1, -1},
      {485, 355, 2.0, 1, 50, 25},   {486, 355, 2.0, 1, 51, 25}, {484, 354, 0.0, 1, 100, 50},
      {484, 354, 1.5, 0, 484, 354}, {381, 302, 2.0, 1, -1, -1}, /* trunc toward zero */
  };
  for (auto c : cases) {
    int x, y;
    Inp_CursorToClient(c.cx, c.cy, client, c.scale, c.windowMode, &x, &y);
    CAPTURE(c.cx);
    CAPTURE(c.scale);
    CHECK(x == c.x);
    CHECK(y == c.y);
  }
}
