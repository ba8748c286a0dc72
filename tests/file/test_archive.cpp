/*
 * Builds small folder trees, packs them into archives inside a temporary folder, and opens, seeks,
 * lists and damages them through the file layer's calls. File and Folder make the tree,
 * BuildArchiveImage turns it into plain bytes, WriteArchive scrambles and stores these, and
 * ReadInput and ListEntries bring the outcome back as one string to compare. Open archives stay in
 * a shared table after their last handle is closed. FileLayerFixture therefore clears the tables
 * first, and a case that rewrites DATA.ZPK calls CloseUnusedArchives before it, or the old archive
 * would still answer.
 */
#include <doctest/doctest.h>

#include <string.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "core/memory.h"
#include "file/file_sys.h"
#include "file/save_file.h"
#include "file/zpk_format.h"
#include "file_test_support.h"
#include "test_support.h"
#include "zpk/zpk_pack.h"

static ZpkNode File(const std::string &name, const std::string &data) {
  ZpkNode n;
  n.name = name;
  n.attributes = 0x20;
  // Both times are the same. The listing test relies on this value when it expects the year 2019.
  n.write = 132000000000000000ULL; /* 2019 */
  n.creation = n.write;
  n.data.assign(data.begin(), data.end());
  return n;
}

// The children keep the order given here, and the listing tests expect that order back. The root
// is a folder with an empty name.
static ZpkNode Folder(const std::string &name, std::vector<ZpkNode> children) {
  ZpkNode n;
  n.name = name;
  n.attributes = ZPK_ATTRIBUTE_DIRECTORY;
  n.children = std::move(children);
  return n;
}

// The same seed gives the same bytes, so a failure can be repeated. The multiplication wraps at 32
// bits, and the top byte is taken because the low bits of such a generator repeat after short
// periods.
static std::string Noise(size_t size, uint32_t seed) {
  std::string s(size, 0);
  for (size_t i = 0; i < size; i++) {
    seed = seed * 1664525u + 1013904223u;
    s[i] = (char)(seed >> 24);
  }
  return s;
}

// The image is taken by value and scrambled in that copy, so a caller can go on editing its own
// plain image and write it again.
static void WriteArchive(const std::string &path, std::vector<unsigned char> image) {
  ScrambleArchiveImage(&image);
  WriteFileBytes(path, std::string(image.begin(), image.end()));
}

/* Opens, reads everything and closes; "<fail>" when the open fails. */
static std::string ReadInput(const char *path) {
  uint32_t h = OpenInputFile(path, 0, 0);
  // Only a zero handle gives "<fail>". A read that fails later ends the loop just as the end of
  // the file does, and leaves a shorter text.
  if (!h) return "<fail>";
  std::string out;
  char buf[1000];
  int32_t n;
  while ((n = ReadInputFile(buf, 1, sizeof(buf), h)) > 0) out.append(buf, (size_t)n);
  CloseInputFile(h);
  return out;
}

// The trail bytes 0x65, 0x58 and 0x67 are also the ASCII codes of e, X and g. A case change made
// byte by byte would turn them into other characters.
static const std::string kSjisName = "\x83\x65\x83\x58\x83\x67.txt"; /* テスト.txt */
// The trail byte 0x5C is also the backslash, so a path split without regard to double-byte
// characters would break this name in two.
static const std::string kSjisPair = "\x82\x61\x95\x5c.txt"; /* Ｂ表: 0x61 and 0x5C trail bytes */

// rep.bin is 5004 bytes of mostly one letter, which gives the packer something to compress and
// takes ReadInput several reads of 1000 bytes. Sub and Deep give two levels of folders to walk.
static ZpkNode SampleTree() {
  return Folder(
      "", {File("back.png", "archive back"), File("Mixed.Txt", "mixed"), File(kSjisName, "sjis"),
           File(kSjisPair, "pair"), File("rep.bin", std::string(5000, 'r') + "tail"),
           Folder("Sub", {File("inner.txt", "inner"), Folder("Deep", {File("d.txt", "d")})})});
}

TEST_CASE("a folder backed by an archive is read from it, its neighbour from disk") {
  std::string log = StartTestLog("arc-beside");
  FileLayerFixture fx("arc-beside");
  Sys_MakeFolder(fx.Path("DATA").c_str());
  Sys_MakeFolder(fx.Path("MUSIC").c_str());
  // The same name holds different text on disk and in the archive, so the text that comes back
  // tells which of the two was read.
  WriteFileBytes(fx.Path("DATA/BACK.PNG"), "disk back");
  WriteFileBytes(fx.Path("DATA/ONLYDISK.PNG"), "disk only");
  WriteFileBytes(fx.Path("MUSIC/BOTAN.WAV"), "music");
  WriteArchive(fx.Path("DATA.ZPK"), BuildArchiveImage(SampleTree(), 1));

  CHECK(ReadInput("DATA\\BACK.PNG") == "archive back");
  CHECK(ReadInput("MUSIC\\BOTAN.WAV") == "music");
  /* once the folder is an archive the disk below it is not consulted */
  CHECK(ReadInput("DATA\\ONLYDISK.PNG") == "<fail>");
  CHECK(ReadFileBytes(log).find("ＺＰＫファイルの中に指定のファイルは見つかりませんでした") !=
        std::string::npos);
  CHECK(CountOpenInputFiles() == 0);
  // The log is shared by the test cases, so it is switched off again here.
  Log.disabled = 1;
}

