/*
 * GetLastErrorText: a failed call's reason is the line the log gets for it,
 * and the same line with the log off; each thread has its own; calls that
 * succeed leave it; the copy is cut at whole Shift-JIS characters; a failed
 * start reports the step that failed, not the lines of the shut-down after
 * it.
 */
#include <doctest/doctest.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#endif

#include "core/engine.h"
#include "engine_fixture.h"
#include "core/log.h"
#include "core/sys.h"
#include "file/file_sys.h"
#ifdef _WIN32
#include "window/window.h"
#endif
#include "test_support.h"
#include "zemlo.h"

namespace {

/* The calling thread's error text, through the length query. */
std::string LastError() {
  const int n = GetLastErrorText(nullptr, 0);
  if (n < 0) return "<failed>";
  std::string s((size_t)n + 1, '\0');
  if (GetLastErrorText(&s[0], n + 1) != n) return "<changed>";
  s.resize((size_t)n);
  return s;
}

/* What a log line says: the text after "T:" and the indentation. */
std::string LineText(const std::string &line) {
  size_t i = line.compare(0, 2, "T:") == 0 ? 2 : 0;
  while (i < line.size() && line[i] == '\t') i++;
  return line.substr(i);
}

/* The engine in a fresh folder of its own, with the log on or off. */
EngineOptions Options(int log, const char *tag) {
  EngineOptions o;
  o.Tag = tag;
  o.Log = log;
  return o;
}

struct Failure {
  const char *what;
  std::function<int()> call;
};

/* Calls that fail with a line in the log. */
std::vector<Failure> LoggedFailures() {
  return {
      {"a missing file", [] { return OpenFileToRead("missing.bin"); }},
      {"a path out of the folder", [] { return SaveFileData("..\\up.dat", "x", 1); }},
      {"a folder that does not exist", [] { return SaveFileData("none\\save.dat", "x", 1); }},
      {"a full disk",
       [] {
         Sys_SetDiskSpaceLimit(2);
         const int r = SaveFileData("full.dat", "abcdef", 6);
         Sys_SetDiskSpaceLimit(-1);
         return r;
       }},
      {"a second start", [] { return InitializeEngine(); }},
  };
}

const int WRONG_GRAPH = (1 << 27) | (5 << 16) | 77;

}  // namespace

TEST_CASE("a failed call's text is its log line, and the same with the log off") {
  std::vector<std::string> logged;
  {
    EngineFixture e(Options(1, "errors-log-on"));
    for (const Failure &f : LoggedFailures()) {
      CAPTURE(f.what);
      const size_t before = LogLines(e.folder).size();
      CHECK(f.call() == -1);
      const std::vector<std::string> lines = LogLines(e.folder);
      REQUIRE(lines.size() > before);
      CHECK(LastError() == LineText(lines.back()));
      logged.push_back(LastError());
    }
    /* A refusal writes no line; its text names the call. */
    const size_t before = LogLines(e.folder).size();
    CHECK(DeleteGraph(WRONG_GRAPH) == -1);
    CHECK(LogLines(e.folder).size() == before);
    CHECK(LastError() == "DeleteGraph：引数が正しくないか、いまはできない操作です");
  }
  CHECK(logged[0] == "右記のファイルのオープンに失敗しました：missing.bin");
  CHECK(logged[1] == "書き込めないパスです（「.」と「..」は使えません）：..\\up.dat");
  CHECK(logged[2] == "セーブデータの作成に失敗しました：none\\save.dat");
  CHECK(logged[3] == "セーブデータの書き込みに失敗しました：full.dat");
  CHECK(logged[4] == "ＺＥＭＬＯは既に初期化されています");

  EngineFixture e(Options(0, "errors-log-off"));
  size_t i = 0;
  for (const Failure &f : LoggedFailures()) {
    CAPTURE(f.what);
    CHECK(f.call() == -1);
    CHECK(LastError() == logged[i++]);
  }
  CHECK(!FileExists(e.folder + "/Log.txt"));
}

