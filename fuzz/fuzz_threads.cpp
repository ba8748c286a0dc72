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
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/sys.h"

struct SysThread {
  std::mutex m;
  std::condition_variable cv;
  void (*entry)(void *);
  void *arg;
  bool busy; /* a task is handed over or running */
  SysThread *next;
};

static std::mutex sPoolLock;
static SysThread *sIdle; /* workers waiting for a task */

static void Fuzz_Worker(SysThread *w) {
  std::unique_lock<std::mutex> hold(w->m);
  for (;;) {
    w->cv.wait(hold, [w] { return w->entry != nullptr; });
    void (*entry)(void *) = w->entry;
    void *arg = w->arg;
    hold.unlock();
    entry(arg);
    hold.lock();
    w->entry = nullptr;
    w->busy = false;
    w->cv.notify_all();
  }
}

/* The engine's functions have C++ linkage: the wrapped names are mangled. */
extern "C" SysThread *__wrap__Z15Sys_StartThreadPFvPvES_(void (*entry)(void *), void *arg) {
  SysThread *w;
  {
    std::lock_guard<std::mutex> pool(sPoolLock);
    w = sIdle;
    if (w) sIdle = w->next;
  }
  if (!w) {
    w = new SysThread();
    std::thread(Fuzz_Worker, w).detach();
  }
  std::lock_guard<std::mutex> hold(w->m);
  w->entry = entry;
  w->arg = arg;
  w->busy = true;
  w->cv.notify_all();
  return w;
}

extern "C" void __wrap__Z14Sys_JoinThreadP9SysThread(SysThread *w) {
  {
    std::unique_lock<std::mutex> hold(w->m);
    w->cv.wait(hold, [w] { return !w->busy; });
  }
  std::lock_guard<std::mutex> pool(sPoolLock);
  w->next = sIdle;
  sIdle = w;
}
