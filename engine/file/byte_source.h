/*
 * byte_source.h - one reading interface over input files and memory blocks.
 *
 * Decoders receive a ByteSource (an operation set and a handle) and never
 * learn which kind they read. Origins: 0 start, 1 current, 2 end.
 */
#ifndef ZEMLO_FILE_BYTE_SOURCE_H
#define ZEMLO_FILE_BYTE_SOURCE_H

#include <stdint.h>

struct ByteSourceOps {
  int32_t (*Tell)(void *handle);
  int32_t (*Seek)(void *handle, int32_t offset, int32_t origin);
  int32_t (*Read)(void *destination, int32_t elementSize, int32_t elementCount, void *handle);
  int32_t (*AtEnd)(void *handle);
  int32_t (*IsIdle)(void *handle);
  int32_t (*Close)(void *handle);
};

struct ByteSource {
  const ByteSourceOps *ops;
  void *handle;
};

/* A read-only view of a caller's block; the block is not owned. */
struct MemorySource {
  const unsigned char *data;
  int32_t size;
  int32_t position;
  int32_t endFlag;
};

MemorySource *OpenMemorySource(const void *data, int32_t size);
int32_t CloseMemorySource(MemorySource *source);
const ByteSourceOps *GetMemoryByteSourceOps(void);

#endif
