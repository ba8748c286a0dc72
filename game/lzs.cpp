/*
 * lzs.cpp - expanding the game's LZS music files.
 *
 * Token stream, E the escape byte: b (b != E) is a literal; E E is the
 * literal E; E d n copies n bytes from distance d back (d - 1 when d > E,
 * since d never takes the value E). Every token is checked against both
 * blocks before it is carried out.
 *
 * Speed: runs of literals (most of a text) are found eight bytes at a time
 * with a word-wide search for the escape byte and moved as whole words;
 * references move eight bytes at a time when their distance allows it.
 * Where the output block has room, a word is stored whole even when only
 * part of it is output yet: the next tokens write over the rest, so writes
 * stay inside the block, but a stream that ends before the expanded size
 * may leave such bytes behind its end.
 */
#include "lzs.h"

#include <string.h>

static uint32_t Lzs_ReadU32(const unsigned char *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int ReadLzsHeader(const unsigned char *image, size_t imageSize, LzsHeader *out) {
  if (imageSize < LZS_HEADER_SIZE) return -1;
  out->expandedSize = Lzs_ReadU32(image);
  out->fileSize = Lzs_ReadU32(image + 4);
  out->escape = Lzs_ReadU32(image + 8);
  return 0;
}

/* How many of the eight stream bytes at p come before the first escape
 * (escapes: the escape byte in every byte of a word); 8 when none is one.
 * A byte equal to the escape becomes zero after the XOR; the lowest flagged
 * byte of the zero-byte test is always a real zero. */
static size_t Lzs_LiteralsInGroup(const unsigned char *p, uint64_t escapes) {
  uint64_t v;
  memcpy(&v, p, 8);
  uint64_t x = v ^ escapes;
  uint64_t zero = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
  if (!zero) return 8;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return (size_t)(__builtin_clzll(zero) >> 3);
#else
  return (size_t)(__builtin_ctzll(zero) >> 3);
#endif
}

int ExpandLzs(const unsigned char *image, size_t imageSize, unsigned char *expanded,
              size_t expandedSize) {
  LzsHeader h;
  if (ReadLzsHeader(image, imageSize, &h) < 0) return -1;
  if (h.escape > 255) return -1;
  if (h.fileSize <= LZS_HEADER_SIZE) return 0;
  /* The header bounds the stream; the image must actually hold it. */
  if (h.fileSize > imageSize) return -1;
  const unsigned char *s = image + LZS_HEADER_SIZE;
  size_t limit = h.fileSize - LZS_HEADER_SIZE, in = 0, out = 0;
  const unsigned char e = (unsigned char)h.escape;
  const uint64_t escapes = 0x0101010101010101ull * e;
  while (in < limit) {
    /* Literals, a word at a time while both blocks hold a whole word. */
    while (limit - in >= 8 && expandedSize - out >= 8) {
      size_t k = Lzs_LiteralsInGroup(s + in, escapes);
      if (k == 8) {
        memcpy(expanded + out, s + in, 8);
        in += 8, out += 8;
        continue;
      }
      memcpy(expanded + out, s + in, 8); /* the escape and what follows get overwritten */
      in += k, out += k;
      break;
    }
    if (in >= limit) break;
    unsigned char b = s[in];
    if (b != e) {
      if (out >= expandedSize) return -1;
      expanded[out++] = b;
      in += 1;
      continue;
    }
    if (limit - in < 2) return -1;
    unsigned char c = s[in + 1];
    if (c == e) {
      if (out >= expandedSize) return -1;
      expanded[out++] = e;
      in += 2;
      continue;
    }
    if (limit - in < 3) return -1;
    size_t distance = c < e ? c : (size_t)c - 1;
    size_t n = s[in + 2];
    in += 3;
    if (n == 0) continue;
    if (distance == 0 || distance > out || n > expandedSize - out) return -1;
    unsigned char *dst = expanded + out;
    const unsigned char *src = dst - distance;
    /* Eight bytes at a time when each word's source is already written
     * (distance 8 or more): the same bytes as a byte-by-byte copy. */
    size_t i = 0;
    if (distance >= 8) {
      if (expandedSize - out >= ((n + 7) & ~(size_t)7)) { /* whole words, the last one partly */
        for (; i < n; i += 8) memcpy(dst + i, src + i, 8);
        out += n;
        continue;
      }
      for (; i + 8 <= n; i += 8) memcpy(dst + i, src + i, 8);
    }
    for (; i < n; i++) dst[i] = src[i];
    out += n;
  }
  return 0;
}
