/*
 * Checks the numbered input file handles against real files on disk: reading, seeking, the end
 * flag, the slot limit, sharing, folder listing and name lookup, then the path builders. Tests
 * write files below a fixture's folder and open them by bare name, so relative names must resolve
 * there. The mode table repeats checks with caching and threading on or off, and those reads go
 * through ReadAndWait so that the buffer is complete before it is compared. The handle slots are
 * shared between tests, so a file left open would upset the counts and slot numbers expected
 * later.
 */
#include <doctest/doctest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/memory.h"
#include "file_test_support.h"
#include "file/file_sys.h"
#include "test_support.h"

// The same size and seed give the same bytes, so a test can compare a read at any offset with its
// own copy. Unsigned overflow wraps by definition, which keeps the steps repeatable.
static std::string Pattern(size_t size, unsigned seed) {
  std::string s(size, 0);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; i++) {
    x = x * 1103515245u + 12345u;
    // The low bits of this kind of generator repeat after short periods, so the byte comes from
    // bits 16 to 23.
    s[i] = (char)(x >> 16);
  }
  return s;
}

/* Reads and, for an asynchronous file, waits until the thread is done. */
static int32_t ReadAndWait(void *dst, int32_t size, int32_t count, uint32_t h) {
  // For an asynchronous file the thread may still be filling dst when the count comes back, so dst
  // must stay valid through the loop below. An idle result of -1, given for an empty slot, is
  // nonzero and ends the loop too.
  int32_t r = ReadInputFile(dst, size, count, h);
  while (!IsInputFileIdle(h)) Sys_Sleep(0);
  return r;
}

