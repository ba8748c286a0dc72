/*
 * memory_source.cpp - the ByteSource operations over a block of memory.
 */
#include <string.h>

#include "../core/memory.h"
#include "byte_source.h"

// Serves a caller's memory block through the same operations as a file. The block is referenced,
// not copied, so it must outlive the source. Reads and seeks share one position, kept between 0
// and size, and an end flag that is raised only by a read starting at the end. A negative size
// counts as empty.
MemorySource *OpenMemorySource(const void *data, int32_t size) {
  if (!data && size > 0) return NULL; /* bytes promised, none given */
  MemorySource *s = (MemorySource *)TrackedAllocZeroed(sizeof(MemorySource), "", 0);
  if (!s) return NULL;
  s->data = (const unsigned char *)data;
  s->size = size < 0 ? 0 : size;
  return s;
}

int32_t CloseMemorySource(MemorySource *source) {
  TrackedFree(source);
  return 0;
}

static int32_t Mem_Tell(void *h) { return ((MemorySource *)h)->position; }

static int32_t Mem_Seek(void *h, int32_t offset, int32_t origin) {
  MemorySource *s = (MemorySource *)h;
  int64_t base = origin == 1 ? s->position : origin == 2 ? s->size : 0;
  int64_t p = base + offset;
  // Out-of-range targets are clamped, not refused: with size 10, 5 past the end gives 10 and 20
  // before it gives 0.
  s->position = p < 0 ? 0 : p > s->size ? s->size : (int32_t)p;
  s->endFlag = 0;
  return 0;
}

/* Whole elements are copied; when less than one element is left, the rest
 * is copied and counted as one. */
static int32_t Mem_Read(void *destination, int32_t elementSize, int32_t elementCount, void *h) {
  MemorySource *s = (MemorySource *)h;
  if (s->position == s->size) {
    s->endFlag = 1;
    return 0;
  }
  if (elementSize <= 0 || elementCount <= 0) return 0;
  int32_t left = s->size - s->position;
  int32_t count = elementCount;
  // With 10 bytes left, 3 elements of 4 become 2; the next read copies the last 2 bytes and
  // returns 1.
  if ((int64_t)elementSize * elementCount > left) count = left / elementSize;
  if (count != 0) {
    int32_t bytes = elementSize * count;
    memcpy(destination, s->data + s->position, (size_t)bytes);
    s->position += bytes;
    s->endFlag = 0;
    return count;
  }
  // left is smaller than one element here, so it fits the destination.
  memcpy(destination, s->data + s->position, (size_t)left);
  s->position = s->size;
  s->endFlag = 0;
  return 1;
}

static int32_t Mem_AtEnd(void *h) { return ((MemorySource *)h)->endFlag; }
static int32_t Mem_IsIdle(void *) { return 1; }
static int32_t Mem_Close(void *h) { return CloseMemorySource((MemorySource *)h); }

static const ByteSourceOps sMemoryOps = {Mem_Tell,  Mem_Seek,   Mem_Read,
                                         Mem_AtEnd, Mem_IsIdle, Mem_Close};

const ByteSourceOps *GetMemoryByteSourceOps(void) { return &sMemoryOps; }
