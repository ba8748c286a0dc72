/*
 * fuzz_archive.cpp - a ZPK archive made from the fuzz input (scrambled here,
 * so the input is the plain image), opened through the input-file layer:
 * every folder is listed and every file opened and read with seeks, within
 * a budget of entries so a folder loop cannot make a run long.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "file/archive.h"
#include "file/input_file.h"
#include "file/zpk_format.h"

enum { FUZZ_ENTRY_BUDGET = 64, FUZZ_DEPTH = 6 };

static int sBudget;

static void Fuzz_ReadFile(const std::string &path) {
  uint32_t h = OpenInputFile(path.c_str(), 0, 0);
  if (!h) return;
  static unsigned char buf[4096];
  int32_t n, total = 0;
  while ((n = ReadInputFile(buf, 1, 1000, h)) > 0 && total < (1 << 22)) total += n;
  SeekInputFile(h, -3, 2);
  ReadInputFile(buf, 4, 2, h);
  SeekInputFile(h, 7, 0);
  ReadInputFile(buf, 1, sizeof(buf), h);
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started;
  if (!started) {
    char dir[] = "/tmp/zemlo-fuzz-archive-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
    File_ClearTables();
    started = true;
  }
  CloseUnusedArchives();
  unsigned char key[ZPK_KEY_SIZE];
  DeriveArchiveKey(NULL, key);
  unsigned char *image = (unsigned char *)malloc(size ? size : 1);
  memcpy(image, data, size);
  ScrambleArchiveBytes(key, 0, image, (uint32_t)size);
  FILE *f = fopen("DATA.ZPK", "wb");
  if (!f) abort();
  fwrite(image, 1, size, f);
  fclose(f);
  free(image);
  sBudget = FUZZ_ENTRY_BUDGET;
  Fuzz_Walk("DATA", 0);
  Fuzz_ReadFile("DATA\\A.TXT");
  if (CountOpenInputFiles() != 0) abort(); /* every handle was given back */
  return 0;
}
