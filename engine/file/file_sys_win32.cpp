/*
 * file_sys_win32.cpp - the file layer's operating-system calls on Win32.
 */
#include <windows.h>

#include "../core/clock.h"
#include "file_sys.h"

struct SysFind;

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

uint64_t Sys_FileSize(SysFile *f) {
  DWORD high = 0;
  DWORD low = GetFileSize((HANDLE)f, &high);
  return (uint64_t)high << 32 | low;
}

int Sys_SeekFile(SysFile *f, uint32_t position) {
  LONG high = 0;
  return SetFilePointer((HANDLE)f, (LONG)position, &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER
             ? -1
             : 0;
}

int32_t Sys_ReadFile(SysFile *f, void *destination, uint32_t size) {
  DWORD n = 0;
  if (!ReadFile((HANDLE)f, destination, size, &n, NULL)) return -1;
  return (int32_t)n;
}

int32_t Sys_WriteFile(SysFile *f, const void *source, uint32_t size) {
  DWORD n = 0;
  if (!WriteFile((HANDLE)f, source, size, &n, NULL) || n != size) return -1;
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

void Sys_FindClose(SysFind *find) { FindClose((HANDLE)find); }

void Sys_FileTimeToDateTime(uint64_t fileTime, DateTimeFields *out) {
  FILETIME utc = FSys_FileTime(fileTime), local;
  SYSTEMTIME s;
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
  HANDLE h = CreateFileA(path, FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (h == INVALID_HANDLE_VALUE) return -1;
  FILETIME c = FSys_FileTime(creation), a = FSys_FileTime(access), w = FSys_FileTime(write);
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
  if (n == 0 || n >= 256) return -1;
  if (folder[n - 1] != '\\') {
    folder[n] = '\\';
    folder[n + 1] = 0;
  }
  char name[MAX_PATH];
  if (size < MAX_PATH || GetTempFileNameA(folder, "tmp", 0, name) == 0) return -1;
  memcpy(out, name, strlen(name) + 1);
  return 0;
}

int Sys_DiskNamesKeepShiftJis(void) { return GetACP() == 932; }
