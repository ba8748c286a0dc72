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

TEST_CASE("the ring is read oldest first, across its end, and reads 0 when empty") {
  ClearInputCharBuffer();
  CHECK(Win_ReadInputChar() == 0);
  /* A double-byte character is its two bytes in turn; high bytes come back
   * as 128-255, not as negative values. */
  const int typed[] = {'a', 0x82, 0xA0, 8, 13, 0xFF};
  for (int c : typed) REQUIRE(StoreInputChar(c) == 0);
  for (int c : typed) CHECK(Win_ReadInputChar() == c);
  CHECK(Win_ReadInputChar() == 0);
  CHECK(Win_ReadInputChar() == 0);

  /* Near the end of the ring: the codes wrap to its start and still come
   * back in order; a full ring gives its 1024 codes and then 0. */
  CharBuffer.ReadIndex = CharBuffer.WriteIndex = CHAR_BUFFER_SIZE - 2;
  for (int i = 0; i < CHAR_BUFFER_SIZE - 1; i++) REQUIRE(StoreInputChar(1 + i % 255) == 0);
  CHECK(StoreInputChar('x') == -1);
  for (int i = 0; i < CHAR_BUFFER_SIZE - 1; i++) {
    CAPTURE(i);
    REQUIRE(Win_ReadInputChar() == 1 + i % 255);
  }
  CHECK(Win_ReadInputChar() == 0);
  /* Reading freed the ring: new codes go in again. */
  CHECK(StoreInputChar('y') == 0);
  CHECK(Win_ReadInputChar() == 'y');
  ClearInputCharBuffer();
}
