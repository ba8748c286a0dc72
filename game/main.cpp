/*
 * main.cpp - pimorakuDX's program entry: settings, engine start, music
 * loading behind the "Now Loading" lines, then title and match in turn
 * until one of them ends the game.
 *
 * The entry is declared by hand with the exact types the C runtime calls it
 * with, so this file needs no system header (the game's own system calls
 * are in game_sys_win32.cpp).
 */
#include "game_sys.h"
#include "layout.h"
#include "screens.h"
#include "zemlo.h"

enum { SCREEN_BITS = 16, SCREEN_HZ = 60 };

/* Loading lines are drawn over each other, without clearing. */
static void Main_Loading(const char *text) {
  DrawTextAt(LOADING_X, LOADING_Y, text, MakeColor(255, 255, 255), 0);
  PresentScreen();
}

struct HINSTANCE__;
extern "C" int __stdcall WinMain(HINSTANCE__ *, HINSTANCE__ *, char *, int) {
  /* No log file, except for the end-to-end tests that ask for one. */
  SetLogOutputEnabled(Game_TestLogRequested());
  SetWindowTitleText("pimorakuDX");
  ChangeWindowMode(1);
  SetScreenMode(SCREEN_W, SCREEN_H, SCREEN_BITS, SCREEN_HZ);
  if (InitializeEngine() == -1) return -1;

  SetMouseCursorVisible(1);
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  ClearDrawTarget();
  Main_Loading("Now Loading");
  Game.CreditsMusic = LoadLzsMusicFile("MUSIC\\BFI00002.lzs");
  Game.MatchMusic = LoadLzsMusicFile("MUSIC\\Z02BFI0008.lzs");
  Main_Loading("Now Loading.");
  Game.TitleMusic = LoadLzsMusicFile("MUSIC\\AYK00005.lzs");
  Main_Loading("Now Loading..");
  Game.Chime = LoadSoundFile("DATA\\chime2.wav", 3, -1);
  PlaySoundHandle(Game.TitleMusic, 3, 1);
  Main_Loading("Now Loading...");

  for (;;) {
    if (RunTitleScreen() != 0) break;
    if (PlayMatch() != 0) break;
  }
  ShutdownEngine();
  return 0;
}