struct Mode {
  int32_t cache, async;
};
static const Mode kModes[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

TEST_CASE("disk files read the same bytes under random seeks and sizes in every mode") {
  FileLayerFixture fx("input-random");
  const std::string data = Pattern(300000, 1); /* more than the 128 KiB cache */
  WriteFileBytes(fx.Path("big.bin"), data);
  for (const Mode &m : kModes) {
    CAPTURE(m.cache);
    CAPTURE(m.async);
    uint32_t h = OpenInputFile("big.bin", m.cache, m.async);
    REQUIRE(h != 0);
    CHECK((h & 0xF0000000u) == 0xF0000000u);
    // Reseeding for each mode replays the same seeks and sizes, so the modes are compared on equal
    // work.
    srand(5);
    std::vector<char> buf(70000);
    for (int i = 0; i < 60; i++) {
      int32_t at = rand() % (int32_t)data.size();
      int32_t n = 1 + rand() % (int32_t)buf.size();
      // Every third read, beginning with the first, skips the seek and goes on from where the
      // handle stands, so sequential reads are covered too.
      if (i % 3 != 0) REQUIRE(SeekInputFile(h, at, 0) == 0);
      int32_t pos = TellInputFile(h);
      // With 20000 bytes wanted at position 290000 only 10000 are left, so 10000 is the expected
      // count.
      int32_t expect = std::min<int32_t>(n, (int32_t)data.size() - pos);
      int32_t got = ReadAndWait(buf.data(), 1, n, h);
      // This has to stop the test on failure, because got becomes the length for memcmp and -1
      // would turn into a huge size.
      REQUIRE(got == (pos >= (int32_t)data.size() ? 0 : expect));
      REQUIRE(memcmp(buf.data(), data.data() + pos, (size_t)got) == 0);
      if (i % 10 == 0 && m.cache) Sys_Sleep(150); /* let the thread read ahead */
    }
    CHECK(CloseInputFile(h) == 0);
  }
  CHECK(CountOpenInputFiles() == 0);
}

TEST_CASE("end flag, element-size cuts and seeking to the end behave alike in every mode") {
  FileLayerFixture fx("input-end");
  WriteFileBytes(fx.Path("nine.bin"), "123456789");
  for (const Mode &m : kModes) {
    CAPTURE(m.cache);
    CAPTURE(m.async);
    uint32_t h = OpenInputFile("nine.bin", m.cache, m.async);
    REQUIRE(h != 0);
    char buf[64] = {};
    /* 10 elements of 4 bytes with 9 bytes left: 2 elements, 8 bytes */
    CHECK(ReadAndWait(buf, 4, 10, h) == 2);
    CHECK(memcmp(buf, "12345678", 8) == 0);
    CHECK(TellInputFile(h) == 8);
    // The read was cut from 40 bytes to 8 but still delivered elements, so the flag stays clear.
    CHECK(IsInputFileAtEnd(h) == 0);
    CHECK(ReadAndWait(buf, 4, 10, h) == 0); /* less than one element left */
    // With 1 byte left and 4 needed, the flag is raised although the position stays at 8. It does
    // not block the one-byte read that follows.
    CHECK(IsInputFileAtEnd(h) == -1);
    CHECK(TellInputFile(h) == 8);
    CHECK(ReadAndWait(buf, 1, 1, h) == 1);
    CHECK(buf[0] == '9');
    CHECK(ReadAndWait(buf, 1, 1, h) == 0);
    CHECK(IsInputFileAtEnd(h) == -1);
    CHECK(SeekInputFile(h, 0, 0) == 0);
    CHECK(IsInputFileAtEnd(h) == 0);
    CHECK(SeekInputFile(h, 0, 2) == 0);
    CHECK(TellInputFile(h) == 9);
    CHECK(ReadAndWait(buf, 1, 1, h) == 0);
    CHECK(IsInputFileAtEnd(h) == -1);
    /* seeks relative to the position and the end */
    CHECK(SeekInputFile(h, -3, 2) == 0);
    // 9 - 3 = 6, then 6 + 1 = 7, which leaves exactly the last two bytes to read.
    CHECK(SeekInputFile(h, 1, 1) == 0);
    CHECK(ReadAndWait(buf, 1, 2, h) == 2);
    CHECK(memcmp(buf, "89", 2) == 0);
    /* a position before the start cannot be reached and is refused */
    CHECK(SeekInputFile(h, -20, 1) == -1);
    // 9 - 20 would be -11; the refused seek leaves the position untouched.
    CHECK(TellInputFile(h) == 9);
    CHECK(ReadAndWait(buf, 0, 5, h) == 0);
    CloseInputFile(h);
  }
}

TEST_CASE("the 513th open fails with the limit message and a closed slot is used next") {
  std::string log = StartTestLog("input-limit");
  FileLayerFixture fx("input-limit");
  WriteFileBytes(fx.Path("a.txt"), "abc");
  std::vector<uint32_t> handles;
  for (int i = 0; i < 512; i++) {
    uint32_t h = OpenInputFile("a.txt", 0, 0);
    // Slots are handed out from 0 upwards with the index in the low bits, so this holds only when
    // nothing is open at the start.
    REQUIRE(h == (0xF0000000u | (uint32_t)i));
    handles.push_back(h);
  }
  CHECK(OpenInputFile("a.txt", 0, 0) == 0);
  CHECK(ReadFileBytes(log).find("同時に開けるファイルの数が限界を超えました") != std::string::npos);
  CHECK(CloseInputFile(handles[7]) == 0);
  // Slot 7 is the only free one, so the new file gets the same handle value and the list still
  // names all 512 open files for the closing loop.
  CHECK(OpenInputFile("a.txt", 0, 0) == handles[7]);
  for (uint32_t h : handles) CHECK(CloseInputFile(h) == 0);
  CHECK(CountOpenInputFiles() == 0);
  Log.disabled = 1;
}

TEST_CASE("operations on an empty slot or a missing file fail") {
  FileLayerFixture fx("input-empty");
  uint32_t none = 0xF0000005u;
  char b;
  CHECK(CloseInputFile(none) == -1);
  CHECK(TellInputFile(none) == -1);
  CHECK(SeekInputFile(none, 0, 0) == -1);
  CHECK(ReadInputFile(&b, 1, 1, none) == -1);
  CHECK(IsInputFileAtEnd(none) == -1);
  CHECK(IsInputFileIdle(none) == -1);
  // A missing name is reported by the open itself, even when a thread does the file access.
  for (const Mode &m : kModes) CHECK(OpenInputFile("missing.bin", m.cache, m.async) == 0);
  CHECK(CountOpenInputFiles() == 0);
}

TEST_CASE("a file-access thread holds its file exclusively until it is closed") {
  FileLayerFixture fx("input-exclusive");
  WriteFileBytes(fx.Path("x.bin"), "xyz");
  uint32_t threaded = OpenInputFile("x.bin", 0, 1);
  REQUIRE(threaded != 0);
  CHECK(OpenInputFile("x.bin", 0, 0) == 0);
  CHECK(CloseInputFile(threaded) == 0);
  // There is no wait after the close, so CloseInputFile must have let go of the file by the time
  // it returns.
  uint32_t direct = OpenInputFile("x.bin", 0, 0);
  CHECK(direct != 0);
  /* and a directly opened file keeps the thread's exclusive open out */
  CHECK(OpenInputFile("x.bin", 1, 0) == 0);
  CloseInputFile(direct);
}

TEST_CASE("file byte sources read through the input file operations") {
  FileLayerFixture fx("input-source");
  WriteFileBytes(fx.Path("s.bin"), "hello world");
  uint32_t h = OpenInputFile("s.bin", 0, 0);
  REQUIRE(h != 0);
  const ByteSourceOps *ops = GetFileByteSourceOps();
  // The source stands for the file already open as h. Closing it through the operations frees the
  // slot, so h must not be closed again.
  void *src = InputFileByteSourceHandle(h);
  char buf[16] = {};
  CHECK(ops->Seek(src, 6, 0) == 0);
  CHECK(ops->Read(buf, 1, 16, src) == 5);
  CHECK(std::string(buf, 5) == "world");
  CHECK(ops->Tell(src) == 11);
  CHECK(ops->Read(buf, 1, 1, src) == 0);
  CHECK(ops->AtEnd(src) != 0);
  CHECK(ops->IsIdle(src) == 1);
  CHECK(ops->Close(src) == 0);
  CHECK(CountOpenInputFiles() == 0);
}

TEST_CASE("LoadWholeFile reads a file into a tracked block and logs a missing one") {
  std::string log = StartTestLog("input-load");
  FileLayerFixture fx("input-load");
  const std::string data = Pattern(5000, 2);
  WriteFileBytes(fx.Path("w.bin"), data);
  void *block = NULL;
  int32_t size = -1;
  REQUIRE(LoadWholeFile("w.bin", &block, &size) == 0);
  CHECK(size == 5000);
  CHECK(memcmp(block, data.data(), 5000) == 0);
  // The caller owns the loaded block and has to release it with TrackedFree.
  TrackedFree(block);
  CHECK(LoadWholeFile("nothere.bin", &block, &size) == -1);
  CHECK(ReadFileBytes(log).find("右記のファイルのオープンに失敗しました：nothere.bin") !=
        std::string::npos);
  Log.disabled = 1;
}

TEST_CASE("directory listing of disk folders") {
  FileLayerFixture fx("input-find");
  WriteFileBytes(fx.Path("a.txt"), "12345");
  WriteFileBytes(fx.Path("b.bin"), "1");
  Sys_MakeFolder(fx.Path("sub").c_str());
  FileEntryInfo info;
  FindHandle f = FindFirstEntry("*.txt", &info);
  REQUIRE(f != FIND_HANDLE_NONE);
  CHECK(std::string(info.Name) == "a.txt");
  CHECK(info.DirFlag == 0);
  CHECK(info.Size == 5);
  CHECK(info.LastWriteTime.Year >= 2000);
  CHECK(FindNextEntry(f, &info) == -1);
  CHECK(CloseEntryFind(f) == 0);

  int dirs = 0, files = 0;
  f = FindFirstEntry("*", &info);
  REQUIRE(f != FIND_HANDLE_NONE);
  do {
    // In a do-while loop, continue jumps to the condition, so FindNextEntry still runs and "." and
    // ".." are passed over.
    if (info.Name[0] == '.') continue;
    (info.DirFlag ? dirs : files)++;
    if (info.DirFlag) CHECK(std::string(info.Name) == "sub");
  } while (FindNextEntry(f, &info) == 0);
  CloseEntryFind(f);
  CHECK(dirs == 1);
  CHECK(files == 2);
  CHECK(FindFirstEntry("*.none", &info) == FIND_HANDLE_NONE);
}

TEST_CASE("disk names are found without regard to letter case, the exact name first") {
  FileLayerFixture fx("input-case");
  Sys_MakeFolder(fx.Path("Sub").c_str());
  WriteFileBytes(fx.Path("Sub/Exact.bin"), "E");
  WriteFileBytes(fx.Path("Sub/Only.bin"), "O");
  WriteFileBytes(fx.Path("Top.bin"), "T");
  WriteFileBytes(fx.Path("Sub/low.bin"), "L");
#ifndef _WIN32
  WriteFileBytes(fx.Path("Sub/EXACT.BIN"), "U"); /* only a case-sensitive disk holds both */
#endif
  // The one-letter contents tell which file was opened. Where Exact.bin and EXACT.BIN both exist,
  // the spelling asked for decides between E and U, even if the folder's case differs.
  struct Case {
    const char *path, *content; /* NULL: not found */
  } cases[] = {
      /* in a row from one folder: the folder found for the first serves the
       * next ones only when their names exist there as written */
      {"sub\\Exact.bin", "E"},    {"sub\\Only.bin", "O"},    {"sub\\Low.Bin", "L"},
      {"sub\\missing.bin", NULL}, {"SUB\\only.BIN", "O"},    {"SUB\\LOW.BIN", "L"},
      {"Sub\\Only.bin", "O"},     {"sub\\..\\TOP.BIN", "T"}, {"SUB\\.\\ONLY.BIN", "O"},
      {"none\\Only.bin", NULL},
#ifndef _WIN32
      {"SUB\\EXACT.BIN", "U"},    {"sub\\EXACT.BIN", "U"},   {"sub\\Exact.bin", "E"},
#endif
  };
  for (const Case &c : cases) {
    CAPTURE(c.path);
    for (const Mode &m : kModes) {
      uint32_t h = OpenInputFile(c.path, m.cache, m.async);
      if (!c.content) {
        CHECK(h == 0);
        continue;
      }
      REQUIRE(h != 0);
      char b[4] = {0};
      // Asking for 3 bytes and getting 1 shows that the file holds just its letter; the zeroed
      // buffer ends the string after it.
      CHECK(ReadAndWait(b, 1, 3, h) == 1);
      CHECK(std::string(b) == c.content);
      CHECK(CloseInputFile(h) == 0);
    }
  }
}

TEST_CASE("CreateTempFile makes a new, empty file open for writing") {
  char path[FILE_PATH_SIZE] = {};
  SysFile *f = CreateTempFile(path);
  REQUIRE(f != NULL);
  CHECK(Sys_WriteFile(f, "temp", 4) == 4);
  CHECK(Sys_CloseFile(f) == 0);
  CHECK(strstr(path, "tmp") != NULL);
  // Opening the returned path again shows that it names the file just written. The caller must
  // close the file and delete it.
  SysFile *again = Sys_OpenFileForRead(path, 0);
  CHECK(again != NULL);
  if (again) Sys_CloseFile(again);
  Sys_DeleteFile(path);
}

// The working folder supplies only what the path lacks: "\a.png" takes just its drive, and
// "d:b.png" starts at the root of D. Doubled slashes and inner "." components drop out.
TEST_CASE("MakeFullPath resolves against the working folder, upper-cased") {
  struct Case {
    const char *path, *expected;
  } cases[] = {
      {"data\\..\\Data\\a.png", "C:\\GAME\\DATA\\A.PNG"},
      {"\\a.png", "C:\\A.PNG"},
      {"d:b.png", "D:\\B.PNG"},
      {"d:\\x\\y.png", "D:\\X\\Y.PNG"},
      {"\\\\server\\share/f.txt", "\\\\SERVER\\SHARE\\F.TXT"},
      {"a//b/./c", "C:\\GAME\\A\\B\\C"},
      {"..\\..\\..\\x", "C:\\X"}, /* never past the drive's colon */
      {"a\\.", "C:\\GAME\\A\\."}, /* a last component stays as it is */
      /* the second byte of a Shift-JIS pair is neither a separator nor a letter */
      {"\x82\x61\x95\x5c\\b", "C:\\GAME\\\x82\x61\x95\x5c\\B"},
  };
  char out[FILE_PATH_SIZE];
  for (const Case &c : cases) {
    CAPTURE(c.path);
    REQUIRE(File_MakeFullPathFrom(c.path, "C:\\Game", out) == 0);
    CHECK(std::string(out) == c.expected);
  }
  REQUIRE(File_MakeFullPathFrom("x.png", "C:\\", out) == 0); /* the root as working folder */
  CHECK(std::string(out) == "C:\\X.PNG");
  REQUIRE(File_MakeFullPathFrom("x.png", "/", out) == 0); /* a Unix root */
  CHECK(std::string(out) == "/X.PNG");
  // No path at all gives the working folder itself, upper-cased like the rest.
  REQUIRE(File_MakeFullPathFrom(NULL, "C:\\Game", out) == 0);
  CHECK(std::string(out) == "C:\\GAME");
  CHECK(File_MakeFullPathFrom(std::string(300, 'a').c_str(), "C:\\Game", out) == -1);
}

TEST_CASE("MakeFullPathKeepCase keeps letter case and refuses empty components") {
  char out[FILE_PATH_SIZE];
  REQUIRE(MakeFullPathKeepCase("Sub\\File.Txt", out, "C:\\Game") == 0);
  CHECK(std::string(out) == "C:\\Game\\Sub\\File.Txt");
  REQUIRE(MakeFullPathKeepCase("\\Top.txt", out, "C:\\Game") == 0);
  CHECK(std::string(out) == "C:\\Top.txt");
  // File_MakeFullPathFrom accepts doubled separators and server paths; this function returns -1
  // for both.
  CHECK(MakeFullPathKeepCase("a\\\\b", out, "C:\\Game") == -1);
  CHECK(MakeFullPathKeepCase("\\\\server\\x", out, "C:\\Game") == -1);
}
