/*
 * game_sys.h - the one system call the game makes itself besides the
 * engine: a plain sleep that processes no messages (game_sys_win32.cpp).
 */
#ifndef PIMORAKU_GAME_SYS_H
#define PIMORAKU_GAME_SYS_H

void Game_Sleep(int milliseconds);

#endif
