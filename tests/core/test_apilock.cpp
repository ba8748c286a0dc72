#include <doctest/doctest.h>

#include <vector>

#include "core/apilock.h"
#include "core/sys.h"

namespace {

/* Waits up to 5 s for the queue to reach a length; false on time-out. */
bool WaitForQueueLength(int n) {
  for (int i = 0; i < 5000; i++) {
    Sys_LockMutex(ApiLock.guard);
    int len = ApiLock.queueLength;
    Sys_UnlockMutex(ApiLock.guard);
    if (len == n) return true;
    Sys_Sleep(1);
  }
  return false;
}

struct Arrival {
  std::vector<int> *order;
  int index;
};

void EnterRecordLeave(void *p) {
  Arrival *a = (Arrival *)p;
  EnterApiLock();
  a->order->push_back(a->index);
  LeaveApiLock();
}

}  // namespace

TEST_CASE("the owner re-enters without blocking and releases with the outermost leave") {
  EnterApiLock();
  EnterApiLock();
  CHECK(ApiLock.depth == 2);
  LeaveApiLock();
  CHECK(ApiLock.held == 1);
  CHECK(ApiLock.owner == Sys_CurrentThreadId());
  LeaveApiLock();
  CHECK(ApiLock.held == 0);
  CHECK(ApiLock.depth == 0);
  CHECK(ApiLock.owner == API_LOCK_NO_OWNER);
}

TEST_CASE("a free lock without waiters is taken without touching any event") {
  EnterApiLock();
  LeaveApiLock();
  for (int i = 0; i < 8; i++) CHECK(Sys_WaitEvent(ApiLock.queue[i].event, 0) == 0);
  CHECK(ApiLock.queueLength == 0);
}

TEST_CASE("waiting threads are served in the order they queued") {
  std::vector<int> order;
  Arrival arrivals[5];
  SysThread *threads[5];
  EnterApiLock();
  for (int i = 0; i < 5; i++) {
    arrivals[i] = {&order, i};
    threads[i] = Sys_StartThread(EnterRecordLeave, &arrivals[i], 0);
    REQUIRE(WaitForQueueLength(i + 1));
  }
  LeaveApiLock();
  for (SysThread *t : threads) Sys_JoinThread(t);
  CHECK(order == std::vector<int>{0, 1, 2, 3, 4});
  CHECK(ApiLock.queueLength == 0);
  CHECK(ApiLock.held == 0);
}

namespace {

struct QuitWaiter {
  int result = -2;
  SysEvent *withdraw;
};

/* Queues with EnterApiLockUntilQuit, gives up on the quit request, stays in
 * the queue until told to withdraw. */
void GiveUpThenWithdraw(void *p) {
  QuitWaiter *w = (QuitWaiter *)p;
  w->result = EnterApiLockUntilQuit();
  Sys_WaitEvent(w->withdraw, -1);
  WithdrawFromApiLockQueue();
}

struct Latecomer {
  volatile int acquired = 0;
};

void EnterAndMark(void *p) {
  Latecomer *l = (Latecomer *)p;
  EnterApiLock();
  l->acquired = 1;
  LeaveApiLock();
}

}  // namespace

TEST_CASE("quit request, a free lock with waiters queued, and withdrawal") {
  QuitWaiter waiter;
  waiter.withdraw = Sys_CreateEvent();
  EnterApiLock();
  SysThread *head = Sys_StartThread(GiveUpThenWithdraw, &waiter, 0);
  REQUIRE(WaitForQueueLength(1));

  /* The waiter gives up within its 1000 ms wait slice. */
  uint32_t asked = Sys_Milliseconds();
  QuitRequested = 1;
  while (waiter.result == -2 && Sys_Milliseconds() - asked < 3000) Sys_Sleep(1);
  CHECK(waiter.result == 0);
  CHECK(Sys_Milliseconds() - asked < 1500);
  QuitRequested = 0;

  /* It is still the head: the lock is now free, but a newcomer queues. */
  LeaveApiLock();
  CHECK(ApiLock.held == 0);
  Latecomer late;
  SysThread *newcomer = Sys_StartThread(EnterAndMark, &late, 0);
  REQUIRE(WaitForQueueLength(2));
  CHECK(late.acquired == 0);

  /* Withdrawing the head passes the wake-up on to the newcomer. */
  Sys_SetEvent(waiter.withdraw);
  Sys_JoinThread(head);
  Sys_JoinThread(newcomer);
  CHECK(late.acquired == 1);
  CHECK(ApiLock.queueLength == 0);
  Sys_CloseEvent(waiter.withdraw);
}

TEST_CASE("after DestroyApiLock the next entry creates the lock again") {
  EnterApiLock();
  LeaveApiLock();
  DestroyApiLock();
  CHECK(ApiLock.created == 0);
  CHECK(ApiLock.guard == nullptr);
  EnterApiLock();
  CHECK(ApiLock.created == 1);
  CHECK(ApiLock.held == 1);
  LeaveApiLock();
  CHECK(ApiLock.held == 0);
}
