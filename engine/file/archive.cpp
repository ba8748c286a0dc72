/*
 * archive.cpp - the table of open ZPK archives, path lookup, streams and
 * listings.
 *
 * An archive is opened by the first path that needs it and stays open with
 * its information block in memory, even when no file of it is open any
 * more; CloseUnusedArchives closes those at engine end or when the table is
 * full. A path is mapped to an archive by trying every folder of its
 * absolute, upper-cased form from the root down (C:.ZPK, C:\GAME.ZPK,
 * C:\GAME\DATA.ZPK for C:\GAME\DATA\BACK.PNG): the outermost archive wins and
 * hides the disk below it. The folder found last is remembered, so the next
 * path in the same folder goes straight to its archive.
 *
 * Everything read from an archive file is checked before use: table
 * offsets, counts and name records against the information block, data
 * against the file size, compressed blocks by DecompressArchiveBlock. A
 * damaged archive fails the open or the read; it is never trusted further.
 */
#include "archive.h"

#include <stdio.h>
#include <string.h>

#include "../core/log.h"
#include "../core/memory.h"
#include "../core/sys.h"
#include "plain_file.h"
#include "zpk_format.h"

struct ZpkArchive {
  unsigned char header[ZPK_HEADER_SIZE]; /* unscrambled */
  PlainFile *file;
  unsigned char *info;
  uint32_t infoSize;
  uint32_t fileSize;
  uint32_t dataStart;
  uint32_t fileTable, directoryTable; /* offsets inside the information block */
  uint32_t entrySize;
  uint32_t version;
  uint32_t currentDirectory; /* the root between operations */
  unsigned char key[ZPK_KEY_SIZE];
};

struct ArchiveSlot {
  int32_t references;
  ZpkArchive archive;
  char path[ARCHIVE_PATH_SIZE];
};

struct ArchiveLookupCache {
  char path[ARCHIVE_PATH_SIZE];
  int32_t prefixLength; /* 0: empty */
  int32_t slot;
};

struct ArchiveState {
  ArchiveSlot *slots[ARCHIVE_SLOTS];
  int32_t used;
  ArchiveLookupCache cache;
};

struct ZpkListing {
  int32_t archive;
  char pattern[ARCHIVE_PATH_SIZE];
  uint32_t directory;
  int32_t index;
};

/* The most a compressed block can expand per stream byte: a 3-byte copy
 * token yields ZPK_MAX_MATCH bytes. */
enum { ARC_MAX_EXPANSION = ZPK_MAX_MATCH / 3 + 1 };

static ArchiveState sArchives;

static ZpkArchive *Arc_Get(int32_t index) {
  if (index < 0 || index >= ARCHIVE_SLOTS || !sArchives.slots[index]) return NULL;
  return &sArchives.slots[index]->archive;
}

/* ---- reading the archive file ---- */

/* Reads size bytes at a file offset and unscrambles them; -1 when fewer came. */
static int32_t Arc_ReadAt(ZpkArchive *a, uint32_t offset, void *destination, uint32_t size) {
  if (size == 0) return 0;
  if ((uint64_t)offset + size > a->fileSize) return -1;
  if ((uint32_t)TellPlainFile(a->file) != offset && SeekPlainFile(a->file, (int32_t)offset, 0) != 0)
    return -1;
  if (ReadPlainFile(destination, (int32_t)size, 1, a->file) != 1) return -1;
  while (!IsPlainFileIdle(a->file)) Sys_Sleep(0);
  if (a->file->threaded && a->file->readSize != size) return -1;
  ScrambleArchiveBytes(a->key, offset, destination, size);
  return 0;
}

static void Arc_Close(ZpkArchive *a) {
  if (a->file) ClosePlainFile(a->file);
  if (a->info) TrackedFree(a->info);
  a->file = NULL;
  a->info = NULL;
}

/* 0 when range [offset, offset + size) lies in the information block. */
static int Arc_InInfo(const ZpkArchive *a, uint64_t offset, uint64_t size) {
  return offset <= a->infoSize && size <= a->infoSize - offset;
}

