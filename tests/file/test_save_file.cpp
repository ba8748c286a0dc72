/*
 * Save data: paths that would leave the working folder are refused before
 * anything is written, a write that fails half-way (the platform layer's
 * stand-in full disk) or a rename that fails leaves the old file whole and
 * no temporary file, and Shift-JIS names keep their second bytes.
 */
#include <doctest/doctest.h>

#include <string.h>

#include <filesystem>
#include <set>
#include <string>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "core/log.h"
#include "file/file_sys.h"
#include "file/save_file.h"
#include "file_test_support.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

/* Every entry below a folder, as paths relative to it. */
std::set<std::string> Entries(const std::string &folder) {
  std::set<std::string> names;
  for (const auto &e : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(e.path(), folder).generic_string());
  return names;
}

std::string Bytes(size_t size, char seed) {
  std::string s(size, 0);
  for (size_t i = 0; i < size; i++) s[i] = (char)(seed + i * 7);
  return s;
}

/* Lifts the stand-in full disk however the test ends. */
struct DiskLimit {
  explicit DiskLimit(int64_t bytes) { Sys_SetDiskSpaceLimit(bytes); }
  ~DiskLimit() { Sys_SetDiskSpaceLimit(-1); }
};

}  // namespace

TEST_CASE("paths that leave the working folder or name no plain file are refused") {
  std::string log = StartTestLog("save-refused-log");
  FileLayerFixture fx("save-refused");
  Sys_MakeFolder(fx.Path("sub").c_str());
  WriteFileBytes(fx.Path("sub/keep.txt"), "keep");
  const char *const refused[] = {
      "",
      "\\save.dat",
      "/save.dat",
      "C:save.dat",
      "C:\\save.dat",
      "c:/save.dat",
      "\\\\server\\share\\save.dat",
      "//server/share/save.dat",
      "\\\\?\\C:\\save.dat",
      "\\\\.\\PhysicalDrive0",
      "..\\save.dat",
      "../save.dat",
      "sub\\..\\..\\save.dat",
      "sub/../save.dat",
      "..",
      ".",
      "...",
      "sub\\.\\save.dat",
      ".. \\save.dat",
      "save.dat.",
      "save.dat ",
      "sub\\",
      "sub/",
      "sub\\\\save.dat",
      "CON",
      "nul.txt",
      "Com1",
      "lpt9.dat",
      "sub\\aux",
      "conout$",
      "PRN .txt",
      "save.dat:stream",
      "save?.dat",
      "save*.dat",
      "save<.dat",
      "save>.dat",
      "save|.dat",
      "save\".dat",
      "save\t.dat",
      "save\x83",      /* a lead byte without its second byte */
      "\xE5:save.dat", /* a lead byte before a colon: a drive to other readers */
      "\x83/save.dat", /* ... or before a separator */
      "\x83\x5c\\",    /* ソ and a trailing separator */
  };
  const std::set<std::string> before = Entries(fx.folder);
  for (const char *path : refused) {
    CAPTURE(std::string(path));
    CHECK(File_SavePathProblem(path) != nullptr);
    CHECK(File_SaveWholeFile(path, "x", 1) == -1);
    CHECK(Entries(fx.folder) == before);
  }
  CHECK(File_SavePathProblem(std::string(300, 'a').c_str()) != nullptr);
  CHECK(ReadFileBytes(fx.Path("sub/keep.txt")) == "keep");
  CHECK(ReadFileBytes(log).find("書き込めないパスです（絶対パスは使えません）：\\save.dat") !=
        std::string::npos);
  Log.disabled = 1;
}

TEST_CASE("names that look close to refused ones are written") {
  FileLayerFixture fx("save-accepted");
  Sys_MakeFolder(fx.Path("sub").c_str());
  struct Case {
    const char *path, *onDisk;
  } cases[] = {
      {"save.dat", "save.dat"},
      {"sub\\slot1.dat", "sub/slot1.dat"},
      {"sub/slot2.dat", "sub/slot2.dat"},
      {".settings", ".settings"},
      {"a.b.c", "a.b.c"},
      {"console.txt", "console.txt"},
      {"com10", "com10"},
      {" lead space", " lead space"},
  };
  for (const Case &c : cases) {
    CAPTURE(std::string(c.path));
    CHECK(File_SavePathProblem(c.path) == nullptr);
    REQUIRE(File_SaveWholeFile(c.path, c.path, (int32_t)strlen(c.path)) == 0);
    CHECK(ReadFileBytes(fx.Path(c.onDisk)) == c.path);
  }
  /* an empty file is a file */
  REQUIRE(File_SaveWholeFile("empty.dat", "", 0) == 0);
  CHECK(FileExists(fx.Path("empty.dat")));
  CHECK(ReadFileBytes(fx.Path("empty.dat")).empty());
  CHECK(Entries(fx.folder).count("save.dat.zemlo-tmp") == 0);
}

