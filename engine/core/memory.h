/*
 * memory.h - tracked allocation: every engine block carries a header that
 * names its origin and links it into the list of live blocks.
 */
#ifndef ZEMLO_CORE_MEMORY_H
#define ZEMLO_CORE_MEMORY_H

#include <stdint.h>

/* Bytes 0-31 of the header (on the 32-bit target); `copy` repeats them so
 * that a damaged header can be found. */
struct MemBlockFields {
  char sourceName[16];
  uint16_t id;
  int16_t line;
  int32_t size;
  struct MemBlockHeader *next;     /* towards older blocks */
  struct MemBlockHeader *previous; /* towards newer blocks; null for the newest */
};

struct MemBlockHeader {
  MemBlockFields f;
  MemBlockFields copy;
};

struct TrackedMemoryState {
  MemBlockHeader *head; /* newest block */
  MemBlockHeader sentinel;
  int32_t totalSize;
  int32_t blockCount;
  uint16_t idCounter;
  int32_t traceSize; /* trace blocks of this size; negative: all */
  int traceAll;
  int printTotals;
  int checkEveryCall;
};

extern TrackedMemoryState TrackedMemory;

void *TrackedAlloc(int32_t size, const char *sourceName, int line);
void *TrackedAllocZeroed(int32_t size, const char *sourceName, int line);
void TrackedFree(void *p);
int DumpTrackedMemory(void);
/* 0, or -1 at the first damaged header. */
int CheckTrackedMemory(void);

static inline MemBlockHeader *TrackedHeader(void *p) { return (MemBlockHeader *)p - 1; }

#endif