static int32_t Arc_Open(ZpkArchive *a, const char *path) {
  memset(a, 0, sizeof(*a));
  a->file = OpenPlainFile(path, 0, 1);
  if (!a->file) return -1;
  a->fileSize = a->file->size;
  DeriveArchiveKey(NULL, a->key);
  unsigned char *h = a->header;
  if (Arc_ReadAt(a, 0, h, ZPK_HEADER_SIZE) != 0) return Arc_Close(a), -1;
  if (h[0] != 'Z' || h[1] != 'P') {
    GetFallbackArchiveKey(a->key);
    if (Arc_ReadAt(a, 0, h, ZPK_HEADER_SIZE) != 0) return Arc_Close(a), -1;
  }
  a->version = ZpkU16(h + ZPK_H_VERSION);
  if (h[0] != 'Z' || h[1] != 'P' || a->version > ZPK_VERSION_MAX) return Arc_Close(a), -1;
  a->infoSize = ZpkU32(h + ZPK_H_INFO_SIZE);
  a->dataStart = ZpkU32(h + ZPK_H_DATA_START);
  a->fileTable = ZpkU32(h + ZPK_H_FILE_TABLE);
  a->directoryTable = ZpkU32(h + ZPK_H_DIRECTORY_TABLE);
  a->entrySize = a->version >= 2 ? ZPK_ENTRY_SIZE : ZPK_ENTRY_SIZE_OLD;
  uint32_t infoOffset = ZpkU32(h + ZPK_H_INFO_OFFSET);
  /* The block must lie in the file and hold at least the root's record. */
  if (a->infoSize == 0 || a->infoSize > 0x7FFFFFFF ||
      (uint64_t)infoOffset + a->infoSize > a->fileSize || a->dataStart > a->fileSize ||
      a->fileTable > a->infoSize || !Arc_InInfo(a, a->directoryTable, ZPK_DIRECTORY_SIZE))
    return Arc_Close(a), -1;
  a->info = (unsigned char *)TrackedAlloc((int32_t)a->infoSize, "archive", __LINE__);
  if (!a->info || Arc_ReadAt(a, infoOffset, a->info, a->infoSize) != 0) return Arc_Close(a), -1;
  a->currentDirectory = 0;
  return 0;
}

/* ---- the information block ---- */

struct Arc_Directory {
  uint32_t count;
  uint32_t first; /* offset in the file table */
};

static int Arc_ReadDirectory(const ZpkArchive *a, uint32_t offset, Arc_Directory *d) {
  uint64_t at = (uint64_t)a->directoryTable + offset;
  if (!Arc_InInfo(a, at, ZPK_DIRECTORY_SIZE)) return -1;
  const unsigned char *r = a->info + at;
  d->count = ZpkU32(r + ZPK_D_COUNT);
  d->first = ZpkU32(r + ZPK_D_FIRST);
  uint64_t start = (uint64_t)a->fileTable + d->first;
  return Arc_InInfo(a, start, (uint64_t)d->count * a->entrySize) ? 0 : -1;
}

static const unsigned char *Arc_Entry(const ZpkArchive *a, const Arc_Directory &d, uint32_t i) {
  return a->info + a->fileTable + d.first + (uint64_t)i * a->entrySize;
}

/* The name record of an entry: search name and the name as written; -1
 * when it runs past the block. */
static int Arc_Name(const ZpkArchive *a, const unsigned char *entry, const unsigned char **search,
                    uint32_t *words, uint16_t *checkSum, const char **written) {
  uint32_t at = ZpkU32(entry + ZPK_E_NAME);
  if (!Arc_InInfo(a, at, 4)) return -1;
  const unsigned char *r = a->info + at;
  uint32_t w = ZpkU16(r);
  if (w == 0 || !Arc_InInfo(a, (uint64_t)at + 4, (uint64_t)w * 4)) return -1;
  *search = r + 4;
  *words = w;
  *checkSum = ZpkU16(r + 2);
  if (written) {
    uint64_t nameAt = (uint64_t)at + 4 + (uint64_t)w * 4;
    if (nameAt >= a->infoSize) return -1;
    size_t max = a->infoSize - nameAt;
    if (!memchr(a->info + nameAt, 0, max)) return -1;
    *written = (const char *)a->info + nameAt;
  }
  return 0;
}