TEST_CASE("a Shift-JIS name keeps a second byte that is the separator's code") {
  FileLayerFixture fx("save-sjis");
  const char *name = "\x83\x5c\x95\x5c.dat"; /* ソ表.dat: both second bytes are 0x5C */
  CHECK(File_SavePathProblem(name) == nullptr);
  REQUIRE(File_SaveWholeFile(name, "sjis", 4) == 0);
#ifdef _WIN32
  /* The path was read as code page 932, whatever the system's own. */
  CHECK(GetFileAttributesW(L"\u30bd\u8868.dat") != INVALID_FILE_ATTRIBUTES);
#else
  CHECK(ReadFileBytes(fx.Path(name)) == "sjis");
#endif
  CHECK(Entries(fx.folder).size() == 1);
}

TEST_CASE("a write that fails half-way leaves the old file whole and no temporary file") {
  std::string log = StartTestLog("save-full-log");
  FileLayerFixture fx("save-full");
  const std::string old = Bytes(3000, 'a');
  REQUIRE(File_SaveWholeFile("save.dat", old.data(), (int32_t)old.size()) == 0);
  const std::string replacement = Bytes(9000, 'q');
  const int64_t limits[] = {0, 1, 4096, 8999};
  for (int64_t limit : limits) {
    CAPTURE(limit);
    {
      DiskLimit full(limit);
      CHECK(File_SaveWholeFile("save.dat", replacement.data(), (int32_t)replacement.size()) == -1);
    }
    CHECK(ReadFileBytes(fx.Path("save.dat")) == old);
    CHECK(Entries(fx.folder) == std::set<std::string>{"save.dat"});
  }
  CHECK(ReadFileBytes(log).find("セーブデータの書き込みに失敗しました：save.dat") !=
        std::string::npos);
  /* a new file that cannot be written is not left behind either */
  {
    DiskLimit full(10);
    CHECK(File_SaveWholeFile("new.dat", replacement.data(), (int32_t)replacement.size()) == -1);
  }
  CHECK(Entries(fx.folder) == std::set<std::string>{"save.dat"});
  /* with room again the same call replaces the file */
  REQUIRE(File_SaveWholeFile("save.dat", replacement.data(), (int32_t)replacement.size()) == 0);
  CHECK(ReadFileBytes(fx.Path("save.dat")) == replacement);
  CHECK(Entries(fx.folder) == std::set<std::string>{"save.dat"});
  Log.disabled = 1;
}

TEST_CASE("a rename that fails removes the temporary file and keeps what was there") {
  FileLayerFixture fx("save-rename");
  Sys_MakeFolder(fx.Path("slot").c_str());
  WriteFileBytes(fx.Path("slot/inside.txt"), "inside");
  /* a folder stands where the file would go */
  CHECK(File_SaveWholeFile("slot", "data", 4) == -1);
  CHECK(Entries(fx.folder) == std::set<std::string>{"slot", "slot/inside.txt"});
  /* a folder that does not exist is not made */
  CHECK(File_SaveWholeFile("nowhere\\save.dat", "data", 4) == -1);
  CHECK(Entries(fx.folder) == std::set<std::string>{"slot", "slot/inside.txt"});
}

TEST_CASE("a temporary file left by a crash is replaced, and the save goes through") {
  FileLayerFixture fx("save-stale");
  WriteFileBytes(fx.Path("save.dat"), "old");
  WriteFileBytes(fx.Path("save.dat.zemlo-tmp"), std::string(5000, 'z'));
  REQUIRE(File_SaveWholeFile("save.dat", "new", 3) == 0);
  CHECK(ReadFileBytes(fx.Path("save.dat")) == "new");
  CHECK(Entries(fx.folder) == std::set<std::string>{"save.dat"});
}

#ifndef _WIN32
TEST_CASE("a folder that is a link is not written through") {
  FileLayerFixture fx("save-link");
  const std::string outside = MakeTempFolder("save-link-outside");
  REQUIRE(symlink(outside.c_str(), fx.Path("out").c_str()) == 0);
  CHECK(File_SavePathProblem("out\\save.dat") == nullptr); /* the text alone is fine */
  CHECK(File_SaveWholeFile("out\\save.dat", "x", 1) == -1);
  CHECK(Entries(outside).empty());
  /* a link as the file itself is replaced, not written through */
  WriteFileBytes(outside + "/target.dat", "outside");
  REQUIRE(symlink((outside + "/target.dat").c_str(), fx.Path("save.dat").c_str()) == 0);
  REQUIRE(File_SaveWholeFile("save.dat", "mine", 4) == 0);
  CHECK(ReadFileBytes(outside + "/target.dat") == "outside");
  CHECK(ReadFileBytes(fx.Path("save.dat")) == "mine");
}
#endif
