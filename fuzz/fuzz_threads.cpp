/*
 * fuzz_threads.cpp - reused threads in place of the engine's thread starts,
 * for the targets that open archives (fuzz_archive, fuzz_zpk_directory,
 * fuzz_path).
 *
 * An archive is read by a file-access thread of its own, started when the
 * archive opens and joined when it closes: once per run. Starting a thread
 * costs most of a millisecond on the fuzzing machines, which bounded these
 * targets at a few hundred runs a second. Sys_StartThread and
 * Sys_JoinThread are wrapped at link time (--wrap, see CMakeLists.txt): the
 * entry still runs on a thread of its own with the engine's own commands
 * and events, but that thread waits in a small pool between runs.
 */
#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <type_traits>
#include <thread>

#include "core/sys.h"

/* Each side polls a while before it sleeps: a run hands a thread over and
 * back within microseconds, and a kernel wake-up costs more than that. */
enum { FUZZ_THREAD_SPINS = 64 };

struct SysThread {
  std::mutex m;
  std::condition_variable cv;
  std::atomic<void (*)(void *)> entry;
  void *arg;
  std::atomic<bool> busy; /* a task is handed over or running */
  SysThread *next;
};

static std::mutex sPoolLock;
static SysThread *sIdle; /* workers waiting for a task */

template <typename Ready>
static void Fuzz_SpinThenWait(SysThread *w, Ready ready) {
  for (int spin = 0; spin < FUZZ_THREAD_SPINS && !ready(); spin++) sched_yield();
  std::unique_lock<std::mutex> hold(w->m);
  w->cv.wait(hold, ready);
}

static void Fuzz_Worker(SysThread *w) {
  for (;;) {
    Fuzz_SpinThenWait(w, [w] { return w->entry.load() != nullptr; });
    void (*entry)(void *) = w->entry.load();
    entry(w->arg);
    std::lock_guard<std::mutex> hold(w->m);
    w->entry = nullptr;
    w->busy = false;
    w->cv.notify_all();
  }
}

/* The engine's functions have C++ linkage: the wrapped names are mangled,
 * and --wrap of a name that no longer exists does nothing, silently. The
 * names below belong to exactly these types. */
static_assert(std::is_same<decltype(&Sys_StartThread),
                           SysThread *(*)(void (*)(void *), void *, size_t)>::value,
              "Sys_StartThread changed: change the wrapped name here and in CMakeLists.txt");
static_assert(std::is_same<decltype(&Sys_JoinThread), void (*)(SysThread *)>::value,
              "Sys_JoinThread changed: change the wrapped name here and in CMakeLists.txt");
/* (size_t is unsigned long, "m", on the 64-bit Linux the fuzzers run on.) */
extern "C" SysThread *__wrap__Z15Sys_StartThreadPFvPvES_m(void (*entry)(void *), void *arg,
                                                          size_t) {
  SysThread *w;
  {
    std::lock_guard<std::mutex> pool(sPoolLock);
    w = sIdle;
    if (w) sIdle = w->next;
  }
  if (!w) {
    w = new SysThread();
    w->entry = nullptr;
    std::thread(Fuzz_Worker, w).detach();
  }
  std::lock_guard<std::mutex> hold(w->m);
  w->arg = arg;
  w->busy = true;
  w->entry = entry; /* last: the worker may be polling it */
  w->cv.notify_all();
  return w;
}

extern "C" void __wrap__Z14Sys_JoinThreadP9SysThread(SysThread *w) {
  Fuzz_SpinThenWait(w, [w] { return !w->busy.load(); });
  std::lock_guard<std::mutex> pool(sPoolLock);
  w->next = sIdle;
  sIdle = w;
}
