/*
 * flow.cpp - the game's click boxes, texts and turn order.
 */
#include "flow.h"

#include "board.h"
#include "layout.h"

// Turns screen points into cells and carries out the two halves of a turn on the shared Board. A
// click goes through CellAtPoint to a cell number, PlayerTurn marks that cell and reports the
// outcome, and ComputerTurn answers with a mark and a quip. ComputerTurn does not report a win, so
// its caller has to ask CheckWinner afterwards.
const int MarkLeft[BOARD_SIDE] = {MARK_COL1_X, MARK_COL2_X, MARK_COL3_X};
const int MarkTop[BOARD_SIDE] = {MARK_ROW1_Y, MARK_ROW2_Y, MARK_ROW3_Y};

/* Click boxes, inclusive; the gaps between them hold the grid lines. */
static const int kBoxX[BOARD_SIDE][2] = {{CELL_COL1_LEFT, CELL_COL1_RIGHT},
                                         {CELL_COL2_LEFT, CELL_COL2_RIGHT},
                                         {CELL_COL3_LEFT, CELL_COL3_RIGHT}};
static const int kBoxY[BOARD_SIDE][2] = {{CELL_ROW1_TOP, CELL_ROW1_BOTTOM},
                                         {CELL_ROW2_TOP, CELL_ROW2_BOTTOM},
                                         {CELL_ROW3_TOP, CELL_ROW3_BOTTOM}};

static int Flow_Band(const int bands[BOARD_SIDE][2], int v) {
  for (int i = 0; i < BOARD_SIDE; i++)
    if (v >= bands[i][0] && v <= bands[i][1]) return i;
  return -1;
}

int CellAtPoint(int x, int y) {
  int col = Flow_Band(kBoxX, x), row = Flow_Band(kBoxY, y);
  // Row index 1 and column index 2 give 1 * 3 + 2 + 1 = 6.
  return col < 0 || row < 0 ? 0 : row * BOARD_SIDE + col + 1;
}

int TitleEndSelected(int x, int y) {
  return x >= TITLE_BUTTON_LEFT && x <= TITLE_BUTTON_RIGHT && y >= TITLE_END_TOP &&
         y <= TITLE_END_BOTTOM;
}

const char *const QuipLines[QUIP_COUNT][2] = {
    {"×を打ちました！ふ～つかれ", "たｗ"},   {"×を置いたよ～うっかりして", "ると負けるよ！"},
    {"おっとやばかった！×を置い", "たよ～"}, {"さすがですね・・しかし×で", "防ぐのだ！"},
    {"この×でどうだ！勝負の一手", nullptr},  {"これは・・あらての新兵器か", "！？"},
    {"いける・・フフフフ", nullptr},         {"カーチャンこれ負けたらおま", "んま食い上げだよ"},
    {"ちょっとやりすぎかなｗ", nullptr},     {"来た！その手を待ってました！", "！"},
};

// Spreads 0-32767 evenly over 1-10: 16384 gives 1 + 163840 / 32768 = 6, and 32767 gives 10.
int QuipNumber(int randomValue) { return 1 + (int)((long long)randomValue * QUIP_COUNT / 32768); }

const char *const ResultLines[4][2] = {
    {nullptr, nullptr},
    {"○がそろった！", nullptr},
    {"×の勝ち～！", "あなたは、負けました・・"},
    {"お互いがんばったけど、引き", "分けだね！またね！"},
};

const char *const CreditLines[CREDIT_LINES] = {
    " ～プログラム・グラフィック～",
    "      Zemlo チーム",
    "          ～音楽～",
    "      Zemlo チーム（合成音源）",
    "",
    "    遊んでくれたあなたに感謝",
    "",
    " プレイしてくれてありがとう！",
};

int PlayerTurn(int cell, int moves) {
  Board[cell - 1] = CELL_PLAYER;
  if (CheckWinner() == CELL_PLAYER) return MATCH_PLAYER_WON;
  // With four earlier marks this is the player's fifth, and the computer's four fill the rest. The
  // win is tested first, so a winning ninth mark is no draw.
  return moves == 4 ? MATCH_DRAWN : MATCH_GOES_ON;
}

int ComputerTurn(int *quip) {
  int c = ChooseComputerCell();
  if (c >= 1) Board[c - 1] = CELL_COMPUTER;
  *quip = QuipNumber(GameRand());
  return c;
}
