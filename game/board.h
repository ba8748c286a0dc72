/*
 * board.h - the noughts-and-crosses board, outcome check and computer player.
 */
#ifndef PIMORAKU_BOARD_H
#define PIMORAKU_BOARD_H

enum { CELL_EMPTY = 0, CELL_PLAYER = 1, CELL_COMPUTER = 2, BOARD_CELLS = 9 };

/* Cells 1-9 row by row as seen on screen; Board[n - 1] holds cell n. */
extern int Board[BOARD_CELLS];

void ClearBoard(void);
int CheckWinner(void);
int ChooseComputerCell(void);
int FindWinningCell(void);
int FindBlockingCell(void);

/* The game's random numbers: the classic LCG, never seeded (state 1). */
int GameRand(void);
void GameRandReset(void);

#endif
