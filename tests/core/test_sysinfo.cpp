/*
 * Tests how the system is described in the log and how the timer test chooses a clock. The system
 * tests replace the version source with a made-up record, so the results for Windows versions do
 * not depend on the machine. The timer tests pass in a message pump that either goes on or ends at
 * once. The version source and the clock choice are globals and are put back after use.
 */
#include <doctest/doctest.h>

#include <string.h>

#include <string>

#include "core/clock.h"
#include "core/log.h"
#include "core/sysinfo.h"
#include "test_support.h"

namespace {

OsVersionInfo sFakeVersion;
// The source function takes nothing but the output record, so the version to report is handed over
// through sFakeVersion.
void FakeVersionSource(OsVersionInfo *out) { *out = sFakeVersion; }

OsVersionInfo Version(uint32_t platform, uint32_t major, uint32_t minor, uint32_t build,
                      const char *sp) {
  OsVersionInfo v = {};
  v.platformId = platform;
  v.major = major;
  v.minor = minor;
  v.build = build;
  snprintf(v.servicePack, sizeof(v.servicePack), "%s", sp);
  return v;
}

}  // namespace

TEST_CASE("operating systems are named and coded from their version records") {
  struct Case {
    OsVersionInfo v;
    const char *name;
    int code;
  } cases[] = {
      {Version(0, 3, 10, 0, ""), "Windows3.1", 0},
      {Version(1, 4, 0, 950, ""), "Windows95", 1},
      {Version(1, 4, 0, 1111, "C"), "Windows95OSR2", 1},
      {Version(1, 4, 10, 1998, ""), "Windows98", 2},
      {Version(1, 4, 10, 2222, "A "), "Windows98SE", 2},
      {Version(1, 4, 90, 3000, ""), "WindowsMe", 3},
      {Version(2, 3, 51, 1057, ""), "WindowsNT 3.51", 260},
      {Version(2, 4, 0, 1381, "Service Pack 6"), "Windows4.0", 261},
      {Version(2, 5, 0, 2195, ""), "Windows2000", 262},
      {Version(2, 5, 1, 2600, "Service Pack 2"), "WindowsXP", 263},
      {Version(2, 6, 0, 6000, ""), "WindowsVista", 264},
      {Version(2, 6, 1, 7601, ""), "WindowsVista", 264},
      {Version(2, 5, 2, 3790, ""), "Windows", -1},
      {Version(1, 4, 50, 0, ""), "Windows", -1},
      {Version(3, 10, 0, 0, ""), "Windows", -1},
  };
  // Versions without a name of their own give "Windows" and -1, such as 5.2, while 6.1 shares the
  // name and code 264 of 6.0.
  for (const Case &c : cases) {
    char name[64];
    CAPTURE(c.name);
    CHECK(SysInfo_NameOperatingSystem(&c.v, name, sizeof(name)) == c.code);
    CHECK(std::string(name) == c.name);
  }
}

TEST_CASE("the system information block logs the version, OS line and processor") {
  std::string path = StartTestLog("sysinfo");
  sFakeVersion = Version(2, 5, 1, 2600, "Service Pack 2");
  SysInfo_VersionSource = FakeVersionSource;
  // Cleared first, so that 263 can only come from the call below.
  OsCode = 0;
  LogSystemInformation();
  CHECK(OsCode == 263);
  CHECK(std::string(SystemInfoRecord.OsDescription) == "WindowsXP ( Build 2600 Service Pack 2 )");
  std::string log = NormalizeLogTimes(ReadFileBytes(path));
  const std::string head =
      "T:システムの情報を出力します\r\n"
      "T:\tＺＥＭＬＯ Ver2.24c\r\n"
      "T:\tＯＳ  WindowsXP ( Build 2600 Service Pack 2 )\r\n";
  // Only these first lines are compared exactly; the processor lines after them vary with the
  // machine and are searched for piece by piece.
  CHECK(log.substr(0, head.size()) == head);
  /* Every x86 processor this runs on has CPUID, a time-stamp counter and MMX. */
  CHECK(log.find("T:\tＣＰＵ動作速度：大体") != std::string::npos);
  CHECK(log.find("T:\tＭＭＸ命令を使用します\r\n") != std::string::npos);
  CHECK(log.find("T:\tＣＰＵベンダ：") != std::string::npos);
  CHECK(MmxAvailable == 1);
  CHECK(Log.indent == 0);

  /* An unknown version keeps the OS code it had. */
  StartTestLog("sysinfo-unknown");
  // This version is coded -1, which must not replace the 263 left by the run above.
  sFakeVersion = Version(2, 10, 0, 19045, "");
  LogSystemInformation();
  CHECK(OsCode == 263);
  // The empty service pack leaves two spaces before the bracket.
  CHECK(std::string(SystemInfoRecord.OsDescription) == "Windows ( Build 19045  )");
  SysInfo_VersionSource = Sys_GetOsVersion;
}

namespace {
// A pump returns 0 to let the test run on and -1 to end it.
int PumpKeepsGoing(void) { return 0; }
int PumpEndsAtOnce(void) { return -1; }
}  // namespace

TEST_CASE("the timer test keeps the counter that advanced at least as often") {
  SelectTimeSource();
  REQUIRE(UsePerformanceCounter == 1);
  TimerMinimumPeriod = 1;

  /* The 10 MHz counter advances on every pass, the millisecond timer rarely. */
  std::string path = StartTestLog("timer-test");
  TestTimerAccuracy(PumpKeepsGoing);
  CHECK(UsePerformanceCounter == 1);
  std::string log = NormalizeLogTimes(ReadFileBytes(path));
  // rfind with position 0 matches only at the very start of the log. The text stops before the
  // millisecond timer's count, which varies.
  CHECK(log.rfind("T:タイマーの精度を検査します\r\n"
                  "T:精度結果 更新回数 マルチメディアタイマー：",
                  0) == 0);
  CHECK(log.find("  パフォーマンスカウンター：60\r\n") != std::string::npos);
  // The frequency is printed in KHz, so this line expects a counter of 10 MHz.
  CHECK(log.find("T: パフォーマンスカウンターを使用します タイマー分解能 : 10000.000000 KHz \r\n"
                 "T: ") != std::string::npos);

  /* A pump that reports the end stops the test at once: a tie keeps the counter. */
  path = StartTestLog("timer-test-end");
  TestTimerAccuracy(PumpEndsAtOnce);
  CHECK(UsePerformanceCounter == 1);
  CHECK(NormalizeLogTimes(ReadFileBytes(path))
            .find("マルチメディアタイマー：0  パフォーマンスカウンター：0") != std::string::npos);

  /* Without a counter the test does nothing. */
  UsePerformanceCounter = 0;
  path = StartTestLog("timer-test-off");
  TestTimerAccuracy(PumpKeepsGoing);
  CHECK(ReadFileBytes(path).empty());
  // Brings the counter back for the tests that follow.
  SelectTimeSource();
}
