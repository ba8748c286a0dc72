/*
 * sysinfo.h - what start-up learns about the machine.
 */
#ifndef ZEMLO_CORE_SYSINFO_H
#define ZEMLO_CORE_SYSINFO_H

#include <stdint.h>

#include "sys.h"

#define ZEMLO_VERSION_TEXT "2.24c"

enum {
  OS_CODE_WIN31 = 0,
  OS_CODE_WIN95 = 1,
  OS_CODE_WIN98 = 2,
  OS_CODE_WINME = 3,
  OS_CODE_NT351 = 260,
  OS_CODE_NT4 = 261,
  OS_CODE_WIN2000 = 262,
  OS_CODE_WINXP = 263,
  OS_CODE_VISTA = 264
};

struct SystemInfo {
  char OsDescription[256];
  char Reserved[256];
  char ProcessorName[256];
  int32_t ProcessorMhz;
  uint32_t FreePhysicalMemory;
  uint32_t TotalPhysicalMemory;
  char DisplayDriverName[256];
  char DisplayDriverDescription[256];
  uint32_t FreeDisplayMemory;
  uint32_t TotalDisplayMemory;
};

extern SystemInfo SystemInfoRecord;
extern int OsCode;
extern int MmxAvailable;
extern int TscAvailable;
extern int Sse2Available;
extern int Avx2Available;

/* Vector instruction sets usable here: the processor reports them and, for
 * AVX2, the system saves the 256-bit registers. Read from the processor on
 * every call (no log); start-up copies the answer into the flags above. */
enum { VECTOR_SSE2 = 1, VECTOR_AVX2 = 2 };
int SysInfo_VectorSupport(void);

/* Where the OS version comes from; tests put a fake here. */
extern void (*SysInfo_VersionSource)(OsVersionInfo *out);

/* Builds "Windows<suffix>" for a version record. Returns the OS code, or -1
 * for a combination without a name (the code then stays as it was). */
int SysInfo_NameOperatingSystem(const OsVersionInfo *v, char *name, int nameSize);

void LogSystemInformation(void);
/* Lowers the timer period LogSystemInformation raised (shut-down). */
void EndSystemInformation(void);
/* Compares how often the two clocks advance while pump() keeps returning 0;
 * the millisecond timer wins only when it moved more often. */
void TestTimerAccuracy(int (*pump)(void));
extern int TimerMinimumPeriod;

#endif
