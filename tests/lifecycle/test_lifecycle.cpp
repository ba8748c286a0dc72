#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/log.h"
#include "core/sys.h"
#include "display/display.h"
#include "display/display_state.h"
#include "test_support.h"
#include "zemlo.h"
#ifndef _WIN32
#include "core/sys_posix.h"
#endif

namespace {

/* True when every wanted line appears, in this order, among the lines. */
bool InOrder(const std::vector<std::string> &lines, const std::vector<std::string> &wanted) {
  size_t w = 0;
  for (const std::string &l : lines)
    if (w < wanted.size() && l == wanted[w]) w++;
  return w == wanted.size();
}

}  // namespace

TEST_CASE("start-up and shut-down write their log lines in order") {
  std::string folder = MakeTempFolder("lifecycle");
  char previous[FOLDER_TEXT_SIZE];
  Sys_GetWorkingFolder(previous, sizeof(previous));
  Sys_SetWorkingFolder(folder.c_str());

  CHECK(SetLogOutputEnabled(1) == 0);
  CHECK(SetScreenMode(256, 160, 16, 60) == 0);
#ifndef _WIN32
  const int periods = Sys_RaisedTimerPeriods();
#endif
  CHECK(InitializeEngine() == 0);
  CHECK(EngineReadyFlag == 1);
  CHECK(InitializingFlag == 0);
  CHECK(DisplayState.WaitVSync == 1);
  CHECK(ShutdownEngine() == 0);
#ifndef _WIN32
  /* Every timer-period raise of a run is lowered again. */
  CHECK(Sys_RaisedTimerPeriods() == periods);
#endif
  CHECK(EngineReadyFlag == 0);
  CHECK(EndingFlag == 1);
  CHECK(ApiLock.created == 0);

  std::vector<std::string> lines = LogLines(folder);
  REQUIRE(lines.size() > 6);
  CHECK(lines[0] == "T:システムの情報を出力します");
  CHECK(lines[1] == "T:\tＺＥＭＬＯ Ver2.24c");
  CHECK(lines[2].rfind("T:\tＯＳ  Windows", 0) == 0);
  CHECK(InOrder(lines, {"T:ＣＯＭの初期化... 成功しました", "T:ＣＯＭを終了... 完了",
                        "T:", "T:Alloc memory dump\tTotal size:0(0.000kb)  Alloc num:0", "T:"}));

  /* A public call after shut-down creates the lock again. */
  GetTickMilliseconds(0);
  CHECK(ApiLock.created == 1);
  Sys_SetWorkingFolder(previous);
}

TEST_CASE("a 24-bit request is refused before anything starts") {
  /* SetScreenMode itself refuses 24 bits... */
  CHECK(SetScreenMode(640, 480, 24, 60) == -1);
  CHECK(DisplayState.ScreenColorBits != 24);

  /* ...so the refusal at start-up is reached with the request in place. */
  std::string folder = MakeTempFolder("lifecycle24");
  char previous[FOLDER_TEXT_SIZE];
  Sys_GetWorkingFolder(previous, sizeof(previous));
  Sys_SetWorkingFolder(folder.c_str());
  SetLogOutputEnabled(1);
  DisplayState.ScreenColorBits = 24;
  CHECK(InitializeEngine() == -1);
  CHECK(InitializingFlag == 1);
  CHECK(EngineReadyFlag == 0);
  CHECK(NormalizeLogTimes(ReadFileBytes(folder + "/Log.txt")) ==
        "T:ＺＥＭＬＯは２４ビットカラーモードに対応していません\r\n");
  DisplayState.ScreenColorBits = 16;
  Sys_SetWorkingFolder(previous);
}

TEST_CASE("with the log switched off no Log.txt is created") {
  std::string folder = MakeTempFolder("lifecycle-nolog");
  char previous[FOLDER_TEXT_SIZE];
  Sys_GetWorkingFolder(previous, sizeof(previous));
  Sys_SetWorkingFolder(folder.c_str());
  SetLogOutputEnabled(0);
  CHECK(InitializeEngine() == 0);
  CHECK(ShutdownEngine() == 0);
  CHECK_FALSE(FileExists(folder + "/Log.txt"));
  Sys_SetWorkingFolder(previous);
}

