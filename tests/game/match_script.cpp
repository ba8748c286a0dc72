/*
 * match_script.cpp - plays a first match of a fresh game with the given
 * player cells, through the game's own turn functions, and prints what the
 * game will show: one line "C Q" per computer move (its cell and quip),
 * then "result player", "result computer" or "result draw" ("result open"
 * when the cells run out first; "occupied N" for a cell already taken).
 * The end-to-end tests use it to know where the computer's marks go.
 */
#include <stdio.h>
#include <stdlib.h>

#include "board.h"
#include "flow.h"

int main(int argc, char **argv) {
  GameRandReset();
  ClearBoard();
  for (int i = 1, moves = 0; i < argc; i++, moves++) {
    int cell = atoi(argv[i]);
    if (cell < 1 || cell > BOARD_CELLS || Board[cell - 1] != CELL_EMPTY) {
      printf("occupied %d\n", cell);
      return 1;
    }
    int outcome = PlayerTurn(cell, moves);
    if (outcome == MATCH_PLAYER_WON) return printf("result player\n") < 0;
    if (outcome == MATCH_DRAWN) return printf("result draw\n") < 0;
    int quip;
    int c = ComputerTurn(&quip);
    printf("%d %d\n", c, quip);
    if (CheckWinner() == CELL_COMPUTER) return printf("result computer\n") < 0;
  }
  printf("result open\n");
  return 0;
}
