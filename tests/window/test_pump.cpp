/* The pump's pass rules over a scripted queue: no window system needed. */
#include <doctest/doctest.h>

#include <deque>
#include <thread>
#include <vector>

#include "core/apilock.h"
#include "core/sys.h"
#include "window/window.h"
#include "window/window_sys.h"

namespace {

const uint32_t kGap = 0xFFFFFFFF; /* the queue looks empty once */
const uint32_t kUser = 0x400;

struct FakeQueue {
  std::deque<WinMessage> script;
  std::vector<uint32_t> dispatched;
  WinMessage taken;
  int takes = 0, emptyTakes = 0;
  int activateAfterEmpty = -1; /* post WM_ACTIVATEAPP(1) after this many empty takes */
};
FakeQueue *gQueue;

int FakeTake(WinMessage *m) {
  FakeQueue &q = *gQueue;
  q.takes++;
  if (q.activateAfterEmpty >= 0 && q.emptyTakes == q.activateAfterEmpty) {
    q.activateAfterEmpty = -1;
    q.script.push_front({WIN_MSG_ACTIVATEAPP, 1});
  }
  if (q.script.empty() || q.script.front().id == kGap) {
    if (!q.script.empty()) q.script.pop_front();
    q.emptyTakes++;
    return 0;
  }
  *m = q.taken = q.script.front();
  q.script.pop_front();
  return 1;
}

void FakeDispatch(void) { gQueue->dispatched.push_back(gQueue->taken.id); }

/* Installs the fake queue and a pretend window owned by this thread. */
struct PumpFixture {
  FakeQueue queue;
  WindowStateRecord saved = WindowState;
  int savedMode = WindowModeFlag;
  int dummyWindow;
  PumpFixture() {
    gQueue = &queue;
    Pump_TakeMessage = FakeTake;
    Pump_DispatchTaken = FakeDispatch;
    WindowState = WindowStateRecord();
    WindowState.MainWindow = &dummyWindow;
    WindowState.MainThreadId = Sys_CurrentThreadId();
    WindowState.Active = 1;
    WindowModeFlag = 1;
    QuitRequested = 0;
  }
  ~PumpFixture() {
    Pump_TakeMessage = WinSys_TakeMessage;
    Pump_DispatchTaken = WinSys_DispatchTaken;
    WindowState = saved;
    WindowModeFlag = savedMode;
    QuitRequested = 0;
  }
  void Queue(std::initializer_list<uint32_t> ids) {
    for (uint32_t id : ids) queue.script.push_back({id, 0});
  }
};

}  // namespace

TEST_CASE_FIXTURE(PumpFixture, "an empty queue ends the call after one pass") {
  CHECK(PumpMessages() == 0);
  CHECK(queue.takes == 1);
}

TEST_CASE_FIXTURE(PumpFixture, "a call dispatches until a pass finds nothing") {
  for (int i = 0; i < 12; i++) Queue({kUser + i});
  CHECK(PumpMessages() == 0);
  CHECK(queue.dispatched.size() == 12);
  CHECK(queue.script.empty());
}

TEST_CASE_FIXTURE(PumpFixture, "the fifth message ends the call when it opens a pass") {
  /* Four messages, then the queue looks empty; the next pass opens with the
   * fifth, which ends the pass as an idle one, so the call returns with two
   * messages still waiting. */
  Queue({kUser, kUser + 1, kUser + 2, kUser + 3, kGap, kUser + 4, kUser + 5, kUser + 6});
  CHECK(PumpMessages() == 0);
  CHECK(queue.dispatched ==
        std::vector<uint32_t>{kUser, kUser + 1, kUser + 2, kUser + 3, kUser + 4});
  CHECK(queue.script.size() == 2);
  /* The count belongs to one call: the next call starts from zero. */
  CHECK(PumpMessages() == 0);
  CHECK(queue.dispatched.size() == 7);
}

TEST_CASE_FIXTURE(PumpFixture,
                  "WM_QUIT sets the quit request and later messages are not dispatched") {
  Queue({kUser, WIN_MSG_QUIT, kUser + 1, kUser + 2});
  CHECK(PumpMessages() == -1);
  CHECK(QuitRequested == 1);
  CHECK(queue.dispatched == std::vector<uint32_t>{kUser, WIN_MSG_QUIT});
  CHECK(queue.script.size() == 1); /* kUser + 1 was taken and dropped */
  CHECK(PumpMessages() == -1);
}

