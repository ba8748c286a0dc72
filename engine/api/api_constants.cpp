/*
 * api_constants.cpp - the constants of zemlo.h tied to the engine's own
 * values, so that a public number that drifts from what the engine means by
 * it stops the build. The keyboard's codes are DirectInput's, checked
 * against the system's header in api_constants_win32.cpp; the input
 * layer's names (pad bits, a few keys) are tied in api_input.cpp.
 * scripts/lib/check-api-docs.py fails when a ZEMLO_ constant of the header
 * is in no static_assert of this folder.
 */
#include "../display/display.h"
#include "../graphics/font.h"
#include "../input/input.h"
#include "../render/draw_params.h"
#include "../sound/sound.h"
#include "zemlo.h"

static_assert(ZEMLO_VERSION_MINOR < 100 && ZEMLO_VERSION_PATCH < 100 &&
                  ZEMLO_VERSION ==
                      ZEMLO_VERSION_MAJOR * 10000 + ZEMLO_VERSION_MINOR * 100 + ZEMLO_VERSION_PATCH,
              "ZEMLO_VERSION holds its three parts, two digits for minor and patch");

/* Button n of the device's state is bit n of GetMouseButtons (Inp_MouseBits),
 * and the system numbers the left, right and middle button 0, 1 and 2. */
static_assert(ZEMLO_MOUSE_LEFT == 1 << 0 && ZEMLO_MOUSE_RIGHT == 1 << 1 &&
                  ZEMLO_MOUSE_MIDDLE == 1 << 2 && MOUSE_BUTTON_COUNT >= 3,
              "mouse bits are the device's button numbers");

static_assert(ZEMLO_BACK_SCREEN == DRAW_TARGET_BACK && ZEMLO_FRONT_SCREEN == DRAW_TARGET_FRONT,
              "the screens are the display's draw targets");

static_assert(ZEMLO_BLEND_NONE == BLEND_NONE && ZEMLO_BLEND_ALPHA == BLEND_ALPHA &&
                  ZEMLO_BLEND_ADD == BLEND_ADD && ZEMLO_BLEND_SUB == BLEND_SUBTRACT &&
                  ZEMLO_BLEND_MULTIPLY == BLEND_MULTIPLY &&
                  ZEMLO_BLEND_ADD_STEP == BLEND_ADD_INNER &&
                  ZEMLO_BLEND_KEEP == BLEND_KEEP_TARGET && ZEMLO_BLEND_INVERT == BLEND_INVERT,
              "the blend modes are the devices' own");

static_assert(ZEMLO_FONT_NORMAL == 0 && ZEMLO_FONT_EDGE == FONT_TYPE_EDGE &&
                  ZEMLO_FONT_ANTIALIAS == FONT_TYPE_ANTIALIAS,
              "font types are the font table's bits (none for a plain font)");

static_assert(ZEMLO_PLAY_WAIT == PLAY_TYPE_WAIT && ZEMLO_PLAY_BACKGROUND == PLAY_TYPE_BACKGROUND &&
                  ZEMLO_PLAY_LOOP == PLAY_TYPE_LOOP,
              "the play types are the sound layer's");
