/*
 * planted_leak.cpp - a test program that loses one block on purpose. Built
 * and run like every native test program; CTest's planted_leak_reported
 * passes only when LeakSanitizer reports the block and fails the program,
 * so a suite that runs without leak checking cannot go unnoticed.
 */
#include <doctest/doctest.h>

#include <stdlib.h>
#include <string.h>

/* The only pointer to the block lives in this frame and dies with it. */
static __attribute__((noinline)) int Leak_LoseBlock(void) {
  char *volatile block = (char *)malloc(48);
  if (!block) return 0;
  memset(block, 0x5A, 48);
  return block[47] == 0x5A;
}

TEST_CASE("a block allocated and never freed") { CHECK(Leak_LoseBlock() == 1); }
