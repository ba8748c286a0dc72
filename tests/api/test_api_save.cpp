/*
 * SaveFileData through the public interface: what it writes, the read
 * functions read back, whole, and a second save replaces the first.
 */
#include <doctest/doctest.h>

#include <string>

#include "core/engine.h"
#include "engine_fixture.h"
#include "core/sys.h"
#include "file/file_sys.h"
#include "test_support.h"
#include "zemlo.h"

namespace {

/* The whole file through OpenFileToRead and ReadFileData; "<fail>" when
 * it cannot be opened. */
std::string ReadBack(const char *path) {
  const int file = OpenFileToRead(path);
  if (file < 0) return "<fail>";
  std::string bytes((size_t)GetFileLength(file), '\0');
  const int got = bytes.empty() ? 0 : ReadFileData(file, &bytes[0], (int)bytes.size());
  CloseFileHandle(file);
  return got == (int)bytes.size() ? bytes : "<short>";
}

}  // namespace

TEST_CASE("saved files read back whole, and a second save replaces the first") {
  EngineOptions options;
  options.Tag = "api-save";
  options.Log = 0;
  EngineFixture engine(options);
  const std::string folder = engine.folder;

  std::string data(70000, '\0');
  for (size_t i = 0; i < data.size(); i++) data[i] = (char)(i * 31 + i / 256);
  REQUIRE(SaveFileData("save.dat", data.data(), (int)data.size()) == 0);
  CHECK(ReadBack("save.dat") == data);
  /* shorter data leaves nothing of the longer file behind */
  REQUIRE(SaveFileData("save.dat", "short", 5) == 0);
  CHECK(ReadBack("save.dat") == "short");
  REQUIRE(SaveFileData("SAVE.DAT", "upper", 5) == 0); /* the same file, as on Windows */
  CHECK(ReadBack("save.dat") == "upper");

  Sys_MakeFolder((folder + "/slots").c_str());
  REQUIRE(SaveFileData("slots/1.dat", "one", 3) == 0);
  REQUIRE(SaveFileData("slots\\2.dat", "two", 3) == 0);
  CHECK(ReadBack("slots\\1.dat") == "one");
  CHECK(ReadBack("slots/2.dat") == "two");
  REQUIRE(SaveFileData("empty.dat", "", 0) == 0);
  CHECK(ReadBack("empty.dat").empty());

  /* Japanese names read back where the system's own code page is
   * Shift-JIS (the read functions use it; saving always does). */
  if (Sys_DiskNamesKeepShiftJis()) {
    REQUIRE(SaveFileData("セーブ.dat", "jp", 2) == 0);
    CHECK(ReadBack("セーブ.dat") == "jp");
  }

  REQUIRE(engine.Stop() == 0);
  CHECK(SaveFileData("late.dat", "x", 1) == -1);
  CHECK(!FileExists(folder + "/late.dat"));
}
