/*
 * api_constants_win32.cpp - the keyboard codes of zemlo.h against the
 * system's: the engine's key table is indexed by DirectInput key codes
 * (DIK_), under DirectInput and under its fall-back alike, so every
 * ZEMLO_KEY_ constant is the DIK_ code of its key.
 */
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include "zemlo.h"

// DIK_ codes follow the key's place on the board, not its character: DIK_1 is 2 and DIK_9 is 10,
// while DIK_0 sits to the right of 9 and is 11. A digit's code is therefore not the digit itself,
// and the digit 0 needs its own case in a loop over the digits.
static_assert(ZEMLO_KEY_ESCAPE == DIK_ESCAPE && ZEMLO_KEY_1 == DIK_1 && ZEMLO_KEY_2 == DIK_2 &&
                  ZEMLO_KEY_3 == DIK_3 && ZEMLO_KEY_4 == DIK_4 && ZEMLO_KEY_5 == DIK_5 &&
                  ZEMLO_KEY_6 == DIK_6 && ZEMLO_KEY_7 == DIK_7 && ZEMLO_KEY_8 == DIK_8 &&
                  ZEMLO_KEY_9 == DIK_9 && ZEMLO_KEY_0 == DIK_0 && ZEMLO_KEY_MINUS == DIK_MINUS &&
                  ZEMLO_KEY_BACKSPACE == DIK_BACK && ZEMLO_KEY_TAB == DIK_TAB,
              "digits and the top row");
// The letters run along the keyboard's rows, not the alphabet: Q is 0x10 and W 0x11, but A is
// 0x1E. Arithmetic such as the code of A plus 1 gives S, not B, so each letter is tied on its own.
static_assert(ZEMLO_KEY_Q == DIK_Q && ZEMLO_KEY_W == DIK_W && ZEMLO_KEY_E == DIK_E &&
                  ZEMLO_KEY_R == DIK_R && ZEMLO_KEY_T == DIK_T && ZEMLO_KEY_Y == DIK_Y &&
                  ZEMLO_KEY_U == DIK_U && ZEMLO_KEY_I == DIK_I && ZEMLO_KEY_O == DIK_O &&
                  ZEMLO_KEY_P == DIK_P && ZEMLO_KEY_A == DIK_A && ZEMLO_KEY_S == DIK_S &&
                  ZEMLO_KEY_D == DIK_D && ZEMLO_KEY_F == DIK_F && ZEMLO_KEY_G == DIK_G &&
                  ZEMLO_KEY_H == DIK_H && ZEMLO_KEY_J == DIK_J && ZEMLO_KEY_K == DIK_K &&
                  ZEMLO_KEY_L == DIK_L && ZEMLO_KEY_Z == DIK_Z && ZEMLO_KEY_X == DIK_X &&
                  ZEMLO_KEY_C == DIK_C && ZEMLO_KEY_V == DIK_V && ZEMLO_KEY_B == DIK_B &&
                  ZEMLO_KEY_N == DIK_N && ZEMLO_KEY_M == DIK_M,
              "letters");
// F1 to F10 are consecutive (0x3B to 0x44), but F11 and F12 are 0x57 and 0x58. Counting on from F1
// works only up to F10.
static_assert(ZEMLO_KEY_F1 == DIK_F1 && ZEMLO_KEY_F2 == DIK_F2 && ZEMLO_KEY_F3 == DIK_F3 &&
                  ZEMLO_KEY_F4 == DIK_F4 && ZEMLO_KEY_F5 == DIK_F5 && ZEMLO_KEY_F6 == DIK_F6 &&
                  ZEMLO_KEY_F7 == DIK_F7 && ZEMLO_KEY_F8 == DIK_F8 && ZEMLO_KEY_F9 == DIK_F9 &&
                  ZEMLO_KEY_F10 == DIK_F10 && ZEMLO_KEY_F11 == DIK_F11 && ZEMLO_KEY_F12 == DIK_F12,
              "function keys");
