/*
 * input_file.cpp - the input file table, directory listing and file services.
 *
 * Each open input file has a slot: a disk file (a PlainFile) or a file
 * inside an archive (a ZpkFileStream kept in the slot, with a reference on
 * the archive). Once a folder is backed by an archive, only the archive is
 * consulted for paths below it. The layer holds no lock of its own: all its
 * callers run under the engine's API entry lock.
 */
#include "input_file.h"

#include <string.h>

#include "../core/log.h"
#include "../core/memory.h"
#include "archive.h"
#include "file_sys.h"
#include "folder.h"
#include "plain_file.h"

// Turns a path into a numbered handle and carries each later operation to the disk file or archive
// stream behind it. OpenInputFile fills an entry of sInputFiles; the tell, seek, read, state and
// close calls find it again through File_Slot and branch on inArchive. Directory finds branch the
// same way, but on an allocated record that the caller holds. The FileAccess table and the byte
// source table both lead back to these functions. File_ClearTables has to run before anything is
// called through FileAccess, whose pointers are null until then.
struct InputFileSlot {
  int32_t inArchive;
  PlainFile *file;
  int32_t archiveIndex;
  ZpkFileStream stream;
};

struct InputFileTable {
  InputFileSlot *slots[INPUT_FILE_SLOTS];
  // Equals the number of non-null slots. Open and close change both together, because the full
  // check in OpenInputFile relies on it.
  int32_t used;
};

static InputFileTable sInputFiles;

FileAccessTable FileAccess;

// The mask strips the tag, so 0xF0000003 gives slot 3. A number of 512 or more gives NULL, just as
// an empty slot does, and the callers turn NULL into -1.
static InputFileSlot *File_Slot(uint32_t handle) {
  uint32_t slot = handle & INPUT_FILE_SLOT_MASK;
  return slot < INPUT_FILE_SLOTS ? sInputFiles.slots[slot] : NULL;
}

/* ---- input file operations ---- */

uint32_t OpenInputFile(const char *path, int32_t cacheFlag, int32_t asyncFlag) {
  if (!path) return 0;
  // Being below the limit guarantees an empty slot, which is what ends the unbounded search
  // further down.
  if (sInputFiles.used >= INPUT_FILE_SLOTS) {
    WriteLog("同時に開けるファイルの数が限界を超えました\n");
    return 0;
  }
  int32_t slot = 0;
  while (sInputFiles.slots[slot]) slot++;
  InputFileSlot *s =
      (InputFileSlot *)TrackedAllocZeroed(sizeof(InputFileSlot), "input_file", __LINE__);
  if (!s) {
    WriteLog("ファイルの情報を格納するメモリの確保に失敗しました\n");
    return 0;
  }
  char inner[ARCHIVE_PATH_SIZE];
  // A match also takes a reference on the archive; it stays with the slot until CloseInputFile
  // gives it back.
  if (FindArchiveForPath(path, &s->archiveIndex, inner) < 0) {
    s->file = OpenPlainFile(path, cacheFlag, asyncFlag);
    if (s->file) {
      // The record enters the table only once the open has succeeded, so a failed open leaves no
      // slot or count to undo.
      sInputFiles.slots[slot] = s;
      sInputFiles.used++;
      return (uint32_t)INPUT_FILE_HANDLE_TAG | (uint32_t)slot;
    }
  } else {
    s->inArchive = 1;
    if (OpenArchiveStream(&s->stream, s->archiveIndex, inner) == 0) {
      sInputFiles.slots[slot] = s;
      sInputFiles.used++;
      return (uint32_t)INPUT_FILE_HANDLE_TAG | (uint32_t)slot;
    }
    WriteLog("ＺＰＫファイルの中に指定のファイルは見つかりませんでした\n");
    ReleaseArchive(s->archiveIndex);
  }
  TrackedFree(s);
  return 0;
}

int32_t CloseInputFile(uint32_t handle) {
  InputFileSlot *s = File_Slot(handle);
  if (!s) return -1;
  if (s->inArchive) {
    ReleaseArchive(s->archiveIndex);
    CloseArchiveStream(&s->stream);
  } else {
    ClosePlainFile(s->file);
  }
  TrackedFree(s);
  // The next open takes the lowest empty slot, so the same handle value can soon name another
  // file. Callers must drop a handle once it is closed.
  sInputFiles.slots[handle & INPUT_FILE_SLOT_MASK] = NULL;
  sInputFiles.used--;
  return 0;
}

