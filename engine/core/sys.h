/*
 * sys.h - what the engine core asks of the operating system.
 *
 * Portable core code calls only these functions; sys_win32.cpp implements
 * them for the product and sys_posix.cpp for the native build, where the
 * same behaviour is stood in for with POSIX threads and files.
 */
#ifndef ZEMLO_CORE_SYS_H
#define ZEMLO_CORE_SYS_H

#include <stddef.h>
#include <stdint.h>

/* Mutual exclusion held for a few instructions only (a critical section). */
struct SysMutex;
SysMutex *Sys_CreateMutex(void);
void Sys_DestroyMutex(SysMutex *m);
void Sys_LockMutex(SysMutex *m);
void Sys_UnlockMutex(SysMutex *m);

/* Manual-reset events, created non-signalled. */
struct SysEvent;
SysEvent *Sys_CreateEvent(void);
void Sys_CloseEvent(SysEvent *e);
void Sys_SetEvent(SysEvent *e);
void Sys_ResetEvent(SysEvent *e);
/* Returns 1 when the event is set, 0 when timeoutMs passed first;
 * a negative timeout waits without limit. */
int Sys_WaitEvent(SysEvent *e, int timeoutMs);

/* Threads. */
uint32_t Sys_CurrentThreadId(void);
void Sys_Sleep(int ms);
struct SysThread;
/* stackBytes 0 reserves the program's default stack (what window
 * procedures and system calls may need); a worker that only waits and reads
 * asks for less, so hundreds of them fit a 32-bit address space. */
SysThread *Sys_StartThread(void (*entry)(void *), void *arg, size_t stackBytes);
void Sys_JoinThread(SysThread *t);

/* Clocks. */
uint32_t Sys_Milliseconds(void);        /* timeGetTime */
int64_t Sys_PerformanceFrequency(void); /* 0 when there is no counter */
int64_t Sys_PerformanceCounter(void);
int Sys_TimerMinimumPeriod(void); /* ms, from the timer capabilities */
void Sys_BeginTimerPeriod(int ms);
void Sys_EndTimerPeriod(int ms);
struct DateTimeFields;
void Sys_LocalDateTime(DateTimeFields *out);

/* Debugger output. */
void Sys_DebugOutput(const char *text);

/* Process heap. */
void *Sys_HeapAlloc(uint32_t size);
void Sys_HeapFree(void *p);

/* Whole-file helpers for the log: names are relative to the current folder. */
void Sys_RecreateEmptyFile(const char *name);
int Sys_AppendToFile(const char *name, const void *data, uint32_t size);

/* Working folder, 256-byte buffers. */
int Sys_GetWorkingFolder(char *buf, int size);
int Sys_SetWorkingFolder(const char *path);

/* Operating-system version as GetVersionExA reports it. */
struct OsVersionInfo {
  uint32_t platformId; /* 0 Win32s, 1 Windows 9x, 2 NT */
  uint32_t major;
  uint32_t minor;
  uint32_t build;
  char servicePack[128];
};
void Sys_GetOsVersion(OsVersionInfo *out);

/* Display and COM facts read during start-up. */
int Sys_DesktopColorDepth(void);
int Sys_ComInitialize(void); /* 0 on success */
void Sys_ComUninitialize(void);

/* Ends the process at once. */
[[noreturn]] void Sys_ExitProcess(int code);

#endif
