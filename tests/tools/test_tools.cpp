/*
 * Sends data through the LZS and ZPK packers and back through the matching readers, and expects
 * the same bytes. Corpus feeds one set of inputs to both compressors; Noise and Tone make
 * repeatable bytes for it and for the folder tree that MakeTree writes. That tree is packed, read
 * through the engine's input files, then listed, extracted and compared. The last case builds
 * archives in memory with names the extractor must refuse.
 */
#include <doctest/doctest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../file/file_test_support.h"
#include "file/file_sys.h"
#include "file/zpk_format.h"
#include "lzs.h"
#include "lzs/lzs_pack.h"
#include "test_support.h"
#include "zpk/zpk_pack.h"

// Takes the top byte of a 32-bit linear generator, whose low bits repeat too soon to pass for
// noise. The same size and seed give the same bytes on every run.
static std::string Noise(size_t size, uint32_t seed) {
  std::string s(size, 0);
  for (size_t i = 0; i < size; i++) {
    seed = seed * 1664525u + 1013904223u;
    s[i] = (char)(seed >> 24);
  }
  return s;
}

static std::string Tone(size_t size) {
  std::string s(size, 0);
  // A ramp that repeats every 97 bytes, raised by 0, 50 or 100 in turn for each 4096 bytes: at i =
  // 14 it is 98 % 97 = 1, and at i = 4096 the level adds 50. The largest value is 196.
  for (size_t i = 0; i < size; i++) s[i] = (char)((i * 7 % 97) + (i / 4096 % 3) * 50);
  return s;
}

/* Inputs for both compressors: edge sizes, runs, patterns, the escape's
 * neighbourhood, long distances, noise. */
static std::vector<std::string> Corpus() {
  std::string every;
  for (int r = 0; r < 40; r++)
    for (int b = 0; b < 256; b++) every += (char)b; /* no byte value is rare */
  std::string farRepeat = Noise(70000, 4);
  farRepeat += farRepeat; /* a match 70000 bytes back */
  return {"",
          "a",
          "abcabcabcabcabcabc",
          std::string(100000, '\0'),
          every,
          Noise(5000, 1),
          Tone(300000),
          farRepeat,
          std::string(300, '\xff') + "x" + std::string(300, '\xff')};
}

TEST_CASE("lzs pack then ExpandLzs gives back every file of the corpus") {
  for (const std::string &in : Corpus()) {
    CAPTURE(in.size());
    std::vector<unsigned char> image = PackLzs((const unsigned char *)in.data(), in.size());
    LzsHeader h;
    REQUIRE(ReadLzsHeader(image.data(), image.size(), &h) == 0);
    CHECK(h.expandedSize == in.size());
    CHECK(h.fileSize == image.size());
    std::vector<unsigned char> out(in.size());
    REQUIRE(ExpandLzs(image.data(), image.size(), out.data(), out.size()) == 0);
    CHECK(std::string(out.begin(), out.end()) == in);
    /* references never overlap their output, so a block-move expander agrees */
    const unsigned char e = (unsigned char)h.escape;
    // Walks the packed bytes token by token: an ordinary byte stands for itself, a doubled escape
    // is one literal escape byte, and an escape with any other byte starts a three-byte reference
    // of escape, distance and length.
    for (size_t i = LZS_HEADER_SIZE; i < image.size();) {
      if (image[i] != e) {
        i++;
      } else if (image[i + 1] == e) {
        i += 2;
      } else {
        // The stored distance skips the escape's value, or it would read as a doubled escape. With
        // escape 5, a stored 4 means 4 and a stored 6 means 5.
        unsigned d = image[i + 1] < e ? image[i + 1] : image[i + 1] - 1u;
        REQUIRE(image[i + 2] <= d);
        i += 3;
      }
    }
  }
  /* escape: the least frequent byte value */
  std::string skewed = std::string(50, 'a') + std::string(10, 'b') + Noise(200, 2);
  std::vector<unsigned char> image = PackLzs((const unsigned char *)skewed.data(), skewed.size());
  size_t count[256] = {0};
  for (unsigned char c : skewed) count[c]++;
  // Ties are allowed: these 260 bytes hold at most 202 different values, so the least count is 0
  // and any absent value may be the escape.
  size_t least = *std::min_element(count, count + 256);
  CHECK(count[image[8]] == least);
  /* repetitive music compresses well */
  std::string tone = Tone(300000);
  CHECK(PackLzs((const unsigned char *)tone.data(), tone.size()).size() < tone.size() / 10);
}

