#include <doctest/doctest.h>

#include "window/window.h"

TEST_CASE("style tables") {
  /* Entry 0, the one in use. */
  CHECK(Win_WindowStyle(0, 1, 0) == 0x80CA0000u);
  CHECK(Win_WindowStyle(0, 1, 1) == 0x90CA0000u);
  CHECK(Win_WindowExStyle(0, 1) == 0x300u);
  CHECK(Win_WindowStyle(0, 0, 1) == 0x80000000u);
  CHECK(Win_WindowExStyle(0, 0) == 0x8u);

  const uint32_t window[] = {0x80CA0000, 0x80080000, 0x80080000, 0x80CA0000,
                             0x80080000, 0x80C80000, 0x80CA0000};
  const uint32_t windowEx[] = {0x300, 0x300, 0, 0x80, 0x80, 0x100, 0};
  for (int i = 0; i < WINDOW_STYLE_COUNT; i++) {
    CAPTURE(i);
    CHECK(Win_WindowStyle(i, 1, 0) == window[i]);
    CHECK(Win_WindowExStyle(i, 1) == windowEx[i]);
    CHECK(Win_WindowStyle(i, 0, 0) == (i < 5 ? 0x80000000u : 0u));
    CHECK(Win_WindowExStyle(i, 0) == (i < 5 ? 8u : 0u));
  }
  /* A number outside the table falls back to entry 0. */
  CHECK(Win_WindowStyle(WINDOW_STYLE_COUNT, 1, 0) == 0x80CA0000u);
  CHECK(Win_WindowExStyle(-1, 0) == 0x8u);
}

TEST_CASE("window geometry") {
  int x, y;
  Win_CenteredOrigin(1024, 768, 262, 186, &x, &y);
  CHECK(x == 381);
  CHECK(y == 291);
  /* Larger than the desktop: rounds toward zero, not down. */
  Win_CenteredOrigin(100, 100, 103, 105, &x, &y);
  CHECK(x == -1);
  CHECK(y == -2);

  CHECK(Win_ScaledSize(256, 1.0) == 256);
  CHECK(Win_ScaledSize(256, 1.5) == 384);
  CHECK(Win_ScaledSize(255, 1.5) == 382); /* truncated */
  CHECK(Win_ScaledSize(256, 0.0) == 256);
  CHECK(Win_ScaledSize(256, -2.0) == 256);
}