int32_t TellInputFile(uint32_t handle) {
  InputFileSlot *s = File_Slot(handle);
  if (!s) return -1;
  return s->inArchive ? TellArchiveStream(&s->stream) : TellPlainFile(s->file);
}

int32_t SeekInputFile(uint32_t handle, int32_t offset, int32_t origin) {
  InputFileSlot *s = File_Slot(handle);
  if (!s) return -1;
  return s->inArchive ? SeekArchiveStream(&s->stream, offset, origin)
                      : SeekPlainFile(s->file, offset, origin);
}

int32_t ReadInputFile(void *destination, int32_t elementSize, int32_t elementCount,
                      uint32_t handle) {
  InputFileSlot *s = File_Slot(handle);
  if (!s) return -1;
  if (!s->inArchive) return ReadPlainFile(destination, elementSize, elementCount, s->file);
  if (elementSize <= 0 || elementCount <= 0) return 0;
  // The product is formed in 64 bits and then capped, so that the byte count returned still fits
  // an int32_t: 65536 elements of 65536 bytes would be 0x100000000 and become 0x7FFFFFFF.
  int64_t bytes = (int64_t)elementSize * elementCount;
  if (bytes > 0x7FFFFFFF) bytes = 0x7FFFFFFF;
  return ReadArchiveStream(&s->stream, destination, (uint32_t)bytes);
}

int32_t IsInputFileAtEnd(uint32_t handle) {
  InputFileSlot *s = File_Slot(handle);
  if (!s) return -1;
  return s->inArchive ? IsArchiveStreamAtEnd(&s->stream) : IsPlainFileAtEnd(s->file);
}

int32_t IsInputFileIdle(uint32_t handle) {
  InputFileSlot *s = File_Slot(handle);
  if (!s) return -1;
  return s->inArchive ? IsArchiveStreamIdle(&s->stream) : IsPlainFileIdle(s->file);
}

int32_t CountOpenInputFiles(void) { return sInputFiles.used; }

/* ---- directory listing ---- */

static void File_FillInfo(const SysFindData &d, FileEntryInfo *info) {
  memset(info, 0, sizeof(*info));
  memcpy(info->Name, d.name, sizeof(info->Name));
  // The copy takes the full width of the field, so the last byte is forced to zero to end the name
  // in every case.
  info->Name[sizeof(info->Name) - 1] = 0;
  info->DirFlag = (d.attributes & SYS_ATTRIBUTE_DIRECTORY) ? 1 : 0;
  // The size is split in two halves: a 5 GiB file has SizeH 1 and Size 0x40000000.
  info->Size = d.sizeLow;
  info->SizeH = (int32_t)d.sizeHigh;
  Sys_FileTimeToDateTime(d.creationTime, &info->CreationTime);
  Sys_FileTimeToDateTime(d.lastWriteTime, &info->LastWriteTime);
}

FindHandle FindFirstEntry(const char *pattern, FileEntryInfo *info) {
  FileFindRecord *r =
      (FileFindRecord *)TrackedAllocZeroed(sizeof(FileFindRecord), "input_file", __LINE__);
  if (!r) return FIND_HANDLE_NONE;
  char inner[ARCHIVE_PATH_SIZE];
  if (FindArchiveForPath(pattern, &r->archiveIndex, inner) == 0) {
    r->inArchive = 1;
    r->inner = StartArchiveListing(r->archiveIndex, inner, info);
  } else {
    SysFindData d;
    r->inner = Sys_FindFirst(pattern, &d);
    if (r->inner && info) File_FillInfo(d, info);
  }
  // Both kinds of listing report failure as a null inner. An archive reference was already taken
  // by then and must go back before the record is freed.
  if (!r->inner) {
    if (r->inArchive) ReleaseArchive(r->archiveIndex);
    TrackedFree(r);
    return FIND_HANDLE_NONE;
  }
  return r;
}

