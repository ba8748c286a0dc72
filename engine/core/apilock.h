/*
 * apilock.h - the engine-wide, re-entrant, first-come first-served API lock.
 */
#ifndef ZEMLO_CORE_APILOCK_H
#define ZEMLO_CORE_APILOCK_H

#include <stdint.h>

#include "sys.h"

enum { API_LOCK_QUEUE_SIZE = 4096 };
#define API_LOCK_NO_OWNER 0xFFFFFFFFu

struct ApiLockWaiter {
  uint32_t threadId;
  SysEvent *event; /* manual-reset; moves with its entry */
};

struct ApiLockState {
  int created;
  SysMutex *guard; /* protects every field below */
  int held;
  uint32_t owner;
  int depth;
  ApiLockWaiter queue[API_LOCK_QUEUE_SIZE]; /* entry 0 is the head */
  int queueLength;
};

extern ApiLockState ApiLock;

void EnterApiLock(void);
void LeaveApiLock(void);
void DestroyApiLock(void);
/* 1 when the lock was taken, 0 when QuitRequested was set first. */
int EnterApiLockUntilQuit(void);
/* Release matching EnterApiLockUntilQuit: no yield after a wake-up. */
void LeaveApiLockNoYield(void);
void WithdrawFromApiLockQueue(void);
/* Wakes every queued thread; those that wait for the quit request see it at
 * once, the others find themselves still queued and wait again. */
void WakeApiLockWaiters(void);

/* Set by the message pump when the main window is gone; read by the lock. */
extern volatile int QuitRequested;

#endif
