/*
 * image_reader.h - small helpers the decoders share: exact reads from a
 * ByteSource, little-endian fields, checked size arithmetic and block
 * allocation.
 */
#ifndef ZEMLO_GRAPHICS_IMAGE_READER_H
#define ZEMLO_GRAPHICS_IMAGE_READER_H

#include <stdint.h>
#include <string.h>

#include "../core/memory.h"
#include "image.h"

/* Reads exactly n bytes: 0, or -1 when fewer are there. */
static inline int Img_Read(const ByteSource *s, void *buffer, int32_t n) {
  if (n == 0) return 0;
  return s->ops->Read(buffer, 1, n, s->handle) == n ? 0 : -1;
}

static inline int Img_Seek(const ByteSource *s, int32_t offset, int32_t origin) {
  return s->ops->Seek(s->handle, offset, origin);
}

static inline int32_t Img_Tell(const ByteSource *s) { return s->ops->Tell(s->handle); }

/* Bytes from the current position to the end; the position is kept. */
static inline int32_t Img_Remaining(const ByteSource *s) {
  int32_t here = Img_Tell(s);
  Img_Seek(s, 0, 2);
  int32_t end = Img_Tell(s);
  Img_Seek(s, here, 0);
  return end > here ? end - here : 0;
}

static inline uint16_t Img_U16(const unsigned char *p) { return (uint16_t)(p[0] | p[1] << 8); }
static inline uint32_t Img_U32(const unsigned char *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/* a * b as a block size: -1 when it is negative or above IMAGE_MAX_BYTES. */
static inline int32_t Img_Size(int64_t a, int64_t b) {
  if (a < 0 || b < 0) return -1;
  if (a != 0 && b > (int64_t)IMAGE_MAX_BYTES / a) return -1;
  return (int32_t)(a * b);
}

/* Blocks are never of size 0, so a null result always means failure. */
#define Img_Alloc(size) TrackedAlloc((size) > 0 ? (size) : 1, __FILE__, __LINE__)
#define Img_AllocZeroed(size) TrackedAllocZeroed((size) > 0 ? (size) : 1, __FILE__, __LINE__)

/* Hands a finished block to the image. */
static inline void Img_Finish(GraphImage *image, const ColorFormat *format, int32_t width,
                              int32_t height, int32_t pitch, void *pixels) {
  memcpy(&image->Format, format, sizeof(ColorFormat));
  image->Width = width;
  image->Height = height;
  image->Pitch = pitch;
  image->Pixels = pixels;
}

#endif
