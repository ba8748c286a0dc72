/*
 * zpk_format.cpp - the scramble rule, name normalization and block expansion
 * of ZPK archives. The packing tool links the same code, so the key it
 * writes with is by construction the key the reader reads with.
 *
 * Compressed stream, K the key byte: a byte other than K is a literal; K K
 * is the literal K; K c starts a copy: c above K is lowered by one, the
 * length is (c >> 3) + 4, plus (next byte << 5) when bit 2 of c is set, and
 * the low two bits of c give the number of distance bytes that follow (1, 2
 * or 3, little-endian); the copy starts distance + 1 bytes back and may
 * overlap what it writes. Form 3 has no distance and is rejected.
 */
#include "zpk_format.h"

#include <string.h>

#include "../core/log.h"

/* The scramble rule: filler byte, fallback key byte, and per position a
 * left rotation followed by an XOR (0xFF being an inversion). */
static const unsigned char ZPK_FILLER = 0xA5;
static const unsigned char ZPK_FALLBACK_BYTE = 0x6E;
static const struct {
  unsigned char rotate, mask;
} ZPK_KEY_OPS[ZPK_KEY_SIZE] = {
    {0, 0xFF}, {0, 0x3C}, {3, 0x00}, {5, 0xFF}, {0, 0x96}, {1, 0x5A},
    {2, 0x00}, {7, 0xFF}, {0, 0xC3}, {4, 0x21}, {6, 0x00}, {2, 0xE7},
};

void DeriveArchiveKey(const char *keyString, unsigned char key[ZPK_KEY_SIZE]) {
  size_t n = keyString ? strlen(keyString) : 0;
  for (int i = 0; i < ZPK_KEY_SIZE; i++) {
    unsigned char b = n ? (unsigned char)keyString[i % n] : ZPK_FILLER;
    unsigned r = ZPK_KEY_OPS[i].rotate;
    if (r) b = (unsigned char)(b << r | b >> (8 - r));
    key[i] = (unsigned char)(b ^ ZPK_KEY_OPS[i].mask);
  }
}

void GetFallbackArchiveKey(unsigned char key[ZPK_KEY_SIZE]) {
  memset(key, ZPK_FALLBACK_BYTE, ZPK_KEY_SIZE);
}

void ScrambleArchiveBytes(const unsigned char key[ZPK_KEY_SIZE], uint32_t fileOffset, void *bytes,
                          uint32_t size) {
  unsigned char *p = (unsigned char *)bytes;
  uint32_t k = fileOffset % ZPK_KEY_SIZE;
  for (uint32_t i = 0; i < size; i++) {
    p[i] ^= key[k];
    if (++k == ZPK_KEY_SIZE) k = 0;
  }
}

int32_t NormalizeArchiveName(const char *text, ZpkSearchName *out) {
  memset(out, 0, sizeof(*out));
  const unsigned char *s = (const unsigned char *)text;
  uint32_t n = 0, sum = 0;
  while (*s && *s != '\\') {
    int pair = IsShiftJisLeadByte(*s) && s[1];
    if (n + 1 + pair > ZPK_NAME_MAX) return -1;
    unsigned char c = *s++;
    if (!pair && c >= 'a' && c <= 'z') c = (unsigned char)(c - 'a' + 'A');
    out->bytes[n++] = c;
    sum += c;
    if (pair) {
      out->bytes[n++] = *s;
      sum += *s++;
    }
  }
  out->words = (uint16_t)(n / 4 + 1);
  out->checkSum = (uint16_t)sum;
  return 0;
}

int32_t DecompressArchiveBlock(const unsigned char *block, uint32_t blockSize, unsigned char *out,
                               uint32_t outSize) {
  if (blockSize < ZPK_BLOCK_HEADER_SIZE) return -1;
  uint32_t size = ZpkU32(block), total = ZpkU32(block + 4);
  if (size != outSize || total < ZPK_BLOCK_HEADER_SIZE || total > blockSize) return -1;
  const unsigned char key = block[8];
  const unsigned char *in = block + ZPK_BLOCK_HEADER_SIZE, *end = block + total;
  unsigned char *o = out, *oend = out + outSize;
  while (in < end) {
    /* a run of literals up to the next key byte */
    const unsigned char *k = (const unsigned char *)memchr(in, key, (size_t)(end - in));
    size_t run = (size_t)((k ? k : end) - in);
    if (run) {
      if (run > (size_t)(oend - o)) return -1;
      memcpy(o, in, run);
      o += run;
      in += run;
      continue;
    }
    if (end - in < 2) return -1;
    unsigned c = in[1];
    if (c == key) {
      if (o == oend) return -1;
      *o++ = key;
      in += 2;
      continue;
    }
    if (c > key) c--;
    in += 2;
    uint32_t length = c >> 3;
    if (c & 4) {
      if (in == end) return -1;
      length |= (uint32_t)*in++ << 5;
    }
    length += ZPK_MIN_MATCH;
    unsigned form = c & 3;
    if (form == 3 || (size_t)(end - in) < form + 1) return -1;
    uint32_t distance = in[0];
    if (form >= 1) distance |= (uint32_t)in[1] << 8;
    if (form == 2) distance |= (uint32_t)in[2] << 16;
    in += form + 1;
    distance += 1;
    if (distance > (size_t)(o - out) || length > (size_t)(oend - o)) return -1;
    const unsigned char *src = o - distance;
    if (distance >= length) {
      memcpy(o, src, length);
    } else {
      for (uint32_t i = 0; i < length; i++) o[i] = src[i];
    }
    o += length;
  }
  return o == oend ? 0 : -1;
}
