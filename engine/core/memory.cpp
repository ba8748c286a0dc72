/*
 * memory.cpp - tracked allocation from the process heap.
 *
 * Each block is preceded by a header: source name, running ID, line, size
 * and the two list links, followed by a copy of those bytes. The live blocks
 * form a list from the newest to a sentinel, so shut-down can report what
 * was never freed and CheckTrackedMemory can spot an overwritten header.
 * On the 32-bit target the header is exactly 64 bytes.
 */
#include "memory.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "log.h"
#include "sys.h"

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(MemBlockHeader) == 64, "header is 64 bytes on the target");
static_assert(offsetof(MemBlockFields, id) == 16 && offsetof(MemBlockFields, line) == 18 &&
                  offsetof(MemBlockFields, size) == 20 && offsetof(MemBlockFields, next) == 24 &&
                  offsetof(MemBlockFields, previous) == 28,
              "header field offsets");
#endif

TrackedMemoryState TrackedMemory;

enum { MEM_SHOWN_BYTES = 16, MEM_NAME_KEEP = 15 };

static void Mem_Refresh(MemBlockHeader *h) {
  if (h) h->copy = h->f;
}

static void Mem_Describe(const MemBlockHeader *h) {
  char line[256];
  int n =
      snprintf(line, sizeof(line), "\tsize:%d(%.3fkb)  file:%s  line:%d  ID:%d  data:<", h->f.size,
               h->f.size / 1024.0, h->f.sourceName, (int)(uint16_t)h->f.line, (int)h->f.id);
  if (n < 0 || n > (int)sizeof(line) - 80) n = (int)sizeof(line) - 80;
  const unsigned char *data = (const unsigned char *)(h + 1);
  /* A damaged header may claim more than the block holds: its copy still
   * knows the size the block was made with. */
  int readable = h->f.size < h->copy.size ? h->f.size : h->copy.size;
  int shown = readable < 0 ? 0 : readable < MEM_SHOWN_BYTES ? readable : MEM_SHOWN_BYTES;
  for (int i = 0; i < shown; i++) line[n++] = data[i] < 0x20 ? '.' : (char)data[i];
  memcpy(line + n, "> [", 3);
  n += 3;
  for (int i = 0; i < shown; i++) n += snprintf(line + n, 4, "%02x ", data[i]);
  memcpy(line + n - 1, "]\n", 3);
  WriteLog(line);
}

static void Mem_Report(const char *what, const MemBlockHeader *h) {
  TrackedMemoryState *m = &TrackedMemory;
  if (m->traceSize < 0 || m->traceSize == h->f.size || m->traceAll == 1) {
    WriteLog(what);
    Mem_Describe(h);
  }
  if (m->printTotals == 1)
    WriteLogFormat("\tTotal size:%d(%.3fkb)  Alloc num:%d", m->totalSize, m->totalSize / 1024.0,
                   m->blockCount);
}

void *TrackedAlloc(int32_t size, const char *sourceName, int line) {
  TrackedMemoryState *m = &TrackedMemory;
  /* A negative size or one that overflows with the header can never be had. */
  MemBlockHeader *h = NULL;
  if (size >= 0 && (uint32_t)size <= 0xFFFFFFFFu - sizeof(MemBlockHeader))
    h = (MemBlockHeader *)Sys_HeapAlloc((uint32_t)size + (uint32_t)sizeof(MemBlockHeader));
  if (!h) {
    DumpTrackedMemory();
    return NULL;
  }
  memset(&h->f, 0, sizeof(h->f));
  h->f.size = size;
  if (sourceName) {
    size_t len = strlen(sourceName);
    const char *keep = len >= MEM_NAME_KEEP ? sourceName + len - MEM_NAME_KEEP : sourceName;
    strncpy(h->f.sourceName, keep, MEM_NAME_KEEP);
  }
  h->f.line = (int16_t)line;
  h->f.id = m->idCounter++;

  if (!m->head) {
    memset(&m->sentinel, 0, sizeof(m->sentinel));
    m->head = &m->sentinel;
  }
  MemBlockHeader *old = m->head;
  h->f.next = old;
  h->f.previous = NULL;
  old->f.previous = h;
  m->head = h;
  Mem_Refresh(h);
  Mem_Refresh(old);

  m->totalSize += size;
  m->blockCount++;
  Mem_Report("mem alloc  ", h);
  if (m->checkEveryCall == 1) CheckTrackedMemory();
  return h + 1;
}

void *TrackedAllocZeroed(int32_t size, const char *sourceName, int line) {
  void *p = TrackedAlloc(size, sourceName, line);
  if (p) memset(p, 0, (size_t)size);
  return p;
}

void TrackedFree(void *p) {
  if (!p) return;
  TrackedMemoryState *m = &TrackedMemory;
  MemBlockHeader *h = TrackedHeader(p);
  m->totalSize -= h->f.size;
  m->blockCount--;
  if (m->checkEveryCall == 1) CheckTrackedMemory();

  MemBlockHeader *next = h->f.next, *previous = h->f.previous;
  if (next) next->f.previous = previous;
  if (previous) previous->f.next = next;
  if (m->head == h) m->head = next;
  Mem_Refresh(previous);
  Mem_Refresh(next);

  Mem_Report("mem free  ", h);
  Sys_HeapFree(h);
}

int DumpTrackedMemory(void) {
  TrackedMemoryState *m = &TrackedMemory;
  WriteLog("\n");
  WriteLog("Alloc memory dump");
  for (MemBlockHeader *h = m->head; h && h != &m->sentinel; h = h->f.next) Mem_Describe(h);
  WriteLogFormat("\tTotal size:%d(%.3fkb)  Alloc num:%d", m->totalSize, m->totalSize / 1024.0,
                 m->blockCount);
  WriteLog("\n");
  return 0;
}

int CheckTrackedMemory(void) {
  TrackedMemoryState *m = &TrackedMemory;
  for (MemBlockHeader *h = m->head; h && h != &m->sentinel; h = h->f.next) {
    if (memcmp(&h->f, &h->copy, sizeof(h->f)) != 0) {
      WriteLog("以下のメモリ確保情報が破損しました");
      Mem_Describe(h);
      return -1;
    }
  }
  return 0;
}