/* Finds an entry of a directory by normalized name; directories or files only. */
static const unsigned char *Arc_FindInDirectory(const ZpkArchive *a, uint32_t directory,
                                                const ZpkSearchName &name, int wantDirectory) {
  Arc_Directory d;
  if (Arc_ReadDirectory(a, directory, &d) != 0) return NULL;
  for (uint32_t i = 0; i < d.count; i++) {
    const unsigned char *e = Arc_Entry(a, d, i);
    int isDirectory = (ZpkU32(e + ZPK_E_ATTRIBUTES) & ZPK_ATTRIBUTE_DIRECTORY) != 0;
    if (isDirectory != wantDirectory) continue;
    const unsigned char *search;
    uint32_t words;
    uint16_t sum;
    if (Arc_Name(a, e, &search, &words, &sum, NULL) != 0) continue;
    if (words == name.words && sum == name.checkSum &&
        memcmp(search, name.bytes, (size_t)words * 4) == 0)
      return e;
  }
  return NULL;
}

/* Walks the folder components of path (up to its last `\`); the folder's
 * directory record offset, or -1. *rest receives the last component. */
static int64_t Arc_WalkFolders(const ZpkArchive *a, const char *path, const char **rest) {
  uint32_t directory = 0;
  const char *p = path;
  for (;;) {
    const char *sep = NULL;
    for (const char *q = p; *q; q++) {
      if (IsShiftJisLeadByte((unsigned char)*q) && q[1]) {
        q++;
      } else if (*q == '\\') {
        sep = q;
        break;
      }
    }
    if (!sep) break;
    if (sep == path) {
      directory = 0; /* a leading `\` selects the root */
    } else {
      ZpkSearchName n;
      if (sep == p || NormalizeArchiveName(p, &n) != 0) return -1;
      const unsigned char *e = Arc_FindInDirectory(a, directory, n, 1);
      if (!e) return -1;
      directory = ZpkU32(e + ZPK_E_DATA);
    }
    p = sep + 1;
  }
  *rest = p;
  return directory;
}

static const unsigned char *Arc_FindFile(ZpkArchive *a, const char *innerPath) {
  const char *name;
  int64_t directory = Arc_WalkFolders(a, innerPath, &name);
  a->currentDirectory = 0;
  ZpkSearchName n;
  if (directory < 0 || !*name || NormalizeArchiveName(name, &n) != 0) return NULL;
  return Arc_FindInDirectory(a, (uint32_t)directory, n, 0);
}

/* ---- the archive table ---- */

static int32_t Arc_OpenSlot(int32_t hint, const char *path) {
  if (hint >= 0 && hint < ARCHIVE_SLOTS && sArchives.slots[hint] &&
      strcmp(sArchives.slots[hint]->path, path) == 0) {
    sArchives.slots[hint]->references++;
    return hint;
  }
  for (int32_t i = 0; i < ARCHIVE_SLOTS; i++) {
    if (sArchives.slots[i] && strcmp(sArchives.slots[i]->path, path) == 0) {
      sArchives.slots[i]->references++;
      return i;
    }
  }
  if (sArchives.used >= ARCHIVE_SLOTS) CloseUnusedArchives();
  if (sArchives.used >= ARCHIVE_SLOTS) return -1;
  int32_t slot = 0;
  while (sArchives.slots[slot]) slot++;
  ArchiveSlot *s = (ArchiveSlot *)TrackedAllocZeroed(sizeof(ArchiveSlot), "archive", __LINE__);
  if (!s) return -1;
  if (Arc_Open(&s->archive, path) != 0) {
    TrackedFree(s);
    return -1;
  }
  s->references = 1;
  snprintf(s->path, sizeof(s->path), "%s", path);
  sArchives.slots[slot] = s;
  sArchives.used++;
  return slot;
}

static int Arc_IsSeparator(char c) { return c == '\\' || c == '/'; }

/* The part of the full path after the archive's folder, with `\` separators. */
static void Arc_SetInner(char *innerPath, const char *rest) {
  size_t i = 0;
  for (; rest[i]; i++) {
    innerPath[i] = rest[i] == '/' ? '\\' : rest[i];
    if (IsShiftJisLeadByte((unsigned char)rest[i]) && rest[i + 1]) {
      i++;
      innerPath[i] = rest[i];
    }
  }
  innerPath[i] = 0;
}

