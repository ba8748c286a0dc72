/*
 * file_sys_posix.cpp - the file layer's operating-system calls on Linux.
 *
 * Engine paths are Windows paths: `\` separates folders and letter case does
 * not matter. A path is first tried as written (with `/` for `\`); when that
 * fails, each component is tried as written, then in lower case, and only
 * then looked up in its folder ignoring ASCII case.
 * Share modes become flock() locks: a shared lock for a plain read open, an
 * exclusive one for a file-access thread, both refused at once on conflict.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "../core/clock.h"
#include "../core/log.h"
#include "../core/sys_posix.h"
#include "file_sys.h"

/* Windows file times count 100 ns from 1601; Unix seconds from 1970. */
static const uint64_t FSys_UnixEpochInFileTime = 116444736000000000ULL;

struct SysFile {
  int fd;
};

struct SysFind {
  DIR *dir;
  std::string folder;
  std::string pattern;
};

static std::string FSys_Slashes(const char *path) {
  std::string s(path);
  for (size_t i = 0; i < s.size(); i++) {
    if (IsShiftJisLeadByte((unsigned char)s[i]) && i + 1 < s.size()) {
      i++;
      continue;
    }
    if (s[i] == '\\') s[i] = '/';
  }
  return s;
}

/* Finds name in folder ignoring ASCII case; the exact name wins. */
static bool FSys_FindNoCase(const std::string &folder, const std::string &name, std::string *out) {
  DIR *d = opendir(folder.empty() ? "/" : folder.c_str());
  if (!d) return false;
  bool found = false;
  while (struct dirent *e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      *out = e->d_name;
      found = true;
      if (name == e->d_name) break;
    }
  }
  closedir(d);
  return found;
}

/* The folder whose letter case this thread resolved last, as written and as
 * on disk: paths in a row mostly share their folder. A name is taken from
 * it only when it exists there. */
static thread_local std::string sResolvedFolderWritten, sResolvedFolderReal;

/* The real name of a path on disk, resolving letter case component by
 * component; the path as written when a component cannot be found. */
static std::string FSys_Resolve(const char *path) {
  std::string s = FSys_Slashes(path);
  struct stat st;
  if (s.empty() || stat(s.c_str(), &st) == 0) return s;
  size_t last = s.rfind('/');
  if (last != std::string::npos && last > 0 && s.compare(0, last, sResolvedFolderWritten) == 0 &&
      last == sResolvedFolderWritten.size()) {
    std::string known = sResolvedFolderReal + s.substr(last);
    if (stat(known.c_str(), &st) == 0) return known;
  }
  std::string out = s[0] == '/' ? "" : ".";
  size_t i = s[0] == '/' ? 1 : 0;
  while (i <= s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    std::string part = s.substr(i, j - i), real;
    if (!part.empty()) {
      /* a name that exists as written, or in lower case (full paths come
       * upper-cased, Linux names are mostly lower-case), needs no listing:
       * folders such as /tmp can hold thousands of entries */
      std::string base = (out == "." && s[0] != '/') ? "" : out + "/";
      std::string lower = part;
      for (char &c : lower) c = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
      if (part == "." || part == ".." || stat((base + part).c_str(), &st) == 0) {
        real = part;
      } else if (lower != part && stat((base + lower).c_str(), &st) == 0) {
        real = lower;
      } else if (!FSys_FindNoCase(out, part, &real)) {
        return s;
      }
      out = (out == "." && s[0] != '/') ? real : out + "/" + real;
      if (j == last && out != s.substr(0, last)) {
        sResolvedFolderWritten = s.substr(0, last);
        sResolvedFolderReal = out;
      }
    }
    i = j + 1;
  }
  return out;
}

static SysFile *FSys_Wrap(int fd) {
  if (fd < 0) return NULL;
  SysFile *f = (SysFile *)malloc(sizeof(SysFile));
  f->fd = fd;
  return f;
}

SysFile *Sys_OpenFileForRead(const char *path, int exclusive) {
  std::string real = FSys_Resolve(path);
  int fd = open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return NULL;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
      flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    close(fd);
    return NULL;
  }
  return FSys_Wrap(fd);
}

