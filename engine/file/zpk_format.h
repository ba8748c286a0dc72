/*
 * zpk_format.h - the ZPK archive format, shared by the reader and the packer.
 *
 * Layout (little-endian; every byte of the file XORed with a 12-byte key by
 * its file offset): a 24-byte header, the data area, and an information
 * block holding the name table, the file table (40-byte entries before
 * version 2, 44 from it) and the directory table (16-byte records, the root
 * first). A compressed file's stored data is a block: decompressed size,
 * block size (these 9 header bytes included), key byte, then the stream.
 */
#ifndef ZEMLO_FILE_ZPK_FORMAT_H
#define ZEMLO_FILE_ZPK_FORMAT_H

#include <stdint.h>

enum {
  ZPK_KEY_SIZE = 12,
  ZPK_HEADER_SIZE = 24,
  ZPK_VERSION_MAX = 3,
  ZPK_ENTRY_SIZE_OLD = 40, /* versions 0 and 1 */
  ZPK_ENTRY_SIZE = 44,     /* version 2 and later: with the stored size */
  ZPK_DIRECTORY_SIZE = 16,
  ZPK_BLOCK_HEADER_SIZE = 9,
  ZPK_ATTRIBUTE_DIRECTORY = 0x10,
  ZPK_NAME_MAX = 255, /* bytes of one normalized name, terminator excluded */
  ZPK_MIN_MATCH = 4,
  ZPK_MAX_MATCH = 4 + 31 + (255 << 5), /* length field: 5 bits, 8 more in the extra byte */
  ZPK_MAX_DISTANCE = 1 << 24,          /* three distance bytes */
};

static const uint32_t ZPK_STORED = 0xFFFFFFFFu; /* stored size of an uncompressed file */
static const uint32_t ZPK_NO_PARENT = 0xFFFFFFFFu;

/* Offsets of the header fields. */
enum {
  ZPK_H_MAGIC = 0,
  ZPK_H_VERSION = 2,
  ZPK_H_INFO_SIZE = 4,
  ZPK_H_DATA_START = 8,
  ZPK_H_INFO_OFFSET = 12,
  ZPK_H_FILE_TABLE = 16,
  ZPK_H_DIRECTORY_TABLE = 20,
};
/* Offsets of the file entry fields. */
enum {
  ZPK_E_NAME = 0,
  ZPK_E_ATTRIBUTES = 4,
  ZPK_E_CREATION = 8,
  ZPK_E_ACCESS = 16,
  ZPK_E_WRITE = 24,
  ZPK_E_DATA = 32,
  ZPK_E_SIZE = 36,
  ZPK_E_PACKED = 40,
};
/* Offsets of the directory record fields. */
enum { ZPK_D_SELF = 0, ZPK_D_PARENT = 4, ZPK_D_COUNT = 8, ZPK_D_FIRST = 12 };

/* The key in use when no key string is set (null or empty): a filler byte
 * changed by one fixed operation per position. */
void DeriveArchiveKey(const char *keyString, unsigned char key[ZPK_KEY_SIZE]);
/* The second key tried when the header does not unscramble to "ZP". */
void GetFallbackArchiveKey(unsigned char key[ZPK_KEY_SIZE]);
/* XORs bytes that sit at fileOffset in the archive (in place; its own inverse). */
void ScrambleArchiveBytes(const unsigned char key[ZPK_KEY_SIZE], uint32_t fileOffset, void *bytes,
                          uint32_t size);

/* A name normalized for comparison: upper-case ASCII, up to the end or the
 * first `\`, zero-padded to whole 4-byte words. */
struct ZpkSearchName {
  uint16_t words;
  uint16_t checkSum;
  unsigned char bytes[(ZPK_NAME_MAX / 4 + 1) * 4];
};
/* 0, or -1 when the name is longer than ZPK_NAME_MAX bytes. */
int32_t NormalizeArchiveName(const char *text, ZpkSearchName *out);

/* Expands a compressed block of blockSize bytes into out (outSize bytes,
 * which must equal the block's decompressed size). 0, or -1 when the block
 * is damaged: sizes that disagree, a token cut off, a copy reaching before
 * the output or past its end, distance form 3, or output left unfilled. */
int32_t DecompressArchiveBlock(const unsigned char *block, uint32_t blockSize, unsigned char *out,
                               uint32_t outSize);

static inline uint16_t ZpkU16(const unsigned char *p) { return (uint16_t)(p[0] | p[1] << 8); }
static inline uint32_t ZpkU32(const unsigned char *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static inline uint64_t ZpkU64(const unsigned char *p) {
  return (uint64_t)ZpkU32(p) | (uint64_t)ZpkU32(p + 4) << 32;
}

#endif
