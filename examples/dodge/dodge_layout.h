/*
 * dodge_layout.h - where Dodge draws everything, in screen pixels, how fast
 * things move, and the colours its screens are told apart by. The
 * end-to-end test reads these lines too (DODGE_NAME VALUE), so it presses
 * keys and reads the screen where and when the game draws.
 */
#ifndef DODGE_LAYOUT_H
#define DODGE_LAYOUT_H

#define DODGE_SCREEN_W 320
#define DODGE_SCREEN_H 240

/* The bar at the top of the play screen: one pip per rock dodged. */
#define DODGE_HUD_H 20
#define DODGE_PIP_X 120
#define DODGE_PIP_Y 7
#define DODGE_PIP_STEP 9
#define DODGE_PIP_SIZE 6
#define DODGE_PIP_MAX 20

/* The ship: a triangle, its point up, its base on row SHIP_Y + SHIP_H; it
 * starts in the middle and moves along its row with the cursor keys or a
 * pad. */
#define DODGE_SHIP_Y 194
#define DODGE_SHIP_H 18
#define DODGE_SHIP_HALF_W 12
#define DODGE_SHIP_PX_PER_S 240
#define DODGE_GROUND_Y 216

/* Rocks fall one every ROCK_GAP_MS, each ROCK_SPEED_UP faster than the one
 * before, each a point when it reaches the ground. The first FREE_ROCKS fall
 * straight at FREE_ROCK_X + n x FREE_ROCK_STEP, out of reach of a ship at
 * the middle or further left. After them every other rock starts above the
 * ship and drifts after it at HOMING_PX_PER_S (slower than the ship), the
 * others fall straight from places of a fixed sequence: a ship that stays
 * where it is is hit by rock FREE_ROCKS + 1, so a game left alone ends with
 * FREE_ROCKS points within a few seconds. */
#define DODGE_ROCK_R 10
#define DODGE_ROCK_PX_PER_S 140
#define DODGE_ROCK_SPEED_UP 6
#define DODGE_ROCK_GAP_MS 600
#define DODGE_FREE_ROCKS 3
#define DODGE_FREE_ROCK_X 236
#define DODGE_FREE_ROCK_STEP 26
#define DODGE_HOMING_PX_PER_S 90

/* The banner across the title, name-entry and game-over screens. */
#define DODGE_BANNER_Y 24
#define DODGE_BANNER_H 40

/* The title's menu: PLAY and QUIT, the chosen one marked by a triangle. */
#define DODGE_MENU_X 136
#define DODGE_MENU_Y 74
#define DODGE_MENU_STEP 18

/* The high-score table on the title: one row per entry, each with a mark
 * on its left; with no entries, two lines of text saying why in its place. */
#define DODGE_TABLE_Y 120
#define DODGE_ROW_STEP 18
#define DODGE_ROW_MARK_X 40
#define DODGE_ROW_MARK_DY 4
#define DODGE_ROW_MARK_SIZE 8
#define DODGE_ROWS 5
#define DODGE_MESSAGE_X 16
#define DODGE_MESSAGE_H 40

/* The name typed on the name-entry screen. */
#define DODGE_NAME_BOX_Y 120
#define DODGE_NAME_BOX_H 24

/* Colours (red, green, blue) by which the test tells screens apart. */
#define DODGE_TITLE_BANNER_RGB 0, 112, 200
#define DODGE_ENTRY_BANNER_RGB 0, 160, 72
#define DODGE_OVER_BANNER_RGB 200, 0, 40
#define DODGE_HUD_RGB 48, 0, 96
#define DODGE_SHIP_RGB 0, 232, 248
#define DODGE_ROCK_RGB 232, 120, 40
#define DODGE_PIP_RGB 248, 216, 0
#define DODGE_ROW_MARK_RGB 248, 216, 0
#define DODGE_MESSAGE_RGB 255, 152, 152

#endif
