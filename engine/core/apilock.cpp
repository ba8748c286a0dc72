/*
 * apilock.cpp - the lock every public function takes.
 *
 * Two threads use the engine: the game's thread and the message thread. The
 * lock is re-entrant for its owner and hands itself over strictly in arrival
 * order: every waiter sleeps on its own manual-reset event and a release
 * wakes only the head of the queue. A thread that finds the lock free while
 * others are still queued lines up behind them, so nobody can overtake.
 *
 * The guard is held only while the fields change, never while waiting.
 * Events travel with their queue entries: when the head leaves, the entries
 * behind it move down and the head's event goes to the first unused slot, so
 * each waiting thread keeps the event it sleeps on.
 */
#include "apilock.h"

#include <string.h>

#include "error_text.h"

ApiLockState ApiLock;
volatile int QuitRequested;

/* Two threads may make their first entry at the same moment: creation is
 * guarded by a spin flag, and `created` is published only once the guard
 * and the events exist. */
static int sCreating;
static void ApiLock_Create(void);

static void ApiLock_CreateOnce(void) {
  while (__atomic_exchange_n(&sCreating, 1, __ATOMIC_ACQUIRE)) Sys_Sleep(0);
  if (!__atomic_load_n(&ApiLock.created, __ATOMIC_ACQUIRE)) ApiLock_Create();
  __atomic_store_n(&sCreating, 0, __ATOMIC_RELEASE);
}

static int ApiLock_Exists(void) { return __atomic_load_n(&ApiLock.created, __ATOMIC_ACQUIRE); }

static void ApiLock_Create(void) {
  for (int i = 0; i < API_LOCK_QUEUE_SIZE; i++) {
    ApiLock.queue[i].threadId = 0;
    ApiLock.queue[i].event = Sys_CreateEvent();
  }
  ApiLock.guard = Sys_CreateMutex();
  ApiLock.held = 0;
  ApiLock.owner = API_LOCK_NO_OWNER;
  ApiLock.depth = 0;
  ApiLock.queueLength = 0;
  __atomic_store_n(&ApiLock.created, 1, __ATOMIC_RELEASE);
}

/* Removes entry i; its event goes to the last used slot. Guard held. */
static void ApiLock_RemoveEntry(int i) {
  SysEvent *freed = ApiLock.queue[i].event;
  int last = ApiLock.queueLength - 1;
  memmove(&ApiLock.queue[i], &ApiLock.queue[i + 1], sizeof(ApiLockWaiter) * (size_t)(last - i));
  ApiLock.queue[last].threadId = 0;
  ApiLock.queue[last].event = freed;
  ApiLock.queueLength--;
}

/* Tries to take the lock for me. Returns 1 on success; otherwise returns 0
 * and puts in *wait the event to sleep on (null when the queue is full).
 * Called and returns with the guard held. */
static int ApiLock_TryAcquire(uint32_t me, SysEvent **wait) {
  int mayTake;
  if (ApiLock.held) {
    mayTake = ApiLock.owner == me;
  } else if (ApiLock.queueLength == 0) {
    mayTake = 1;
  } else if (ApiLock.queue[0].threadId == me) {
    ApiLock_RemoveEntry(0);
    mayTake = 1;
  } else {
    mayTake = 0;
  }
  if (mayTake) {
    ApiLock.depth++;
    ApiLock.held = 1;
    ApiLock.owner = me;
    return 1;
  }
  /* A waiter woken while the lock was taken again keeps its place. */
  for (int i = 0; i < ApiLock.queueLength; i++) {
    if (ApiLock.queue[i].threadId == me) {
      *wait = ApiLock.queue[i].event;
      return 0;
    }
  }
  *wait = NULL;
  if (ApiLock.queueLength < API_LOCK_QUEUE_SIZE) {
    ApiLockWaiter *w = &ApiLock.queue[ApiLock.queueLength++];
    w->threadId = me;
    *wait = w->event;
  }
  return 0;
}

/* Takes the lock, waiting in the queue; with untilQuit the wait also ends
 * (0, lock not taken) once a quit is requested. 1 when taken. */
static int ApiLock_Enter(int untilQuit) {
  if (!ApiLock_Exists()) ApiLock_CreateOnce();
  uint32_t me = Sys_CurrentThreadId();
  for (;;) {
    SysEvent *wait;
    Sys_LockMutex(ApiLock.guard);
    int taken = ApiLock_TryAcquire(me, &wait);
    Sys_UnlockMutex(ApiLock.guard);
    if (taken) {
      /* The outermost entry starts a public call: its log lines are the
       * ones a failure reports (error_text.h). */
      if (ApiLock.depth == 1) Err_BeginCall();
      return 1;
    }
    if (!wait) {
      Sys_Sleep(1);
      if (untilQuit && QuitRequested == 1) return 0;
      continue;
    }
    if (untilQuit)
      while (!Sys_WaitEvent(wait, 0) && QuitRequested != 1) Sys_WaitEvent(wait, 1000);
    else
      Sys_WaitEvent(wait, -1);
    Sys_ResetEvent(wait);
    if (untilQuit && QuitRequested == 1) return 0;
  }
}

void EnterApiLock(void) { ApiLock_Enter(0); }

int EnterApiLockUntilQuit(void) { return ApiLock_Enter(1); }

static int ApiLock_Release(void) {
  int wake = 0;
  Sys_LockMutex(ApiLock.guard);
  if (ApiLock.depth == 1) {
    ApiLock.held = 0;
    ApiLock.owner = API_LOCK_NO_OWNER;
    wake = ApiLock.queueLength > 0;
  }
  ApiLock.depth--;
  Sys_UnlockMutex(ApiLock.guard);
  if (wake) Sys_SetEvent(ApiLock.queue[0].event);
  return wake;
}

void LeaveApiLock(void) {
  if (ApiLock_Release()) Sys_Sleep(0);
}

void LeaveApiLockNoYield(void) { ApiLock_Release(); }

void WithdrawFromApiLockQueue(void) {
  if (!ApiLock.created) return;
  uint32_t me = Sys_CurrentThreadId();
  int wasHead = 0;
  Sys_LockMutex(ApiLock.guard);
  int i = 0;
  while (i < ApiLock.queueLength && ApiLock.queue[i].threadId != me) i++;
  if (ApiLock.queueLength == 0) wasHead = 1;
  if (i < ApiLock.queueLength) {
    wasHead = i == 0;
    ApiLock_RemoveEntry(i);
  }
  int wakeNewHead = wasHead && ApiLock.queueLength > 0;
  Sys_UnlockMutex(ApiLock.guard);
  /* The withdrawn head may have been woken already: pass that on. */
  if (wakeNewHead) Sys_SetEvent(ApiLock.queue[0].event);
}

void WakeApiLockWaiters(void) {
  if (!ApiLock.created) return;
  Sys_LockMutex(ApiLock.guard);
  for (int i = 0; i < ApiLock.queueLength; i++) Sys_SetEvent(ApiLock.queue[i].event);
  Sys_UnlockMutex(ApiLock.guard);
}

void DestroyApiLock(void) {
  if (!ApiLock.created) return;
  ApiLock.created = 0;
  for (int i = 0; i < API_LOCK_QUEUE_SIZE; i++) {
    if (ApiLock.queue[i].event) Sys_CloseEvent(ApiLock.queue[i].event);
    ApiLock.queue[i].event = NULL;
    ApiLock.queue[i].threadId = 0;
  }
  Sys_DestroyMutex(ApiLock.guard);
  ApiLock.guard = NULL;
}