// The pad's keys have codes apart from the main block's: its Enter is 0x9C where Return is 0x1C,
// and its digits differ from the top row's. A game that wants either key must ask for both.
static_assert(ZEMLO_KEY_NUMPAD_MULTIPLY == DIK_MULTIPLY && ZEMLO_KEY_NUMPAD7 == DIK_NUMPAD7 &&
                  ZEMLO_KEY_NUMPAD8 == DIK_NUMPAD8 && ZEMLO_KEY_NUMPAD9 == DIK_NUMPAD9 &&
                  ZEMLO_KEY_NUMPAD_SUBTRACT == DIK_SUBTRACT && ZEMLO_KEY_NUMPAD4 == DIK_NUMPAD4 &&
                  ZEMLO_KEY_NUMPAD5 == DIK_NUMPAD5 && ZEMLO_KEY_NUMPAD6 == DIK_NUMPAD6 &&
                  ZEMLO_KEY_NUMPAD_ADD == DIK_ADD && ZEMLO_KEY_NUMPAD1 == DIK_NUMPAD1 &&
                  ZEMLO_KEY_NUMPAD2 == DIK_NUMPAD2 && ZEMLO_KEY_NUMPAD3 == DIK_NUMPAD3 &&
                  ZEMLO_KEY_NUMPAD0 == DIK_NUMPAD0 && ZEMLO_KEY_NUMPAD_DECIMAL == DIK_DECIMAL &&
                  ZEMLO_KEY_NUMPAD_ENTER == DIK_NUMPADENTER &&
                  ZEMLO_KEY_NUMPAD_DIVIDE == DIK_DIVIDE,
              "the numeric pad");
// Here the names differ from the system's: PRIOR is Page Up and NEXT is Page Down. Home is 0xC7,
// which is numeric pad 7 (0x47) plus 0x80, so a key table needs room for codes above 127.
static_assert(ZEMLO_KEY_PAUSE == DIK_PAUSE && ZEMLO_KEY_HOME == DIK_HOME &&
                  ZEMLO_KEY_UP == DIK_UP && ZEMLO_KEY_PAGEUP == DIK_PRIOR &&
                  ZEMLO_KEY_LEFT == DIK_LEFT && ZEMLO_KEY_RIGHT == DIK_RIGHT &&
                  ZEMLO_KEY_END == DIK_END && ZEMLO_KEY_DOWN == DIK_DOWN &&
                  ZEMLO_KEY_PAGEDOWN == DIK_NEXT && ZEMLO_KEY_INSERT == DIK_INSERT &&
                  ZEMLO_KEY_DELETE == DIK_DELETE,
              "the cursor block");
// DirectInput calls the Alt keys MENU and Caps Lock CAPITAL. Left and right keys have separate
// codes, so a test for either Shift takes two lookups.
static_assert(ZEMLO_KEY_LCONTROL == DIK_LCONTROL && ZEMLO_KEY_LSHIFT == DIK_LSHIFT &&
                  ZEMLO_KEY_RSHIFT == DIK_RSHIFT && ZEMLO_KEY_LALT == DIK_LMENU &&
                  ZEMLO_KEY_CAPSLOCK == DIK_CAPITAL && ZEMLO_KEY_SCROLLLOCK == DIK_SCROLL &&
                  ZEMLO_KEY_KANA == DIK_KANA && ZEMLO_KEY_KANJI == DIK_KANJI &&
                  ZEMLO_KEY_RCONTROL == DIK_RCONTROL && ZEMLO_KEY_RALT == DIK_RMENU,
              "modifiers and locks");
// These are key positions too. YEN, AT and COLON, like KANA and KANJI above, name keys of Japanese
// keyboards, which other layouts may lack.
static_assert(ZEMLO_KEY_LBRACKET == DIK_LBRACKET && ZEMLO_KEY_RBRACKET == DIK_RBRACKET &&
                  ZEMLO_KEY_RETURN == DIK_RETURN && ZEMLO_KEY_SEMICOLON == DIK_SEMICOLON &&
                  ZEMLO_KEY_BACKSLASH == DIK_BACKSLASH && ZEMLO_KEY_COMMA == DIK_COMMA &&
                  ZEMLO_KEY_PERIOD == DIK_PERIOD && ZEMLO_KEY_SLASH == DIK_SLASH &&
                  ZEMLO_KEY_SPACE == DIK_SPACE && ZEMLO_KEY_YEN == DIK_YEN &&
                  ZEMLO_KEY_AT == DIK_AT && ZEMLO_KEY_COLON == DIK_COLON,
              "the other keys of the main block");
