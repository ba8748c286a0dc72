/*
 * screens.cpp - the title screen, the match with the computer's quips and
 * the three endings, the credits roll, and the input waits.
 *
 * Every screen is a loop of one frame per ProcessMessage; a non-zero result
 * from it means the window is gone and the game ends. A press counts only
 * after the left button was seen up during the same wait, so a click that
 * ended one screen never acts on the next.
 *
 * The title's and the match's images are loaded at the first visit and kept
 * for the whole run: nothing deletes a graph, so loading them again every
 * round would add eleven graphs a round until the graph table is full.
 */
#include "screens.h"

#include <stdio.h>

#include "board.h"
#include "flow.h"
#include "game_sys.h"
#include "layout.h"
#include "music.h"
#include "zemlo.h"

GameStateRecord Game;

/* Positions on the screen come from layout.h. */
enum {
  CREDITS_FRAME_MS = 100,
  WIN_PAUSE_MS = 5000,
  PLAY_LOOP = 3,
  PLAY_TO_END = 0,
};

static const char kButtonSound[] = "MUSIC\\botan.wav";

int LoadLzsMusicFile(const char *path) {
  FILE *file = fopen(path, "rb");
  if (!file) {
    printf("    File open Error!!\n");
    return -1;
  }
  return LoadCompressedMusic(file);
}

/* Two lines in the text box; line 2 may be NULL. */
static void Screen_Lines(const char *const lines[2]) {
  DrawTextAt(TEXT_LEFT, TEXT_LINE1_Y, lines[0], Game.White, 0);
  if (lines[1]) DrawTextAt(TEXT_LEFT, TEXT_LINE2_Y, lines[1], Game.White, 0);
}

static int Screen_LeftDown(void) { return GetMouseButtons() & MOUSE_LEFT; }

/* ---- input waits -------------------------------------------------------- */
int WaitPlayerCell(void) {
  int released = 0;
  if (ProcessMessage() != 0) return -1;
  for (;;) {
    if (IsKeyDown(KEY_ESCAPE)) return -1;
    int x = -1, y = -1;
    GetMousePosition(&x, &y);
    int cell = CellAtPoint(x, y);
    if (!Screen_LeftDown()) released = 1;
    if (Screen_LeftDown() && released && cell && Board[cell - 1] == CELL_EMPTY) return cell;
    if (ProcessMessage() != 0) return -1;
  }
}

int WaitClick(void) {
  int released = 0;
  if (ProcessMessage() != 0) return -1;
  for (;;) {
    if (IsKeyDown(KEY_ESCAPE)) return -1;
    if (!Screen_LeftDown()) released = 1;
    if (Screen_LeftDown() && released) return 0;
    if (ProcessMessage() != 0) return -1;
  }
}

/* ---- title -------------------------------------------------------------- */
static int TitleImagesLoaded, MatchImagesLoaded;

/* A file that fails to load stays -1 for the run, as it would every round. */
static void Title_LoadImages(void) {
  if (TitleImagesLoaded) return;
  TitleImagesLoaded = 1;
  Game.TitleImage = LoadImageFile("DATA\\pimoraku-taitl.png", 0);
  Game.Start1 = LoadImageFile("DATA\\start1.png", 0);
  Game.Start2 = LoadImageFile("DATA\\start2.png", 0);
  Game.End1 = LoadImageFile("DATA\\end1.png", 0);
  Game.End2 = LoadImageFile("DATA\\end2.png", 0);
}

int RunTitleScreen(void) {
  Title_LoadImages();
  PlaySoundHandle(Game.TitleMusic, PLAY_LOOP, 1);
  int released = 0;
  if (ProcessMessage() != 0) return 0;
  for (;;) {
    if (IsKeyDown(KEY_ESCAPE)) return 0;
    DrawImage(0, 0, Game.TitleImage, 1);
    DrawTextAt(VERSION_X, VERSION_Y, "Vre 1.0.0", MakeColor(1, 1, 1), 0);
    int x = -1, y = -1;
    GetMousePosition(&x, &y);
    int endSelected = TitleEndSelected(x, y);
    /* the image ending in 1 is the selected choice, drawn last */
    if (endSelected) {
      DrawImage(0, TITLE_START_IMAGE_Y, Game.Start2, 1);
      DrawImage(0, TITLE_END_IMAGE_Y, Game.End1, 1);
    } else {
      DrawImage(0, TITLE_END_IMAGE_Y, Game.End2, 1);
      DrawImage(0, TITLE_START_IMAGE_Y, Game.Start1, 1);
    }
    if (!Screen_LeftDown()) released = 1;
    if (Screen_LeftDown() && released) {
      if (endSelected) return -1;
      StopSoundHandle(Game.TitleMusic);
      PlaySoundHandle(Game.Chime, PLAY_TO_END, 1);
      return 0;
    }
    PresentScreen();
    if (ProcessMessage() != 0) return 0;
  }
}

