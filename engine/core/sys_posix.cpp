/*
 * sys_posix.cpp - the core's operating-system calls for the native build.
 *
 * Stands in for the Win32 calls with the same observable behaviour: events
 * are manual-reset flags with a condition variable, the "process heap" is
 * malloc, there is no COM and the desktop is taken to be 32 bits deep.
 */
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include "clock.h"
#include "sys.h"
#include "sys_posix.h"

struct SysMutex {
  pthread_mutex_t m;
};

SysMutex *Sys_CreateMutex(void) {
  SysMutex *m = (SysMutex *)malloc(sizeof(SysMutex));
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE); /* like a critical section */
  pthread_mutex_init(&m->m, &a);
  pthread_mutexattr_destroy(&a);
  return m;
}
void Sys_DestroyMutex(SysMutex *m) {
  pthread_mutex_destroy(&m->m);
  free(m);
}
void Sys_LockMutex(SysMutex *m) { pthread_mutex_lock(&m->m); }
void Sys_UnlockMutex(SysMutex *m) { pthread_mutex_unlock(&m->m); }

/* A wait first polls this many times, the first half without a system
 * call, then yielding: a file-access thread's command is done in
 * microseconds, and sleeping in the kernel to be woken costs more than
 * that, most of all on virtual machines. */
enum { SYS_EVENT_SPINS = 64 };

static inline void Sys_CpuRelax(void) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

struct SysEvent {
  pthread_mutex_t m;
  pthread_cond_t c;
  int set;
};

static int sEventFailures; /* event creations still to refuse (tests) */
void Sys_FailEventCreations(int count) { sEventFailures = count; }

SysEvent *Sys_CreateEvent(void) {
  if (sEventFailures > 0) {
    sEventFailures--;
    return NULL;
  }
  SysEvent *e = (SysEvent *)malloc(sizeof(SysEvent));
  if (!e) return NULL;
  pthread_mutex_init(&e->m, NULL);
  pthread_condattr_t a;
  pthread_condattr_init(&a);
  pthread_condattr_setclock(&a, CLOCK_MONOTONIC);
  pthread_cond_init(&e->c, &a);
  pthread_condattr_destroy(&a);
  e->set = 0;
  return e;
}
void Sys_CloseEvent(SysEvent *e) {
  pthread_cond_destroy(&e->c);
  pthread_mutex_destroy(&e->m);
  free(e);
}
/* `set` changes under the mutex but is read without it by a poll (a wait of
 * 0 ms): a thread that polls in a loop, as readers of a file-access thread
 * do, must not contend for the mutex with the thread about to set it. */
void Sys_SetEvent(SysEvent *e) {
  pthread_mutex_lock(&e->m);
  __atomic_store_n(&e->set, 1, __ATOMIC_RELEASE);
  pthread_cond_broadcast(&e->c);
  pthread_mutex_unlock(&e->m);
}
void Sys_ResetEvent(SysEvent *e) {
  pthread_mutex_lock(&e->m);
  __atomic_store_n(&e->set, 0, __ATOMIC_RELEASE);
  pthread_mutex_unlock(&e->m);
}
int Sys_WaitEvent(SysEvent *e, int timeoutMs) {
  if (timeoutMs == 0) return __atomic_load_n(&e->set, __ATOMIC_ACQUIRE);
  for (int spin = 0; spin < SYS_EVENT_SPINS; spin++) {
    if (__atomic_load_n(&e->set, __ATOMIC_ACQUIRE)) return 1;
    if (spin < SYS_EVENT_SPINS / 2) {
      for (int i = 0; i < 64; i++) Sys_CpuRelax();
    } else {
      sched_yield();
    }
  }
  struct timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  if (timeoutMs > 0) {
    until.tv_sec += timeoutMs / 1000;
    until.tv_nsec += (long)(timeoutMs % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000000000L;
    }
  }
  pthread_mutex_lock(&e->m);
  while (!e->set) {
    if (timeoutMs < 0) {
      pthread_cond_wait(&e->c, &e->m);
    } else if (pthread_cond_timedwait(&e->c, &e->m, &until) == ETIMEDOUT) {
      break;
    }
  }
  int set = e->set;
  pthread_mutex_unlock(&e->m);
  return set;
}

/* Asked on every public call (the API lock): a system call each time costs
 * more than a small draw, so each thread asks once. Win32's call is a read. */
