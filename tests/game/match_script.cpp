/*
 * match_script.cpp - plays matches of a fresh game with the given player
 * cells, through the game's own turn functions, and prints what the game
 * will show: one line "C Q" per computer move (its cell and quip), then
 * "result player", "result computer" or "result draw" ("result open" when
 * the cells run out first; "occupied N" for a cell already taken). A "/"
 * between cells starts the next match of the same game: the generator goes
 * on from where the previous match left it.
 * The end-to-end tests use it to know where the computer's marks go.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "board.h"
#include "flow.h"

/* One match over cells[0..count); 0, or 1 for a cell already taken. */
static int Script_Match(char **cells, int count) {
  ClearBoard();
  for (int i = 0, moves = 0; i < count; i++, moves++) {
    int cell = atoi(cells[i]);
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

int main(int argc, char **argv) {
  GameRandReset();
  int start = 1;
  for (int i = 1; i <= argc; i++) {
    if (i < argc && strcmp(argv[i], "/") != 0) continue;
    if (Script_Match(argv + start, i - start) != 0) return 1;
    start = i + 1;
  }
  return 0;
}