TEST_CASE("save data is not written into a folder that an archive stands for") {
  FileLayerFixture fx("arc-save");
  Sys_MakeFolder(fx.Path("DATA").c_str());
  WriteArchive(fx.Path("DATA.ZPK"), BuildArchiveImage(SampleTree(), 1));
  CHECK(File_SaveWholeFile("DATA\\save.dat", "x", 1) == -1);
  // Lower case, forward slashes and a deeper folder must lead to the same archive and the same
  // refusal.
  CHECK(File_SaveWholeFile("data/Sub/save.dat", "x", 1) == -1);
  CHECK(!FileExists(fx.Path("DATA/save.dat")));
  // A refused save must not leave its temporary file behind either.
  CHECK(!FileExists(fx.Path("DATA/save.dat.zemlo-tmp")));
  /* the lookup's reference is given back */
  CHECK(GetArchiveReferenceCount(0) == 0);
  /* beside the archive the disk is written as usual */
  REQUIRE(File_SaveWholeFile("save.dat", "x", 1) == 0);
  CHECK(ReadFileBytes(fx.Path("save.dat")) == "x");
}

TEST_CASE("names in an archive match without regard to ASCII case, Shift-JIS byte for byte") {
  FileLayerFixture fx("arc-names");
  WriteArchive(fx.Path("DATA.ZPK"), BuildArchiveImage(SampleTree(), 1));
  CHECK(ReadInput("data\\mIxEd.tXT") == "mixed");
  CHECK(ReadInput("Data/sub/INNER.txt") == "inner");
  CHECK(ReadInput(("DATA\\" + kSjisName).c_str()) == "sjis");
  CHECK(ReadInput(("DATA\\" + kSjisPair).c_str()) == "pair");
  /* the trail byte 0x61 is not a letter: 0x82 0x41 is another character */
  CHECK(ReadInput("DATA\\\x82\x41\x95\x5c.txt") == "<fail>");
  CHECK(ReadInput("DATA\\rep.bin") == std::string(5000, 'r') + "tail");
}

TEST_CASE("a missing folder part is not found even when the root holds the name") {
  FileLayerFixture fx("arc-folder");
  WriteArchive(fx.Path("DATA.ZPK"), BuildArchiveImage(SampleTree(), 1));
  // back.png lies in the root. A lookup that skipped the unknown folder, or fell back to the root,
  // would find it and return its text.
  CHECK(ReadInput("DATA\\NOSUCH\\back.png") == "<fail>");
  CHECK(ReadInput("DATA\\Sub\\back.png") == "<fail>");
  CHECK(ReadInput("DATA\\Sub\\Deep\\d.txt") == "d");
  CHECK(ReadInput("DATA\\Sub\\") == "<fail>"); /* a folder is no file */
  CHECK(ReadInput("DATA\\Sub") == "<fail>");
}

TEST_CASE("the lookup cache finds the open archive and reference counts follow the handles") {
  FileLayerFixture fx("arc-refs");
  WriteArchive(fx.Path("DATA.ZPK"), BuildArchiveImage(SampleTree(), 1));
  uint32_t a = OpenInputFile("DATA\\back.png", 0, 0);
  uint32_t b = OpenInputFile("DATA\\Sub\\inner.txt", 0, 0);
  REQUIRE(a);
  REQUIRE(b);
  CHECK(CountOpenArchives() == 1);
  int32_t index;
  char inner[ARCHIVE_PATH_SIZE];
  // A successful lookup takes a reference of its own, so two open handles and this call make
  // three. It has to be paired with ReleaseArchive. The inner path comes back in upper case, "x"
  // as "X".
  REQUIRE(FindArchiveForPath("DATA\\x", &index, inner) == 0);
  CHECK(std::string(inner) == "X");
  CHECK(GetArchiveReferenceCount(index) == 3);
  ReleaseArchive(index);
  CloseInputFile(a);
  CHECK(GetArchiveReferenceCount(index) == 1);
  CloseInputFile(b);
  CHECK(GetArchiveReferenceCount(index) == 0);
  ReleaseArchive(index); /* never below 0 */
  CHECK(GetArchiveReferenceCount(index) == 0);
  CHECK(CountOpenArchives() == 1); /* stays open until closed as unused */
  // The count of 0 only marks the archive as unused; this call is what closes it and empties its
  // slot.
  CloseUnusedArchives();
  CHECK(CountOpenArchives() == 0);
  CHECK(ReadInput("DATA\\back.png") == "archive back"); /* opened again on demand */
}

