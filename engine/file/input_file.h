/*
 * input_file.h - the engine's read-only file operations.
 *
 * Every file the engine reads goes through these: a path names either a
 * disk file or, when one of its folders is backed by a ZPK archive of the
 * same name, a file inside that archive. Handles are 0xF0000000 | slot of a
 * 512-slot table; 0 means the open failed.
 */
#ifndef ZEMLO_FILE_INPUT_FILE_H
#define ZEMLO_FILE_INPUT_FILE_H

#include <stdint.h>

#include "../core/clock.h"
#include "byte_source.h"

enum {
  INPUT_FILE_SLOTS = 512,
  INPUT_FILE_HANDLE_TAG = (int32_t)0xF0000000,
  INPUT_FILE_SLOT_MASK = 0x0FFFFFFF,
  FILE_PATH_SIZE = 260, /* MAX_PATH */
  FILE_NAME_SIZE = 260,
};

struct FileEntryInfo {
  char Name[FILE_NAME_SIZE];
  int32_t DirFlag; /* 1 for a directory */
  uint32_t Size;   /* low 32 bits */
  int32_t SizeH;
  DateTimeFields CreationTime;
  DateTimeFields LastWriteTime;
};

/* What FindFirstEntry returns: a listing of disk files or of an archive. */
struct FileFindRecord {
  int32_t inArchive;
  int32_t archiveIndex;
  void *inner; /* SysFind, or the archive's ZpkListing */
};
typedef FileFindRecord *FindHandle; /* (FindHandle)-1 on failure */
#define FIND_HANDLE_NONE ((FindHandle)(intptr_t)-1)

/* Input file operations (archive-aware). */
uint32_t OpenInputFile(const char *path, int32_t cacheFlag, int32_t asyncFlag);
int32_t CloseInputFile(uint32_t handle);
int32_t TellInputFile(uint32_t handle);
int32_t SeekInputFile(uint32_t handle, int32_t offset, int32_t origin);
/* Disk file: the whole elements read. Archive file: elementSize * count
 * bytes are asked for and the bytes copied are returned. */
int32_t ReadInputFile(void *destination, int32_t elementSize, int32_t elementCount,
                      uint32_t handle);
int32_t IsInputFileAtEnd(uint32_t handle); /* -1 after a read met the end, else 0 */
int32_t IsInputFileIdle(uint32_t handle);  /* 1 when no command is pending */
FindHandle FindFirstEntry(const char *pattern, FileEntryInfo *info);
int32_t FindNextEntry(FindHandle find, FileEntryInfo *info);
int32_t CloseEntryFind(FindHandle find);

/* The twelve operations engine code reaches files through, filled at start. */
struct FileAccessTable {
  uint32_t (*OpenInputFile)(const char *path, int32_t cacheFlag, int32_t asyncFlag);
  int32_t (*CloseInputFile)(uint32_t handle);
  int32_t (*TellInputFile)(uint32_t handle);
  int32_t (*SeekInputFile)(uint32_t handle, int32_t offset, int32_t origin);
  int32_t (*ReadInputFile)(void *destination, int32_t elementSize, int32_t elementCount,
                           uint32_t handle);
  int32_t (*IsInputFileAtEnd)(uint32_t handle);
  int32_t (*IsInputFileIdle)(uint32_t handle);
  int (*SetWorkingFolder)(const char *path);
  int (*GetWorkingFolder)(char *buf256);
  FindHandle (*FindFirstEntry)(const char *pattern, FileEntryInfo *info);
  int32_t (*FindNextEntry)(FindHandle find, FileEntryInfo *info);
  int32_t (*CloseEntryFind)(FindHandle find);
};
extern FileAccessTable FileAccess;

/* The ByteSource set over input files; the handle is the input file handle
 * carried in the pointer (InputFileByteSourceHandle). */
const ByteSourceOps *GetFileByteSourceOps(void);
static inline void *InputFileByteSourceHandle(uint32_t handle) { return (void *)(uintptr_t)handle; }

/* Reads a whole file into a tracked block the caller frees; 0 or -1. */
int32_t LoadWholeFile(const char *path, void **block, int32_t *size);

/* Absolute, `\`-separated, ASCII upper-cased; 0, or -1 when the result
 * would not fit in FILE_PATH_SIZE bytes. A null path gives the working
 * folder. */
int32_t MakeFullPath(const char *path, char *out);
/* The same walk keeping letter case, from base (or the working folder when
 * null); -1 for an empty component between two separators or no room. */
int32_t MakeFullPathKeepCase(const char *path, char *out, const char *base);
/* The walk of MakeFullPath from a given working folder (testable without
 * changing the process's folder). */
int32_t File_MakeFullPathFrom(const char *path, const char *workingFolder, char *out);

/* A new, empty temporary file open for writing, its path into pathOut
 * (FILE_PATH_SIZE bytes) when given; null on failure. */
struct SysFile;
SysFile *CreateTempFile(char *pathOut);

/* Start step: all slots empty, archive state cleared, FileAccess filled. */
void File_ClearTables(void);

/* Number of input files open (for tests and the end-of-run report). */
int32_t CountOpenInputFiles(void);

#endif
