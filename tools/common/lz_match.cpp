/*
 * lz_match.cpp - hash-chain match search shared by the zpk and lzs packers.
 */
#include "lz_match.h"

#include <string.h>

// Finds earlier copies of the bytes at a position by following chains of positions whose first
// four bytes hash alike. LzStart empties the chains and keeps only a pointer to the data, which
// must outlive the matcher. The caller then alternates LzInsertUpTo(pos) and LzFind(pos), so that
// every candidate lies before pos.
static uint32_t Lz_Hash(const unsigned char *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return (v * 2654435761u) >> (32 - LZ_HASH_BITS);
}

void LzStart(LzMatcher *m, const unsigned char *data, size_t size, size_t maxDistance,
             size_t maxLength, int allowOverlap) {
  m->data = data;
  m->size = size;
  m->maxDistance = maxDistance;
  m->maxLength = maxLength;
  m->allowOverlap = allowOverlap;
  m->head.assign((size_t)1 << LZ_HASH_BITS, -1);
  m->prev.assign(size, -1);
  m->inserted = 0;
}

void LzInsertUpTo(LzMatcher *m, size_t upTo) {
  // A hash reads four bytes, so the last position that can be inserted is size - 4: with size 10,
  // position 6.
  if (upTo + 4 > m->size) upTo = m->size >= 4 ? m->size - 3 : 0;
  for (size_t i = m->inserted; i < upTo; i++) {
    uint32_t h = Lz_Hash(m->data + i);
    m->prev[i] = m->head[h];
    m->head[h] = (int32_t)i;
  }
  if (upTo > m->inserted) m->inserted = upTo;
}

LzMatch LzFind(LzMatcher *m, size_t pos) {
  LzMatch best = {0, 0};
  if (pos + 4 > m->size) return best;
  const unsigned char *cur = m->data + pos;
  size_t limit = m->size - pos;
  if (limit > m->maxLength) limit = m->maxLength;
  int32_t cand = m->head[Lz_Hash(cur)];
  for (int depth = 0; cand >= 0 && depth < LZ_CHAIN_DEPTH; depth++, cand = m->prev[(size_t)cand]) {
    size_t distance = pos - (size_t)cand;
    // Chains run from newest to oldest, so the remaining candidates are farther still.
    if (distance > m->maxDistance) break;
    size_t max = limit;
    // Without overlap, a candidate at distance 5 can give 5 bytes at most.
    if (!m->allowOverlap && max > distance) max = distance;
    if (max < 4 || max <= best.length) continue;
    const unsigned char *c = m->data + cand;
    if (c[best.length] != cur[best.length]) continue; /* cannot beat the best */
    size_t n = 0;
    while (n < max && c[n] == cur[n]) n++;
    if (n >= 4 && n > best.length) {
      best.length = n;
      best.distance = distance;
      if (n == limit) break;
    }
  }
  return best;
}
