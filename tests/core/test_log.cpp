/*
 * Tests the log from the line-end conversion up to the bytes in the file. A typical test gets a
 * fresh log from StartTestLog, writes through WriteLog and compares the file with the times
 * normalised. The log's state and StartFolder are globals shared by the tests, so those that
 * switch the log off or move the working folder set it back before they end.
 */
#include <doctest/doctest.h>

#include <stdio.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "core/engine.h"
#include "core/log.h"
#include "core/sys.h"
#include "test_support.h"

namespace {
// The elapsed times differ from run to run; with each replaced by "T:" the whole file can be
// compared as text.
std::string LogOf(const std::string &path) { return NormalizeLogTimes(ReadFileBytes(path)); }
}  // namespace

TEST_CASE("line ends become CR LF, Shift-JIS pairs and existing CR LF are kept") {
  struct Case {
    const char *text, *expected;
  } cases[] = {
      {"abc\n", "abc\r\n"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"x\r\ny\n", "x\r\ny\n"}, /* after a CR LF the rest is copied as it is */
      {"\x81\x0A"
       "z\n",
       "\x81\x0Az\r\n"}, /* 0x0A as a second byte is no line feed */
      {"\x82\xA0\n", "\x82\xA0\r\n"},
      {"\n", "\r\n"},
      {"", ""},
  };
  for (const Case &c : cases) {
    char out[64];
    // The returned length bounds the comparison, so a wrong count fails as well as wrong bytes.
    int n = Log_ConvertLineEnds(c.text, out);
    CHECK(std::string(out, (size_t)n) == c.expected);
  }
}

TEST_CASE("a line starts with the elapsed milliseconds and continues across texts") {
  std::string path = StartTestLog("log-lines");
  WriteLog("abc");
  // "abc" left its line open, so this text continues it without a second time prefix.
  WriteLog("def\n");
  WriteLog("ＣＯＭの初期化... ");
  WriteLog("成功しました\n");
  std::string raw = ReadFileBytes(path);
  /* "%d:" - decimal digits, no padding, no space after the colon. */
  REQUIRE(raw.size() > 2);
  // The raw bytes are examined here because LogOf would hide the digits.
  size_t digits = raw.find_first_not_of("0123456789");
  CHECK(digits > 0);
  CHECK(raw[digits] == ':');
  CHECK(raw[digits + 1] == 'a');
  CHECK(LogOf(path) == "T:abcdef\r\nT:ＣＯＭの初期化... 成功しました\r\n");
}

TEST_CASE("indentation writes tabs after the prefix and never goes below zero") {
  std::string path = StartTestLog("log-indent");
  IndentLog();
  IndentLog();
  WriteLog("two\n");
  UnindentLog();
  WriteLog("one\n");
  UnindentLog();
  UnindentLog(); /* at 0 stays 0 */
  CHECK(Log.indent == 0);
  WriteLog("zero\n");
  CHECK(LogOf(path) == "T:\t\ttwo\r\nT:\tone\r\nT:zero\r\n");
}

TEST_CASE("texts with many line feeds are converted completely, short and long") {
  for (int count : {200, 255, 300, 2000}) {
    std::string path = StartTestLog("log-long");
    std::string text(count, '\n');
    // -1 is no sign of failure: the text has been written, as the file shows below.
    CHECK(WriteLog(text.c_str()) == -1);
    std::string expected = "T:";
    // The prefix is written once for a text that begins a line, not after the line feeds inside
    // it, so 200 line feeds give one "T:" and 200 CR LF pairs.
    for (int i = 0; i < count; i++) expected += "\r\n";
    CHECK(LogOf(path) == expected);
    CHECK(Log.midLine == 0);
  }
}

TEST_CASE("WriteLogFormat appends a line feed, cuts at its buffer and returns -1") {
  std::string path = StartTestLog("log-format");
  CHECK(WriteLogFormat("%s:%d", "value", 42) == -1);
  std::string big(3000, 'q');
  WriteLogFormat("%s", big.c_str());
  // Of the 3000 characters 1022 are kept, and the line feed still follows the cut, so the next
  // text would start a new line.
  CHECK(LogOf(path) == "T:value:42\r\nT:" + std::string(1022, 'q') + "\r\n");
}

