/*
 * file_sys.h - what the file layer asks of the operating system.
 *
 * file_sys_win32.cpp implements these with CreateFileA and friends;
 * file_sys_posix.cpp stands in for them on Linux: `\` is taken as a
 * separator, a name that does not exist as written is looked up again
 * folder by folder ignoring ASCII case (Windows names are case-blind), and
 * the share modes become advisory locks so that a file held exclusively by a
 * file-access thread cannot be opened a second time meanwhile.
 */
#ifndef ZEMLO_FILE_FILE_SYS_H
#define ZEMLO_FILE_FILE_SYS_H

#include <stdint.h>

struct DateTimeFields;

enum { SYS_PATH_SIZE = 260, SYS_ATTRIBUTE_DIRECTORY = 0x10, SYS_ATTRIBUTE_NORMAL = 0x80 };

/* An open operating-system file; null means none. */
struct SysFile;

/* Opens an existing file for reading. exclusive = 0 lets others read too
 * (share mode read); exclusive = 1 lets nobody else open it (share mode 0). */
SysFile *Sys_OpenFileForRead(const char *path, int exclusive);
/* Creates a new file for writing; fails when it exists (CREATE_NEW). */
SysFile *Sys_CreateNewFile(const char *path);
/* Creates or truncates a file for writing. */
SysFile *Sys_CreateFileForWrite(const char *path);
int Sys_CloseFile(SysFile *f); /* 0, or -1 */
/* The file's size in bytes (both halves). */
uint64_t Sys_FileSize(SysFile *f);
/* Sets the file pointer from the beginning; -1 on failure. */
int Sys_SeekFile(SysFile *f, uint32_t position);
/* Bytes read, or -1 when the read failed. */
int32_t Sys_ReadFile(SysFile *f, void *destination, uint32_t size);
/* Bytes written, or -1. */
int32_t Sys_WriteFile(SysFile *f, const void *source, uint32_t size);
int Sys_DeleteFile(const char *path);
int Sys_MakeFolder(const char *path); /* 0, also when it already exists */

/* One entry of a directory listing, in the operating system's terms. */
struct SysFindData {
  char name[SYS_PATH_SIZE];
  uint32_t attributes; /* Windows attribute bits; 0x10 directory */
  uint32_t sizeLow, sizeHigh;
  uint64_t creationTime, lastAccessTime, lastWriteTime; /* Windows file times (UTC) */
};
struct SysFind;
/* Wildcards * and ? in the last component; null when nothing matches. */
SysFind *Sys_FindFirst(const char *pattern, SysFindData *out);
int Sys_FindNext(SysFind *find, SysFindData *out); /* 0, or -1 at the end */
void Sys_FindClose(SysFind *find);

/* Windows file time (UTC, 100 ns since 1601) to local calendar fields. */
void Sys_FileTimeToDateTime(uint64_t fileTime, DateTimeFields *out);
/* Times (Windows file times, 0 = leave as is) and attributes of a file. */
int Sys_SetFileTimes(const char *path, uint64_t creation, uint64_t access, uint64_t write);
int Sys_SetFileAttributes(const char *path, uint32_t attributes);

/* Save data (save_file.cpp). These take Shift-JIS paths on every system:
 * Win32 hands them to the wide-character calls as code page 932. */
/* Creates or empties a file for writing, shared with nobody (remove a link
 * under that name first: Windows would write through it). */
SysFile *Sys_CreateFileToReplace(const char *path);
/* Writes what the system still holds of the file to the disk; 0 or -1. */
int Sys_FlushFile(SysFile *f);
/* Renames from to to, replacing a file to in one step, through to the disk
 * (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
 * rename, then the folder flushed); 0 or -1. */
int Sys_ReplaceFile(const char *from, const char *to);
/* Deletes a file (a link itself, not what it names); 0 or -1. */
int Sys_RemoveFile(const char *path);
/* 1 when path is a symbolic link or another reparse point (a junction). */
int Sys_IsLink(const char *path);
/* Test seam, a full disk: from now on Sys_WriteFile writes at most bytes
 * more in all (the part of a write that fits, then it fails as a full disk
 * does); -1 lifts the limit. */
void Sys_SetDiskSpaceLimit(int64_t bytes);

/* 1 when file names on disk keep Shift-JIS bytes as they are: always on
 * Linux (names are bytes), on Windows only with the ANSI code page 932. */
int Sys_DiskNamesKeepShiftJis(void);

/* A unique temporary file name with the prefix "tmp" in the temporary
 * folder, created empty by the call (GetTempPathA + GetTempFileNameA);
 * -1 on failure. */
int Sys_MakeTempFileName(char *out, int size);

#endif
