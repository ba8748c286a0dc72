/*
 * file_sys_win32.cpp - the file layer's operating-system calls on Win32.
 */
#include <windows.h>

#include "../core/clock.h"
#include "file_sys.h"

// Forwards the file layer's calls to the Win32 file functions. A SysFile or SysFind pointer here
// is the operating system handle itself, cast; nothing is allocated, so neither may be
// dereferenced or freed, only passed back to these functions. General paths go to the ANSI calls
// as they are, while the save-data functions at the end first turn Shift-JIS into UTF-16. Failures
// come back as null or -1. The simulated disk limit is one counter shared by writes to every file.
struct SysFind;

// CreateFile reports failure as INVALID_HANDLE_VALUE, which is not null, so it is mapped to the
// null that callers test for.
static SysFile *FSys_Wrap(HANDLE h) { return h == INVALID_HANDLE_VALUE ? NULL : (SysFile *)h; }

SysFile *Sys_OpenFileForRead(const char *path, int exclusive) {
  return FSys_Wrap(CreateFileA(path, GENERIC_READ, exclusive ? 0 : FILE_SHARE_READ, NULL,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
}

SysFile *Sys_CreateNewFile(const char *path) {
  return FSys_Wrap(
      CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL));
}

SysFile *Sys_CreateFileForWrite(const char *path) {
  return FSys_Wrap(
      CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL));
}

int Sys_CloseFile(SysFile *f) { return CloseHandle((HANDLE)f) ? 0 : -1; }

// Joins the two 32-bit halves: high 1 and low 0 give 4294967296 bytes.
uint64_t Sys_FileSize(SysFile *f) {
  DWORD high = 0;
  DWORD low = GetFileSize((HANDLE)f, &high);
  return (uint64_t)high << 32 | low;
}

