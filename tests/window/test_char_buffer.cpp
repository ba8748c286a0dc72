#include <doctest/doctest.h>

#include "window/window.h"

TEST_CASE("typed characters map to stored codes") {
  struct Case {
    int code, stored; /* -1: dropped */
  };
  const Case chars[] = {{10, 13}, {13, 13}, {1, -1},  {0, -1},  {7, -1},    {8, 8},      {9, 9},
                        {16, 16}, {27, 27}, {31, -1}, {32, 32}, {'a', 'a'}, {0x82, 0x82}};
  for (const Case &c : chars) {
    CAPTURE(c.code);
    CHECK(Win_MapCharCode(c.code) == c.stored);
  }
  const Case keys[] = {{46, 16}, {37, 29}, {39, 28}, {38, 30}, {40, 31}, {65, -1}, {13, -1}};
  for (const Case &k : keys) {
    CAPTURE(k.code);
    CHECK(Win_MapKeyDown(k.code) == k.stored);
  }
}

TEST_CASE("the ring keeps 1024 pending codes and drops the next") {
  ClearInputCharBuffer();
  for (int i = 0; i < CHAR_BUFFER_SIZE - 1; i++) REQUIRE(StoreInputChar(i & 0xFF) == 0);
  CHECK(CharBuffer.WriteIndex == CHAR_BUFFER_SIZE - 1);
  CHECK(IsInputCharBufferFull());
  CHECK(StoreInputChar('x') == -1);
  CHECK(CharBuffer.WriteIndex == CHAR_BUFFER_SIZE - 1);
  CHECK(CharBuffer.Data[CHAR_BUFFER_SIZE - 2] == ((CHAR_BUFFER_SIZE - 2) & 0xFF));

  /* A reader frees one slot: the write index wraps to 0 and stops one short
   * of the read index. */
  CharBuffer.ReadIndex = 1;
  CHECK_FALSE(IsInputCharBufferFull());
  CHECK(StoreInputChar('y') == 0);
  CHECK(CharBuffer.WriteIndex == 0);
  CHECK(CharBuffer.Data[CHAR_BUFFER_SIZE - 1] == 'y');
  CHECK(IsInputCharBufferFull());
  CHECK(StoreInputChar('z') == -1);
  ClearInputCharBuffer();
  CHECK(CharBuffer.WriteIndex == 0);
  CHECK(CharBuffer.ReadIndex == 0);
}