TEST_CASE("stream seeks clamp to the file and reads at the end set the end flag") {
  FileLayerFixture fx("arc-seek");
  WriteArchive(fx.Path("DATA.ZPK"), BuildArchiveImage(SampleTree(), 1));
  for (const char *name : {"DATA\\back.png", "DATA\\rep.bin"}) { /* stored, compressed */
    CAPTURE(name);
    uint32_t h = OpenInputFile(name, 0, 0);
    REQUIRE(h);
    // Origin 2 counts from the end and origin 1 from the current position. Seeking to the end and
    // asking for the position is how the size is found here.
    SeekInputFile(h, 0, 2);
    int32_t size = TellInputFile(h);
    CHECK(SeekInputFile(h, 100, 2) == 0);
    CHECK(TellInputFile(h) == size);
    char buf[8];
    CHECK(ReadInputFile(buf, 1, 8, h) == 0);
    // The flag is -1 once a read has met the end, and the seek back by four bytes clears it again.
    CHECK(IsInputFileAtEnd(h) == -1);
    CHECK(ReadInputFile(buf, 1, 8, h) == 0);
    CHECK(SeekInputFile(h, -4, 1) == 0);
    CHECK(IsInputFileAtEnd(h) == 0);
    // Two elements of 4 bytes are asked for and only 4 bytes are left. The result is 4, where a
    // count of elements would be 1.
    CHECK(ReadInputFile(buf, 4, 2, h) == 4); /* bytes, not elements, inside archives */
    CHECK(SeekInputFile(h, -1000000, 1) == 0);
    CHECK(TellInputFile(h) == 0);
    CHECK(IsInputFileIdle(h) == 1);
    CloseInputFile(h);
  }
}

TEST_CASE("a stored file read 5 bytes at a time gives the bytes of one whole read") {
  FileLayerFixture fx("arc-pieces");
  // 1237 is no multiple of 5: 247 full reads give 1235 bytes and the last one gives 2. ReadInput
  // gets the same file as 1000 and 237 bytes, so the contents must not depend on where a read
  // starts or stops.
  const std::string noise = Noise(1237, 3); /* incompressible: stored */
  WriteArchive(fx.Path("DATA.ZPK"),
               BuildArchiveImage(Folder("", {File("odd.bin", "xyz"), File("n.bin", noise)}), 1));
  uint32_t h = OpenInputFile("DATA\\n.bin", 0, 0);
  REQUIRE(h);
  std::string pieces;
  char buf[5];
  int32_t n;
  while ((n = ReadInputFile(buf, 1, 5, h)) > 0) pieces.append(buf, (size_t)n);
  CHECK(pieces == noise);
  CloseInputFile(h);
  CHECK(ReadInput("DATA\\n.bin") == noise);
}

TEST_CASE("an archive scrambled with the fallback key opens too") {
  FileLayerFixture fx("arc-fallback");
  std::vector<unsigned char> image = BuildArchiveImage(SampleTree(), 1);
  unsigned char key[ZPK_KEY_SIZE];
  GetFallbackArchiveKey(key);
  // Done by hand because WriteArchive would use the ordinary scrambling. The whole image is
  // covered from its first byte, header included, so the archive cannot even be recognised until
  // the fallback key is tried.
  ScrambleArchiveBytes(key, 0, image.data(), (uint32_t)image.size());
  WriteFileBytes(fx.Path("DATA.ZPK"), std::string(image.begin(), image.end()));
  CHECK(ReadInput("DATA\\Sub\\inner.txt") == "inner");
}

/* The names a listing gives, folders with a "/", or "<none>". */
static std::string ListEntries(const char *pattern) {
  std::string names;
  FileEntryInfo info;
  FindHandle f = FindFirstEntry(pattern, &info);
  if (f == FIND_HANDLE_NONE) return "<none>";
  // FindFirstEntry has already filled in the first entry, so it is added before the next one is
  // asked for. Each name is followed by a space, which is why the expected strings end in one.
  do {
    names += std::string(info.Name) + (info.DirFlag ? "/" : "") + " ";
  } while (FindNextEntry(f, &info) == 0);
  CloseEntryFind(f);
  return names;
}

