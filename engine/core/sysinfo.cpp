/*
 * sysinfo.cpp - the system-information block of the start-up log: engine
 * version, operating system, processor features and speed, and the test
 * that picks the finer of the two clocks.
 */
#include "sysinfo.h"

#include <stdio.h>
#include <string.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
// At start-up, LogSystemInformation asks a replaceable source for the Windows version, queries the
// processor through CPUID, times it against the millisecond clock and leaves the findings in the
// log, SystemInfoRecord and the global flags. The timer period it raises stays raised until
// EndSystemInformation. TestTimerAccuracy may then clear UsePerformanceCounter; it logs
// TimerMinimumPeriod, so it belongs after LogSystemInformation. Without CPUID no processor
// features are reported.
#define SYSINFO_HAS_CPUID 1
#else
#define SYSINFO_HAS_CPUID 0
#endif

#include "clock.h"
#include "log.h"

SystemInfo SystemInfoRecord;
int OsCode;
int MmxAvailable;
int TscAvailable;
int Sse2Available;
int Avx2Available;
int TimerMinimumPeriod;
void (*SysInfo_VersionSource)(OsVersionInfo *out) = Sys_GetOsVersion;

// Rows are tried in order and the first match wins, so a row with wildcards must follow narrower
// ones for the same platform.
struct OsNameRule {
  uint32_t platformId;
  int major, minor; /* -1: any */
  const char *suffix;
  int code;
};

/* Windows 9x editions add a letter in the service-pack text; see below. */
static const OsNameRule sOsNames[] = {
    {0, -1, -1, "3.1", OS_CODE_WIN31},    {1, -1, 0, "95", OS_CODE_WIN95},
    {1, -1, 10, "98", OS_CODE_WIN98},     {1, -1, 90, "Me", OS_CODE_WINME},
    {2, 3, -1, "NT 3.51", OS_CODE_NT351}, {2, 4, -1, "4.0", OS_CODE_NT4},
    {2, 5, 0, "2000", OS_CODE_WIN2000},   {2, 5, 1, "XP", OS_CODE_WINXP},
    {2, 6, -1, "Vista", OS_CODE_VISTA},
};

int SysInfo_NameOperatingSystem(const OsVersionInfo *v, char *name, int nameSize) {
  snprintf(name, (size_t)nameSize, "Windows");
  for (const OsNameRule &r : sOsNames) {
    if (r.platformId != v->platformId) continue;
    if (r.major >= 0 && (uint32_t)r.major != v->major) continue;
    if (r.minor >= 0 && (uint32_t)r.minor != v->minor) continue;
    const char *edition = "";
    if (r.code == OS_CODE_WIN95 && v->servicePack[0] == 'C') edition = "OSR2";
    if (r.code == OS_CODE_WIN98 && v->servicePack[0] == 'A') edition = "SE";
    snprintf(name, (size_t)nameSize, "Windows%s%s", r.suffix, edition);
    return r.code;
  }
  // No row fits, for example platform 2 with version 5.2: name stays plain "Windows" and
  // LogSystemInformation keeps the old OsCode.
  return -1;
}

// vendor and name hold one byte more than the 12 and 48 that CPUID supplies, so zeroing the record
// first leaves them terminated.
struct CpuFacts {
  int hasCpuid;
  char vendor[13];
  char name[49];
  int tsc, mmx;
};

static void SysInfo_ReadCpu(CpuFacts *c) {
  memset(c, 0, sizeof(*c));
#if SYSINFO_HAS_CPUID
  unsigned a, b, cx, d;
  /* Zero when the flags' bit 21 cannot be toggled (no CPUID). */
  if (__get_cpuid_max(0, NULL) == 0) return;
  c->hasCpuid = 1;
  __cpuid(0, a, b, cx, d);
  // Leaf 0 spreads the vendor text over EBX, EDX and ECX in that order, hence b, d, cx.
  memcpy(c->vendor + 0, &b, 4);
  memcpy(c->vendor + 4, &d, 4);
  memcpy(c->vendor + 8, &cx, 4);
  __cpuid(1, a, b, cx, d);
  c->tsc = (d >> 4) & 1;
  c->mmx = (d >> 23) & 1;
  // The name comes as 16 bytes from each of the leaves 0x80000002 to 0x80000004; without all three
  // it stays empty and is not logged.
  if (__get_cpuid_max(0x80000000u, NULL) >= 0x80000004u) {
    for (unsigned i = 0; i < 3; i++) {
      unsigned r[4];
      __cpuid(0x80000002u + i, r[0], r[1], r[2], r[3]);
      memcpy(c->name + 16 * i, r, 16);
    }
  }
#endif
}

int SysInfo_VectorSupport(void) {
  int result = 0;
#if SYSINFO_HAS_CPUID
  unsigned a, b, c, d;
  if (__get_cpuid_max(0, NULL) < 1) return 0;
  __cpuid(1, a, b, c, d);
  if ((d >> 26) & 1) result |= VECTOR_SSE2;
  /* AVX2 needs the system to save the YMM registers: OSXSAVE (ecx bit 27)
   * and XCR0 bits 1 and 2. */
  if (!((c >> 27) & 1) || !((c >> 28) & 1) || __get_cpuid_max(0, NULL) < 7) return result;
  // XGETBV faults unless OSXSAVE is set, so the test above must come first.
  unsigned xcr0, xcr0High;
  __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
  (void)xcr0High;
  // The mask 6 is binary 110, the XMM and YMM state. If only XMM is saved the result is 2, and
  // AVX2 is not reported.
  if ((xcr0 & 6) != 6) return result;
  __cpuid_count(7, 0, a, b, c, d);
  if ((b >> 5) & 1) result |= VECTOR_AVX2;
#endif
  return result;
}

