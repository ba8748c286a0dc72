#include <doctest/doctest.h>

#include <algorithm>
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
      {".........", "no player mark: no opening reply, first empty cell", 1},
      {"X........", "no player mark: no opening reply, first empty cell", 2},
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

namespace {

/* A second statement of the computer's rule list, written from the rules
 * rather than from board.cpp: boards are strings of nine characters ('O'
 * player, 'X' computer, '.' empty), patterns are read from text. The opening
 * corner is a parameter instead of a random draw. */
struct RuleModel {
  /* "ab>c": a and b hold the mark, c empty answers; '*': only while the
   * centre holds the mark. In the order of the rule list. */
  const char *patterns[20] = {"12>3",  "45>6",  "78>9", "23>1", "56>4", "89>7",  "14>7",
                              "25>8",  "36>9",  "47>1", "58>2", "69>3", "15>9*", "35>7*",
                              "75>3*", "95>1*", "13>2", "79>8", "17>4", "39>6"};
  const char *ring = "12 23 36 69 98 87 74 41"; /* clockwise pairs (a, b) */

  static char At(const std::string &b, char cell) { return b[(size_t)(cell - '1')]; }

  int Complete(const std::string &b, char mark) const {
    for (const char *p : patterns) {
      if (p[4] == '*' && At(b, '5') != mark) continue;
      if (At(b, p[0]) == mark && At(b, p[1]) == mark && At(b, p[3]) == '.') return p[3] - '0';
    }
    return 0;
  }

  int Choose(const std::string &b, int openingCorner) const {
    int players = 0;
    for (char c : b) players += c == 'O';
    if (players == 1) {
      if (At(b, '5') != 'O') return 5;
      if (b[(size_t)openingCorner - 1] == '.') return openingCorner;
    }
    if (int c = Complete(b, 'X')) return c;
    if (int c = Complete(b, 'O')) return c;
    if (At(b, '5') == 'O') {
      for (const char *r = ring; *r; r += 3)
        if (At(b, r[0]) == 'X' && At(b, r[1]) == '.') return r[1] - '0';
    }
    size_t empty = b.find('.');
    return empty == std::string::npos ? -1 : (int)empty + 1;
  }

  static bool Wins(const std::string &b, char mark) {
    static const char *const kLines[8] = {"123", "456", "789", "147", "258", "369", "159", "357"};
    for (const char *l : kLines)
      if (At(b, l[0]) == mark && At(b, l[1]) == mark && At(b, l[2]) == mark) return true;
    return false;
  }
};

/* Leaves the generator so that its next draw answers a centre opening with
 * the given corner; the number of draws skipped, or -1. */
int PositionGeneratorForCorner(int corner) {
  for (int skip = 0; skip < 64; skip++) {
    GameRandReset();
    for (int i = 0; i < skip; i++) GameRand();
    SetBoard("....O....");
    if (ChooseComputerCell() != corner) continue;
    GameRandReset();
    for (int i = 0; i < skip; i++) GameRand();
    return skip;
  }
  return -1;
}

struct Walk {
  const RuleModel &model;
  int corner;
  int boards = 0, mismatches = 0;
  std::string firstMismatch;

  /* The player to move on board b; every empty cell is tried, as matches
   * go: the player's mark, a player win or a full board ends the match,
   * else the computer answers and a computer win ends it. */
  void Player(const std::string &b) {
    for (size_t i = 0; i < b.size(); i++) {
      if (b[i] != '.') continue;
      std::string next = b;
      next[i] = 'O';
      if (RuleModel::Wins(next, 'O') || next.find('.') == std::string::npos) continue;
      bool opening = std::count(next.begin(), next.end(), 'O') == 1;
      if (opening && PositionGeneratorForCorner(corner) < 0) {
        mismatches++;
        return;
      }
      for (int c = 0; c < BOARD_CELLS; c++)
        Board[c] = next[c] == 'O' ? CELL_PLAYER : next[c] == 'X' ? CELL_COMPUTER : CELL_EMPTY;
      int got = ChooseComputerCell();
      int want = model.Choose(next, corner);
      boards++;
      if (got != want) {
        if (mismatches++ == 0)
          firstMismatch =
              next + ": engine " + std::to_string(got) + ", rules " + std::to_string(want);
        continue;
      }
      if (want < 1 || next[(size_t)want - 1] != '.') {
        mismatches++;
        continue;
      }
      next[(size_t)want - 1] = 'X';
      if (!RuleModel::Wins(next, 'X')) Player(next);
    }
  }
};

}  // namespace

TEST_CASE("every board a match reaches gets the rule list's answer, for each opening corner") {
  RuleModel model;
  for (int corner : {1, 3, 7, 9}) {
    CAPTURE(corner);
    REQUIRE(PositionGeneratorForCorner(corner) >= 0);
    Walk walk{model, corner};
    walk.Player(".........");
    CAPTURE(walk.firstMismatch);
    CHECK(walk.mismatches == 0);
    CHECK(walk.boards > 500); /* every opening, every reply: the walk ran */
  }
  /* the board the ring pair (7, 4) decides: player 5 and 3, computer 7 */
  SetBoard("..O.O.X..");
  CHECK(ChooseComputerCell() == 4);
  CHECK(model.Choose("..O.O.X..", 7) == 4);
  GameRandReset();
}
