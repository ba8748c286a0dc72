#include <doctest/doctest.h>

#include <string.h>

#include <initializer_list>

#include "board.h"
#include "flow.h"

TEST_CASE("a point falls in a cell's click box or in none") {
  struct Case {
    int x, y, cell;
  } cases[] = {
      {55, 7, 1},   {100, 52, 1}, {107, 7, 2},   {148, 52, 2}, {155, 7, 3},   {200, 52, 3},
      {55, 59, 4},  {127, 80, 5}, {200, 100, 6}, {55, 107, 7}, {148, 153, 8}, {200, 153, 9},
      {101, 30, 0}, {106, 30, 0}, {149, 30, 0},  {154, 30, 0}, {80, 53, 0},   {80, 58, 0},
      {80, 101, 0}, {80, 106, 0}, {54, 30, 0},   {201, 30, 0}, {80, 6, 0},    {80, 154, 0},
      {-1, -1, 0},  {0, 0, 0},
  };
  for (const Case &c : cases) {
    CAPTURE(c.x);
    CAPTURE(c.y);
    CHECK(CellAtPoint(c.x, c.y) == c.cell);
  }
}

TEST_CASE("the title's End box is x 89-166, y 115-132; everywhere else is Start") {
  CHECK(TitleEndSelected(89, 115));
  CHECK(TitleEndSelected(166, 132));
  CHECK(!TitleEndSelected(88, 120));
  CHECK(!TitleEndSelected(167, 120));
  CHECK(!TitleEndSelected(120, 114));
  CHECK(!TitleEndSelected(120, 133));
  CHECK(!TitleEndSelected(-1, -1));
}

TEST_CASE("quips come from q = 1 + r * 10 / 32768") {
  CHECK(QuipNumber(0) == 1);
  CHECK(QuipNumber(41) == 1);
  CHECK(QuipNumber(18467) == 6);
  CHECK(QuipNumber(3276) == 1);
  CHECK(QuipNumber(3277) == 2);
  CHECK(QuipNumber(32767) == 10);
  for (int q : {5, 7, 9}) CHECK(QuipLines[q - 1][1] == nullptr);
  CHECK(strcmp(QuipLines[0][0], "×を打ちました！ふ～つかれ") == 0);
  CHECK(strcmp(QuipLines[5][1], "！？") == 0);
}

namespace {

struct Played {
  int computer[5];
  int quips[5];
  int turns;
  int outcome;
};

/* A first match of a run, with the player's cells in order. */
Played Play(std::initializer_list<int> cells) {
  GameRandReset();
  ClearBoard();
  Played p = {};
  int moves = 0;
  for (int cell : cells) {
    REQUIRE(Board[cell - 1] == CELL_EMPTY);
    p.outcome = PlayerTurn(cell, moves);
    if (p.outcome != MATCH_GOES_ON) return p;
    p.computer[p.turns] = ComputerTurn(&p.quips[p.turns]);
    p.turns++;
    if (CheckWinner() == CELL_COMPUTER) {
      p.outcome = MATCH_COMPUTER_WON;
      return p;
    }
    moves++;
  }
  return p;
}

}  // namespace

TEST_CASE("the first quip of a run depends on whether the player opened in the centre") {
  Played edge = Play({1});
  CHECK(edge.computer[0] == 5);
  CHECK(edge.quips[0] == 1);
  Played centre = Play({5});
  CHECK(centre.computer[0] == 1); /* corner from the first value, 41 */
  CHECK(centre.quips[0] == 6);    /* quip from the second, 18467 */
}

TEST_CASE("whole matches end as the rules say") {
  /* computer takes 5, then first empty 2; blocks 8->7; blocks 6 */
  Played draw = Play({1, 9, 8, 3, 4});
  CHECK(draw.outcome == MATCH_DRAWN);
  CHECK(draw.turns == 4);
  CHECK(draw.computer[0] == 5);
  CHECK(draw.computer[1] == 2);
  /* the player's fifth mark fills the board: no computer move follows */
  for (int c : Board) CHECK(c != CELL_EMPTY);
  CHECK(Board[4 - 1] == CELL_PLAYER);

  /* the computer's 5 and 2 make a line through 8 the player leaves open */
  Played lost = Play({1, 9, 3});
  CHECK(lost.outcome == MATCH_COMPUTER_WON);
  CHECK(lost.computer[2] == 8);

  /* against a centre opening: corner 1, ring walk to 2, block 3-5-7 at 7;
   * the player's fork 3-6-9 stays open */
  Played won = Play({5, 9, 3, 6});
  CHECK(won.outcome == MATCH_PLAYER_WON);
  CHECK(won.turns == 3);
  CHECK(won.computer[0] == 1);
  CHECK(won.computer[1] == 2);
  CHECK(won.computer[2] == 7);
  CHECK(won.quips[1] == 2);
}
