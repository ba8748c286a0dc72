/*
 * lz_match.h - longest-match search for the packing tools' LZ encoders.
 *
 * Hash chains over 4-byte prefixes: head[] holds the newest position of
 * each hash, prev[] links every position to the previous one with the same
 * hash. A search walks at most LZ_CHAIN_DEPTH links inside the window, so
 * long repetitive inputs stay linear.
 */
#ifndef ZEMLO_TOOLS_LZ_MATCH_H
#define ZEMLO_TOOLS_LZ_MATCH_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

enum { LZ_HASH_BITS = 16, LZ_CHAIN_DEPTH = 48 };

struct LzMatcher {
  const unsigned char *data;
  size_t size;
  size_t maxDistance;
  size_t maxLength;
  int allowOverlap; /* 0: a match never reaches into the bytes it produces */
  std::vector<int32_t> head, prev;
  size_t inserted; /* positions below this are in the chains */
};

struct LzMatch {
  size_t length; /* 0: none of at least 4 bytes */
  size_t distance;
};

void LzStart(LzMatcher *m, const unsigned char *data, size_t size, size_t maxDistance,
             size_t maxLength, int allowOverlap);
/* Adds every position below `upTo` to the chains. */
void LzInsertUpTo(LzMatcher *m, size_t upTo);
/* The longest match for the bytes at pos among the positions inserted. */
LzMatch LzFind(LzMatcher *m, size_t pos);

#endif
