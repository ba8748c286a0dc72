/*
 * save_file.cpp - save data: a whole file written below the working folder.
 *
 * The path is the game's, so it may only name a file in the working folder
 * or in a folder below it: every way a Windows path can lead elsewhere is
 * refused before anything is written. No absolute path, drive, network or
 * device name (a colon anywhere also rules out alternate streams), no `.`
 * or `..`, no name that Windows would change by dropping its trailing dots
 * or spaces, no wildcard or control character, no folder that is a link
 * (which could point anywhere) and no folder that an archive stands for
 * (its files are read from the archive, never from the disk). The second
 * byte of a Shift-JIS pair is a letter, never a separator.
 *
 * The bytes go to "<name>.zemlo-tmp" in the same folder, are flushed to the
 * disk and then take the old file's place in one rename, so that a crash or
 * a failed write leaves either the old file or the new one, whole. On any
 * failure the temporary file is removed.
 */
#include "save_file.h"

#include <string.h>

#include "../core/log.h"
#include "archive.h"
#include "file_sys.h"
#include "input_file.h"

static const char SAVE_TEMP_SUFFIX[] = ".zemlo-tmp";

/* ASCII upper case of one byte. */
static char Save_Upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

/* 1 when the name (n bytes) is one of the devices Windows finds in every
 * folder: CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, with any
 * extension and trailing spaces before it. */
static int Save_IsDeviceName(const char *name, size_t n) {
  size_t base = 0;
  while (base < n && name[base] != '.') base++;
  while (base > 0 && name[base - 1] == ' ') base--;
  char upper[8];
  if (base >= sizeof(upper)) return 0;
  for (size_t i = 0; i < base; i++) upper[i] = Save_Upper(name[i]);
  upper[base] = 0;
  static const char *const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char *d : devices)
    if (strcmp(upper, d) == 0) return 1;
  return base == 4 && (memcmp(upper, "COM", 3) == 0 || memcmp(upper, "LPT", 3) == 0) &&
         upper[3] >= '0' && upper[3] <= '9';
}

/* The problem with one name between separators (n bytes), or null. */
static const char *Save_NameProblem(const char *name, size_t n) {
  if (n == 0) return "空の名前があります";
  if ((n == 1 || n == 2) && memcmp(name, "..", n) == 0) return "「.」と「..」は使えません";
  const char last = name[n - 1];
  if (last == '.' || last == ' ') return "名前が '.' か空白で終わっています";
  if (Save_IsDeviceName(name, n)) return "デバイス名は使えません";
  return NULL;
}

const char *File_SavePathProblem(const char *path) {
  if (!path || !path[0]) return "パスが空です";
  const size_t length = strlen(path);
  if (length + sizeof(SAVE_TEMP_SUFFIX) > FILE_PATH_SIZE) return "パスが長すぎます";
  if (path[0] == '\\' || path[0] == '/') return "絶対パスは使えません";
  size_t start = 0;
  for (size_t i = 0; i <= length; i++) {
    const unsigned char c = (unsigned char)path[i];
    if (i < length && IsShiftJisLeadByte(c)) {
      /* A second byte outside its range (a colon, a separator, the end)
       * is no character: another reader would take it on its own. */
      const unsigned char t = (unsigned char)path[i + 1];
      if (t < 0x40 || t == 0x7F || t > 0xFC) return "Shift-JIS の文字が正しくありません";
      i++;
      continue;
    }
    if (c == '\\' || c == '/' || c == 0) {
      const char *problem = Save_NameProblem(path + start, i - start);
      if (problem) return problem;
      start = i + 1;
    } else if (c == ':') {
      return "ドライブ名やコロンは使えません";
    } else if (c < 0x20 || strchr("*?\"<>|", c)) {
      return "名前に使えない文字があります";
    }
  }
  return NULL;
}

/* Null when no folder on the way to the file is a link and none is read
 * from an archive; else the problem. */
static const char *Save_FolderProblem(const char *path) {
  int32_t archive;
  char inner[ARCHIVE_PATH_SIZE];
  if (FindArchiveForPath(path, &archive, inner) == 0) {
    ReleaseArchive(archive);
    return "アーカイブから読まれるフォルダです";
  }
  char folder[FILE_PATH_SIZE];
  const size_t length = strlen(path);
  for (size_t i = 0; i < length; i++) {
    if (IsShiftJisLeadByte((unsigned char)path[i])) {
      i++;
    } else if (path[i] == '\\' || path[i] == '/') {
      memcpy(folder, path, i);
      folder[i] = 0;
      if (Sys_IsLink(folder)) return "リンクのフォルダを通ります";
    }
  }
  return NULL;
}

/* Removes the temporary file and logs what failed; -1. */
static int32_t Save_Fail(const char *temp, const char *what, const char *path) {
  Sys_RemoveFile(temp);
  return WriteLogFormat("セーブデータの%sに失敗しました：%s", what, path);
}

int32_t File_SaveWholeFile(const char *path, const void *data, int32_t size) {
  const char *problem = File_SavePathProblem(path);
  if (!problem) problem = Save_FolderProblem(path);
  if (problem) return WriteLogFormat("書き込めないパスです（%s）：%s", problem, path ? path : "");
  if (size < 0 || (!data && size > 0)) return WriteLogFormat("セーブデータがありません：%s", path);

  char temp[FILE_PATH_SIZE];
  memcpy(temp, path, strlen(path));
  memcpy(temp + strlen(path), SAVE_TEMP_SUFFIX, sizeof(SAVE_TEMP_SUFFIX));
  /* A temporary file left by a crash, or anything planted under its name,
   * goes first: the new one is always a fresh file. */
  Sys_RemoveFile(temp);
  SysFile *f = Sys_CreateFileToReplace(temp);
  if (!f) return Save_Fail(temp, "作成", path);
  int written = size == 0 || Sys_WriteFile(f, data, (uint32_t)size) == size;
  if (written) written = Sys_FlushFile(f) == 0;
  if (Sys_CloseFile(f) != 0) written = 0;
  if (!written) return Save_Fail(temp, "書き込み", path);
  if (Sys_ReplaceFile(temp, path) != 0) return Save_Fail(temp, "置き換え", path);
  return 0;
}