TEST_CASE("ZPK blocks round-trip through DecompressArchiveBlock") {
  for (const std::string &in : Corpus()) {
    CAPTURE(in.size());
    std::vector<unsigned char> block =
        CompressArchiveBlock((const unsigned char *)in.data(), in.size());
    std::vector<unsigned char> out(in.size());
    REQUIRE(DecompressArchiveBlock(block.data(), (uint32_t)block.size(), out.data(),
                                   (uint32_t)out.size()) == 0);
    CHECK(std::string(out.begin(), out.end()) == in);
  }
  std::string far = Noise(70000, 4);
  far += far;
  // The first 70000 bytes are noise and hardly shrink, so a result under 71000 shows that the
  // second half was packed as matches 70000 bytes back.
  CHECK(CompressArchiveBlock((const unsigned char *)far.data(), far.size()).size() < 71000);
  std::string zeros(1 << 20, '\0');
  CHECK(CompressArchiveBlock((const unsigned char *)zeros.data(), zeros.size()).size() < 1000);
}

struct TreeFile {
  std::string path; /* relative, `/` separated */
  std::string data;
};

static std::vector<TreeFile> MakeTree(const std::string &root) {
  std::vector<TreeFile> files = {
      {"empty.txt", ""},
      {"Readme.TXT", "Hello, archive."},
      {"big/noise.bin", Noise(200000, 7)}, /* over 128 KiB, incompressible */
      {"big/tone.raw", Tone(400000)},      /* over 128 KiB, repetitive */
      {"big/zeros.bin", std::string(150000, '\0')},
      {"nest/a/b/c/deep.txt", "deep"},
      {"nest/a/empty2.bin", ""},
  };
  /* テスト/表.txt, where the system keeps such names (Wine's default code page does not) */
  if (Sys_DiskNamesKeepShiftJis())
    files.push_back({"\x83\x65\x83\x58\x83\x67/\x95\x5c.txt", "shift-jis"});
  // Parents come before their children, and all folders before the files, since WriteFileBytes
  // creates none. "void" gets no file, so an empty folder is packed too.
  for (const char *folder : {"big", "nest", "nest/a", "nest/a/b", "nest/a/b/c", "void"})
    Sys_MakeFolder((root + "/" + folder).c_str());
  if (Sys_DiskNamesKeepShiftJis()) Sys_MakeFolder((root + "/\x83\x65\x83\x58\x83\x67").c_str());
  for (const TreeFile &f : files) WriteFileBytes(root + "/" + f.path, f.data);
  return files;
}

// Works byte by byte even on Shift-JIS names, as 0x2F is never a trail byte there; a 0x5C trail
// byte passes through unchanged.
static std::string Backslashes(std::string s) {
  for (char &c : s)
    if (c == '/') c = '\\';
  return s;
}

