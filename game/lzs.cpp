/*
 * lzs.cpp - expanding the game's LZS music files.
 *
 * Token stream, E the escape byte: b (b != E) is a literal; E E is the
 * literal E; E d n copies n bytes from distance d back (d - 1 when d > E,
 * since d never takes the value E). Every token is checked against both
 * blocks before it is carried out.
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
  while (in < limit) {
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
    if (n <= distance) {
      memcpy(dst, src, n);
    } else {
      for (size_t i = 0; i < n; i++) dst[i] = src[i];
    }
    out += n;
  }
  return 0;
}
