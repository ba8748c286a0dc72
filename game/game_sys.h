/*
 * game_sys.h - the system calls the game makes itself besides the engine
 * (game_sys_win32.cpp): a plain sleep that processes no messages, and the
 * one test-only setting.
 */
#ifndef PIMORAKU_GAME_SYS_H
#define PIMORAKU_GAME_SYS_H

void Game_Sleep(int milliseconds);

/* 1 when the environment variable PIMORAKUDX_TEST_LOG is "1": the end-to-end
 * tests then have the engine write its log (and with it the report of the
 * memory still allocated at shut-down). The game runs without a log. */
int Game_TestLogRequested(void);

#endif