TEST_CASE("archive listings walk folders and match wildcards") {
  FileLayerFixture fx("arc-list");
  WriteArchive(fx.Path("DATA.ZPK"), BuildArchiveImage(SampleTree(), 1));
  auto list = ListEntries;
  // The root lists "." but no "..", while a folder below it lists both. Names keep the spelling
  // they were packed with.
  CHECK(list("DATA\\*") ==
        "./ back.png Mixed.Txt " + kSjisName + " " + kSjisPair + " rep.bin Sub/ ");
  CHECK(list("DATA\\sub\\*") == "./ ../ inner.txt Deep/ ");
  CHECK(list("DATA\\*.TXT") == "Mixed.Txt " + kSjisName + " " + kSjisPair + " ");
  CHECK(list("DATA\\nothing\\*") == "<none>");
  CHECK(list("DATA\\*.zzz") == "<none>");
  FileEntryInfo info;
  FindHandle f = FindFirstEntry("DATA\\rep.bin", &info);
  REQUIRE(f != FIND_HANDLE_NONE);
  // The size is the unpacked one, 5000 + 4, though the file is stored compressed.
  CHECK(info.Size == 5004);
  CHECK(info.LastWriteTime.Year == 2019);
  CloseEntryFind(f);
  int32_t index;
  char inner[ARCHIVE_PATH_SIZE];
  REQUIRE(FindArchiveForPath("DATA\\x", &index, inner) == 0);
  // The one reference left is the one taken by the lookup just above. A listing that had kept its
  // own would show here as a higher count.
  CHECK(GetArchiveReferenceCount(index) == 1); /* the listings gave theirs back */
  ReleaseArchive(index);
}

/* Inner patterns as FindFirstEntry passes them. One without any separator
 * lists the root: the split point is then "before the first byte", which
 * must never be formed as a pointer before the pattern buffer (clang's
 * UBSan in the fuzz build reported that; fuzz/regress/fuzz_archive keeps
 * the input). */
TEST_CASE("archive listings of patterns with and without a folder part") {
  FileLayerFixture fx("arc-list-split");
  WriteArchive(fx.Path("DATA.ZPK"), BuildArchiveImage(SampleTree(), 1));
  int32_t index;
  char inner[ARCHIVE_PATH_SIZE];
  // The listings below are started by index, without a path lookup, so this reference is what
  // holds the archive open for them until the release at the end.
  REQUIRE(FindArchiveForPath("DATA\\x", &index, inner) == 0);
  struct Case {
    const char *pattern, *names;
  } cases[] = {
      {"*", ". back.png Mixed.Txt "},
      {"back.png", "back.png "},
      {"BACK.PNG", "back.png "},
      {"?ACK.*", "back.png "},
      {"*.zzz", "<none>"},
      {"", "<none>"},
      {"\\*", ". back.png Mixed.Txt "},
      {"sub\\*", ". .. inner.txt "},
      {"sub/inner.txt", "inner.txt "},
      {"\\sub\\deep\\*.TXT", "d.txt "},
      {"nothing\\*", "<none>"},
      {"sub\\", "<none>"},
  };
  for (const Case &c : cases) {
    CAPTURE(std::string(c.pattern));
    FileEntryInfo info;
    // The part after the last separator is matched and the part before it is walked as folders. A
    // leading separator changes nothing, and an empty last part, as in "sub\", matches no entry
    // and gives null.
    ZpkListing *l = StartArchiveListing(index, c.pattern, &info);
    std::string names;
    if (!l) {
      names = "<none>";
    } else {
      /* the first three entries are enough to tell the listing */
      int n = 0;
      do {
        names += std::string(info.Name) + " ";
      } while (++n < 3 && NextArchiveListing(l, &info) == 0);
      FreeArchiveListing(l);
    }
    CHECK(names == c.names);
  }
  ReleaseArchive(index);
}

TEST_CASE("MatchWildcard") {
  // In "*C" against "ACBC" the star stops at the first C, the pattern is then used up while "BC"
  // is left, and the result is 0. Two stars in a row act as one, and a single "?" does not cover a
  // double-byte character.
  struct Case {
    const char *pattern, *name;
    int32_t match;
  } cases[] = {
      {"*", "ABC", 1},
      {"A?C", "ABC", 1},
      {"A?C", "AC", 0},
      {"*.TXT", "A.TXT", 1},
      {"*.TXT", "A.TX", 0},
      {"A**C", "ABBC", 1},
      {"ABC*", "ABC", 0}, /* a name that ends first does not match */
      {"*C", "ACBC", 0},  /* no backtracking: the first C is taken */
      {"\x82\x61*", "\x82\x61X", 1},
      {"?", "\x82\x61", 0},
      {"", "", 1},
  };
  for (const Case &c : cases) {
    CAPTURE(std::string(c.pattern));
    CAPTURE(std::string(c.name));
    CHECK(MatchWildcard(c.pattern, c.name) == c.match);
  }
}

