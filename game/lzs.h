/*
 * lzs.h - the game's compressed music files: a 12-byte header (expanded
 * size, file size, escape byte; little-endian uint32 each) and a stream of
 * literal bytes and escape-introduced back-references.
 */
#ifndef PIMORAKU_LZS_H
#define PIMORAKU_LZS_H

#include <stddef.h>
#include <stdint.h>

enum { LZS_HEADER_SIZE = 12 };

struct LzsHeader {
  uint32_t expandedSize;
  uint32_t fileSize; /* header included */
  uint32_t escape;
};

/* Reads the header of a file image; -1 when the image is shorter than it. */
int ReadLzsHeader(const unsigned char *image, size_t imageSize, LzsHeader *out);

/* Expands the token stream of a complete file image into expanded, which
 * holds expandedSize bytes. Returns 0, or -1 for a damaged stream: a token
 * cut off by the end of the image, output beyond expandedSize, or a
 * back-reference before the start of the output. A reference longer than its
 * distance repeats the pattern, as a byte-by-byte copy does. */
int ExpandLzs(const unsigned char *image, size_t imageSize, unsigned char *expanded,
              size_t expandedSize);

#endif
