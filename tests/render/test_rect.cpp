/*
 * test_rect.cpp - ClipRectangle.
 */
#include <doctest/doctest.h>

#include "render/rect.h"

static bool SameRect(const RectInt &a, const RectInt &b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

TEST_CASE("ClipRectangle empties reversed rectangles and keeps the result inside the bounds") {
  struct Case {
    RectInt in, bounds, want;
  };
  // A reversed axis collapses onto its Left or Top, so 10..5 becomes 10..10. A range beyond the
  // bounds collapses onto the nearer edge: 150..160 within 0..100 becomes 100..100. Empty results
  // thus have exact coordinates to compare.
  const Case cases[] = {
      {{10, 10, 5, 20}, {0, 0, 100, 100}, {10, 10, 10, 20}},
      {{-5, 120, 50, 140}, {0, 0, 100, 100}, {0, 100, 50, 100}},
      {{-10, -10, 200, 300}, {5, 6, 100, 90}, {5, 6, 100, 90}},
      {{20, 30, 40, 50}, {0, 0, 100, 100}, {20, 30, 40, 50}},
      {{150, 10, 160, 20}, {0, 0, 100, 100}, {100, 10, 100, 20}},
      {{30, 80, 10, 40}, {0, 0, 100, 100}, {30, 80, 30, 80}},
  };
  for (const Case &c : cases) {
    // ClipRectangle writes its result into the first argument, so it gets a copy of the const row.
    RectInt r = c.in;
    ClipRectangle(&r, &c.bounds);
    INFO(r.Left, ",", r.Top, ",", r.Right, ",", r.Bottom);
    CHECK(SameRect(r, c.want));
  }
}
