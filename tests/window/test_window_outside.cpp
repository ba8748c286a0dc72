/* The game's window seen from another process: a second copy is refused, a
 * WM_CLOSE from outside ends the program, and the game's thread is held while
 * another window is active. The program is window_app.exe (hold mode). */
#include <doctest/doctest.h>

#include <windows.h>
#include <mmsystem.h>

#include <stdio.h>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

const char kClass[] = "pimorakuDX";

std::string AppPath(void) {
  char path[MAX_PATH];
  GetModuleFileNameA(NULL, path, sizeof(path));
  std::string s = path;
  return s.substr(0, s.find_last_of("\\/") + 1) + "window_app.exe";
}

HANDLE StartApp(const std::string &args, const std::string &folder) {
  std::string cmd = "\"" + AppPath() + "\" " + args;
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(NULL, &cmd[0], NULL, NULL, FALSE, 0, NULL, folder.c_str(), &si, &pi))
    return NULL;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

bool WaitForFile(const std::string &path, int ms) {
  DWORD start = GetTickCount();
  while (!FileExists(path)) {
    if ((int)(GetTickCount() - start) > ms) return false;
    Sleep(10);
  }
  return true;
}

DWORD ExitCode(HANDLE process) {
  DWORD code = 999;
  GetExitCodeProcess(process, &code);
  return code;
}

/* Starts the game in hold mode and waits until it is up. */
struct RunningGame {
  std::string folder = MakeTempFolder("window-app");
  HANDLE process = StartApp("hold", folder);
  bool ready = process && WaitForFile(folder + "/ready.txt", 20000);
  ~RunningGame() {
    if (process && WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
      TerminateProcess(process, 1);
      WaitForSingleObject(process, 5000);
    }
    if (process) CloseHandle(process);
  }
  /* Posts WM_CLOSE from outside; true when the program ended within ms. */
  bool CloseWithin(int ms, DWORD *took) {
    HWND h = FindWindowA(kClass, NULL);
    DWORD start = timeGetTime();
    PostMessageA(h, WM_CLOSE, 0, 0);
    bool ended = WaitForSingleObject(process, (DWORD)ms) == WAIT_OBJECT_0;
    *took = timeGetTime() - start;
    return ended;
  }
};

}  // namespace

TEST_CASE("the game's window from outside: geometry, second copy, closing") {
  RunningGame game;
  REQUIRE(game.ready);
  HWND h = FindWindowA(kClass, NULL);
  REQUIRE(h != NULL);
  RECT c, w;
  GetClientRect(h, &c);
  GetWindowRect(h, &w);
  CHECK(c.right == 256);
  CHECK(c.bottom == 160);
  CHECK(w.left == (GetSystemMetrics(SM_CXSCREEN) - (w.right - w.left)) / 2);
  CHECK(w.top == (GetSystemMetrics(SM_CYSCREEN) - (w.bottom - w.top)) / 2);

  /* A second copy finds the first by its class and refuses to start. */
  std::string second = MakeTempFolder("window-app2");
  HANDLE copy = StartApp("hold", second);
  REQUIRE(copy != NULL);
  CHECK(WaitForSingleObject(copy, 20000) == WAIT_OBJECT_0);
  CHECK(ExitCode(copy) == 3);
  CloseHandle(copy);
  std::vector<std::string> lines = LogLines(second);
  bool refused = false;
  for (const std::string &l : lines)
    if (l.find("ソフトの二重起動検査... 二重起動されています、ソフトを終了します") !=
        std::string::npos)
      refused = true;
  CHECK(refused);
  CHECK(FileExists(second + "/ready.txt") == false);
  CHECK(IsWindow(h)); /* the first one runs on */

  /* WM_CLOSE from outside: ProcessMessage returns -1, the program shuts down
   * and exits 0 within 2 s. */
  DWORD took = 0;
  CHECK(game.CloseWithin(2000, &took));
  CAPTURE(took);
  CHECK(took < 2000);
  CHECK(ExitCode(game.process) == 0);
  lines = LogLines(game.folder);
  const char *closing[] = {"T:ウインドウを閉じようとしています",
                           "T:ウインドウが破棄されようとしています",
                           "T:ソフトを終了する準備が整いました", "T:ＣＯＭを終了... 完了"};
  size_t at = 0;
  for (const std::string &l : lines)
    if (at < 4 && l == closing[at]) at++;
  CHECK(at == 4);
}

TEST_CASE("ProcessMessage holds while another window is active") {
  RunningGame game;
  REQUIRE(game.ready);
  const int holdMs = 600;
  HANDLE stealer = StartApp("steal " + std::to_string(holdMs), game.folder);
  REQUIRE(stealer != NULL);
  CHECK(WaitForSingleObject(stealer, 10000) == WAIT_OBJECT_0);
  CloseHandle(stealer);
  Sleep(200);
  DWORD took = 0;
  CHECK(game.CloseWithin(2000, &took));

  unsigned long deactivated = 0, reactivated = 0;
  int foreground = 0, unused = 0;
  FILE *f = fopen((game.folder + "/steal.txt").c_str(), "r");
  REQUIRE(f != NULL);
  CHECK(fscanf(f, "%lu %lu %d %d", &deactivated, &reactivated, &foreground, &unused) == 4);
  fclose(f);
  CHECK(foreground == 1);

  /* One call spans the whole inactive time: it began right after the other
   * window was activated and returned only after the game's window was
   * activated again. */
  std::string calls = ReadFileBytes(game.folder + "/calls.txt");
  CAPTURE(calls);
  CAPTURE(deactivated);
  CAPTURE(reactivated);
  bool held = false;
  const char *p = calls.c_str();
  unsigned long start, end;
  int used;
  while (sscanf(p, "%lu %lu\n%n", &start, &end, &used) == 2) {
    p += used;
    if (start <= deactivated + 100 && end >= reactivated && end <= reactivated + 500) held = true;
  }
  CHECK(held);
}