SysFile *Sys_CreateNewFile(const char *path) {
  return FSys_Wrap(open(FSys_Slashes(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
}

SysFile *Sys_CreateFileForWrite(const char *path) {
  return FSys_Wrap(
      open(FSys_Slashes(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

int Sys_CloseFile(SysFile *f) {
  int r = close(f->fd);
  free(f);
  return r == 0 ? 0 : -1;
}

uint64_t Sys_FileSize(SysFile *f) {
  struct stat st;
  return fstat(f->fd, &st) == 0 ? (uint64_t)st.st_size : 0;
}

int Sys_SeekFile(SysFile *f, uint32_t position) {
  return lseek(f->fd, (off_t)position, SEEK_SET) == (off_t)-1 ? -1 : 0;
}

int32_t Sys_ReadFile(SysFile *f, void *destination, uint32_t size) {
  uint32_t done = 0;
  while (done < size) {
    ssize_t n = read(f->fd, (char *)destination + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += (uint32_t)n;
  }
  return (int32_t)done;
}

/* Bytes the stand-in full disk still takes (Sys_SetDiskSpaceLimit); -1:
 * no limit. */
static int64_t sDiskSpaceLeft = -1;

void Sys_SetDiskSpaceLimit(int64_t bytes) { sDiskSpaceLeft = bytes < 0 ? -1 : bytes; }

int32_t Sys_WriteFile(SysFile *f, const void *source, uint32_t size) {
  uint32_t fits = size;
  if (sDiskSpaceLeft >= 0 && (int64_t)size > sDiskSpaceLeft) fits = (uint32_t)sDiskSpaceLeft;
  uint32_t done = 0;
  while (done < fits) {
    ssize_t n = write(f->fd, (const char *)source + done, fits - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    done += (uint32_t)n;
  }
  if (sDiskSpaceLeft >= 0) sDiskSpaceLeft -= done;
  if (done != size) {
    errno = ENOSPC;
    return -1;
  }
  return (int32_t)done;
}

int Sys_DeleteFile(const char *path) { return unlink(FSys_Resolve(path).c_str()) == 0 ? 0 : -1; }

int Sys_MakeFolder(const char *path) {
  std::string s = FSys_Slashes(path);
  if (mkdir(s.c_str(), 0755) == 0 || errno == EEXIST) return 0;
  return -1;
}

static uint64_t FSys_ToFileTime(const struct timespec &t) {
  return FSys_UnixEpochInFileTime + (uint64_t)t.tv_sec * 10000000ULL + (uint64_t)t.tv_nsec / 100;
}

static int FSys_Fill(SysFind *f, const char *name, SysFindData *out) {
  std::string full = f->folder + "/" + name;
  struct stat st;
  if (stat(full.c_str(), &st) != 0) return -1;
  memset(out, 0, sizeof(*out));
  snprintf(out->name, sizeof(out->name), "%s", name);
  out->attributes = S_ISDIR(st.st_mode) ? SYS_ATTRIBUTE_DIRECTORY : SYS_ATTRIBUTE_NORMAL;
  if (!S_ISDIR(st.st_mode)) {
    out->sizeLow = (uint32_t)((uint64_t)st.st_size & 0xFFFFFFFFu);
    out->sizeHigh = (uint32_t)((uint64_t)st.st_size >> 32);
  }
  /* Linux keeps no creation time in stat; the change time stands in. */
  out->creationTime = FSys_ToFileTime(st.st_ctim);
  out->lastAccessTime = FSys_ToFileTime(st.st_atim);
  out->lastWriteTime = FSys_ToFileTime(st.st_mtim);
  return 0;
}

static int FSys_Next(SysFind *f, SysFindData *out) {
  while (struct dirent *e = readdir(f->dir)) {
    if (fnmatch(f->pattern.c_str(), e->d_name, FNM_CASEFOLD | FNM_NOESCAPE) != 0) continue;
    if (FSys_Fill(f, e->d_name, out) == 0) return 0;
  }
  return -1;
}

SysFind *Sys_FindFirst(const char *pattern, SysFindData *out) {
  std::string s = FSys_Slashes(pattern);
  size_t cut = s.rfind('/');
  std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : s.substr(0, cut);
  std::string name = cut == std::string::npos ? s : s.substr(cut + 1);
  if (name.empty()) return NULL;
  folder = FSys_Resolve(folder.c_str());
  DIR *d = opendir(folder.c_str());
  if (!d) return NULL;
  SysFind *f = new SysFind{d, folder, name};
  if (FSys_Next(f, out) != 0) {
    Sys_FindClose(f);
    return NULL;
  }
  return f;
}

int Sys_FindNext(SysFind *find, SysFindData *out) { return FSys_Next(find, out); }

void Sys_FindClose(SysFind *find) {
  closedir(find->dir);
  delete find;
}

void Sys_FileTimeToDateTime(uint64_t fileTime, DateTimeFields *out) {
  int64_t seconds = fileTime >= FSys_UnixEpochInFileTime
                        ? (int64_t)((fileTime - FSys_UnixEpochInFileTime) / 10000000ULL)
                        : 0;
  Sys_UnixTimeToLocal(seconds, out);
}

static struct timespec FSys_ToTimespec(uint64_t fileTime) {
  struct timespec t;
  if (fileTime == 0) {
    t.tv_sec = 0;
    t.tv_nsec = UTIME_OMIT;
    return t;
  }
  uint64_t u = fileTime > FSys_UnixEpochInFileTime ? fileTime - FSys_UnixEpochInFileTime : 0;
  t.tv_sec = (time_t)(u / 10000000ULL);
  t.tv_nsec = (long)(u % 10000000ULL) * 100;
  return t;
}

int Sys_SetFileTimes(const char *path, uint64_t, uint64_t access, uint64_t write) {
  struct timespec times[2] = {FSys_ToTimespec(access), FSys_ToTimespec(write)};
  return utimensat(AT_FDCWD, FSys_Resolve(path).c_str(), times, 0) == 0 ? 0 : -1;
}

/* Only the read-only bit (0x01) has a counterpart here. */
int Sys_SetFileAttributes(const char *path, uint32_t attributes) {
  std::string real = FSys_Resolve(path);
  struct stat st;
  if (stat(real.c_str(), &st) != 0) return -1;
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & 1) ? (mode & ~0222) : (mode | 0200);
  return chmod(real.c_str(), mode) == 0 ? 0 : -1;
}

int Sys_MakeTempFileName(char *out, int size) {
  const char *dir = getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  std::string t = std::string(dir) + (dir[strlen(dir) - 1] == '/' ? "" : "/") + "tmpXXXXXX";
  if ((int)t.size() >= size) return -1;
  memcpy(out, t.c_str(), t.size() + 1);
  int fd = mkstemp(out);
  if (fd < 0) return -1;
  close(fd);
  return 0;
}

int Sys_DiskNamesKeepShiftJis(void) { return 1; }

/* ---- save data ------------------------------------------------------------ */

/* A path to write: its folder as on disk (letter case resolved) and the
 * name of a file already there that differs only in case, else the name as
 * written - Windows would replace that file, not add a second one. */
static std::string FSys_ResolveForWrite(const char *path) {
  std::string s = FSys_Slashes(path);
  const size_t cut = s.rfind('/');
  std::string folder = cut == std::string::npos ? "" : FSys_Resolve(s.substr(0, cut).c_str());
  std::string name = cut == std::string::npos ? s : s.substr(cut + 1), real;
  if (FSys_FindNoCase(folder.empty() ? "." : folder, name, &real)) name = real;
  return folder.empty() ? name : folder + "/" + name;
}

SysFile *Sys_CreateFileToReplace(const char *path) {
  return FSys_Wrap(open(FSys_ResolveForWrite(path).c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
}

int Sys_FlushFile(SysFile *f) { return fsync(f->fd) == 0 ? 0 : -1; }

int Sys_ReplaceFile(const char *from, const char *to) {
  const std::string target = FSys_ResolveForWrite(to);
  if (rename(FSys_ResolveForWrite(from).c_str(), target.c_str()) != 0) return -1;
  /* The rename itself reaches the disk with its folder. */
  const size_t cut = target.rfind('/');
  const std::string folder = cut == std::string::npos ? "." : target.substr(0, cut);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  return 0;
}

int Sys_RemoveFile(const char *path) {
  return unlink(FSys_ResolveForWrite(path).c_str()) == 0 ? 0 : -1;
}

int Sys_IsLink(const char *path) {
  struct stat st;
  return lstat(FSys_Resolve(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? 1 : 0;
}