/* A compressed block from a stream; key byte 0x40. */
static std::vector<unsigned char> Block(uint32_t size, const std::vector<unsigned char> &stream) {
  // The header takes 9 bytes: the unpacked size, the length of the whole block with this header,
  // and the key byte. A stream of 3 bytes thus gives a total of 12.
  uint32_t total = (uint32_t)(9 + stream.size());
  std::vector<unsigned char> b(total);
  memcpy(b.data(), &size, 4);
  memcpy(b.data() + 4, &total, 4);
  b[8] = 0x40;
  for (size_t i = 0; i < stream.size(); i++) b[9 + i] = stream[i];
  return b;
}

TEST_CASE("DecompressArchiveBlock tokens and damaged blocks") {
  const std::string kFails = "<fails>";
  // The key byte starts a copy. The code after it holds the length less 4 above its low three
  // bits, and distances are stored less 1. In "abababa", code 0x08 means 1 + 4 = 5 bytes and the
  // distance byte 1 means 2 back, so the copy reads bytes it has just written. With code 0x45,
  // lowered to 0x44, the extra byte adds 32: 8 + 32 + 4 = 44.
  struct Case {
    const char *what;
    uint32_t size;
    std::vector<unsigned char> stream;
    std::string expected;
  } cases[] = {
      {"literals", 3, {'a', 'b', 'c'}, "abc"},
      {"the key byte doubled is one key byte", 2, {0x40, 0x40, 'z'}, "@z"},
      {"overlapping copy repeats", 7, {'a', 'b', 0x40, 0x08, 0x01}, "abababa"},
      /* length 12: code 0x40 equals the key and is stored as 0x41 */
      {"code above the key is lowered by one", 13, {'x', 0x40, 0x41, 0x00}, std::string(13, 'x')},
      /* length 44: code (8 << 3) | 4 stored as 0x45, extra length byte 1 */
      {"extra length byte", 45, {'y', 0x40, 0x45, 0x01, 0x00}, std::string(45, 'y')},
      {"two distance bytes", 6, {'a', 'b', 0x40, 0x01, 0x01, 0x00}, "ababab"},
      {"distance form 3", 8, {'a', 'b', 0x40, 0x03, 0x01}, kFails},
      {"copy before the output", 6, {'a', 0x40, 0x00, 0x05}, kFails},
      {"copy past the output", 4, {'a', 'b', 0x40, 0x00, 0x01}, kFails},
      {"token cut off", 4, {'a', 0x40}, kFails},
      {"extra length byte cut off", 8, {'a', 0x40, 0x05}, kFails},
      {"distance bytes cut off", 8, {'a', 0x40, 0x01, 0x00}, kFails},
      {"output left unfilled", 9, {'a'}, kFails},
  };
  for (const Case &c : cases) {
    CAPTURE(c.what);
    std::vector<unsigned char> b = Block(c.size, c.stream);
    // The output is exactly as large as the block claims. Copies that would run past it, and
    // streams that leave part of it unfilled, both count as damage.
    std::vector<unsigned char> out(c.size);
    int32_t r = DecompressArchiveBlock(b.data(), (uint32_t)b.size(), out.data(), c.size);
    if (c.expected == kFails) {
      CHECK(r == -1);
    } else {
      REQUIRE(r == 0);
      CHECK(std::string(out.begin(), out.end()) == c.expected);
    }
  }
  std::vector<unsigned char> b = Block(2, {'a', 'b'});
  unsigned char out[4];
  // The block is 11 bytes long and says so in its header; being handed only 10 of them has to fail
  // before anything is unpacked.
  CHECK(DecompressArchiveBlock(b.data(), (uint32_t)b.size() - 1, out, 2) == -1); /* size lies */
  CHECK(DecompressArchiveBlock(b.data(), (uint32_t)b.size(), out, 3) == -1);     /* other size */
  CHECK(DecompressArchiveBlock(b.data(), 8, out, 2) == -1);                      /* no header */
}

static uint32_t U32(const std::vector<unsigned char> &v, size_t at) { return ZpkU32(&v[at]); }
// memcpy is used because the fields may lie at any byte offset, where a store through a uint32_t
// pointer would not be allowed. The caller keeps the offset within the image.
static void SetU32(std::vector<unsigned char> &v, size_t at, uint32_t x) { memcpy(&v[at], &x, 4); }

