/* The pure input conversions: axis scaling with its dead zone, pad and
 * mouse bit sets, the virtual-key map and the public key names over it,
 * the frame edges and the cursor scaling. */
#include <doctest/doctest.h>

#include <limits.h>
#include <string.h>

#include <initializer_list>

#include "input/input.h"
#include "zemlo.h"

// Inp_ScaleJoyAxis maps a raw reading of 0 to 65535 onto -1000 to 1000, with 24576 to 40960 as the
// dead zone that reads 0. Each side is scaled by its own length, so both ends reach full
// deflection even though the upper side is one step shorter.
TEST_CASE("joystick axis scaling: ends, dead zone and truncation toward zero") {
  // Worked rows: 16384 lies 8192 below the dead zone, and 8192 * 1000 / 24576 = 333.3, giving
  // -333. Above it, 40985 is 25 steps out, and 25 * 1000 / 24575 = 1.02, giving 1. At 40961 the
  // single step gives 0.04, which truncates to 0, so the output stays 0 a little past the dead
  // zone's edge. The upper divisor has to be 24575: with 24576 the raw value 65535 would stop at
  // 999.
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

// Inp_PadStateFromRaw runs each axis through the same scaling and spreads the button mask into one
// byte per button, 0x80 for pressed. Its second argument says whether the joystick has both Z and
// R; R lands in Rz.
TEST_CASE("fallback joystick state: Z and R only with both axes, 24 buttons") {
  JoyRawState raw = {0, 65535, 0, 65535, 0xFFFFFFFFu};
  // Left uninitialised, so the checks for 0 below hold only if the function itself writes those
  // fields, including the ones a joystick lacks.
  PadJoyState s;
  Inp_PadStateFromRaw(&raw, 0, &s);
  CHECK(s.X == -1000);
  CHECK(s.Y == 1000);
  // Raw Z is 0 here, which would scale to -1000. Without the flag the axis must read as centred
  // instead, or a pad lacking it would seem pushed to one end.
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

// Inp_PadBits packs a state into one int: down 0x1, left 0x2, right 0x4, up 0x8, then button n as
// 0x10 << n, so button 23 ends at bit 27. Positive Y is down.
TEST_CASE("pad bits from a joystick state") {
  // An axis value of 1 or -1 is enough for a direction, because the dead zone has already been
  // taken out by the scaling. Two axes combine: X = -5 and Y = -5 give left 0x2 and up 0x8,
  // together 0xA.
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
    // Zeroed for each row, so buttons set by one case cannot leak into the next.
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

// Inp_KeyboardPadBits turns the key table into the same bit layout as a pad, so that the two can
// be merged with a plain OR.
TEST_CASE("keyboard keys merged as pad bits") {
  // The arrow keys and the keypad's 2, 4, 6 and 8 share the direction bits: 0xD0 and 0x50 both
  // give down, 0x1. The last two rows are keys with no pad bit and must add nothing.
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
  // Several keys held together must OR their bits: up 0x8, left 0x2 and Space 0x2000.
  keys[0xC8] = keys[0xCB] = keys[0x39] = 0x80;
  CHECK(Inp_KeyboardPadBits(keys) == (0x8 | 0x2 | 0x2000));
}

// Inp_LowestKeyDown returns the smallest key code that is down, or -1 when there is none. The
// three skipped keys can stay down in the table without anyone pressing them, so counting them
// would make an "any key" test fire on its own.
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
  // The last code of the table must be scanned too. The two lower keys are released first, since
  // either would be returned ahead of 0xFF.
  keys[0xFF] = 0x80;
  keys[0x39] = keys[0xC8] = 0;
  CHECK(Inp_LowestKeyDown(keys) == 0xFF);
}

TEST_CASE("mouse bits: DirectInput buttons and the fallback's virtual keys") {
  // Button i gives bit i when its byte has bit 7 set: indices 0, 2 and 7 give 0x1, 0x4 and 0x80,
  // while the 0x7F at index 3 counts as up.
  uint8_t buttons[MOUSE_BUTTON_COUNT] = {0x80, 0, 0x80, 0x7F, 0, 0, 0, 0x80};
  CHECK(Inp_MouseBits(buttons) == (0x1 | 0x4 | 0x80));
  // In Win32 the left, right and middle buttons are virtual keys 1, 2 and 4, with VK_CANCEL at 3
  // in between. The bits therefore can't be had by shifting with the virtual key's number: key 4
  // has to give 0x4, not 0x8.
  uint8_t vk[KEY_STATE_SIZE] = {};
  vk[1] = 0x80;
  vk[4] = 0x81;
  vk[3] = 0x80; /* VK_CANCEL is no button */
  CHECK(Inp_VirtualKeyMouseBits(vk) == (0x1 | 0x4));
  vk[2] = 0x80;
  CHECK(Inp_VirtualKeyMouseBits(vk) == 0x7);
}

// Inp_ApplyVirtualKeys rewrites a key table from Win32 virtual keys. With INP_MAP_BOTH_PARTS it
// fills the whole table; with INP_MAP_FIRST_PART it touches only a subset, for use over a table
// that already holds other readings.
TEST_CASE("virtual keys into the key table") {
  // bothPartsOnly is 1 for keys that the first part alone must leave as they were, such as the
  // shifts, F1 and Caps Lock.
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
    // Every key starts as down, so the count below comes to 1 only if the map also clears all keys
    // that have no virtual key pressed.
    memset(keys, 0x80, sizeof(keys));
    Inp_ApplyVirtualKeys(vk, keys, INP_MAP_BOTH_PARTS);
    CHECK(keys[c.code] == 0x80);
    int down = 0;
    for (int i = 0; i < KEY_STATE_SIZE; i++) down += keys[i] != 0;
    /* Enter is both the main and the keypad Enter in the fallback. */
    CHECK(down == (c.vk == 13 ? 2 : 1));

    /* The first part alone overwrites its own keys and leaves the rest. */
    uint8_t direct[KEY_STATE_SIZE] = {};
    // 0x40 is a marker the map does not write here: it turns into 0x80 if the first part owns this
    // key and survives if it does not.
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

// Inp_CursorToClient subtracts the client area's left and top edge, then divides by the scale, in
// window mode only. Points left of or above the client area come out negative and are not clamped.
TEST_CASE("cursor position into engine coordinates") {
  // Left, top, right and bottom in screen coordinates. At scale 2 the cursor at 485, 355 is 101,
  // 51 inside, halved to 50.5, 25.5 and cut to 50, 25. At 381 the offset -3 gives -1.5 and then
  // -1, where rounding down would give -2. A scale of 0 acts as 1, and with windowMode 0 the
  // position passes through unchanged whatever the scale.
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

// Checks the public key constants in both directions: each named key is filled by its virtual key,
// and no key the map fills lacks a name.
TEST_CASE("every ZEMLO_KEY_ constant is the key its Win32 key fills") {
  /* Win32 virtual keys by name, so that the pairs below read as keyboards
   * do and a constant with the wrong number shows up. */
  enum {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_NUMPAD0 = 96,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,
    VK_SCROLL = 145,
    VK_LSHIFT = 160,
    VK_RSHIFT = 161,
    VK_LCONTROL = 162,
    VK_RCONTROL = 163,
    VK_LMENU = 164,
    VK_RMENU = 165,
    // The VK_OEM_ keys are paired by the Japanese keyboard layout, so VK_OEM_PLUS is the semicolon
    // key and VK_OEM_1 the colon key. On a US layout the names would not match.
    VK_OEM_1 = 186,
    VK_OEM_PLUS = 187,
    VK_OEM_COMMA = 188,
    VK_OEM_MINUS = 189,
    VK_OEM_PERIOD = 190,
    VK_OEM_2 = 191,
    VK_OEM_3 = 192,
    VK_OEM_4 = 219,
    VK_OEM_5 = 220,
    VK_OEM_6 = 221,
    VK_OEM_102 = 226
  };
  struct {
    int vk, key;
  } pairs[] = {{'A', ZEMLO_KEY_A},
               {'B', ZEMLO_KEY_B},
               {'C', ZEMLO_KEY_C},
               {'D', ZEMLO_KEY_D},
               {'E', ZEMLO_KEY_E},
               {'F', ZEMLO_KEY_F},
               {'G', ZEMLO_KEY_G},
               {'H', ZEMLO_KEY_H},
               {'I', ZEMLO_KEY_I},
               {'J', ZEMLO_KEY_J},
               {'K', ZEMLO_KEY_K},
               {'L', ZEMLO_KEY_L},
               {'M', ZEMLO_KEY_M},
               {'N', ZEMLO_KEY_N},
               {'O', ZEMLO_KEY_O},
               {'P', ZEMLO_KEY_P},
               {'Q', ZEMLO_KEY_Q},
               {'R', ZEMLO_KEY_R},
               {'S', ZEMLO_KEY_S},
               {'T', ZEMLO_KEY_T},
               {'U', ZEMLO_KEY_U},
               {'V', ZEMLO_KEY_V},
               {'W', ZEMLO_KEY_W},
               {'X', ZEMLO_KEY_X},
               {'Y', ZEMLO_KEY_Y},
               {'Z', ZEMLO_KEY_Z},
               {'0', ZEMLO_KEY_0},
               {'1', ZEMLO_KEY_1},
               {'2', ZEMLO_KEY_2},
               {'3', ZEMLO_KEY_3},
               {'4', ZEMLO_KEY_4},
               {'5', ZEMLO_KEY_5},
               {'6', ZEMLO_KEY_6},
               {'7', ZEMLO_KEY_7},
               {'8', ZEMLO_KEY_8},
               {'9', ZEMLO_KEY_9},
               {VK_F1, ZEMLO_KEY_F1},
               {VK_F1 + 1, ZEMLO_KEY_F2},
               {VK_F1 + 2, ZEMLO_KEY_F3},
               {VK_F1 + 3, ZEMLO_KEY_F4},
               {VK_F1 + 4, ZEMLO_KEY_F5},
               {VK_F1 + 5, ZEMLO_KEY_F6},
               {VK_F1 + 6, ZEMLO_KEY_F7},
               {VK_F1 + 7, ZEMLO_KEY_F8},
               {VK_F1 + 8, ZEMLO_KEY_F9},
               {VK_F1 + 9, ZEMLO_KEY_F10},
               {VK_F1 + 10, ZEMLO_KEY_F11},
               {VK_F1 + 11, ZEMLO_KEY_F12},
               {VK_LSHIFT, ZEMLO_KEY_LSHIFT},
               {VK_RSHIFT, ZEMLO_KEY_RSHIFT},
               {VK_LCONTROL, ZEMLO_KEY_LCONTROL},
               {VK_RCONTROL, ZEMLO_KEY_RCONTROL},
               {VK_LMENU, ZEMLO_KEY_LALT},
               {VK_RMENU, ZEMLO_KEY_RALT},
               {VK_CAPITAL, ZEMLO_KEY_CAPSLOCK},
               {VK_SCROLL, ZEMLO_KEY_SCROLLLOCK},
               {VK_PAUSE, ZEMLO_KEY_PAUSE},
               {VK_UP, ZEMLO_KEY_UP},
               {VK_DOWN, ZEMLO_KEY_DOWN},
               {VK_LEFT, ZEMLO_KEY_LEFT},
               {VK_RIGHT, ZEMLO_KEY_RIGHT},
               {VK_HOME, ZEMLO_KEY_HOME},
               {VK_END, ZEMLO_KEY_END},
               {VK_PRIOR, ZEMLO_KEY_PAGEUP},
               {VK_NEXT, ZEMLO_KEY_PAGEDOWN},
               {VK_INSERT, ZEMLO_KEY_INSERT},
               {VK_DELETE, ZEMLO_KEY_DELETE},
               {VK_NUMPAD0, ZEMLO_KEY_NUMPAD0},
               {VK_NUMPAD0 + 1, ZEMLO_KEY_NUMPAD1},
               {VK_NUMPAD0 + 2, ZEMLO_KEY_NUMPAD2},
               {VK_NUMPAD0 + 3, ZEMLO_KEY_NUMPAD3},
               {VK_NUMPAD0 + 4, ZEMLO_KEY_NUMPAD4},
               {VK_NUMPAD0 + 5, ZEMLO_KEY_NUMPAD5},
               {VK_NUMPAD0 + 6, ZEMLO_KEY_NUMPAD6},
               {VK_NUMPAD0 + 7, ZEMLO_KEY_NUMPAD7},
               {VK_NUMPAD0 + 8, ZEMLO_KEY_NUMPAD8},
               {VK_NUMPAD0 + 9, ZEMLO_KEY_NUMPAD9},
               {VK_MULTIPLY, ZEMLO_KEY_NUMPAD_MULTIPLY},
               {VK_ADD, ZEMLO_KEY_NUMPAD_ADD},
               {VK_SUBTRACT, ZEMLO_KEY_NUMPAD_SUBTRACT},
               {VK_DECIMAL, ZEMLO_KEY_NUMPAD_DECIMAL},
               {VK_DIVIDE, ZEMLO_KEY_NUMPAD_DIVIDE},
               {VK_ESCAPE, ZEMLO_KEY_ESCAPE},
               {VK_SPACE, ZEMLO_KEY_SPACE},
               {VK_BACK, ZEMLO_KEY_BACKSPACE},
               {VK_TAB, ZEMLO_KEY_TAB},
               {VK_OEM_MINUS, ZEMLO_KEY_MINUS},
               {VK_OEM_PLUS, ZEMLO_KEY_SEMICOLON},
               {VK_OEM_1, ZEMLO_KEY_COLON},
               {VK_OEM_4, ZEMLO_KEY_LBRACKET},
               {VK_OEM_6, ZEMLO_KEY_RBRACKET},
               {VK_OEM_3, ZEMLO_KEY_AT},
               {VK_OEM_102, ZEMLO_KEY_BACKSLASH},
               {VK_OEM_5, ZEMLO_KEY_YEN},
               {VK_OEM_COMMA, ZEMLO_KEY_COMMA},
               {VK_OEM_PERIOD, ZEMLO_KEY_PERIOD},
               {VK_OEM_2, ZEMLO_KEY_SLASH}};
  // Indexed by key code; it gathers the keys covered by the pairs and by Return for the
  // completeness check at the end.
  uint8_t named[KEY_STATE_SIZE] = {};
  for (auto p : pairs) {
    CAPTURE(p.vk);
    // keys needs no initial value because mapping both parts writes the whole table.
    uint8_t vk[KEY_STATE_SIZE] = {}, keys[KEY_STATE_SIZE];
    vk[p.vk] = KEY_DOWN_BIT;
    Inp_ApplyVirtualKeys(vk, keys, INP_MAP_BOTH_PARTS);
    CHECK(keys[p.key] == KEY_DOWN_BIT);
    named[p.key] = 1;
  }
  /* Return fills both Enter keys. */
  uint8_t vk[KEY_STATE_SIZE] = {}, keys[KEY_STATE_SIZE];
  // Return is kept out of the pairs because it is the one virtual key here that has to fill two
  // keys.
  vk[VK_RETURN] = KEY_DOWN_BIT;
  Inp_ApplyVirtualKeys(vk, keys, INP_MAP_BOTH_PARTS);
  CHECK(keys[ZEMLO_KEY_RETURN] == KEY_DOWN_BIT);
  CHECK(keys[ZEMLO_KEY_NUMPAD_ENTER] == KEY_DOWN_BIT);
  named[ZEMLO_KEY_RETURN] = named[ZEMLO_KEY_NUMPAD_ENTER] = 1;

  /* No key of the map is left without a name: with every virtual key down,
   * every key the map fills is one of the named ones. */
  memset(vk, KEY_DOWN_BIT, sizeof(vk));
  Inp_ApplyVirtualKeys(vk, keys, INP_MAP_BOTH_PARTS);
  for (int code = 0; code < KEY_STATE_SIZE; code++) {
    CAPTURE(code);
    // Kana and Kanji are not marked in named, so this also requires that the map leaves both of
    // them up. A key newly added to the map fails here until it gets a constant and a pair above.
    if (keys[code]) CHECK(named[code]);
  }
  /* The input-mode keys the engine names itself. */
  CHECK(ZEMLO_KEY_KANA == KEY_KANA);
  CHECK(ZEMLO_KEY_KANJI == KEY_KANJI);
}

// The edge functions compare two snapshots, the earlier one first, and return 1 only for a change
// in the direction asked about. Holding a key or leaving it alone gives 0 from both.
TEST_CASE("key and mouse-button edges between two frames") {
  enum { UP = 0, DOWN = KEY_DOWN_BIT };
  struct {
    int before, now, pressed, released;
  } keys[] = {{UP, UP, 0, 0},
              {UP, DOWN, 1, 0},
              {DOWN, DOWN, 0, 0},
              {DOWN, UP, 0, 1},
              /* only bit 7 counts: DirectInput leaves other bits alone */
              {0x7F, DOWN, 1, 0},
              {DOWN, 0x01, 0, 1}};
  for (auto c : keys) {
    CAPTURE(c.before);
    CAPTURE(c.now);
    // The first and last codes of the table are tried along with an ordinary one, to catch a range
    // check that is off by one.
    for (int code : {0, ZEMLO_KEY_A, (int)KEY_STATE_SIZE - 1}) {
      uint8_t before[KEY_STATE_SIZE] = {}, now[KEY_STATE_SIZE] = {};
      before[code] = (uint8_t)c.before;
      now[code] = (uint8_t)c.now;
      CHECK(Inp_KeyWentDown(before, now, code) == c.pressed);
      CHECK(Inp_KeyWentUp(before, now, code) == c.released);
      /* A neighbour that did not change has no edge. */
      int other = code == 0 ? 1 : code - 1;
      CHECK(Inp_KeyWentDown(before, now, other) == 0);
      CHECK(Inp_KeyWentUp(before, now, other) == 0);
    }
  }
  // Every valid code would show an edge between these two tables, so a 0 can only come from
  // rejecting the code before the table is read.
  uint8_t down[KEY_STATE_SIZE], none[KEY_STATE_SIZE] = {};
  memset(down, DOWN, sizeof(down));
  for (int code : {-1, (int)KEY_STATE_SIZE, 100000}) {
    CAPTURE(code);
    CHECK(Inp_KeyWentDown(none, down, code) == 0);
    CHECK(Inp_KeyWentUp(down, none, code) == 0);
  }

  // The bit asked for must be exactly one of 0x1 to 0x80. In the rejected rows the buttons do
  // change, so 0 has to come from the check on the bit: 0x3 is two buttons, 0 is none, and 0x100
  // and INT_MIN are single bits outside the range. In the row 0x2, 0x3, 0x1 the first button goes
  // down while the second stays held, and the held one must not hide the edge.
  struct {
    int before, now, bit, pressed, released;
  } buttons[] = {{0, 1, 1, 1, 0},
                 {1, 1, 1, 0, 0},
                 {1, 0, 1, 0, 1},
                 {0x2, 0x3, 0x1, 1, 0},
                 {0x3, 0x1, 0x2, 0, 1},
                 {0x3, 0x1, 0x1, 0, 0},
                 {0, 0x80, 0x80, 1, 0},
                 {0x80, 0, 0x80, 0, 1},
                 /* not one button: never an edge */
                 {0, 0xFF, 0x3, 0, 0},
                 {0xFF, 0, 0x3, 0, 0},
                 {0, 0xFF, 0, 0, 0},
                 {0, -1, 0x100, 0, 0},
                 {0, -1, -1, 0, 0},
                 {0, -1, INT_MIN, 0, 0}};
  for (auto c : buttons) {
    CAPTURE(c.before);
    CAPTURE(c.now);
    CAPTURE(c.bit);
    CHECK(Inp_ButtonWentDown(c.before, c.now, c.bit) == c.pressed);
    CHECK(Inp_ButtonWentUp(c.before, c.now, c.bit) == c.released);
  }
}