int32_t FindNextEntry(FindHandle find, FileEntryInfo *info) {
  if (!find || find == FIND_HANDLE_NONE) return -1;
  // inner has no type of its own; inArchive, set once in FindFirstEntry, decides which cast is
  // valid here and in CloseEntryFind.
  if (find->inArchive) return NextArchiveListing((ZpkListing *)find->inner, info);
  SysFindData d;
  if (Sys_FindNext((SysFind *)find->inner, &d) != 0) return -1;
  if (info) File_FillInfo(d, info);
  return 0;
}

int32_t CloseEntryFind(FindHandle find) {
  if (!find || find == FIND_HANDLE_NONE) return -1;
  if (find->inArchive) {
    FreeArchiveListing((ZpkListing *)find->inner);
    ReleaseArchive(find->archiveIndex);
  } else {
    Sys_FindClose((SysFind *)find->inner);
  }
  TrackedFree(find);
  return 0;
}

/* ---- byte source over input files ---- */

static uint32_t File_Handle(void *h) { return (uint32_t)(uintptr_t)h; }
static int32_t File_Tell(void *h) { return TellInputFile(File_Handle(h)); }
static int32_t File_Seek(void *h, int32_t offset, int32_t origin) {
  return SeekInputFile(File_Handle(h), offset, origin);
}
static int32_t File_Read(void *destination, int32_t elementSize, int32_t elementCount, void *h) {
  return ReadInputFile(destination, elementSize, elementCount, File_Handle(h));
}
static int32_t File_AtEnd(void *h) { return IsInputFileAtEnd(File_Handle(h)); }
static int32_t File_IsIdle(void *h) { return IsInputFileIdle(File_Handle(h)); }
static int32_t File_Close(void *h) { return CloseInputFile(File_Handle(h)); }

// The initialisers are positional and must follow the member order of ByteSourceOps.
static const ByteSourceOps sFileOps = {File_Tell,  File_Seek,   File_Read,
                                       File_AtEnd, File_IsIdle, File_Close};

const ByteSourceOps *GetFileByteSourceOps(void) { return &sFileOps; }

/* ---- file services ---- */

int32_t LoadWholeFile(const char *path, void **block, int32_t *size) {
  uint32_t h = OpenInputFile(path, 0, 0);
  if (h == 0) return WriteLogFormat("右記のファイルのオープンに失敗しました：%s", path);
  // The position after seeking to the end is the size. A disk file of 2 GiB or more comes back
  // negative and takes the failure branch below. On failure neither block nor size is written.
  SeekInputFile(h, 0, 2);
  int32_t n = TellInputFile(h);
  SeekInputFile(h, 0, 0);
  void *p = n >= 0 ? TrackedAlloc(n, "input_file", __LINE__) : NULL;
  if (!p) {
    CloseInputFile(h);
    return WriteLogFormat("右記のファイルのロードに必要なメモリの確保に失敗しました：%s", path);
  }
  if (n > 0) ReadInputFile(p, n, 1, h);
  CloseInputFile(h);
  *block = p;
  *size = n;
  return 0;
}

SysFile *CreateTempFile(char *pathOut) {
  char name[FILE_PATH_SIZE], full[FILE_PATH_SIZE];
  if (Sys_MakeTempFileName(name, sizeof(name)) != 0) return NULL;
  // The name is made absolute, so the path handed back does not depend on later changes of the
  // working folder.
  if (MakeFullPathKeepCase(name, full, NULL) != 0) return NULL;
  Sys_DeleteFile(full);
  SysFile *f = Sys_CreateNewFile(full);
  // pathOut is written only when the file was created; the extra byte is the terminator.
  if (f && pathOut) memcpy(pathOut, full, strlen(full) + 1);
  return f;
}

/* ---- start and end ---- */

void File_ClearTables(void) {
  // Only forgets the pointers; it closes and frees nothing, so no input file may be open at this
  // point.
  memset(&sInputFiles, 0, sizeof(sInputFiles));
  ClearArchiveState();
  FileAccess =
      FileAccessTable{OpenInputFile,    CloseInputFile,   TellInputFile,   SeekInputFile,
                      ReadInputFile,    IsInputFileAtEnd, IsInputFileIdle, SetWorkingFolder,
                      GetWorkingFolder, FindFirstEntry,   FindNextEntry,   CloseEntryFind};
}
