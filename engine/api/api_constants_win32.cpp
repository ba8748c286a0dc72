/*
 * api_constants_win32.cpp - the keyboard codes of zemlo.h against the
 * system's: the engine's key table is indexed by DirectInput key codes
 * (DIK_), under DirectInput and under its fall-back alike.
 */
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include "zemlo.h"

static_assert(ZEMLO_KEY_ESCAPE == DIK_ESCAPE && ZEMLO_KEY_RETURN == DIK_RETURN &&
                  ZEMLO_KEY_SPACE == DIK_SPACE && ZEMLO_KEY_Z == DIK_Z && ZEMLO_KEY_X == DIK_X &&
                  ZEMLO_KEY_UP == DIK_UP && ZEMLO_KEY_LEFT == DIK_LEFT &&
                  ZEMLO_KEY_RIGHT == DIK_RIGHT && ZEMLO_KEY_DOWN == DIK_DOWN,
              "key codes are DirectInput's");