TEST_CASE("an empty text leaves the open line open") {
  std::string path = StartTestLog("log-empty");
  WriteLog("half");
  WriteLog("");
  WriteLog(" done\n");
  CHECK(LogOf(path) == "T:half done\r\n");
}

TEST_CASE("nothing is written while the log is off or before the start folder is known") {
  std::string path = StartTestLog("log-off");
  WriteLog("kept\n");
  Log.disabled = 1;
  CHECK(WriteLog("dropped\n") == -1);
  Log.disabled = 0;
  char saved[FOLDER_TEXT_SIZE];
  // The start folder is set aside because emptying it is what makes the next write go nowhere.
  snprintf(saved, sizeof(saved), "%s", StartFolder);
  StartFolder[0] = 0;
  WriteLog("dropped too\n");
  snprintf(StartFolder, sizeof(StartFolder), "%s", saved);
  CHECK(LogOf(path) == "T:kept\r\n");
}

TEST_CASE("opening the log while it is switched off creates no file") {
  std::string folder = MakeTempFolder("log-nofile");
  snprintf(StartFolder, sizeof(StartFolder), "%s", folder.c_str());
  Log.disabled = 1;
  char previous[FOLDER_TEXT_SIZE];
  Sys_GetWorkingFolder(previous, sizeof(previous));
  // With the working folder equal to the start folder, a Log.txt created through either one would
  // be found by the check at the end.
  Sys_SetWorkingFolder(folder.c_str());
  OpenLogFile();
  WriteLog("nothing\n");
  Sys_SetWorkingFolder(previous);
  Log.disabled = 0;
  CHECK_FALSE(FileExists(folder + "/Log.txt"));
}

#ifndef _WIN32
/* Folders deeper than a Windows path can reach: the native build only. */
TEST_CASE("a log write leaves the working folder where the program put it") {
  std::string path = StartTestLog("log-folder");
  /* Working folders whose paths are too long for the engine's folder
   * texts, and a short one. */
  std::string deep = MakeTempFolder("log-deep");
  // mkdir creates one level at a time. Each round adds 61 characters, so six rounds add 366 while
  // each single name stays at 60.
  for (int i = 0; i < 6; i++) {
    deep += "/" + std::string(60, (char)('a' + i));
    REQUIRE(mkdir(deep.c_str(), 0700) == 0);
  }
  REQUIRE(deep.size() > FOLDER_TEXT_SIZE);
  const std::string shortFolder = MakeTempFolder("log-here");
  char previous[FOLDER_TEXT_SIZE];
  Sys_GetWorkingFolder(previous, sizeof(previous));
  for (const std::string &folder : {deep, shortFolder}) {
    CAPTURE(folder.size());
    REQUIRE(Sys_SetWorkingFolder(folder.c_str()) == 0);
    WriteLog("line\n");
    // This buffer is larger than FOLDER_TEXT_SIZE because the deep path would not fit into a
    // folder text of that size.
    std::vector<char> now(4096);
    REQUIRE(getcwd(now.data(), now.size()) != nullptr);
    CHECK(std::string(now.data()) == folder);
    // The log belongs in the start folder, so the current working folder must not receive one.
    CHECK_FALSE(FileExists(folder + "/Log.txt"));
  }
  Sys_SetWorkingFolder(previous);
  CHECK(LogOf(path) == "T:line\r\nT:line\r\n");
}

TEST_CASE("the log's path keeps a start folder's own last separator") {
  /* A folder ending in a Shift-JIS character whose second byte is '\' (0x955C)
   * still gets a separator before the file name. */
  std::string folder = MakeTempFolder("log-sep");
  const std::string named = folder + "/\x95\x5C";
  REQUIRE(mkdir(named.c_str(), 0700) == 0);
  snprintf(StartFolder, sizeof(StartFolder), "%s", named.c_str());
  OpenLogFile();
  WriteLog("here\n");
  // If the trailing 0x5C byte were taken for a separator, the file name would be joined straight
  // onto the folder's name and nothing would be found at this path.
  CHECK(LogOf(named + "/Log.txt") == "T:here\r\n");
}
#endif
