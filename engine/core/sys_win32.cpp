/*
 * sys_win32.cpp - the core's operating-system calls on Win32.
 */
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <process.h>

#include "clock.h"
#include "sys.h"

// Thin wrappers put Windows threads, locks, events, clocks, files and process calls behind plain
// functions. A mutex is a block on the process heap, while events and threads are the kernel
// handles themselves cast to pointers, so each needs its matching destroy, close or join.
struct SysMutex {
  CRITICAL_SECTION cs;
};

SysMutex *Sys_CreateMutex(void) {
  SysMutex *m = (SysMutex *)HeapAlloc(GetProcessHeap(), 0, sizeof(SysMutex));
  InitializeCriticalSection(&m->cs);
  return m;
}
void Sys_DestroyMutex(SysMutex *m) {
  DeleteCriticalSection(&m->cs);
  HeapFree(GetProcessHeap(), 0, m);
}
// The owning thread may lock again without blocking, but needs one unlock for each lock.
void Sys_LockMutex(SysMutex *m) { EnterCriticalSection(&m->cs); }
void Sys_UnlockMutex(SysMutex *m) { LeaveCriticalSection(&m->cs); }

// Manual reset, initially clear: once set, it lets every waiter through until Sys_ResetEvent.
SysEvent *Sys_CreateEvent(void) { return (SysEvent *)CreateEventA(NULL, TRUE, FALSE, NULL); }
void Sys_CloseEvent(SysEvent *e) { CloseHandle((HANDLE)e); }
void Sys_SetEvent(SysEvent *e) { SetEvent((HANDLE)e); }
void Sys_ResetEvent(SysEvent *e) { ResetEvent((HANDLE)e); }
// A negative timeout waits forever and 0 only polls. The result 0 covers a failed wait as well as
// a timeout.
int Sys_WaitEvent(SysEvent *e, int timeoutMs) {
  DWORD t = timeoutMs < 0 ? INFINITE : (DWORD)timeoutMs;
  return WaitForSingleObject((HANDLE)e, t) == WAIT_OBJECT_0 ? 1 : 0;
}

uint32_t Sys_CurrentThreadId(void) { return GetCurrentThreadId(); }
void Sys_Sleep(int ms) { Sleep((DWORD)ms); }

struct ThreadStart {
  void (*entry)(void *);
  void *arg;
};
static unsigned __stdcall Sys_ThreadMain(void *p) {
  ThreadStart s = *(ThreadStart *)p;
  // The copy in s lets the block go before entry runs, so it is freed even if entry ends the
  // thread itself.
  HeapFree(GetProcessHeap(), 0, p);
  s.entry(s.arg);
  return 0;
}
SysThread *Sys_StartThread(void (*entry)(void *), void *arg, size_t stackBytes) {
  ThreadStart *s = (ThreadStart *)HeapAlloc(GetProcessHeap(), 0, sizeof(ThreadStart));
  s->entry = entry;
  s->arg = arg;
  if (!s) return NULL;
  // Once started, the new thread owns s and frees it. A nonzero stackBytes sets the reserved stack
  // size; 0 takes the executable's default.
  uintptr_t h = _beginthreadex(NULL, (unsigned)stackBytes, Sys_ThreadMain, s,
                               stackBytes ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0, NULL);
  if (h == 0) HeapFree(GetProcessHeap(), 0, s);
  return (SysThread *)h;
}
// Closes the handle as well, so a thread can be joined only once.
void Sys_JoinThread(SysThread *t) {
  WaitForSingleObject((HANDLE)t, INFINITE);
  CloseHandle((HANDLE)t);
}

// Wraps to 0 after about 49.7 days, so spans must be taken by unsigned subtraction.
uint32_t Sys_Milliseconds(void) { return timeGetTime(); }
int64_t Sys_PerformanceFrequency(void) {
  LARGE_INTEGER f;
  if (!QueryPerformanceFrequency(&f)) return 0;
  return f.QuadPart;
}
int64_t Sys_PerformanceCounter(void) {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return c.QuadPart;
}
int Sys_TimerMinimumPeriod(void) {
  TIMECAPS caps;
  if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR) return 1;
  return (int)caps.wPeriodMin;
}
void Sys_BeginTimerPeriod(int ms) { timeBeginPeriod((UINT)ms); }
void Sys_EndTimerPeriod(int ms) { timeEndPeriod((UINT)ms); }
void Sys_LocalDateTime(DateTimeFields *out) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  out->Year = t.wYear;
  out->Month = t.wMonth;
  out->Day = t.wDay;
  out->Hour = t.wHour;
  out->Minute = t.wMinute;
  out->Second = t.wSecond;
}

void Sys_DebugOutput(const char *text) { OutputDebugStringA(text); }

void *Sys_HeapAlloc(uint32_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void Sys_HeapFree(void *p) { HeapFree(GetProcessHeap(), 0, p); }

void Sys_RecreateEmptyFile(const char *name) {
  DeleteFileA(name);
  // If the old file cannot be deleted, CREATE_NEW fails too and the file stays as it was, without
  // a report.
  HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}
int Sys_AppendToFile(const char *name, const void *data, uint32_t size) {
  HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return -1;
  SetFilePointer(h, 0, NULL, FILE_END);
  DWORD written = 0;
  BOOL ok = WriteFile(h, data, size, &written, NULL);
  CloseHandle(h);
  return ok && written == size ? 0 : -1;
}

int Sys_GetWorkingFolder(char *buf, int size) {
  DWORD n = GetCurrentDirectoryA((DWORD)size, buf);
  // On success n leaves out the terminator; for a short buffer it is the size needed, terminator
  // included. With size 8, a 7-character path gives 7 and fits, an 8-character one gives 9 and
  // fails.
  if (n == 0 || n >= (DWORD)size) {
    buf[0] = 0;
    return -1;
  }
  return 0;
}
int Sys_SetWorkingFolder(const char *path) { return SetCurrentDirectoryA(path) ? 0 : -1; }

void Sys_GetOsVersion(OsVersionInfo *out) {
  OSVERSIONINFOA v;
  ZeroMemory(&v, sizeof(v));
  v.dwOSVersionInfoSize = sizeof(v);
  GetVersionExA(&v);
  out->platformId = v.dwPlatformId;
  out->major = v.dwMajorVersion;
  out->minor = v.dwMinorVersion;
  out->build = v.dwBuildNumber;
  lstrcpynA(out->servicePack, v.szCSDVersion, sizeof(out->servicePack));
}

int Sys_DesktopColorDepth(void) {
  HDC dc = GetDC(NULL);
  int depth = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(NULL, dc);
  return depth;
}
// A thread that is already initialised in the same mode also counts as success, and each success
// needs its own Sys_ComUninitialize.
int Sys_ComInitialize(void) { return FAILED(CoInitialize(NULL)) ? -1 : 0; }
void Sys_ComUninitialize(void) { CoUninitialize(); }

void Sys_ExitProcess(int code) { ExitProcess((UINT)code); }