/* ---- match -------------------------------------------------------------- */
int DrawBoard(void) {
  DrawImage(0, 0, Game.Back, 1);
  DrawImage(0, 0, Game.Table, 1);
  for (int i = 0; i < BOARD_CELLS; i++) {
    int x = MarkLeft[i % BOARD_SIDE], y = MarkTop[i / BOARD_SIDE];
    if (Board[i] == CELL_PLAYER) DrawImage(x, y, Game.Maru, 1);
    if (Board[i] == CELL_COMPUTER) DrawImage(x, y, Game.Batu, 1);
  }
  return 0;
}

/* The end of a lost or drawn match: the button, any input, the sound. */
static int Match_CommonTail(void) {
  DrawImage(BUTTON_X, BUTTON_Y, Game.Botan, 1);
  PresentScreen();
  WaitAnyInput();
  PlaySoundFromFile(kButtonSound, PLAY_TO_END);
  StopSoundHandle(Game.MatchMusic);
  return 0;
}

static int Match_PlayerWon(void) {
  DrawImage(0, 0, Game.Waku, 1);
  Screen_Lines(ResultLines[MATCH_PLAYER_WON]);
  PresentScreen();
  Game_Sleep(WIN_PAUSE_MS);
  StopSoundHandle(Game.MatchMusic);
  RollCredits();
  DrawImage(BUTTON_X, BUTTON_Y, Game.Botan, 1);
  PresentScreen();
  WaitAnyInput();
  PlaySoundFromFile(kButtonSound, PLAY_TO_END);
  ClearDrawTarget();
  return 0;
}

static int Match_End(void) {
  StopSoundHandle(Game.MatchMusic);
  return -1;
}

static void Match_LoadImages(void) {
  if (MatchImagesLoaded) return;
  MatchImagesLoaded = 1;
  Game.Back = LoadImageFile("DATA\\back.png", 0);
  Game.Table = LoadImageFile("DATA\\table.bmp", 0);
  Game.Botan = LoadImageFile("DATA\\botan.bmp", 0);
  Game.Waku = LoadImageFile("DATA\\waku.bmp", 0);
  Game.Maru = LoadImageFile("DATA\\maru.bmp", 0);
  Game.Batu = LoadImageFile("DATA\\batu.bmp", 0);
}

int PlayMatch(void) {
  Match_LoadImages();
  Game.White = MakeColor(255, 255, 255);
  ClearBoard();
  int moves = 0;

  DrawBoard();
  PresentScreen();
  PlaySoundHandle(Game.MatchMusic, PLAY_LOOP, 1);
  DrawBoard();
  PresentScreen();
  int cell = WaitPlayerCell();
  if (cell == -1) return Match_End();
  for (;;) {
    int outcome = PlayerTurn(cell, moves);
    DrawBoard();
    PresentScreen();
    if (outcome == MATCH_PLAYER_WON) return Match_PlayerWon();
    if (outcome == MATCH_DRAWN) {
      if (CheckWinner() == 0) {
        DrawImage(0, 0, Game.Waku, 1);
        Screen_Lines(ResultLines[MATCH_DRAWN]);
      }
      return Match_CommonTail();
    }

    int quip;
    ComputerTurn(&quip);
    DrawBoard();
    DrawImage(0, 0, Game.Waku, 1);
    Screen_Lines(QuipLines[quip - 1]);
    DrawImage(BUTTON_X, BUTTON_Y, Game.Botan, 1);
    PresentScreen();
    if (WaitClick() == -1) return Match_End();
    PlaySoundFromFile(kButtonSound, PLAY_TO_END);
    if (CheckWinner() == CELL_COMPUTER) {
      DrawBoard();
      DrawImage(0, 0, Game.Waku, 1);
      Screen_Lines(ResultLines[MATCH_COMPUTER_WON]);
      PresentScreen();
      return Match_CommonTail();
    }

    moves++;
    DrawBoard();
    PresentScreen();
    cell = WaitPlayerCell();
    if (cell == -1) return Match_End();
  }
}

/* ---- credits ------------------------------------------------------------ */
int RollCredits(void) {
  PlaySoundHandle(Game.CreditsMusic, PLAY_LOOP, 1);
  int y = CREDITS_START_Y;
  if (ProcessMessage() == 0) {
    for (;;) {
      if (IsKeyDown(KEY_ESCAPE)) break;
      ClearDrawTarget();
      for (int i = 0; i < CREDIT_LINES; i++)
        if (y + CREDITS_LINE_GAP * i >= CREDITS_TOP_MARGIN)
          DrawTextAt(0, y + CREDITS_LINE_GAP * i, CreditLines[i], Game.White, 0);
      WaitMilliseconds(CREDITS_FRAME_MS);
      PresentScreen();
      y--;
      if (y <= CREDITS_END_Y) break;
      if (ProcessMessage() != 0) break;
    }
  }
  StopSoundHandle(Game.CreditsMusic);
  return 0;
}
