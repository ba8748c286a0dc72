/*
 * game_sys_win32.cpp - the game's own system calls on Windows.
 */
#include <windows.h>

#include <string.h>

#include "game_sys.h"

void Game_Sleep(int milliseconds) { Sleep((DWORD)milliseconds); }

int Game_TestLogRequested(void) {
  char value[8];
  DWORD n = GetEnvironmentVariableA("PIMORAKUDX_TEST_LOG", value, sizeof(value));
  return n > 0 && n < sizeof(value) && strcmp(value, "1") == 0;
}