TEST_CASE("ExitWithError logs its text, shuts the engine down and exits with -1") {
  std::string folder = MakeTempFolder("exit");
  CHECK(RunSiblingProgram("exit_probe", folder) == -1);
  std::vector<std::string> lines = LogLines(folder);
  CHECK(InOrder(lines, {"T:ＣＯＭの初期化... 成功しました", "T:致命的なエラー 7 で終了します",
                        "T:ＣＯＭを終了... 完了",
                        "T:Alloc memory dump\tTotal size:0(0.000kb)  Alloc num:0"}));
}

#ifndef _WIN32
/* What one run changes is gone at its end: a second start in the same process
 * writes the same log as the one before it and answers like a fresh engine.
 * (The first start of the process may fall back to software mode, a choice
 * that lasts for the process, so the runs compared both come after one.) */
TEST_CASE("a second start in one process starts from the same state as the first") {
  char previous[FOLDER_TEXT_SIZE];
  Sys_GetWorkingFolder(previous, sizeof(previous));
  SetLogOutputEnabled(1);
  std::string folders[3];
  int blendMode[3], blendValue[3], area[3][4], graph[3], file[3];
  for (int run = 0; run < 3; run++) {
    folders[run] = MakeTempFolder("lifecycle-again");
    Sys_SetWorkingFolder(folders[run].c_str());
    WriteFileBytes(folders[run] + "/data.bin", "abc");
    REQUIRE(InitializeEngine() == 0);
    GetDrawBlendMode(&blendMode[run], &blendValue[run]);
    GetDrawArea(&area[run][0], &area[run][1], &area[run][2], &area[run][3]);
    if (run > 0) {
      /* The last run's graph and file handles name nothing now. */
      CHECK(GetGraphSize(graph[run - 1], NULL, NULL) == -1);
      CHECK(SetDrawTarget(graph[run - 1]) == -1);
      CHECK(TellFile(file[run - 1]) == -1);
    }
    /* Everything a run may leave behind: draw state, a graph as target, a
     * font, an open file, shapes and text. */
    graph[run] = MakeBlankGraph(16, 16);
    CHECK(SetDrawTarget(graph[run]) == 0);
    CHECK(SetDrawBlendMode(ZEMLO_BLEND_ALPHA, 99) == 0);
    CHECK(SetDrawArea(2, 2, 10, 10) == 0);
    CHECK(SetDrawBright(10, 20, 30) == 0);
    CHECK(CreateFontHandle(NULL, 20, 2, 0) >= 0);
    file[run] = OpenFileToRead("data.bin");
    CHECK(file[run] >= 0);
    CHECK(DrawBox(0, 0, 5, 5, MakeColor(255, 0, 0), 1) == 0);
    CHECK(DrawTextAt(0, 0, "again", MakeColor(255, 255, 255), 0) == 0);
    CHECK(ShutdownEngine() == 0);
  }
  Sys_SetWorkingFolder(previous);
  for (int run = 1; run < 3; run++) {
    CHECK(blendMode[run] == blendMode[0]);
    CHECK(blendValue[run] == blendValue[0]);
    for (int i = 0; i < 4; i++) CHECK(area[run][i] == area[0][i]);
  }
  CHECK(blendMode[0] == ZEMLO_BLEND_NONE);
  CHECK(area[0][2] > 10);
  /* The processor's speed is measured afresh at each start. */
  auto logOf = [](const std::string &folder) {
    std::vector<std::string> lines;
    for (const std::string &l : LogLines(folder))
      if (l.find("ＣＰＵ動作速度") == std::string::npos) lines.push_back(l);
    return lines;
  };
  const std::vector<std::string> second = logOf(folders[1]), third = logOf(folders[2]);
  CHECK(second.size() > 20);
  CHECK(second == third);
}
#endif
