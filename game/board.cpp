/*
 * board.cpp - the board's rules and the computer's fixed move rules.
 *
 * Everything is stated in cell numbers 1-9 (5 the centre, 1 3 7 9 the
 * corners), so the tables below read like the rules themselves.
 */
#include "board.h"

int Board[BOARD_CELLS];

static unsigned sRandState = 1;

int GameRand(void) {
  sRandState = sRandState * 214013u + 2531011u;
  return (int)((sRandState >> 16) & 0x7FFF);
}

void GameRandReset(void) { sRandState = 1; }

static int Cell(int n) { return Board[n - 1]; }

void ClearBoard(void) {
  for (int &c : Board) c = CELL_EMPTY;
}

static const int kLines[8][3] = {
    {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, /* rows */
    {1, 4, 7}, {2, 5, 8}, {3, 6, 9}, /* columns */
    {1, 5, 9}, {3, 5, 7},            /* diagonals */
};

int CheckWinner(void) {
  for (int p = CELL_PLAYER; p <= CELL_COMPUTER; p++)
    for (const auto &l : kLines)
      if (Cell(l[0]) == p && Cell(l[1]) == p && Cell(l[2]) == p) return p;
  return 0;
}

/* Two cells holding the mark and the empty cell that completes them. The
 * centre-based ones (marked) count only while the centre holds the mark;
 * none of them answers with the centre, which is always taken by then. */
struct Pattern {
  int a, b, answer;
  int needsCentre;
};
static const Pattern kPatterns[] = {
    {1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {2, 3, 1, 0}, {5, 6, 4, 0},
    {8, 9, 7, 0}, {1, 4, 7, 0}, {2, 5, 8, 0}, {3, 6, 9, 0}, {4, 7, 1, 0},
    {5, 8, 2, 0}, {6, 9, 3, 0}, {1, 5, 9, 1}, {3, 5, 7, 1}, {7, 5, 3, 1},
    {9, 5, 1, 1}, {1, 3, 2, 0}, {7, 9, 8, 0}, {1, 7, 4, 0}, {3, 9, 6, 0},
};

static int Board_CompleteLine(int mark) {
  for (const Pattern &p : kPatterns) {
    if (p.needsCentre && Cell(5) != mark) continue;
    if (Cell(p.a) == mark && Cell(p.b) == mark && Cell(p.answer) == CELL_EMPTY) return p.answer;
  }
  return 0;
}

int FindWinningCell(void) { return Board_CompleteLine(CELL_COMPUTER); }
int FindBlockingCell(void) { return Board_CompleteLine(CELL_PLAYER); }

static int Board_Count(int mark) {
  int n = 0;
  for (int c : Board) n += c == mark;
  return n;
}

int ChooseComputerCell(void) {
  /* 1: opening reply to the player's first mark. */
  if (Board_Count(CELL_PLAYER) == 1) {
    if (Cell(5) != CELL_PLAYER) return 5;
    static const int kCorners[4] = {1, 3, 7, 9};
    int k = 1 + (int)((long long)GameRand() * 4 / 32768);
    if (Cell(kCorners[k - 1]) == CELL_EMPTY) return kCorners[k - 1];
  }
  /* 2 and 3: win, else block. */
  int c = FindWinningCell();
  if (c) return c;
  c = FindBlockingCell();
  if (c) return c;
  /* 4: against a centre opening, extend along the ring clockwise. */
  if (Cell(5) == CELL_PLAYER) {
    static const int kRing[8][2] = {{1, 2}, {2, 3}, {3, 6}, {6, 9}, {9, 8}, {8, 7}, {7, 4}, {4, 1}};
    for (const auto &r : kRing)
      if (Cell(r[0]) == CELL_COMPUTER && Cell(r[1]) == CELL_EMPTY) return r[1];
  }
  /* 5: first empty cell; 6: none left. */
  for (int n = 1; n <= BOARD_CELLS; n++)
    if (Cell(n) == CELL_EMPTY) return n;
  return -1;
}