TEST_CASE("damaged archives fail the open or the read, never more") {
  FileLayerFixture fx("arc-damaged");
  const std::string noise = Noise(100, 9), rep(3000, 'q');
  // This image stays unscrambled, so its fields can be read and changed directly. The entries are
  // a.txt, z.bin and S, numbered 0 to 2, and the cases depend on that order.
  const std::vector<unsigned char> good = BuildArchiveImage(
      Folder("", {File("a.txt", noise), File("z.bin", rep), Folder("S", {File("b.txt", "bb")})}),
      1);
  const size_t info = U32(good, ZPK_H_INFO_OFFSET), infoSize = U32(good, ZPK_H_INFO_SIZE);
  // Table offsets count from the start of the information block, while data offsets count from the
  // end of the header, as in zBlock below.
  const size_t files = info + U32(good, ZPK_H_FILE_TABLE);
  const size_t dirs = info + U32(good, ZPK_H_DIRECTORY_TABLE);
  auto entry = [&](int i) { return files + (size_t)i * ZPK_ENTRY_SIZE; };
  const size_t zBlock = ZPK_HEADER_SIZE + U32(good, entry(1) + ZPK_E_DATA);
  // If the packer chose the other form for either file, the cases would damage the wrong thing, so
  // this is settled before they run.
  REQUIRE(U32(good, entry(1) + ZPK_E_PACKED) != ZPK_STORED); /* z.bin is compressed */
  REQUIRE(U32(good, entry(0) + ZPK_E_PACKED) == ZPK_STORED); /* a.txt is stored */

  // Stands for the noise in the table, since noise may hold 0 bytes that a C string cannot carry.
  // It is recognised by its address, so the rows must use A itself and not an equal literal.
  const char *A = "<a>";
  struct Case {
    const char *what;
    // A plain function pointer, so the lambdas cannot capture anything and get every offset as an
    // argument. An entry is 44 bytes: the name offset comes first, the data offset is at 32, the
    // size at 36 and the packed size at 40. So f + 44 + 40 is the packed size of z.bin.
    void (*damage)(std::vector<unsigned char> &, size_t info, size_t infoSize, size_t files,
                   size_t dirs, size_t zBlock);
    const char *a, *z, *b; /* expected contents; "<fail>" for a failed open */
  } cases[] = {
      {"intact", [](auto &, size_t, size_t, size_t, size_t, size_t) {}, A, "rep", "bb"},
      {"bad magic", [](auto &v, size_t, size_t, size_t, size_t, size_t) { v[1] = 'Q'; }, "<fail>",
       "<fail>", "<fail>"},
      {"version 4", [](auto &v, size_t, size_t, size_t, size_t, size_t) { v[2] = 4; }, "<fail>",
       "<fail>", "<fail>"},
      {"information block truncated",
       [](auto &v, size_t, size_t, size_t, size_t, size_t) { v.resize(v.size() - 10); }, "<fail>",
       "<fail>", "<fail>"},
      {"information size past the end",
       [](auto &v, size_t, size_t, size_t, size_t, size_t) { SetU32(v, 4, 0xFFFFFF00u); }, "<fail>",
       "<fail>", "<fail>"},
      {"directory table past the block",
       [](auto &v, size_t, size_t is, size_t, size_t, size_t) { SetU32(v, 20, (uint32_t)is - 8); },
       "<fail>", "<fail>", "<fail>"},
      {"data offset past the end",
       [](auto &v, size_t, size_t, size_t f, size_t, size_t) { SetU32(v, f + 32, 0x7FFFFFF0u); },
       "<fail>", "rep", "bb"},
      {"data size past the end",
       [](auto &v, size_t, size_t, size_t f, size_t, size_t) {
         // The size of the whole image cannot fit behind a data offset that already lies past the
         // header.
         SetU32(v, f + 36, (uint32_t)v.size());
       },
       "<fail>", "rep", "bb"},
      {"name record runs past the block",
       [](auto &v, size_t i, size_t, size_t f, size_t, size_t) {
         // The first field of an entry is the offset of its name record within the information
         // block. Its first two bytes become 0xFFFF, far more than the block holds.
         size_t name = i + U32(v, f);
         v[name] = 0xFF;
         v[name + 1] = 0xFF;
       },
       "<fail>", "rep", "bb"},
      {"name offset past the block",
       [](auto &v, size_t, size_t is, size_t f, size_t, size_t) { SetU32(v, f, (uint32_t)is - 2); },
       "<fail>", "rep", "bb"},
      {"directory count past the block",
       [](auto &v, size_t, size_t, size_t, size_t d, size_t) { SetU32(v, d + 8, 0x10000000u); },
       "<fail>", "<fail>", "<fail>"},
      {"folder loops back to the root",
       [](auto &v, size_t, size_t, size_t f, size_t, size_t) { SetU32(v, f + 2 * 44 + 32, 0); }, A,
       "rep", "<fail>"},
      {"compressed block claims another size",
       [](auto &v, size_t, size_t, size_t, size_t, size_t z) { SetU32(v, z, U32(v, z) + 1); }, A,
       "<fail>", "bb"},
      {"compressed block longer than stored",
       [](auto &v, size_t, size_t, size_t, size_t, size_t z) {
         // The length in the block's own header now exceeds the packed size in the file table by
         // 9, so the two contradict each other.
         SetU32(v, z + 4, U32(v, z + 4) + 9);
       },
       A, "<fail>", "bb"},
      {"stored size shorter than a block header",
       [](auto &v, size_t, size_t, size_t f, size_t, size_t) { SetU32(v, f + 44 + 40, 5); }, A,
       "<fail>", "bb"},
      {"data size out of proportion to the block",
       [](auto &v, size_t, size_t, size_t f, size_t, size_t) {
         // Almost 2 GiB of output is claimed for a tiny block. The open has to refuse this, and
         // the files beside it must still read.
         SetU32(v, f + 44 + 36, 0x7FFFFFF0u);
       },
       A, "<fail>", "bb"},
  };
  for (const Case &c : cases) {
    CAPTURE(c.what);
    // An archive left open from the case before would be found again, and the newly written file
    // would not be read.
    CloseUnusedArchives();
    std::vector<unsigned char> image = good;
    c.damage(image, info, infoSize, files, dirs, zBlock);
    WriteArchive(fx.Path("DATA.ZPK"), image);
    // Counted while no archive is open. After the reads and the closing the count may not be
    // higher, so a failed open or read must give back what it had allocated.
    int32_t blocks = TrackedMemory.blockCount;
    std::string a = ReadInput("DATA\\a.txt"), z = ReadInput("DATA\\z.bin");
    std::string b = ReadInput("DATA\\S\\b.txt");
    CHECK(a == (c.a == A ? noise : c.a));
    // Compared by content because equal string literals need not share an address.
    CHECK(z == (strcmp(c.z, "rep") == 0 ? rep : c.z));
    CHECK(b == c.b);
    CHECK(CountOpenInputFiles() == 0);
    CloseUnusedArchives();
    CHECK(TrackedMemory.blockCount <= blocks);
  }
  /* a loop in the folders costs no more than the path is long */
  CloseUnusedArchives();
  std::vector<unsigned char> loop = good;
  // For a folder this field is the offset of its directory record, and the root's record is at 0.
  // S therefore contains the root again, and each further S in the path leads back there until
  // a.txt is found.
  SetU32(loop, entry(2) + ZPK_E_DATA, 0);
  WriteArchive(fx.Path("DATA.ZPK"), loop);
  CHECK(ReadInput("DATA\\S\\S\\S\\S\\a.txt") == noise);
}

