#include <doctest/doctest.h>

#include <string>

#include "board.h"

namespace {

/* A board from nine characters, cells 1-9: 'O' player, 'X' computer. */
void SetBoard(const char *cells) {
  for (int i = 0; i < BOARD_CELLS; i++)
    Board[i] = cells[i] == 'O' ? CELL_PLAYER : cells[i] == 'X' ? CELL_COMPUTER : CELL_EMPTY;
}

}  // namespace

TEST_CASE("the generator is the classic never-seeded sequence") {
  GameRandReset();
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int v : expected) CHECK(GameRand() == v);
}

TEST_CASE("the winner check tests the player first, every line") {
  struct Case {
    const char *board;
    int winner;
  } cases[] = {
      {"OOO......", 1}, {"...OOO...", 1}, {"......OOO", 1}, {"O..O..O..", 1}, {".O..O..O.", 1},
      {"..O..O..O", 1}, {"O...O...O", 1}, {"..O.O.O..", 1}, {"XXX......", 2}, {"..X.X.X..", 2},
      {"OOOXXX...", 1}, {"OXOXOXXOX", 0}, {".........", 0}, {"OO.XX....", 0},
  };
  for (const Case &c : cases) {
    CAPTURE(c.board);
    SetBoard(c.board);
    CHECK(CheckWinner() == c.winner);
  }
}

TEST_CASE("the computer's choice follows the rules in their order") {
  struct Case {
    const char *board, *why;
    int cell;
  } cases[] = {
      {"O........", "opening away from the centre takes the centre", 5},
      {".O.......", "opening on an edge takes the centre", 5},
      {"XO..X..O.", "win through the centre: 1 5 -> 9", 9},
      {"OO.XX....", "win before block: 4 5 -> 6, not 3", 6},
      {"OO..X...X", "no win; block 1 2 -> 3", 3},
      {"X...X...O", "win through the centre: 1 5 -> 9 is taken, so none", 0},
      {"X.X.O...O", "win 1 3 -> 2 before blocking 9 5 -> 1", 2},
      {"X...O...O", "ring walk: 1 held, 2 empty", 2},
      {"..X.O.O..", "ring walk reaches 3 -> 6", 6},
      {"O...O...X", "ring walk skips to 9 -> 8", 8},
      {"O.X.X.O.O", "block 7 9 -> 8", 8},
      {"O...X...O", "player off centre: first empty cell", 2},
      {"OXOOXXXOO", "full board", -1},
  };
  for (const Case &c : cases) {
    CAPTURE(c.why);
    SetBoard(c.board);
    if (c.cell == 0) {
      CHECK(FindWinningCell() == 0);
      continue;
    }
    CHECK(ChooseComputerCell() == c.cell);
  }
}

TEST_CASE("a centre opening is answered in the corner the generator picks") {
  /* k = 1 + r * 4 / 32768 for r = 41, 18467, 6334, 26500: corners 1, 7, 1, 9. */
  GameRandReset();
  for (int corner : {1, 7, 1, 9}) {
    SetBoard("....O....");
    CHECK(ChooseComputerCell() == corner);
  }
}

TEST_CASE("the pattern lists of winning and blocking") {
  struct Case {
    const char *board;
    int win, block;
  } cases[] = {
      {"XX.OO....", 3, 6}, {"...XX.OO.", 6, 9}, {".XX....OO", 1, 7}, {"X..X....O", 7, 0},
      {"O..O.....", 0, 7}, {".X..X....", 8, 0}, {"..O..O...", 0, 9}, {"...X..X..", 1, 0},
      {"....O..O.", 0, 2}, {"X...X....", 9, 0}, {"..O.O....", 0, 7}, {"....X.X..", 3, 0},
      {"....O...O", 0, 1}, {"X.X......", 2, 0}, {"......O.O", 0, 8}, {"O.....O..", 0, 4},
      {"..X.....X", 6, 0}, {"O...X...O", 0, 0}, {"..O.X.O..", 0, 0},
  };
  for (const Case &c : cases) {
    CAPTURE(c.board);
    SetBoard(c.board);
    CHECK(FindWinningCell() == c.win);
    CHECK(FindBlockingCell() == c.block);
  }
}