TEST_CASE_FIXTURE(PumpFixture, "the guard and a missing window end the pump at once") {
  Queue({kUser});
  WindowState.PumpGuard = 1;
  CHECK(PumpMessages() == 0);
  CHECK(queue.takes == 0);
  WindowState.PumpGuard = 0;
  WindowState.MainWindow = nullptr;
  CHECK(PumpMessages() == 0);
  QuitRequested = 1;
  CHECK(PumpMessages() == -1);
  CHECK(queue.takes == 0);
}

TEST_CASE_FIXTURE(PumpFixture, "while inactive the main thread stays in the pump until activated") {
  WindowState.Active = 0;
  queue.activateAfterEmpty = 30;
  uint32_t start = Sys_Milliseconds();
  CHECK(PumpMessages() == 0);
  uint32_t took = Sys_Milliseconds() - start;
  CHECK(WindowState.Active == 1);
  CHECK(queue.emptyTakes >= 30);
  CHECK(WindowState.InactiveNoted == 1);
  /* Two 1 ms sleeps per inactive pass. */
  CHECK(took >= 30);
  CHECK(queue.dispatched == std::vector<uint32_t>{WIN_MSG_ACTIVATEAPP});
}

TEST_CASE_FIXTURE(PumpFixture, "activation from the queue counts only in window mode") {
  WindowState.Active = 0;
  WindowState.ClosePosted = 1; /* so the pump does not hold */
  WindowModeFlag = 0;
  queue.script.push_back({WIN_MSG_ACTIVATEAPP, 1});
  CHECK(PumpMessages() == 0);
  CHECK(WindowState.Active == 0);
  WindowModeFlag = 1;
  queue.script.push_back({WIN_MSG_ACTIVATEAPP, 0x10001});
  CHECK(PumpMessages() == 0);
  CHECK(WindowState.Active == 1); /* the low 16 bits */
}

TEST_CASE_FIXTURE(PumpFixture, "an inactive pump returns when closing or off the main thread") {
  WindowState.Active = 0;
  WindowState.ClosePosted = 1;
  CHECK(PumpMessages() == 0);
  CHECK(queue.takes == 1); /* one idle pass ends it */

  WindowState.ClosePosted = 0;
  queue.takes = 0;
  int r = 1;
  std::thread other([&] { r = PumpMessages(); });
  other.join();
  CHECK(r == 0);
  CHECK(queue.takes == 1);
}

TEST_CASE_FIXTURE(PumpFixture,
                  "WaitWhileInactive returns at once when active, painting or windowless") {
  WindowState.Active = 1;
  CHECK(WaitWhileInactive() == 0);
  WindowState.Active = 0;
  WindowState.Painting = 1;
  CHECK(WaitWhileInactive() == 0);
  WindowState.Painting = 0;
  WindowState.MainWindow = nullptr;
  CHECK(WaitWhileInactive() == 0);
  CHECK(queue.takes == 0);

  WindowState.MainWindow = &dummyWindow;
  queue.activateAfterEmpty = 5;
  CHECK(WaitWhileInactive() == 0);
  CHECK(WindowState.Active == 1);
}

TEST_CASE_FIXTURE(PumpFixture,
                  "the message thread passes every period and stops on the quit request") {
  std::vector<uint32_t> passTimes;
  WindowState.MainThreadId = 0; /* nobody: every pass is a one-pass call */
  static std::vector<uint32_t> *times;
  times = &passTimes;
  Pump_TakeMessage = [](WinMessage *) {
    times->push_back(Sys_Milliseconds());
    return 0;
  };
  std::thread t(MessageThread, nullptr);
  /* Wait for six passes (about 100 ms; longer on a busy machine). The
   * passes are recorded under the lock, so the count is read under it. */
  size_t passes = 0;
  for (uint32_t waited = Sys_Milliseconds(); Sys_Milliseconds() - waited < 5000;) {
    EnterApiLock();
    passes = passTimes.size();
    if (passes >= 6) QuitRequested = 1;
    LeaveApiLock();
    if (passes >= 6) break;
    Sys_Sleep(5);
  }
  EnterApiLock();
  QuitRequested = 1;
  WakeApiLockWaiters();
  LeaveApiLock();
  uint32_t start = Sys_Milliseconds();
  while (!WindowState.MessageThreadEnded && Sys_Milliseconds() - start < 2000) Sys_Sleep(1);
  CHECK(WindowState.MessageThreadEnded == 1);
  t.join();
  CHECK(passes >= 6);
  /* Paced, not spinning: each pass at least one period after the last. */
  for (size_t i = 1; i < passes; i++) CHECK(passTimes[i] - passTimes[i - 1] >= 16);
}
