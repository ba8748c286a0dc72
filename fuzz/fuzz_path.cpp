/*
 * fuzz_path.cpp - reaches the file layer's path handling: MakeFullPath and
 * its keep-case form from several working folders (drive, network and Unix
 * roots), `.` and `..`, separators of both kinds, Shift-JIS pairs with a
 * `\` trail byte, names too long for a path; then, for paths that stay in a
 * private folder, the archive lookup (FindArchiveForPath and its cache),
 * opening and reading a file and listing a folder, through a ZPK archive
 * (DATA.ZPK, and DISK\INNER.ZPK below a disk folder) or from disk.
 *
 * Every path the save-data check lets through (File_SavePathProblem) must
 * stay below each of those working folders once made full.
 *
 * The input is up to four paths separated by newlines, each taken relative
 * to the private folder. The folder is made once (fuzz_folder.h), with an absolute name, so
 * the caller's working folder (and relative corpus paths) stay as they are.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "core/log.h"
#include "core/sys.h"
#include "file/archive.h"
#include "file/file_sys.h"
#include "file/input_file.h"
#include "file/save_file.h"
#include "fuzz_folder.h"
#include "zpk/zpk_pack.h"

enum { FUZZ_PATHS = 4, FUZZ_PATH_MAX = 700, FUZZ_LIST_BUDGET = 24, FUZZ_READ_CAP = 1 << 16 };

static std::string sFolder, sFolderFull;

static ZpkNode Fuzz_File(const std::string &name, size_t size, char fill) {
  ZpkNode n;
  n.name = name;
  n.attributes = 0x20;
  for (size_t i = 0; i < size; i++) n.data.push_back((unsigned char)(fill + (i % 7 == 0)));
  return n;
}

static ZpkNode Fuzz_Folder(const std::string &name, std::vector<ZpkNode> children) {
  ZpkNode n;
  n.name = name;
  n.attributes = 0x10;
  n.children = std::move(children);
  return n;
}

static void Fuzz_Write(const std::string &path, const std::vector<unsigned char> &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
  fclose(f);
}

static void Fuzz_RemoveFolder(void) {
  for (const char *name : {"/DISK/Low/y.txt", "/DISK/Low", "/DISK/x.txt", "/DISK/INNER.ZPK",
                           "/DISK", "/DATA.ZPK", ""}) {
    std::string path = sFolder + name;
    if (unlink(path.c_str()) != 0) rmdir(path.c_str());
  }
}

static void Fuzz_Start(void) {
  sFolder = Fuzz_MakeFolder("PATH", 40);
  atexit(Fuzz_RemoveFolder);
  Log.disabled = 1;
  File_ClearTables();
  ZpkNode root =
      Fuzz_Folder("", {Fuzz_File("A.TXT", 40, 'a'), Fuzz_File("b.bin", 3000, 'b'),
                       Fuzz_File("\x83\x65\x83\x58\x83\x67.txt", 5, 's'), /* Shift-JIS name */
                       Fuzz_File("\x82\x61\x95\x5c.txt", 6, 'p'),         /* trail byte 0x5C */
                       Fuzz_File(std::string(200, 'L') + ".TXT", 7, 'l'),
                       Fuzz_Folder("Sub", {Fuzz_File("inner.txt", 9, 'i'),
                                           Fuzz_Folder("Deep", {Fuzz_File("d.txt", 3, 'd')})})});
  std::vector<unsigned char> image = BuildArchiveImage(root, 1);
  ScrambleArchiveImage(&image);
  Fuzz_Write(sFolder + "/DATA.ZPK", image);
  if (Sys_MakeFolder((sFolder + "/DISK").c_str()) != 0 ||
      Sys_MakeFolder((sFolder + "/DISK/Low").c_str()) != 0)
    abort();
  Fuzz_Write(sFolder + "/DISK/x.txt", {'x', 'y'});
  Fuzz_Write(sFolder + "/DISK/Low/y.txt", {'y'});
  Fuzz_Write(sFolder + "/DISK/INNER.ZPK", image);
  char full[FILE_PATH_SIZE];
  if (MakeFullPath(sFolder.c_str(), full) != 0) abort();
  sFolderFull = full;
}

static void Fuzz_ReadFile(const char *path) {
  uint32_t h = OpenInputFile(path, 0, 0);
  if (!h) return;
  static unsigned char buf[4096];
  int32_t n, total = 0;
  while ((n = ReadInputFile(buf, 1, sizeof(buf), h)) > 0 && total < FUZZ_READ_CAP) total += n;
  CloseInputFile(h);
}

static void Fuzz_List(const char *pattern) {
  FileEntryInfo info;
  FindHandle f = FindFirstEntry(pattern, &info);
  if (f == FIND_HANDLE_NONE) return;
  int budget = FUZZ_LIST_BUDGET;
  while (--budget > 0 && FindNextEntry(f, &info) == 0) {
  }
  CloseEntryFind(f);
}

static void Fuzz_OnePath(const std::string &path) {
  char out[FILE_PATH_SIZE];
  static const char *const kFolders[] = {"C:\\GAME\\DATA", "C:\\", "\\\\SERVER\\SHARE", "/",
                                         "/home/\x95\x5c"};
  const int saveable = File_SavePathProblem(path.c_str()) == NULL;
  for (const char *folder : kFolders) {
    if (File_MakeFullPathFrom(path.c_str(), folder, out) == 0 && strlen(out) >= FILE_PATH_SIZE)
      abort();
    if (saveable && File_MakeFullPathFrom(path.c_str(), folder, out) == 0) {
      /* the folder's own full form with its separator: that of "x" less the x */
      char below[FILE_PATH_SIZE];
      if (File_MakeFullPathFrom("x", folder, below) != 0) abort();
      below[strlen(below) - 1] = 0;
      if (strncmp(out, below, strlen(below)) != 0 || strlen(out) == strlen(below)) abort();
    }
    if (MakeFullPathKeepCase(path.c_str(), out, folder) == 0 && strlen(out) >= FILE_PATH_SIZE)
      abort();
  }
  std::string inside = sFolder + "/" + path;
  /* Only paths whose full form stays in the private folder reach the disk. */
  if (MakeFullPath(inside.c_str(), out) != 0) return;
  size_t n = sFolderFull.size();
  if (strncmp(out, sFolderFull.c_str(), n) != 0 || (out[n] != '/' && out[n] != '\\')) return;
  int32_t archive;
  char inner[ARCHIVE_PATH_SIZE];
  if (FindArchiveForPath(inside.c_str(), &archive, inner) == 0) {
    if (strlen(inner) >= ARCHIVE_PATH_SIZE) abort();
    ReleaseArchive(archive);
  }
  Fuzz_ReadFile(inside.c_str());
  Fuzz_List(inside.c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4 * FUZZ_PATH_MAX) return 0;
  if (sFolder.empty()) Fuzz_Start();
  std::string text((const char *)data, size);
  size_t at = 0;
  for (int i = 0; i < FUZZ_PATHS && at <= text.size(); i++) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string path = text.substr(at, end - at);
    path = path.substr(0, strlen(path.c_str())); /* as a C string */
    if (path.size() <= FUZZ_PATH_MAX) Fuzz_OnePath(path);
    at = end + 1;
  }
  if (CountOpenInputFiles() != 0) abort(); /* every handle was given back */
  for (int32_t i = 0; i < ARCHIVE_SLOTS; i++)
    if (GetArchiveReferenceCount(i) > 0) abort(); /* and every archive reference */
  return 0;
}
