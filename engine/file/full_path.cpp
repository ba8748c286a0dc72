/*
 * full_path.cpp - absolute paths from relative ones.
 *
 * MakeFullPath gives the form archives are looked up by: absolute, `\` as
 * separator, ASCII letters in upper case, `.` and `..` resolved. The second
 * byte of a Shift-JIS pair is never changed or taken for a separator.
 * Folders of the native build start with `/` and have no drive: the result
 * then keeps `/` as its separator and a leading separator means the root.
 */
#include <stdio.h>
#include <string.h>

#include "../core/log.h"
#include "folder.h"
#include "input_file.h"

static int Path_IsSeparator(char c) { return c == '\\' || c == '/'; }

static void Path_Upper(char *s) {
  for (; *s; s++) {
    if (IsShiftJisLeadByte((unsigned char)*s)) {
      if (!s[1]) break;
      s++;
    } else if (*s >= 'a' && *s <= 'z') {
      *s = (char)(*s - 'a' + 'A');
    }
  }
}

/* The drive part of a folder: "C:" for C:\GAME, nothing for a Unix folder. */
static size_t Path_DriveLength(const char *folder) { return folder[0] && folder[1] == ':' ? 2 : 0; }

struct PathBuilder {
  char *out;
  size_t length;
  int overflow;
  char separator;
};

static void Path_Append(PathBuilder *b, const char *s, size_t n) {
  if (b->length + n >= FILE_PATH_SIZE) {
    b->overflow = 1;
    return;
  }
  memcpy(b->out + b->length, s, n);
  b->length += n;
  b->out[b->length] = 0;
}

/* Drops the last component with its separator, never past a colon. */
static void Path_DropLast(PathBuilder *b) {
  size_t cut = (size_t)-1;
  for (size_t p = 0; p < b->length; p++) {
    unsigned char c = (unsigned char)b->out[p];
    if (IsShiftJisLeadByte(c) && p + 1 < b->length) {
      p++;
    } else if (c == ':') {
      cut = (size_t)-1;
    } else if (Path_IsSeparator((char)c)) {
      cut = p;
    }
  }
  if (cut == (size_t)-1) return;
  b->length = cut;
  b->out[cut] = 0;
}

/* The walk shared by both forms. upper: upper-case the result; network:
 * a leading pair of equal separators is a network root. Returns 0, or -1
 * for an empty inner component when strict, or no room. */
static int32_t Path_Walk(const char *path, const char *folder, char *out, int upper, int network,
                         int strict) {
  char base[FILE_PATH_SIZE];
  snprintf(base, sizeof(base), "%s", folder);
  if (upper) Path_Upper(base);
  PathBuilder b = {out, 0, 0, base[0] == '/' ? '/' : '\\'};
  out[0] = 0;
  if (!path) {
    Path_Append(&b, base, strlen(base));
    return b.overflow ? -1 : 0;
  }
  size_t used = 0;
  if (network && Path_IsSeparator(path[0]) && path[1] == path[0]) {
    Path_Append(&b, "\\", 1); /* components bring their own `\`: \\SERVER\SHARE */
    b.separator = '\\';
    used = 2;
  } else if (Path_IsSeparator(path[0])) {
    Path_Append(&b, base, Path_DriveLength(base));
    used = 1;
  } else if (path[0] && path[1] == ':') {
    char drive[2] = {path[0], ':'};
    if (upper && drive[0] >= 'a' && drive[0] <= 'z') drive[0] = (char)(drive[0] - 'a' + 'A');
    Path_Append(&b, drive, 2);
    used = path[2] == '\\' ? 3 : 2;
  } else {
    size_t n = strlen(base);
    while (n > 0 && Path_IsSeparator(base[n - 1])) n--; /* C:\ gives C:, / gives nothing */
    Path_Append(&b, base, n);
  }

  const char *p = path + used;
  while (*p) {
    const char *start = p;
    while (*p && !Path_IsSeparator(*p)) {
      if (IsShiftJisLeadByte((unsigned char)*p) && p[1]) p++;
      p++;
    }
    size_t n = (size_t)(p - start);
    int last = *p == 0;
    if (!last) p++;
    if (n == 0) {
      if (strict && !last && start > path && Path_IsSeparator(start[-1])) return -1;
      continue;
    }
    if (!last && n == 1 && start[0] == '.') continue;
    if (!last && n == 2 && start[0] == '.' && start[1] == '.') {
      Path_DropLast(&b);
      continue;
    }
    size_t at = b.length;
    Path_Append(&b, &b.separator, 1);
    Path_Append(&b, start, n);
    if (upper && !b.overflow) Path_Upper(b.out + at);
  }
  return b.overflow ? -1 : 0;
}

int32_t File_MakeFullPathFrom(const char *path, const char *workingFolder, char *out) {
  return Path_Walk(path, workingFolder, out, 1, 1, 0);
}

int32_t MakeFullPath(const char *path, char *out) {
  char folder[FILE_PATH_SIZE];
  GetWorkingFolder(folder);
  return File_MakeFullPathFrom(path, folder, out);
}

int32_t MakeFullPathKeepCase(const char *path, char *out, const char *base) {
  char folder[FILE_PATH_SIZE];
  if (!base) {
    GetWorkingFolder(folder);
    base = folder;
  }
  return Path_Walk(path, base, out, 0, 0, 1);
}
