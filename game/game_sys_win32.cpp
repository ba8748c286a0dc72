/*
 * game_sys_win32.cpp - the game's own system call on Windows.
 */
#include <windows.h>

#include "game_sys.h"

void Game_Sleep(int milliseconds) { Sleep((DWORD)milliseconds); }
