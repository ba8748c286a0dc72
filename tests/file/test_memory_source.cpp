/*
 * Drives a memory source through the same kind of operations table that file sources use: reads
 * with their end flag, clamped seeks, and opening with no data. The source comes from
 * OpenMemorySource and is released through the table's Close.
 */
#include <doctest/doctest.h>

#include <string.h>

#include "file/byte_source.h"

TEST_CASE("a memory source reads whole elements, then the rest as one, then reports the end") {
  const char data[] = "abcdefghij"; /* 10 bytes used */
  MemorySource *m = OpenMemorySource(data, 10);
  REQUIRE(m);
  const ByteSourceOps *ops = GetMemoryByteSourceOps();
  char buf[16] = {};
  CHECK(ops->Read(buf, 4, 1, m) == 1);
  CHECK(memcmp(buf, "abcd", 4) == 0);
  CHECK(ops->Read(buf, 2, 2, m) == 2);
  CHECK(memcmp(buf, "efgh", 4) == 0);
  CHECK(ops->Tell(m) == 8);
  // Unlike the disk files, which cut to whole elements, a memory source delivers the 2 leftover
  // bytes and counts them as one element. The flag waits for the next read, which finds nothing.
  CHECK(ops->Read(buf, 4, 3, m) == 1); /* 2 bytes left of a 4-byte element */
  CHECK(memcmp(buf, "ij", 2) == 0);
  CHECK(ops->AtEnd(m) == 0);
  CHECK(ops->Read(buf, 1, 1, m) == 0);
  CHECK(ops->AtEnd(m) == 1);
  CHECK(ops->IsIdle(m) == 1);
  CHECK(ops->Close(m) == 0);
}

TEST_CASE("memory source seeks clamp to the block and clear the end flag") {
  const char data[] = "0123456789";
  MemorySource *m = OpenMemorySource(data, 10);
  const ByteSourceOps *ops = GetMemoryByteSourceOps();
  struct Case {
    int32_t offset, origin, expected;
  } cases[] = {{3, 0, 3}, {2, 1, 5}, {-2, 2, 8}, {-50, 0, 0}, {50, 1, 10}, {5, 2, 10}, {-20, 1, 0}};
  char b;
  // Order matters, as origin 1 starts from the previous result: 3 + 2 = 5, and later 0 + 50 is cut
  // to 10.
  for (const Case &c : cases) {
    ops->Read(&b, 1, 0, m);
    CHECK(ops->Seek(m, c.offset, c.origin) == 0);
    CHECK(ops->Tell(m) == c.expected);
    CHECK(ops->AtEnd(m) == 0);
  }
  ops->Close(m);
}

TEST_CASE("a memory source of bytes that are not there is refused; an empty one reads nothing") {
  CHECK(OpenMemorySource(nullptr, 64) == nullptr);
  MemorySource *empty = OpenMemorySource(nullptr, 0);
  REQUIRE(empty);
  const ByteSourceOps *ops = GetMemoryByteSourceOps();
  char buf[4];
  CHECK(ops->Read(buf, 1, 4, empty) == 0);
  CHECK(ops->AtEnd(empty) == 1);
  CHECK(ops->Close(empty) == 0);
}
