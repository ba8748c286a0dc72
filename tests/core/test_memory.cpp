/*
 * Checks the tracked allocator: the header in front of each block, the list linking the live
 * blocks, the running totals and the texts it logs. Allocation puts a block at the head of the
 * list and freeing unlinks it, while a second copy of the header fields lets CheckTrackedMemory
 * notice damage. The list and its counters are global, so the tests compare against values read
 * beforehand and free what they allocate.
 */
#include <doctest/doctest.h>

#include <string.h>

#include <string>

#include "core/log.h"
#include "core/memory.h"
#include "test_support.h"

TEST_CASE("the header records size, name, line, ID and the list links") {
  StartTestLog("mem-header");
  // The header contains pointers, so its size is fixed at 64 bytes only for 32-bit builds.
  if (sizeof(void *) == 4) CHECK(sizeof(MemBlockHeader) == 64);
  uint16_t firstId = TrackedMemory.idCounter;
  int32_t total = TrackedMemory.totalSize, count = TrackedMemory.blockCount;

  char *a = (char *)TrackedAlloc(10, "abc", 7);
  char *b = (char *)TrackedAllocZeroed(5, "averyveryverylongname", -1);
  REQUIRE(a);
  REQUIRE(b);
  MemBlockHeader *ha = TrackedHeader(a), *hb = TrackedHeader(b);
  CHECK(ha->f.size == 10);
  CHECK(std::string(ha->f.sourceName) == "abc");
  CHECK(ha->f.line == 7);
  CHECK(ha->f.id == firstId);
  // The cast makes the comparison hold when the 16-bit counter wraps from 65535 to 0.
  CHECK(hb->f.id == (uint16_t)(firstId + 1));
  CHECK(std::string(hb->f.sourceName) == "eryverylongname"); /* the last 15 characters */
  CHECK(strlen(hb->f.sourceName) == 15);
  for (int i = 0; i < 5; i++) CHECK(b[i] == 0);
  CHECK(TrackedMemory.head == hb);
  CHECK(hb->f.next == ha);
  CHECK(ha->f.previous == hb);
  CHECK(hb->f.previous == nullptr);
  CHECK(memcmp(&ha->f, &ha->copy, sizeof(ha->f)) == 0);
  // 10 + 5 = 15: the total counts the requested sizes, without the headers.
  CHECK(TrackedMemory.totalSize == total + 15);
  CHECK(TrackedMemory.blockCount == count + 2);

  TrackedFree(b); /* the newest goes: the next older becomes the head */
  CHECK(TrackedMemory.head == ha);
  CHECK(ha->f.previous == nullptr);
  // Freeing b changed a's previous link, so the copy must have been updated along with it.
  CHECK(memcmp(&ha->f, &ha->copy, sizeof(ha->f)) == 0);
  TrackedFree(a);
  TrackedFree(nullptr);
  CHECK(TrackedMemory.totalSize == total);
  CHECK(TrackedMemory.blockCount == count);
  CHECK(CheckTrackedMemory() == 0);
}

TEST_CASE("a zero-size allocation is traced with an empty data part") {
  std::string path = StartTestLog("mem-trace");
  uint16_t id = TrackedMemory.idCounter;
  // Even a request for 0 bytes yields a real block with its own ID, and it must be freed like
  // others.
  void *p = TrackedAlloc(0, "", 0);
  REQUIRE(p);
  TrackedFree(p);
  char expected[256];
  snprintf(expected, sizeof(expected),
           "T:mem alloc  \tsize:0(0.000kb)  file:  line:0  ID:%d  data:<> ]\r\n"
           "T:mem free  \tsize:0(0.000kb)  file:  line:0  ID:%d  data:<> ]\r\n",
           id, id);
  CHECK(NormalizeLogTimes(ReadFileBytes(path)) == expected);
}

TEST_CASE("the report describes every live block from the newest, then the totals") {
  std::string path = StartTestLog("mem-report");
  /* Other tests leave nothing behind; start from an empty list. */
  REQUIRE(TrackedMemory.blockCount == 0);
  uint16_t id = TrackedMemory.idCounter;
  // The line number is kept in 16 bits, so -1 appears in the report as 65535.
  char *older = (char *)TrackedAlloc(20, "game.cpp", -1);
  // The report shows only the first 16 of these 20 bytes, as text and in hex; 0x01 and 0x1f become
  // dots, while 0x7e is printed as it is.
  memcpy(older, "Hello\x01World\x1f\x7e!!!!!!!!!", 20);
  char *newer = (char *)TrackedAlloc(3, "twentycharactername!", 1234);
  memcpy(newer, "ab\n", 3);
  DumpTrackedMemory();
  char expected[1024];
  snprintf(expected, sizeof(expected),
           "T:\r\n"
           "T:Alloc memory dump"
           "\tsize:3(0.003kb)  file:ycharactername!  line:1234  ID:%d  data:<ab.> [61 62 0a]\r\n"
           "T:\tsize:20(0.020kb)  file:game.cpp  line:65535  ID:%d  "
           "data:<Hello.World.~!!!> [48 65 6c 6c 6f 01 57 6f 72 6c 64 1f 7e 21 21 21]\r\n"
           "T:\tTotal size:23(0.022kb)  Alloc num:2\r\n"
           "T:\r\n",
           id + 1, id);
  CHECK(NormalizeLogTimes(ReadFileBytes(path)) == expected);
  TrackedFree(older);
  TrackedFree(newer);

  /* With the last block gone only the sentinel is left. */
  CHECK(TrackedMemory.head == &TrackedMemory.sentinel);
  std::string empty = StartTestLog("mem-report-empty");
  DumpTrackedMemory();
  CHECK(NormalizeLogTimes(ReadFileBytes(empty)) ==
        "T:\r\nT:Alloc memory dump\tTotal size:0(0.000kb)  Alloc num:0\r\nT:\r\n");
}

TEST_CASE("a damaged header is found and described") {
  std::string path = StartTestLog("mem-check");
  char *p = (char *)TrackedAlloc(4, "x", 1);
  char *q = (char *)TrackedAlloc(4, "y", 2);
  memcpy(p, "DATA", 4);
  CHECK(CheckTrackedMemory() == 0);
  MemBlockHeader *h = TrackedHeader(p);
  // Only the first set of fields is altered, so it no longer agrees with its copy.
  h->f.size = 44; /* an overrun from the block before it */
  CHECK(CheckTrackedMemory() == -1);
  std::string log = NormalizeLogTimes(ReadFileBytes(path));
  CHECK(log.find("以下のメモリ確保情報が破損しました\tsize:44(0.043kb)  file:x  line:1") !=
        std::string::npos);
  // With the size put back the two copies agree again before the blocks are freed.
  h->f.size = 4;
  CHECK(CheckTrackedMemory() == 0);
  TrackedFree(q);
  TrackedFree(p);
}

TEST_CASE("sizes that cannot be had return null and write the report") {
  std::string path = StartTestLog("mem-fail");
  CHECK(TrackedAlloc(-1, "", 0) == nullptr);
  // Only the heading is looked for, since the rest of the report depends on which blocks are live.
  CHECK(ReadFileBytes(path).find("Alloc memory dump") != std::string::npos);
}