static uint64_t SysInfo_ReadTimeStampCounter(void) {
#if SYSINFO_HAS_CPUID
  return __rdtsc();
#else
  return 0;
#endif
}

static int sRaisedPeriod; /* the period LogSystemInformation raised; 0: none */

void EndSystemInformation(void) {
  if (sRaisedPeriod) Sys_EndTimerPeriod(sRaisedPeriod);
  // Clearing the period makes a second call do nothing, so one raise is lowered once.
  sRaisedPeriod = 0;
}

void LogSystemInformation(void) {
  WriteLog("システムの情報を出力します\n");
  IndentLog();
  WriteLog("ＺＥＭＬＯ Ver" ZEMLO_VERSION_TEXT "\n");

  WriteLog("ＯＳ  ");
  OsVersionInfo v;
  SysInfo_VersionSource(&v);
  char name[64];
  int code = SysInfo_NameOperatingSystem(&v, name, sizeof(name));
  if (code >= 0) OsCode = code;
  snprintf(SystemInfoRecord.OsDescription, sizeof(SystemInfoRecord.OsDescription),
           "%s ( Build %d %s )", name, (int)v.build, v.servicePack);
  WriteLogFormat("%s", SystemInfoRecord.OsDescription);

  /* Raised for the measurements that follow; lowered at shut-down. */
  TimerMinimumPeriod = Sys_TimerMinimumPeriod();
  // A repeated call lowers its earlier raise first, so at most one is outstanding.
  EndSystemInformation();
  Sys_BeginTimerPeriod(TimerMinimumPeriod);
  sRaisedPeriod = TimerMinimumPeriod;

  CpuFacts cpu;
  SysInfo_ReadCpu(&cpu);
  TscAvailable = cpu.tsc;
  int vec = SysInfo_VectorSupport();
  Sse2Available = (vec & VECTOR_SSE2) != 0;
  Avx2Available = (vec & VECTOR_AVX2) != 0;
  if (TscAvailable) {
    uint64_t before = SysInfo_ReadTimeStampCounter();
    uint32_t start = Sys_Milliseconds();
    // Busy wait of 100 ms. The unsigned difference stays right when the clock wraps: 0x10 -
    // 0xFFFFFFF0 = 0x20.
    while (Sys_Milliseconds() - start < 100) {
    }
    uint64_t d = SysInfo_ReadTimeStampCounter() - before;
    // Cycles in 0.1 s divided by 100,000 give MHz: 300,000,000 cycles make about 3000, logged as
    // 3.00GHz.
    SystemInfoRecord.ProcessorMhz = (int32_t)(d * 0.00001);
    WriteLogFormat("ＣＰＵ動作速度：大体%.2fGHz", SystemInfoRecord.ProcessorMhz * 0.001);
  }

  if (!cpu.hasCpuid) {
    WriteLog("ＣＰＵＩＤ命令は使えません\n");
  } else {
    if (cpu.mmx) {
      WriteLog("ＭＭＸ命令を使用します\n");
      MmxAvailable = 1;
    } else {
      WriteLog("ＭＭＸは使えません\n");
    }
    WriteLog("ＣＰＵベンダ：");
    for (int i = 0; i < 3; i++) {
      char piece[5];
      memcpy(piece, cpu.vendor + 4 * i, 4);
      piece[4] = 0;
      WriteLog(piece);
    }
    WriteLog("\n");
    if (cpu.name[0]) {
      WriteLogFormat("ＣＰＵ名：%s", cpu.name);
      snprintf(SystemInfoRecord.ProcessorName, sizeof(SystemInfoRecord.ProcessorName), "%s",
               cpu.name);
    }
  }
  UnindentLog();
}

void TestTimerAccuracy(int (*pump)(void)) {
  if (UsePerformanceCounter != 1) return;
  WriteLog("タイマーの精度を検査します\n");
  int mm = 0, pc = 0;
  uint32_t lastMs = Sys_Milliseconds(), start = lastMs;
  int64_t lastCount = Sys_PerformanceCounter();
  // Each pass reads both clocks once, so the counts are changes seen, not ticks. The loop ends
  // when pump() returns nonzero, either count reaches 60 or a second has passed.
  while (pump() == 0 && mm != 60 && pc != 60 && Sys_Milliseconds() - start < 1000) {
    int64_t count = Sys_PerformanceCounter();
    if (count != lastCount) {
      pc++;
      lastCount = count;
    }
    uint32_t ms = Sys_Milliseconds();
    if (ms != lastMs) {
      mm++;
      lastMs = ms;
    }
  }
  WriteLogFormat("精度結果 更新回数 マルチメディアタイマー：%d  パフォーマンスカウンター：%d", mm,
                 pc);
  WriteLog(" ");
  // Counts of 60 to 40 switch to the millisecond clock. A tie keeps the performance counter, as
  // does 0 to 0 when pump() stops the loop at once.
  if (mm > pc) {
    WriteLogFormat("マルチメディアタイマーを使用します タイマー分解能 : %d.00 ms ",
                   TimerMinimumPeriod);
    UsePerformanceCounter = 0;
  } else {
    WriteLogFormat("パフォーマンスカウンターを使用します タイマー分解能 : %lf KHz ",
                   PerformanceFrequency * 0.001);
  }
  WriteLog(" ");
}