TEST_CASE("a packed tree reads back byte for byte through the input files") {
  FileLayerFixture fx("tools-roundtrip");
  Sys_MakeFolder(fx.Path("src").c_str());
  std::vector<TreeFile> files = MakeTree(fx.Path("src"));
  std::string error;
  REQUIRE(ZpkPack(fx.Path("src"), fx.Path("DATA.ZPK"), &error) == 0);

  // A fixed seed repeats the same positions and lengths on each run with the same C library.
  srand(11);
  std::vector<char> buf(300000);
  for (const TreeFile &f : files) {
    CAPTURE(f.path);
    // No DATA folder is made on disk, only DATA.ZPK, so the path has to be found inside the
    // archive.
    uint32_t h = OpenInputFile(("DATA\\" + Backslashes(f.path)).c_str(), 0, 0);
    REQUIRE(h != 0);
    int32_t size = (int32_t)f.data.size();
    SeekInputFile(h, 0, 2);
    CHECK(TellInputFile(h) == size);
    for (int i = 0; i < 25; i++) {
      // An empty file has no position to draw, and % 0 must not be reached; its reads all start at
      // 0 and return 0 bytes.
      int32_t at = size ? rand() % size : 0;
      // Odd rounds read 1 to 7 bytes, even ones up to 150000, which buf can hold. A read across
      // the end comes back short: 7 bytes asked for at 10 of 15 give 5.
      int32_t n = 1 + rand() % (i % 2 ? 7 : 150000);
      REQUIRE(SeekInputFile(h, at, 0) == 0);
      int32_t got = ReadInputFile(buf.data(), 1, n, h);
      REQUIRE(got == std::min(n, size - at));
      REQUIRE(memcmp(buf.data(), f.data.data() + at, (size_t)got) == 0);
    }
    CloseInputFile(h);
  }
  CHECK(CountOpenInputFiles() == 0);

  /* list and extract give the same tree back, times included */
  /* the engine's file-access thread holds the archive exclusively while it is open */
  CloseUnusedArchives();
  std::vector<std::string> lines;
  CAPTURE(error);
  REQUIRE(ZpkList(fx.Path("DATA.ZPK"), &lines, &error) == 0);
  // The six folders are big, nest, the three nested below it, and void; the Shift-JIS folder is
  // the seventh where it was made.
  CHECK(lines.size() == files.size() + (Sys_DiskNamesKeepShiftJis() ? 7 : 6)); /* and folders */
  REQUIRE(ZpkExtract(fx.Path("DATA.ZPK"), fx.Path("out"), &error) == 0);
  for (const TreeFile &f : files) {
    CAPTURE(f.path);
    CHECK(ReadFileBytes(fx.Path("out/" + f.path)) == f.data);
  }
  ZpkNode original, extracted;
  REQUIRE(ReadFolderTree(fx.Path("src"), &original, &error) == 0);
  REQUIRE(ReadFolderTree(fx.Path("out"), &extracted, &error) == 0);
  REQUIRE(original.children.size() == extracted.children.size());
  // Compares the entries directly under the two roots by position, so both trees must list them in
  // the same order.
  for (size_t i = 0; i < original.children.size(); i++) {
    if (original.children[i].IsFolder()) continue; /* folder times move as files are added */
    CAPTURE(original.children[i].name);
    // The division drops the finer part of each time, so a small loss in storing it does not
    // matter.
    CHECK(original.children[i].write / 10000000 == extracted.children[i].write / 10000000);
  }
}

TEST_CASE("extract refuses names that would leave the target folder") {
  FileLayerFixture fx("tools-unsafe");
  for (const char *bad : {"..", ".", "a/b", "a\\b", "C:evil", "", "x\x01"}) {
    CAPTURE(bad);
    // The archive is built from nodes in memory because names such as ".." or "a/b" cannot be
    // given to a file on disk.
    ZpkNode root;
    root.attributes = ZPK_ATTRIBUTE_DIRECTORY;
    ZpkNode f;
    f.name = bad;
    f.data = {'x'};
    root.children.push_back(f);
    std::vector<unsigned char> image = BuildArchiveImage(root, 0);
    // The image is scrambled before it is written, the form in which ZpkExtract is given it here.
    ScrambleArchiveImage(&image);
    WriteFileBytes(fx.Path("bad.zpk"), std::string(image.begin(), image.end()));
    std::string error;
    CHECK(ZpkExtract(fx.Path("bad.zpk"), fx.Path("out"), &error) == -1);
    // The message is checked as well, so a refusal for some other reason, such as an unreadable
    // archive, does not pass.
    CHECK(error.find("unsafe") != std::string::npos);
  }
  CHECK(IsSafeArchiveName("\x95\x5c.txt") == 1); /* 0x5C as a trail byte is no separator */
  ZpkNode root;
  std::string error;
  CHECK(ParseArchiveImage(std::vector<unsigned char>(10, 0), &root, &error) == -1);
}