uint32_t Sys_CurrentThreadId(void) {
  static thread_local uint32_t id = 0;
  if (id == 0) id = (uint32_t)syscall(SYS_gettid);
  return id;
}
void Sys_Sleep(int ms) {
  struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
  if (ms <= 0) {
    sched_yield();
    return;
  }
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

struct SysThread {
  pthread_t t;
  void (*entry)(void *);
  void *arg;
};
static void *Sys_ThreadMain(void *p) {
  SysThread *t = (SysThread *)p;
  t->entry(t->arg);
  return NULL;
}
SysThread *Sys_StartThread(void (*entry)(void *), void *arg, size_t stackBytes) {
  SysThread *t = (SysThread *)malloc(sizeof(SysThread));
  if (!t) return NULL;
  t->entry = entry;
  t->arg = arg;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stackBytes) {
    size_t least = (size_t)PTHREAD_STACK_MIN;
    pthread_attr_setstacksize(&attr, stackBytes > least ? stackBytes : least);
  }
  int failed = pthread_create(&t->t, &attr, Sys_ThreadMain, t);
  pthread_attr_destroy(&attr);
  if (failed) {
    free(t);
    return NULL;
  }
  return t;
}
void Sys_JoinThread(SysThread *t) {
  pthread_join(t->t, NULL);
  free(t);
}

static int64_t Sys_MonotonicNanoseconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000LL + t.tv_nsec;
}
uint32_t Sys_Milliseconds(void) { return (uint32_t)(Sys_MonotonicNanoseconds() / 1000000LL); }
int64_t Sys_PerformanceFrequency(void) { return 10000000LL; }
int64_t Sys_PerformanceCounter(void) { return Sys_MonotonicNanoseconds() / 100; }
int Sys_TimerMinimumPeriod(void) { return 1; }
/* No timer to raise here; the count lets tests see raises and lowerings pair. */
static int sRaisedPeriods;
void Sys_BeginTimerPeriod(int) { sRaisedPeriods++; }
void Sys_EndTimerPeriod(int) { sRaisedPeriods--; }
int Sys_RaisedTimerPeriods(void) { return sRaisedPeriods; }
void Sys_UnixTimeToLocal(int64_t seconds, DateTimeFields *out) {
  time_t when = (time_t)seconds;
  struct tm t;
  memset(&t, 0, sizeof(t));
  localtime_r(&when, &t);
  out->Year = t.tm_year + 1900;
  out->Month = t.tm_mon + 1;
  out->Day = t.tm_mday;
  out->Hour = t.tm_hour;
  out->Minute = t.tm_min;
  out->Second = t.tm_sec;
}

void Sys_LocalDateTime(DateTimeFields *out) { Sys_UnixTimeToLocal(time(NULL), out); }

void Sys_DebugOutput(const char *) {}

void *Sys_HeapAlloc(uint32_t size) { return malloc(size ? size : 1); }
void Sys_HeapFree(void *p) { free(p); }

void Sys_RecreateEmptyFile(const char *name) {
  unlink(name);
  int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd >= 0) close(fd);
}
int Sys_AppendToFile(const char *name, const void *data, uint32_t size) {
  int fd = open(name, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return -1;
  ssize_t n = write(fd, data, size);
  close(fd);
  return n == (ssize_t)size ? 0 : -1;
}

int Sys_GetWorkingFolder(char *buf, int size) {
  if (!getcwd(buf, (size_t)size)) {
    buf[0] = 0;
    return -1;
  }
  return 0;
}
int Sys_SetWorkingFolder(const char *path) { return chdir(path) == 0 ? 0 : -1; }

/* The native build reports the kernel's
 * release numbers under a platform id of its own. */
void Sys_GetOsVersion(OsVersionInfo *out) {
  memset(out, 0, sizeof(*out));
  struct utsname u;
  out->platformId = 3; /* no Windows family: no name suffix, no OS code */
  if (uname(&u) == 0) {
    unsigned major = 0, minor = 0, patch = 0;
    sscanf(u.release, "%u.%u.%u", &major, &minor, &patch);
    out->major = major;
    out->minor = minor;
    out->build = patch;
    snprintf(out->servicePack, sizeof(out->servicePack), "%s", u.sysname);
  }
}

int Sys_DesktopColorDepth(void) { return 32; }
int Sys_ComInitialize(void) { return 0; }
void Sys_ComUninitialize(void) {}

void Sys_ExitProcess(int code) { _exit(code); }
