/*
 * flow.h - the game's click boxes, texts and turn order: which click box a
 * point falls in (the boxes themselves are in layout.def), what the
 * computer says, how a turn goes. Plain data and functions over the board,
 * so the rules of play are tested without a window; screens.cpp draws and
 * waits around them.
 */
#ifndef PIMORAKU_FLOW_H
#define PIMORAKU_FLOW_H

enum {
  QUIP_COUNT = 10,
  CREDIT_LINES = 8,
  BOARD_SIDE = 3,
  KEY_ESCAPE = 1, /* the engine's key code for Escape */
  MOUSE_LEFT = 1, /* bit 0 of GetMouseButtons */
};

/* Where the marks are drawn: left edge by column, top edge by row. */
extern const int MarkLeft[BOARD_SIDE];
extern const int MarkTop[BOARD_SIDE];

/* The cell 1-9 whose click box holds (x, y), or 0 (between or outside the
 * boxes). */
int CellAtPoint(int x, int y);
/* 1 when (x, y) is on the title's End button, else 0 (Start). */
int TitleEndSelected(int x, int y);

/* The computer's lines: line 2 is NULL when there is none. */
extern const char *const QuipLines[QUIP_COUNT][2];
/* q 1-10 from one value of the game's generator. */
int QuipNumber(int randomValue);

enum { MATCH_GOES_ON = 0, MATCH_PLAYER_WON = 1, MATCH_COMPUTER_WON = 2, MATCH_DRAWN = 3 };
extern const char *const ResultLines[4][2]; /* by outcome; [0] unused */

/* The credits roll; the three credits of our own are A, B and C. */
extern const char *const CreditLines[CREDIT_LINES];

/* The player's mark goes into cell; moves is the number of the player's
 * earlier moves. MATCH_PLAYER_WON, MATCH_DRAWN when that filled the board,
 * else MATCH_GOES_ON. */
int PlayerTurn(int cell, int moves);
/* The computer places its mark and picks its quip (in that order, from the
 * one generator); returns the cell, or -1 when the board is full. */
int ComputerTurn(int *quip);

#endif