int32_t FindArchiveForPath(const char *path, int32_t *archiveIndex, char *innerPath) {
  char full[FILE_PATH_SIZE];
  if (!path || MakeFullPath(path, full) != 0) return -1;
  size_t length = strlen(full);
  ArchiveLookupCache &c = sArchives.cache;
  size_t L = (size_t)c.prefixLength;
  if (L && length > L && memcmp(full, c.path, L) == 0 && Arc_IsSeparator(full[L])) {
    int32_t slot = Arc_OpenSlot(c.slot, c.path);
    if (slot < 0 || length - (L + 1) >= ARCHIVE_PATH_SIZE) {
      if (slot >= 0) ReleaseArchive(slot);
      return -1;
    }
    c.slot = slot;
    *archiveIndex = slot;
    Arc_SetInner(innerPath, full + L + 1);
    return 0;
  }

  size_t i = 0;
  if (Arc_IsSeparator(full[0])) i = Arc_IsSeparator(full[1]) ? 2 : 1; /* network or Unix root */
  while (i < length) {
    size_t start = i;
    while (i < length && !Arc_IsSeparator(full[i])) {
      if (IsShiftJisLeadByte((unsigned char)full[i]) && i + 1 < length) i++;
      i++;
    }
    if (i == start || i >= length) return -1; /* empty component, or the file name */
    char candidate[ARCHIVE_PATH_SIZE];
    if (i + 4 >= sizeof(candidate)) return -1;
    memcpy(candidate, full, i);
    memcpy(candidate + i, ".ZPK", 5);
    int32_t slot = Arc_OpenSlot(-1, candidate);
    if (slot >= 0) {
      if (length - (i + 1) >= ARCHIVE_PATH_SIZE) {
        ReleaseArchive(slot);
        return -1;
      }
      snprintf(c.path, sizeof(c.path), "%s", candidate);
      c.prefixLength = (int32_t)i;
      c.slot = slot;
      *archiveIndex = slot;
      Arc_SetInner(innerPath, full + i + 1);
      return 0;
    }
    i++;
  }
  return -1;
}

void ReleaseArchive(int32_t index) {
  if (index < 0 || index >= ARCHIVE_SLOTS || !sArchives.slots[index]) return;
  if (sArchives.slots[index]->references > 0) sArchives.slots[index]->references--;
}

int32_t CloseUnusedArchives(void) {
  for (int32_t i = 0; i < ARCHIVE_SLOTS; i++) {
    ArchiveSlot *s = sArchives.slots[i];
    if (!s || s->references > 0) continue;
    Arc_Close(&s->archive);
    TrackedFree(s);
    sArchives.slots[i] = NULL;
    sArchives.used--;
  }
  return 0;
}

void ClearArchiveState(void) { memset(&sArchives, 0, sizeof(sArchives)); }

int32_t GetArchiveReferenceCount(int32_t index) {
  if (index < 0 || index >= ARCHIVE_SLOTS || !sArchives.slots[index]) return -1;
  return sArchives.slots[index]->references;
}

int32_t CountOpenArchives(void) { return sArchives.used; }

/* ---- streams ---- */