int Sys_SeekFile(SysFile *f, uint32_t position) {
  // With a high half supplied, the low half counts as unsigned; without it, position 0x80000000
  // would be a negative distance.
  LONG high = 0;
  return SetFilePointer((HANDLE)f, (LONG)position, &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER
             ? -1
             : 0;
}

// At the end of the file the read succeeds with fewer bytes than asked, or 0; only a failed call
// gives -1.
int32_t Sys_ReadFile(SysFile *f, void *destination, uint32_t size) {
  DWORD n = 0;
  if (!ReadFile((HANDLE)f, destination, size, &n, NULL)) return -1;
  return (int32_t)n;
}

/* Bytes the stand-in full disk still takes (Sys_SetDiskSpaceLimit); -1:
 * no limit. */
static int64_t sDiskSpaceLeft = -1;

void Sys_SetDiskSpaceLimit(int64_t bytes) { sDiskSpaceLeft = bytes < 0 ? -1 : bytes; }

// A short write counts as a failure, though its bytes are on file. With a limit of 10, a 16-byte
// write puts down 10 bytes, leaves the limit at 0 and returns -1.
int32_t Sys_WriteFile(SysFile *f, const void *source, uint32_t size) {
  uint32_t fits = size;
  if (sDiskSpaceLeft >= 0 && (int64_t)size > sDiskSpaceLeft) fits = (uint32_t)sDiskSpaceLeft;
  DWORD n = 0;
  if (!WriteFile((HANDLE)f, source, fits, &n, NULL)) return -1;
  if (sDiskSpaceLeft >= 0) sDiskSpaceLeft -= n;
  if (n != size) {
    SetLastError(ERROR_DISK_FULL);
    return -1;
  }
  return (int32_t)n;
}

int Sys_DeleteFile(const char *path) { return DeleteFileA(path) ? 0 : -1; }

int Sys_MakeFolder(const char *path) {
  if (CreateDirectoryA(path, NULL)) return 0;
  return GetLastError() == ERROR_ALREADY_EXISTS ? 0 : -1;
}

static uint64_t FSys_Time(const FILETIME &t) {
  return (uint64_t)t.dwHighDateTime << 32 | t.dwLowDateTime;
}

static FILETIME FSys_FileTime(uint64_t t) {
  FILETIME f;
  f.dwLowDateTime = (DWORD)(t & 0xFFFFFFFFu);
  f.dwHighDateTime = (DWORD)(t >> 32);
  return f;
}

static void FSys_Fill(const WIN32_FIND_DATAA &d, SysFindData *out) {
  // Both name arrays hold 260 bytes, so the whole array can be copied.
  memcpy(out->name, d.cFileName, sizeof(out->name));
  out->name[sizeof(out->name) - 1] = 0;
  out->attributes = d.dwFileAttributes;
  out->sizeLow = d.nFileSizeLow;
  out->sizeHigh = d.nFileSizeHigh;
  out->creationTime = FSys_Time(d.ftCreationTime);
  out->lastAccessTime = FSys_Time(d.ftLastAccessTime);
  out->lastWriteTime = FSys_Time(d.ftLastWriteTime);
}

SysFind *Sys_FindFirst(const char *pattern, SysFindData *out) {
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA(pattern, &d);
  if (h == INVALID_HANDLE_VALUE) return NULL;
  FSys_Fill(d, out);
  return (SysFind *)h;
}

int Sys_FindNext(SysFind *find, SysFindData *out) {
  WIN32_FIND_DATAA d;
  if (!FindNextFileA((HANDLE)find, &d)) return -1;
  FSys_Fill(d, out);
  return 0;
}

// A search handle must be closed with FindClose; CloseHandle, as used for files, does not fit it.
void Sys_FindClose(SysFind *find) { FindClose((HANDLE)find); }

void Sys_FileTimeToDateTime(uint64_t fileTime, DateTimeFields *out) {
  FILETIME utc = FSys_FileTime(fileTime), local;
  SYSTEMTIME s;
  // If a conversion fails, the fields come out as zeros instead of stack contents.
  memset(&s, 0, sizeof(s));
  if (FileTimeToLocalFileTime(&utc, &local)) FileTimeToSystemTime(&local, &s);
  out->Year = s.wYear;
  out->Month = s.wMonth;
  out->Day = s.wDay;
  out->Hour = s.wHour;
  out->Minute = s.wMinute;
  out->Second = s.wSecond;
}

int Sys_SetFileTimes(const char *path, uint64_t creation, uint64_t access, uint64_t write) {
  // FILE_FLAG_BACKUP_SEMANTICS lets the call open folders as well as files.
  HANDLE h = CreateFileA(path, FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (h == INVALID_HANDLE_VALUE) return -1;
  FILETIME c = FSys_FileTime(creation), a = FSys_FileTime(access), w = FSys_FileTime(write);
  // A null pointer tells SetFileTime to keep that time, which is how a 0 argument leaves it as is.
  BOOL ok = SetFileTime(h, creation ? &c : NULL, access ? &a : NULL, write ? &w : NULL);
  CloseHandle(h);
  return ok ? 0 : -1;
}

int Sys_SetFileAttributes(const char *path, uint32_t attributes) {
  return SetFileAttributesA(path, attributes) ? 0 : -1;
}

int Sys_MakeTempFileName(char *out, int size) {
  char folder[MAX_PATH + 1];
  DWORD n = GetTempPathA(256, folder);
  // When the buffer is too small, GetTempPathA returns the size it needs, so 256 or more means no
  // path was stored.
  if (n == 0 || n >= 256) return -1;
  if (folder[n - 1] != '\\') {
    folder[n] = '\\';
    folder[n + 1] = 0;
  }
  char name[MAX_PATH];
  // The size is tested first, so a buffer that is too small leaves no temporary file behind. The 0
  // makes the system pick a unique name and create the file.
  if (size < MAX_PATH || GetTempFileNameA(folder, "tmp", 0, name) == 0) return -1;
  memcpy(out, name, strlen(name) + 1);
  return 0;
}

int Sys_DiskNamesKeepShiftJis(void) { return GetACP() == 932; }

/* ---- save data: Shift-JIS paths through the wide-character calls --------- */

enum { FSYS_SHIFT_JIS = 932 };

/* The path in UTF-16; 0, or -1 for bytes that are no Shift-JIS or a path
 * longer than MAX_PATH. */
static int FSys_Wide(const char *path, wchar_t out[MAX_PATH]) {
  // The length -1 converts the terminator too, so at most 259 UTF-16 units of path fit.
  return MultiByteToWideChar(FSYS_SHIFT_JIS, MB_ERR_INVALID_CHARS, path, -1, out, MAX_PATH) > 0
             ? 0
             : -1;
}

SysFile *Sys_CreateFileToReplace(const char *path) {
  wchar_t w[MAX_PATH];
  if (FSys_Wide(path, w) != 0) return NULL;
  return FSys_Wrap(
      CreateFileW(w, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL));
}

int Sys_FlushFile(SysFile *f) { return FlushFileBuffers((HANDLE)f) ? 0 : -1; }

int Sys_ReplaceFile(const char *from, const char *to) {
  wchar_t wf[MAX_PATH], wt[MAX_PATH];
  // Both names are converted before anything moves, so a bad one leaves the disk unchanged.
  if (FSys_Wide(from, wf) != 0 || FSys_Wide(to, wt) != 0) return -1;
  return MoveFileExW(wf, wt, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}

int Sys_RemoveFile(const char *path) {
  wchar_t w[MAX_PATH];
  return FSys_Wide(path, w) == 0 && DeleteFileW(w) ? 0 : -1;
}

int Sys_IsLink(const char *path) {
  wchar_t w[MAX_PATH];
  if (FSys_Wide(path, w) != 0) return 0;
  const DWORD a = GetFileAttributesW(w);
  // INVALID_FILE_ATTRIBUTES has all bits set and would pass the reparse test, so it is ruled out
  // first; a missing path gives 0.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) ? 1 : 0;
}