TEST_CASE("calls that succeed leave the text; the next failure replaces it") {
  const std::string folder = MakeTempFolder("errors-success");
  char previous[FOLDER_TEXT_SIZE];
  Sys_GetWorkingFolder(previous, sizeof(previous));
  Sys_SetWorkingFolder(folder.c_str());
  CHECK(SaveFileData("early.dat", "x", 1) == -1);
  const std::string early = "SaveFileData：ＺＥＭＬＯが初期化されていません";
  CHECK(LastError() == early);
  CHECK(!FileExists(folder + "/early.dat"));
  {
    /* A start that writes many lines to the log is no failure. */
    EngineOptions o = Options(1, "errors-success");
    o.Folder = folder.c_str();
    EngineFixture e(o);
    CHECK(LogLines(folder).size() > 5);
    CHECK(LastError() == early);
    REQUIRE(SaveFileData("ok.dat", "fine", 4) == 0);
    const int file = OpenFileToRead("ok.dat");
    CHECK(file >= 0);
    CHECK(CloseFileHandle(file) == 0);
    CHECK(DrawBox(0, 0, 8, 8, MakeColor(255, 0, 0), 1) == 0);
    CHECK(GetEngineVersion() == ZEMLO_VERSION);
    CHECK(LastError() == early);
    CHECK(OpenFileToRead("gone.dat") == -1);
    CHECK(LastError() == "右記のファイルのオープンに失敗しました：gone.dat");
  }
  /* After the shut-down too, a refused call names itself. */
  CHECK(DrawPixel(0, 0, 0) == -1);
  CHECK(LastError() == "DrawPixel：ＺＥＭＬＯが初期化されていません");
  Sys_SetWorkingFolder(previous);
}

TEST_CASE("each thread reads the reason of its own last failure") {
  EngineFixture e(Options(0, "errors-threads"));
  CHECK(OpenFileToRead("main-missing.bin") == -1);
  const std::string mine = LastError();
  CHECK(mine == "右記のファイルのオープンに失敗しました：main-missing.bin");
  std::string before, after;
  int result = 0;
  std::thread other([&] {
    before = LastError();
    result = SaveFileData("..\\other.dat", "x", 1);
    after = LastError();
  });
  other.join();
  CHECK(before.empty());
  CHECK(result == -1);
  CHECK(after.find("..\\other.dat") != std::string::npos);
  CHECK(LastError() == mine);
}

TEST_CASE("a copy too long for the buffer is cut before a character that does not fit") {
  EngineFixture e(Options(0, "errors-cut"));
  CHECK(OpenFileToRead("missing.bin") == -1);
  const std::string full = LastError();
  REQUIRE(full.size() > 20);
  /* where each character of the text starts, and its end */
  std::vector<size_t> starts;
  for (size_t i = 0; i < full.size(); i += IsShiftJisLeadByte((unsigned char)full[i]) ? 2 : 1)
    starts.push_back(i);
  starts.push_back(full.size());
  for (int size = 1; size <= (int)full.size() + 2; size++) {
    CAPTURE(size);
    std::string buffer((size_t)size + 1, '#');
    CHECK(GetLastErrorText(&buffer[0], size) == (int)full.size());
    CHECK(buffer[(size_t)size] == '#'); /* nothing past size bytes */
    const std::string got(buffer.c_str());
    CHECK(full.compare(0, got.size(), got) == 0);
    /* the longest run of whole characters that fits with the zero */
    size_t fits = 0;
    for (size_t start : starts)
      if (start <= (size_t)size - 1) fits = start;
    CHECK(got.size() == fits);
  }
}

#ifdef _WIN32
TEST_CASE("a start refused as a second copy reports that, not its shut-down") {
  /* The engine keeps the window class of its first start: start once so
   * that the class is known, then hold a window of that class. */
  { EngineFixture first(Options(0, "errors-clash")); }
  const std::string className = WindowState.ClassName;
  REQUIRE(!className.empty());
  WNDCLASSA wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.lpszClassName = className.c_str();
  REQUIRE(RegisterClassA(&wc) != 0);
  HWND clash = CreateWindowA(className.c_str(), "clash", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL,
                             wc.hInstance, NULL);
  REQUIRE(clash != NULL);
  SetLogOutputEnabled(0);
  ChangeWindowMode(1);
  CHECK(InitializeEngine() == -1);
  /* The log's line, which starts where the line before it left off. */
  const std::string text = LastError(),
                    reason = "ソフトの二重起動検査... 二重起動されています、ソフトを終了します";
  CHECK(text.size() >= reason.size());
  CHECK(text.compare(text.size() - std::min(text.size(), reason.size()), std::string::npos,
                     reason) == 0);
  DestroyWindow(clash);
  UnregisterClassA(className.c_str(), wc.hInstance);
  ShutdownEngine();
}
#endif
