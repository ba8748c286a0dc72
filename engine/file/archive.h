/*
 * archive.h - reading files packed in ZPK archives.
 *
 * A folder may be shipped as an archive named after it with the extension
 * ZPK, beside where the folder would be. The input-file layer asks
 * FindArchiveForPath for every path it opens; a path below such a folder is
 * then read from the archive, as a stream with tell, seek, read and end
 * operations like a disk file.
 */
#ifndef ZEMLO_FILE_ARCHIVE_H
#define ZEMLO_FILE_ARCHIVE_H

#include <stdint.h>

#include "input_file.h"

enum {
  ARCHIVE_SLOTS = 512,
  ARCHIVE_PATH_SIZE = 256,
};

/* A file inside an archive, open for reading. */
struct ZpkFileStream {
  int32_t archive;     /* slot in the archive table */
  uint32_t dataOffset; /* from the start of the data area */
  uint32_t dataSize;
  uint32_t packedSize; /* 0xFFFFFFFF: stored */
  unsigned char *data; /* the decompressed bytes of a compressed file */
  int32_t endFlag;
  uint32_t position;
};

struct ZpkListing;

/* -1 when the path lies in no archive; else 0 with the archive's slot and
 * the path inside it (ARCHIVE_PATH_SIZE bytes), one reference taken. */
int32_t FindArchiveForPath(const char *path, int32_t *archiveIndex, char *innerPath);
/* Drops one reference (never below 0); the archive stays open. */
void ReleaseArchive(int32_t archiveIndex);
/* Closes every archive no one refers to. */
int32_t CloseUnusedArchives(void);
/* Forgets every archive (engine start): slots, count and lookup cache. */
void ClearArchiveState(void);
/* Reference count of a slot, -1 when it is empty (tests and reports). */
int32_t GetArchiveReferenceCount(int32_t archiveIndex);
int32_t CountOpenArchives(void);

int32_t OpenArchiveStream(ZpkFileStream *stream, int32_t archive, const char *innerPath);
int32_t CloseArchiveStream(ZpkFileStream *stream);
int32_t TellArchiveStream(ZpkFileStream *stream);
int32_t SeekArchiveStream(ZpkFileStream *stream, int32_t offset, int32_t origin);
int32_t ReadArchiveStream(ZpkFileStream *stream, void *destination, uint32_t size);
int32_t IsArchiveStreamAtEnd(ZpkFileStream *stream);
int32_t IsArchiveStreamIdle(ZpkFileStream *stream);

/* Listing of a folder inside an archive; null when nothing matches. */
ZpkListing *StartArchiveListing(int32_t archive, const char *pattern, FileEntryInfo *info);
int32_t NextArchiveListing(ZpkListing *listing, FileEntryInfo *info);
void FreeArchiveListing(ZpkListing *listing);

/* Wildcard match of upper-case texts: `?` one byte, `*` a run (no
 * backtracking), Shift-JIS pairs as units. 1 when it matches. */
int32_t MatchWildcard(const char *pattern, const char *name);

#endif