/* Another packer may put the directory table before the file table. An
 * empty folder whose entries would come last then has its empty entry range
 * start exactly at the end of the information block: a range that still
 * lies in the block. One byte further it does not. */
TEST_CASE("an empty folder whose entries start at the end of the information block") {
  FileLayerFixture fx("arc-empty-end");
  std::vector<unsigned char> ours =
      BuildArchiveImage(Folder("", {File("a.txt", "aa"), Folder("E", {})}), 0);
  const size_t info = U32(ours, ZPK_H_INFO_OFFSET), infoSize = U32(ours, ZPK_H_INFO_SIZE);
  const size_t fileTable = U32(ours, ZPK_H_FILE_TABLE), dirTable = U32(ours, ZPK_H_DIRECTORY_TABLE);
  /* names, then the directory table, then the file table */
  std::vector<unsigned char> theirs(ours.begin(), ours.begin() + (long)(info + fileTable));
  theirs.insert(theirs.end(), ours.begin() + (long)(info + dirTable), ours.end());
  theirs.insert(theirs.end(), ours.begin() + (long)(info + fileTable),
                ours.begin() + (long)(info + dirTable));
  REQUIRE(theirs.size() == ours.size());
  // The file table now starts after the names and the directory table. With a file table at 40, a
  // directory table at 128 and a block of 160, the directory table is 32 bytes long and the new
  // start is 40 + 32 = 72. The 88 bytes of entries then end exactly at 160.
  const uint32_t newFileTable = (uint32_t)(fileTable + infoSize - dirTable);
  // Both offsets in the header have to follow the move. The block's size stays, as the same parts
  // were only put in another order.
  SetU32(theirs, ZPK_H_FILE_TABLE, newFileTable);
  SetU32(theirs, ZPK_H_DIRECTORY_TABLE, (uint32_t)fileTable);
  /* E's record, the second: no entries, and they would start at the block's end */
  const size_t eRecord = info + fileTable + ZPK_DIRECTORY_SIZE;
  REQUIRE(U32(theirs, eRecord + ZPK_D_COUNT) == 0);
  // The first-entry field counts from the file table. This makes sure the image really has the
  // edge the case is about, and not merely an empty folder.
  REQUIRE(newFileTable + U32(theirs, eRecord + ZPK_D_FIRST) == infoSize);

  WriteArchive(fx.Path("DATA.ZPK"), theirs);
  CHECK(ListEntries("DATA\\*") == "./ a.txt E/ ");
  CHECK(ListEntries("DATA\\E\\*") == "./ ../ ");
  CHECK(ReadInput("DATA\\a.txt") == "aa");
  CHECK(ReadInput("DATA\\E\\a.txt") == "<fail>");

  CloseUnusedArchives();
  // One byte past the block makes E unreadable, but the root must still list it: a bad range in
  // one folder does not spoil the archive or its neighbours.
  SetU32(theirs, eRecord + ZPK_D_FIRST, U32(theirs, eRecord + ZPK_D_FIRST) + 1);
  WriteArchive(fx.Path("DATA.ZPK"), theirs);
  CHECK(ListEntries("DATA\\E\\*") == "<none>");
  CHECK(ListEntries("DATA\\*") == "./ a.txt E/ ");
}