int32_t OpenArchiveStream(ZpkFileStream *s, int32_t archive, const char *innerPath) {
  memset(s, 0, sizeof(*s));
  ZpkArchive *a = Arc_Get(archive);
  if (!a) return -1;
  const unsigned char *e = Arc_FindFile(a, innerPath);
  if (!e) return -1;
  s->archive = archive;
  s->dataOffset = ZpkU32(e + ZPK_E_DATA);
  s->dataSize = ZpkU32(e + ZPK_E_SIZE);
  s->packedSize = a->version >= 2 ? ZpkU32(e + ZPK_E_PACKED) : ZPK_STORED;
  uint64_t start = (uint64_t)a->dataStart + s->dataOffset;
  uint32_t stored = s->packedSize == ZPK_STORED ? s->dataSize : s->packedSize;
  if (start + stored > a->fileSize) return -1;
  if (s->packedSize == ZPK_STORED) return 0;

  /* Compressed: expand the whole file now, so reads are plain copies. */
  if (s->dataSize > 0x7FFFFFFF || s->packedSize > 0x7FFFFFFF ||
      s->packedSize < ZPK_BLOCK_HEADER_SIZE ||
      (uint64_t)s->dataSize > (uint64_t)s->packedSize * ARC_MAX_EXPANSION)
    return -1;
  unsigned char *packed =
      (unsigned char *)TrackedAlloc((int32_t)s->packedSize, "archive", __LINE__);
  s->data = (unsigned char *)TrackedAlloc((int32_t)s->dataSize, "archive", __LINE__);
  int32_t r = packed && s->data && Arc_ReadAt(a, (uint32_t)start, packed, s->packedSize) == 0
                  ? DecompressArchiveBlock(packed, s->packedSize, s->data, s->dataSize)
                  : -1;
  if (packed) TrackedFree(packed);
  if (r != 0) {
    if (s->data) TrackedFree(s->data);
    s->data = NULL;
    return -1;
  }
  return 0;
}

int32_t CloseArchiveStream(ZpkFileStream *s) {
  if (s->data) TrackedFree(s->data);
  memset(s, 0, sizeof(*s));
  return 0;
}

int32_t TellArchiveStream(ZpkFileStream *s) { return (int32_t)s->position; }

int32_t SeekArchiveStream(ZpkFileStream *s, int32_t offset, int32_t origin) {
  int64_t base = origin == 1 ? (int64_t)s->position : origin == 2 ? (int64_t)s->dataSize : 0;
  int64_t p = base + offset;
  s->position = p < 0 ? 0 : p > (int64_t)s->dataSize ? s->dataSize : (uint32_t)p;
  s->endFlag = 0;
  return 0;
}

int32_t ReadArchiveStream(ZpkFileStream *s, void *destination, uint32_t n) {
  if (s->endFlag) return 0;
  if (s->position >= s->dataSize) {
    s->endFlag = 1;
    return 0;
  }
  uint32_t left = s->dataSize - s->position;
  if (n > left) n = left;
  if (s->data) {
    memcpy(destination, s->data + s->position, n);
  } else {
    ZpkArchive *a = Arc_Get(s->archive);
    if (!a) return -1;
    uint32_t at = a->dataStart + s->dataOffset + s->position;
    if (Arc_ReadAt(a, at, destination, n) != 0)
      return WriteLog("ＺＰＫファイルからの読み込みに失敗しました\n");
  }
  s->position += n;
  s->endFlag = 0;
  return (int32_t)n;
}

int32_t IsArchiveStreamAtEnd(ZpkFileStream *s) { return s->endFlag ? -1 : 0; }
int32_t IsArchiveStreamIdle(ZpkFileStream *) { return 1; }

/* ---- listings ---- */

int32_t MatchWildcard(const char *pattern, const char *name) {
  const unsigned char *p = (const unsigned char *)pattern, *n = (const unsigned char *)name;
  while (*p) {
    if (!*n) return 0; /* the name ended first, even before a `*` */
    if (*p == '*') {
      while (*p == '*') p++;
      if (!*p) return 1;
      /* skip to the first occurrence of the pattern's next byte and take it */
      while (*n && *n != *p) n++;
      if (!*n) return 0;
      if (IsShiftJisLeadByte(*p) && p[1]) {
        if (n[1] != p[1]) return 0;
        p += 2;
        n += 2;
      } else {
        p++;
        n++;
      }
      continue;
    }
    if (IsShiftJisLeadByte(*p) && p[1]) {
      if (n[0] != p[0] || n[1] != p[1]) return 0;
      p += 2;
      n += 2;
      continue;
    }
    if (*p != '?' && *p != *n) return 0;
    p++;
    n++;
  }
  return *n == 0;
}

static void Arc_UpperAscii(char *s) {
  for (; *s; s++) {
    if (IsShiftJisLeadByte((unsigned char)*s) && s[1]) {
      s++;
    } else if (*s >= 'a' && *s <= 'z') {
      *s = (char)(*s - 'a' + 'A');
    }
  }
}

