#include <doctest/doctest.h>

#include <string.h>

#include <initializer_list>

#include "board.h"
#include "flow.h"
#include "layout.h"

namespace {

const int kBoxX[BOARD_SIDE][2] = {{CELL_COL1_LEFT, CELL_COL1_RIGHT},
                                  {CELL_COL2_LEFT, CELL_COL2_RIGHT},
                                  {CELL_COL3_LEFT, CELL_COL3_RIGHT}};
const int kBoxY[BOARD_SIDE][2] = {{CELL_ROW1_TOP, CELL_ROW1_BOTTOM},
                                  {CELL_ROW2_TOP, CELL_ROW2_BOTTOM},
                                  {CELL_ROW3_TOP, CELL_ROW3_BOTTOM}};

}  // namespace

TEST_CASE("the layout's boxes lie on the screen, in order, with gaps for the grid lines") {
  for (int i = 0; i < BOARD_SIDE; i++) {
    CAPTURE(i);
    CHECK(kBoxX[i][0] <= kBoxX[i][1]);
    CHECK(kBoxY[i][0] <= kBoxY[i][1]);
    if (i > 0) {
      CHECK(kBoxX[i - 1][1] + 1 < kBoxX[i][0]);
      CHECK(kBoxY[i - 1][1] + 1 < kBoxY[i][0]);
    }
    /* a mark is drawn over its cell: its middle lies in the click box */
    int markX = MarkLeft[i] + MARK_SIZE / 2, markY = MarkTop[i] + MARK_SIZE / 2;
    CHECK((markX >= kBoxX[i][0] && markX <= kBoxX[i][1]));
    CHECK((markY >= kBoxY[i][0] && markY <= kBoxY[i][1]));
  }
  CHECK(kBoxX[0][0] > 0);
  CHECK(kBoxY[0][0] > 0);
  CHECK(kBoxX[2][1] < SCREEN_W);
  CHECK(kBoxY[2][1] < SCREEN_H);
  CHECK(TITLE_BUTTON_LEFT <= TITLE_BUTTON_RIGHT);
  CHECK(TITLE_START_TOP <= TITLE_START_BOTTOM);
  CHECK(TITLE_START_BOTTOM < TITLE_END_TOP);
  CHECK(TITLE_END_TOP <= TITLE_END_BOTTOM);
  CHECK(TITLE_END_BOTTOM < SCREEN_H);
}

TEST_CASE("a point falls in a cell's click box or in none") {
  for (int row = 0; row < BOARD_SIDE; row++)
    for (int col = 0; col < BOARD_SIDE; col++) {
      const int cell = row * BOARD_SIDE + col + 1;
      const int left = kBoxX[col][0], right = kBoxX[col][1];
      const int top = kBoxY[row][0], bottom = kBoxY[row][1];
      const int mx = (left + right) / 2, my = (top + bottom) / 2;
      CAPTURE(cell);
      /* the corners and the middle are in the cell */
      CHECK(CellAtPoint(left, top) == cell);
      CHECK(CellAtPoint(right, top) == cell);
      CHECK(CellAtPoint(left, bottom) == cell);
      CHECK(CellAtPoint(right, bottom) == cell);
      CHECK(CellAtPoint(mx, my) == cell);
      /* one pixel past any edge is a gap or off the board */
      CHECK(CellAtPoint(left - 1, my) == 0);
      CHECK(CellAtPoint(right + 1, my) == 0);
      CHECK(CellAtPoint(mx, top - 1) == 0);
      CHECK(CellAtPoint(mx, bottom + 1) == 0);
    }
  CHECK(CellAtPoint(-1, -1) == 0);
  CHECK(CellAtPoint(0, 0) == 0);
}

TEST_CASE("the title's End box holds End; everywhere else is Start") {
  const int l = TITLE_BUTTON_LEFT, r = TITLE_BUTTON_RIGHT;
  const int t = TITLE_END_TOP, b = TITLE_END_BOTTOM;
  const int mx = (l + r) / 2, my = (t + b) / 2;
  CHECK(TitleEndSelected(l, t));
  CHECK(TitleEndSelected(r, b));
  CHECK(TitleEndSelected(l, b));
  CHECK(TitleEndSelected(r, t));
  CHECK(!TitleEndSelected(l - 1, my));
  CHECK(!TitleEndSelected(r + 1, my));
  CHECK(!TitleEndSelected(mx, t - 1));
  CHECK(!TitleEndSelected(mx, b + 1));
  CHECK(!TitleEndSelected(mx, (TITLE_START_TOP + TITLE_START_BOTTOM) / 2)); /* the Start button */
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