TEST_CASE("a full archive table closes unused archives, and without any fails the lookup") {
  FileLayerFixture fx("arc-full");
  std::vector<unsigned char> image = BuildArchiveImage(Folder("", {File("f.txt", "f")}), 0);
  ScrambleArchiveImage(&image);
  // Writes one archive more than there are slots, so the last can only be opened once another
  // gives up its place.
  for (int i = 0; i <= ARCHIVE_SLOTS; i++)
    WriteFileBytes(fx.Path("D" + std::to_string(i) + ".ZPK"),
                   std::string(image.begin(), image.end()));
  std::vector<FindHandle> listings;
  for (int i = 0; i < ARCHIVE_SLOTS; i++) {
    // The listings are left open on purpose. Each keeps its archive in use, so none can be closed
    // to make room.
    FindHandle f = FindFirstEntry(("D" + std::to_string(i) + "\\*").c_str(), NULL);
    CAPTURE(i);
    REQUIRE(f != FIND_HANDLE_NONE); /* each listing holds a reference */
    listings.push_back(f);
  }
  CHECK(CountOpenArchives() == ARCHIVE_SLOTS);
  const std::string last = "D" + std::to_string(ARCHIVE_SLOTS) + "\\f.txt";
  CHECK(ReadInput(last.c_str()) == "<fail>"); /* no archive, no disk file */
  // Ending this listing drops the only reference to its archive, which may then be closed in
  // favour of the last one. The number of open archives stays the same.
  CHECK(CloseEntryFind(listings[3]) == 0);
  CHECK(ReadInput(last.c_str()) == "f"); /* the unused archive made room */
  CHECK(CountOpenArchives() == ARCHIVE_SLOTS);
  // Listing 3 has been closed above, and its handle must not be closed a second time.
  for (size_t i = 0; i < listings.size(); i++)
    if (i != 3) CloseEntryFind(listings[i]);
}

#ifndef ZEMLO_PRODUCT
#include "core/sys_posix.h"

TEST_CASE("an open whose file-access thread gets no events fails at once") {
  /* CreateEvent failing for the command or the idle event: the open fails
   * with the thread's log line instead of a thread that spins or waits
   * for ever, and the next open works again. */
  std::string log = StartTestLog("arc-noevent");
  FileLayerFixture fx("arc-noevent");
  WriteFileBytes(fx.Path("plain.bin"), "plain bytes");
  WriteArchive(fx.Path("DATA.ZPK"), BuildArchiveImage(SampleTree(), 1));
  struct Case {
    const char *path;
    int32_t cache, async;
    int failures; /* 1: the command event, 2: both */
  } cases[] = {{"plain.bin", 1, 0, 1},
               {"plain.bin", 0, 1, 2},
               {"plain.bin", 1, 1, 1},
               {"DATA\\back.png", 0, 0, 1},
               {"DATA\\back.png", 0, 0, 2}};
  for (const Case &c : cases) {
    const std::string path = c.path;
    CAPTURE(path);
    CAPTURE(c.cache);
    CAPTURE(c.async);
    CAPTURE(c.failures);
    CloseUnusedArchives(); /* an archive kept open needs no new thread */
    // Set only after the unused archives are closed, so the failing creations fall on the open
    // below.
    Sys_FailEventCreations(c.failures);
    CHECK(OpenInputFile(c.path, c.cache, c.async) == 0);
    // Failures not used up by the open would otherwise strike the second one, which has to
    // succeed.
    Sys_FailEventCreations(0);
    CHECK(CountOpenInputFiles() == 0);
    // The same path and flags again: the failed open must not have left a slot, a lock or a
    // half-built handle in the way.
    uint32_t h = OpenInputFile(c.path, c.cache, c.async);
    CHECK(h != 0);
    // CHECK goes on after a failure, so a zero handle can still reach this line.
    if (h) CloseInputFile(h);
  }
  CHECK(ReadFileBytes(log).find("ファイルアクセス専用スレッドの作成に失敗しました") !=
        std::string::npos);
  CHECK(ReadInput("DATA\\back.png") == "archive back");
  Log.disabled = 1;
}
#endif
