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
 * private folder made once. Only the first path looks the archive up when
 * it cannot be opened, so a broken header costs one thread start, not
 * several. A budget of entries keeps folder loops short; every handle and
 * archive is given back at the end of a run.
 *
 * The file-access thread's commands and events run unchanged on a second
 * thread, but that thread is reused from run to run: Sys_StartThread and
 * Sys_JoinThread are wrapped at link time (--wrap) by a small pool of
 * workers here. Starting a thread costs most of a millisecond on the
 * fuzzing machines, which otherwise bounds the target at a few hundred
 * runs a second.
 */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "core/log.h"
#include "core/sys.h"
#include "file/archive.h"
#include "file/input_file.h"
#include "file/zpk_format.h"

/* ---- reused threads in place of the engine's thread starts ---- */

struct SysThread {
  std::mutex m;
  std::condition_variable cv;
  void (*entry)(void *);
  void *arg;
  bool busy; /* a task is handed over or running */
  SysThread *next;
};

static std::mutex sPoolLock;
static SysThread *sIdle; /* workers waiting for a task */

static void Fuzz_Worker(SysThread *w) {
  std::unique_lock<std::mutex> hold(w->m);
  for (;;) {
    w->cv.wait(hold, [w] { return w->entry != nullptr; });
    void (*entry)(void *) = w->entry;
    void *arg = w->arg;
    hold.unlock();
    entry(arg);
    hold.lock();
    w->entry = nullptr;
    w->busy = false;
    w->cv.notify_all();
  }
}

/* The engine's functions have C++ linkage: the wrapped names are mangled. */
extern "C" SysThread *__wrap__Z15Sys_StartThreadPFvPvES_(void (*entry)(void *), void *arg) {
  SysThread *w;
  {
    std::lock_guard<std::mutex> pool(sPoolLock);
    w = sIdle;
    if (w) sIdle = w->next;
  }
  if (!w) {
    w = new SysThread();
    std::thread(Fuzz_Worker, w).detach();
  }
  std::lock_guard<std::mutex> hold(w->m);
  w->entry = entry;
  w->arg = arg;
  w->busy = true;
  w->cv.notify_all();
  return w;
}

extern "C" void __wrap__Z14Sys_JoinThreadP9SysThread(SysThread *w) {
  {
    std::unique_lock<std::mutex> hold(w->m);
    w->cv.wait(hold, [w] { return !w->busy; });
  }
  std::lock_guard<std::mutex> pool(sPoolLock);
  w->next = sIdle;
  sIdle = w;
}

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
  const char *base = getenv("TMPDIR");
  snprintf(sFolder, sizeof(sFolder), "%s/ZEMLO-FUZZ-ARCHIVE-XXXXXX",
           base && *base && strlen(base) < 24 ? base : "/tmp");
  if (!mkdtemp(sFolder)) abort();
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
