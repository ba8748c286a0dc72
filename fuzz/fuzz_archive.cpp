/*
 * fuzz_archive.cpp - reaches the ZPK archive reader through the input-file
 * layer (fuzz_archive, and fuzz_zpk_directory with FUZZ_ZPK_DIRECTORY): archive lookup from a path,
 * the header and information block, the file and directory tables, name records, listings with
 * wildcards, streams over stored and compressed files (DecompressArchiveBlock) with seeks, and the
 * file-access thread that reads the archive file.
 *
 * fuzz_archive's input is the plain archive image. fuzz_zpk_directory's
 * input is the information block and data area of an archive whose header
 * is made here, always well-formed: the fuzzer's time goes to the file and
 * directory tables (counts, first entries, name records, data offsets and
 * sizes that lie) instead of the header checks. Its layout: version (1
 * byte), file-table and directory-table offsets (4 bytes each, as stored),
 * data-area length (2 bytes), the data area, then the information block.
 *
 * The image is scrambled here and written
 * into one archive file that every run reuses (rewritten in place), in a
 * private folder made once (fuzz_folder.h). Only the first path looks the archive up when
 * it cannot be opened, so a broken header costs one thread start, not
 * several. A budget of entries keeps folder loops short; every handle and
 * archive is given back at the end of a run.
 *
 * The file-access thread's commands and events run unchanged on a second
 * thread, but that thread is reused from run to run (fuzz_threads.cpp).
 */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "core/log.h"
#include "file/archive.h"
#include "file/input_file.h"
#include "file/zpk_format.h"
#include "fuzz_folder.h"

/* ---- the archive ---- */

enum { FUZZ_ENTRY_BUDGET = 48, FUZZ_DEPTH = 6, FUZZ_READ_CAP = 1 << 20 };

static int sBudget;
static char sFolder[64];
static int sArchiveFd = -1;

static void Fuzz_ReadFile(const std::string &path) {
  uint32_t h = OpenInputFile(path.c_str(), 0, 0);
  if (!h) return;
  static unsigned char buf[8192];
  int32_t n, total = 0;
  ReadInputFile(buf, 1, 3, h); /* a short read, then whole buffers */
  while ((n = ReadInputFile(buf, 1, sizeof(buf), h)) > 0 && total < FUZZ_READ_CAP) total += n;
  IsInputFileAtEnd(h);
  SeekInputFile(h, -3, 2);
  ReadInputFile(buf, 4, 2, h);
  SeekInputFile(h, 7, 0);
  ReadInputFile(buf, 1, 100, h);
  SeekInputFile(h, 1 << 30, 1);
  ReadInputFile(buf, 1, 1, h);
  TellInputFile(h);
  IsInputFileAtEnd(h);
  CloseInputFile(h);
}

static void Fuzz_Walk(const std::string &folder, int depth) {
  FileEntryInfo info;
  FindHandle f = FindFirstEntry((folder + "\\*").c_str(), &info);
  if (f == FIND_HANDLE_NONE) return;
  do {
    if (--sBudget < 0) break;
    if (strcmp(info.Name, ".") == 0 || strcmp(info.Name, "..") == 0) continue;
    std::string path = folder + "\\" + info.Name;
    if (info.DirFlag) {
      if (depth < FUZZ_DEPTH) Fuzz_Walk(path, depth + 1);
    } else {
      Fuzz_ReadFile(path);
    }
  } while (FindNextEntry(f, &info) == 0);
  CloseEntryFind(f);
}

static void Fuzz_RemoveFolder(void) {
  std::string folder = sFolder;
  unlink((folder + "/DATA.ZPK").c_str());
  rmdir(folder.c_str());
}

static void Fuzz_Start(void) {
  /* an absolute folder: the caller's working folder and its relative
   * corpus paths stay as they are */
  snprintf(sFolder, sizeof(sFolder), "%s", Fuzz_MakeFolder("ARCHIVE", 24).c_str());
  std::string path = std::string(sFolder) + "/DATA.ZPK";
  sArchiveFd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (sArchiveFd < 0) abort();
  atexit(Fuzz_RemoveFolder);
  Log.disabled = 1;
  File_ClearTables();
}

static void Fuzz_WriteArchive(const uint8_t *data, size_t size) {
  static unsigned char *image;
  static size_t room;
  if (!image || size > room) {
    free(image);
    room = size > 4096 ? size : 4096;
    image = (unsigned char *)malloc(room);
    if (!image) abort();
  }
  memcpy(image, data, size);
  unsigned char key[ZPK_KEY_SIZE];
  DeriveArchiveKey(NULL, key);
  ScrambleArchiveBytes(key, 0, image, (uint32_t)size);
  if (ftruncate(sArchiveFd, (off_t)size) != 0 ||
      (size && pwrite(sArchiveFd, image, size, 0) != (ssize_t)size))
    abort();
}

#ifdef FUZZ_ZPK_DIRECTORY
/* The structured input as a whole archive image; false when it is too short. */
static bool Fuzz_MakeImage(const uint8_t *data, size_t size, std::string *image) {
  if (size < 11) return false;
  size_t dataLength = ZpkU16(data + 9);
  const uint8_t *rest = data + 11;
  size_t restSize = size - 11;
  if (dataLength > restSize) dataLength = restSize;
  uint32_t infoSize = (uint32_t)(restSize - dataLength);
  unsigned char h[ZPK_HEADER_SIZE] = {'Z', 'P'};
  auto put32 = [&h](int at, uint32_t v) {
    for (int i = 0; i < 4; i++) h[at + i] = (unsigned char)(v >> (8 * i));
  };
  h[ZPK_H_VERSION] = (unsigned char)(data[0] % (ZPK_VERSION_MAX + 1));
  put32(ZPK_H_INFO_SIZE, infoSize);
  put32(ZPK_H_DATA_START, ZPK_HEADER_SIZE);
  put32(ZPK_H_INFO_OFFSET, (uint32_t)(ZPK_HEADER_SIZE + dataLength));
  put32(ZPK_H_FILE_TABLE, ZpkU32(data + 1));
  put32(ZPK_H_DIRECTORY_TABLE, ZpkU32(data + 5));
  image->assign((const char *)h, sizeof(h));
  image->append((const char *)rest, restSize);
  return true;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  if (sArchiveFd < 0) Fuzz_Start();
#ifdef FUZZ_ZPK_DIRECTORY
  static std::string image;
  if (!Fuzz_MakeImage(data, size, &image)) return 0;
  Fuzz_WriteArchive((const uint8_t *)image.data(), image.size());
#else
  Fuzz_WriteArchive(data, size);
#endif
  std::string data_folder = std::string(sFolder) + "/DATA";
  /* A direct open first; it opens the archive, which stays in the table
   * without references until the end of the run. */
  Fuzz_ReadFile(data_folder + "\\A.TXT");
  if (CountOpenArchives() == 1) {
    sBudget = FUZZ_ENTRY_BUDGET;
    Fuzz_Walk(data_folder, 0);
    Fuzz_ReadFile(data_folder + "\\..\\DATA\\SUB\\B.BIN");
  }
  if (CountOpenInputFiles() != 0) abort(); /* every handle was given back */
  CloseUnusedArchives();
  if (CountOpenArchives() != 0) abort(); /* and every archive reference */
  return 0;
}
