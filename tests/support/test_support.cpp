/*
 * Gives the tests folders that are removed when the program ends, whole-file reads and writes, a
 * log opened where a test can read it, and programs run by path. MakeTempFolder is the base:
 * StartTestLog opens the log in a folder it makes. LogLines reads a folder's Log.txt, masks its
 * times and splits it into lines for HasLine to search.
 */
#include "test_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/engine.h"
#include "core/log.h"
#include "core/sys.h"

namespace fs = std::filesystem;

/* The folders a test program made, removed when it ends (unless
 * ZEMLO_KEEP_TEST_FILES is set, to look at them): left behind, thousands of
 * them slowed every lookup in the temporary folder. */
struct TempFolders {
  std::vector<fs::path> made;
  ~TempFolders() {
    const char *keep = getenv("ZEMLO_KEEP_TEST_FILES");
    if (keep && *keep) return;
    // The error_code form reports a failed removal instead of throwing, as an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    for (const fs::path &p : made) fs::remove_all(p, ignored);
  }
};

std::string MakeTempFolder(const char *tag) {
  // The counter keeps two folders with the same tag apart within one run; both statics last until
  // the program exits, when the folders are removed.
  static int counter;
  static TempFolders folders;
  fs::path p = fs::temp_directory_path() /
               ("zemlo-" + std::string(tag) + "-" + std::to_string(Sys_CurrentThreadId()) + "-" +
                std::to_string(counter++));
  // An earlier run may have kept a folder of this name, so its contents go first.
  fs::remove_all(p);
  fs::create_directories(p);
  folders.made.push_back(p);
  return p.string();
}

std::string ReadFileBytes(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string &path, const std::string &bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

bool FileExists(const std::string &path) { return fs::exists(path); }

std::string NormalizeLogTimes(const std::string &log) {
  std::string out;
  size_t i = 0;
  while (i < log.size()) {
    size_t end = log.find('\n', i);
    end = end == std::string::npos ? log.size() : end + 1;
    std::string line = log.substr(i, end - i);
    size_t d = 0;
    while (d < line.size() && line[d] >= '0' && line[d] <= '9') d++;
    // "12:ok" becomes "T:ok", while "12 ok" and ":ok" stay as they are.
    if (d > 0 && d < line.size() && line[d] == ':') line = "T" + line.substr(d);
    out += line;
    i = end;
  }
  return out;
}

std::string StartTestLog(const char *tag) {
  std::string folder = MakeTempFolder(tag);
  snprintf(StartFolder, sizeof(StartFolder), "%s", folder.c_str());
  Log.disabled = 0;
  char previous[FOLDER_TEXT_SIZE];
  Sys_GetWorkingFolder(previous, sizeof(previous));
  // The working folder changes only while the log is opened, so the test's own relative paths keep
  // their meaning.
  Sys_SetWorkingFolder(StartFolder);
  OpenLogFile();
  Sys_SetWorkingFolder(previous);
  return folder + "/Log.txt";
}

int RunSiblingProgram(const char *name, const std::string &argument) {
  char self[1024] = {};
#ifdef _WIN32
  GetModuleFileNameA(NULL, self, sizeof(self) - 1);
  std::string command = (fs::path(self).parent_path() / (std::string(name) + ".exe")).string();
  /* cmd.exe returns the program's exit code as it is. */
  return (int)system((command + " " + argument).c_str());
#else
  ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  // readlink writes no terminating zero; the size passed leaves room for it.
  if (n > 0) self[n] = 0;
  std::string command = (fs::path(self).parent_path() / name).string();
  int status = system((command + " " + argument).c_str());
  // The exit status holds eight bits, so it is sign-extended: a program returning -1 leaves 255
  // and gives -1 here. -1000 lies outside that range and marks a program that did not exit
  // normally.
  return WIFEXITED(status) ? (int)(signed char)WEXITSTATUS(status) : -1000;
#endif
}

std::string MediaPath(const char *name) {
  const char *folder = getenv("ZEMLO_TEST_MEDIA");
  std::string path = std::string(folder ? folder : "media") + "/" + name;
#ifdef _WIN32
  if (path[0] == '/') path = "Z:" + path;
#endif
  return path;
}

std::vector<std::string> LogLines(const std::string &folder) {
  std::string log = NormalizeLogTimes(ReadFileBytes(folder + "/Log.txt"));
  std::vector<std::string> out;
  size_t i = 0;
  while (i < log.size()) {
    size_t end = log.find("\r\n", i);
    if (end == std::string::npos) end = log.size();
    out.push_back(log.substr(i, end - i));
    // Steps over CR LF; after a last line without one, i passes the end and the loop stops.
    i = end + 2;
  }
  return out;
}

bool HasLine(const std::vector<std::string> &lines, const std::string &text, LineMatch match) {
  for (const std::string &l : lines)
    if (match == LINE_IS ? l == text : l.find(text) != std::string::npos) return true;
  return false;
}
