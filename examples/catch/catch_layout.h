/*
 * catch_layout.h - where Catch draws everything, in screen pixels, and the
 * colours its screens are told apart by. The end-to-end test reads these
 * lines too (CATCH_NAME VALUE), so the test clicks and reads where the game
 * draws.
 */
#ifndef CATCH_LAYOUT_H
#define CATCH_LAYOUT_H

#define CATCH_SCREEN_W 320
#define CATCH_SCREEN_H 240

/* The bar at the top of the play and game-over screens: lives on the left,
 * one pip per point on the right. */
#define CATCH_HUD_H 20
#define CATCH_LIFE_X 6
#define CATCH_LIFE_STEP 12
#define CATCH_LIFE_SIZE 8
#define CATCH_LIVES 3
#define CATCH_PIP_X 120
#define CATCH_PIP_Y 7
#define CATCH_PIP_STEP 9
#define CATCH_PIP_SIZE 6
#define CATCH_PIP_MAX 20

/* The paddle follows the mouse across its row. */
#define CATCH_PADDLE_Y 214
#define CATCH_PADDLE_W 48
#define CATCH_PADDLE_H 8

/* Stars fall one at a time: the first down the middle, the others with
 * their middle at CATCH_STAR_MIN_X or right of it, out of reach of a paddle
 * at the middle or further left. */
#define CATCH_STAR_SIZE 16
#define CATCH_STAR_MIN_X 200
#define CATCH_FALL_PX_PER_S 80
#define CATCH_STAR_GAP_MS 800

/* The title's banner and the game-over banner: a band across the screen. */
#define CATCH_BANNER_Y 60
#define CATCH_BANNER_H 44

/* The line of small text under the title's star. */
#define CATCH_TITLE_HINT_Y 200
#define CATCH_SMALL_FONT_H 12

/* The title's star turns about this point, drawn at this scale. */
#define CATCH_TURN_Y 160
#define CATCH_TURN_SCALE 3

/* Colours (red, green, blue) by which the test tells screens apart. */
#define CATCH_TITLE_BANNER_RGB 248, 128, 0
#define CATCH_OVER_BANNER_RGB 200, 0, 40
#define CATCH_HUD_RGB 0, 0, 96
#define CATCH_PADDLE_RGB 0, 200, 248
#define CATCH_PIP_RGB 248, 216, 0
#define CATCH_LIFE_RGB 248, 40, 40

#endif
