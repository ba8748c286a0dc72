/*
 * Checks the tick conversion on exact and truncated quotients and on products beyond 64 bits, then
 * the fallback from the performance counter to the millisecond clock.
 */
#include <doctest/doctest.h>

#include "core/clock.h"

TEST_CASE("counter ticks convert to microseconds without overflow") {
  struct Case {
    uint64_t counter, frequency, expected;
  } cases[] = {
      {0, 10000000, 0},
      {10000000, 10000000, 1000000},
      {15, 10000000, 1},
      /* the direct product would need 78 bits */
      {3579545ull * 5000000000ull, 3579545, 5000000000000000ull},
      {3579545ull * 5000000000ull + 3579544, 3579545, 5000000000999999ull},
      {1ull << 63, 1ull << 20, (1ull << 43) * 1000000ull},
  };
  for (const Case &c : cases)
    CHECK(Clock_CountsToMicroseconds(c.counter, c.frequency) == c.expected);
}

TEST_CASE("without a performance counter the fine clock follows the millisecond clock") {
  UsePerformanceCounter = 0;
  uint64_t us = GetMicroseconds();
  CHECK(us % 1000 == 0);
  // Selecting the source again turns the counter back on, so that later tests do not inherit the 0
  // set above.
  SelectTimeSource();
  CHECK(UsePerformanceCounter == 1);
  CHECK(PerformanceFrequency > 0);
}