static void Arc_FillInfo(const unsigned char *e, const char *written, FileEntryInfo *info) {
  memset(info, 0, sizeof(*info));
  snprintf(info->Name, sizeof(info->Name), "%s", written);
  info->DirFlag = (ZpkU32(e + ZPK_E_ATTRIBUTES) & ZPK_ATTRIBUTE_DIRECTORY) ? 1 : 0;
  info->Size = ZpkU32(e + ZPK_E_SIZE);
  info->SizeH = 0;
  Sys_FileTimeToDateTime(ZpkU64(e + ZPK_E_CREATION), &info->CreationTime);
  Sys_FileTimeToDateTime(ZpkU64(e + ZPK_E_WRITE), &info->LastWriteTime);
}

int32_t NextArchiveListing(ZpkListing *l, FileEntryInfo *info) {
  ZpkArchive *a = Arc_Get(l->archive);
  Arc_Directory d;
  if (!a || Arc_ReadDirectory(a, l->directory, &d) != 0) return -1;
  int32_t dots = l->directory == 0 ? 1 : 2; /* "." and, below the root, ".." */
  for (int64_t i = l->index; i < (int64_t)dots + d.count; i++) {
    if (i < dots) {
      const char *dot = i == 0 ? "." : "..";
      if (!MatchWildcard(l->pattern, dot)) continue;
      if (info) {
        memset(info, 0, sizeof(*info));
        strcpy(info->Name, dot);
        info->DirFlag = 1;
      }
      l->index = (int32_t)i + 1;
      return 0;
    }
    const unsigned char *e = Arc_Entry(a, d, (uint32_t)(i - dots)), *search;
    uint32_t words;
    uint16_t sum;
    const char *written;
    if (Arc_Name(a, e, &search, &words, &sum, &written) != 0) continue;
    char name[sizeof(ZpkSearchName::bytes) + 1];
    size_t n = (size_t)words * 4 < sizeof(name) - 1 ? (size_t)words * 4 : sizeof(name) - 1;
    memcpy(name, search, n);
    name[n] = 0;
    if (!MatchWildcard(l->pattern, name)) continue;
    if (info) Arc_FillInfo(e, written, info);
    l->index = (int32_t)i + 1;
    return 0;
  }
  l->index = dots + (int32_t)d.count;
  return -1;
}

ZpkListing *StartArchiveListing(int32_t archive, const char *pattern, FileEntryInfo *info) {
  ZpkArchive *a = Arc_Get(archive);
  if (!a || strlen(pattern) >= ARCHIVE_PATH_SIZE) return NULL;
  char folder[ARCHIVE_PATH_SIZE];
  snprintf(folder, sizeof(folder), "%s", pattern);
  /* split at the last `\`, `/` or `:`, stepping over Shift-JIS pairs */
  int64_t cut = -1;
  for (size_t i = 0; folder[i]; i++) {
    if (IsShiftJisLeadByte((unsigned char)folder[i]) && folder[i + 1]) {
      i++;
    } else if (folder[i] == '\\' || folder[i] == '/' || folder[i] == ':') {
      if (folder[i] == '/') folder[i] = '\\';
      cut = (int64_t)i;
    }
  }
  ZpkListing *l = (ZpkListing *)TrackedAllocZeroed(sizeof(ZpkListing), "archive", __LINE__);
  if (!l) return NULL;
  l->archive = archive;
  /* the pattern starts after the cut, or at the start when there is none */
  snprintf(l->pattern, sizeof(l->pattern), "%s", folder + (size_t)(cut + 1));
  Arc_UpperAscii(l->pattern);
  if (cut >= 0) {
    folder[cut + 1] = 0;
    Arc_UpperAscii(folder);
    const char *rest;
    int64_t directory = Arc_WalkFolders(a, folder, &rest);
    a->currentDirectory = 0;
    if (directory < 0) {
      TrackedFree(l);
      return NULL;
    }
    l->directory = (uint32_t)directory;
  }
  if (NextArchiveListing(l, info) != 0) {
    TrackedFree(l);
    return NULL;
  }
  return l;
}

void FreeArchiveListing(ZpkListing *l) {
  if (l) TrackedFree(l);
}
