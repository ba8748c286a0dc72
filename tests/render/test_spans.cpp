/*
 * test_spans.cpp - the shape rasteriser: lines, triangles, circles and ovals
 * as rows of pixels.
 *
 * Small shapes are compared with pictures checked by hand; families of
 * shapes with references written from the definitions (a line walked step
 * by step, an oval tested pixel by pixel, its outline as the pixels with a
 * 4-neighbour outside); and every result with the properties the devices
 * rely on: spans never overlap, arrive row by row, stay inside the clip
 * rectangle, and outlines lie inside their filled shapes.
 */
#include <doctest/doctest.h>

#include <stdint.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "render/spans.h"

namespace {

typedef std::pair<int64_t, int64_t> Pixel; /* (y, x) */

struct Collected {
  std::vector<PixelSpan> spans;
  int flushes = 0;
  int stopAt = -1; /* flush number that answers 7 */
};

int Collect(void *context, const PixelSpan *spans, int32_t count) {
  Collected *c = (Collected *)context;
  CHECK(count > 0);
  CHECK(count <= SPAN_CHUNK);
  c->spans.insert(c->spans.end(), spans, spans + count);
  return ++c->flushes == c->stopAt ? 7 : 0;
}

struct Sink {
  SpanSink sink;
  Collected got;
  Sink() { sink.Flush = Collect, sink.Context = &got, sink.Count = 0; }
};

const RectInt kWide = {-1000, -1000, 1000, 1000};

/* The pixels of the spans; every pixel must come once, rows in order. */
std::set<Pixel> Pixels(const std::vector<PixelSpan> &spans, const RectInt &clip = kWide) {
  std::set<Pixel> out;
  int overlaps = 0, unordered = 0, empty = 0, outside = 0;
  for (size_t i = 0; i < spans.size(); i++) {
    const PixelSpan &s = spans[i];
    empty += s.Right <= s.Left;
    outside += s.Y < clip.Top || s.Y >= clip.Bottom || s.Left < clip.Left || s.Right > clip.Right;
    if (i > 0) {
      const PixelSpan &p = spans[i - 1];
      unordered += p.Y > s.Y || (p.Y == s.Y && p.Right > s.Left);
    }
    for (int64_t x = s.Left; x < s.Right; x++) overlaps += !out.insert(Pixel(s.Y, x)).second;
  }
  CHECK(overlaps == 0);
  CHECK(unordered == 0);
  CHECK(empty == 0);
  CHECK(outside == 0);
  return out;
}

std::set<Pixel> Line(int x1, int y1, int x2, int y2, const RectInt &clip = kWide) {
  Sink s;
  REQUIRE(Span_Line(&s.sink, &clip, x1, y1, x2, y2) == 0);
  return Pixels(s.got.spans, clip);
}

std::set<Pixel> Triangle(const int32_t xs[3], const int32_t ys[3], int fill,
                         const RectInt &clip = kWide) {
  Sink s;
  REQUIRE(Span_Triangle(&s.sink, &clip, xs, ys, fill) == 0);
  return Pixels(s.got.spans, clip);
}

std::set<Pixel> Oval(int cx, int cy, int rx, int ry, int fill, const RectInt &clip = kWide) {
  Sink s;
  REQUIRE(Span_Oval(&s.sink, &clip, cx, cy, rx, ry, fill) == 0);
  return Pixels(s.got.spans, clip);
}

/* A picture: rows of '#' (drawn) and '.' with its top-left at (x0, y0). */
std::set<Pixel> Picture(int x0, int y0, const std::vector<std::string> &rows) {
  std::set<Pixel> out;
  for (size_t y = 0; y < rows.size(); y++)
    for (size_t x = 0; x < rows[y].size(); x++)
      if (rows[y][x] == '#') out.insert(Pixel(y0 + (int64_t)y, x0 + (int64_t)x));
  return out;
}

std::string Show(const std::set<Pixel> &p) {
  if (p.empty()) return "(none)";
  int64_t l = p.begin()->second, r = l, t = p.begin()->first, b = t;
  for (const Pixel &q : p) {
    l = q.second < l ? q.second : l, r = q.second > r ? q.second : r;
    t = q.first < t ? q.first : t, b = q.first > b ? q.first : b;
  }
  std::string s = "\n";
  for (int64_t y = t; y <= b; y++) {
    for (int64_t x = l; x <= r; x++) s += p.count(Pixel(y, x)) ? '#' : '.';
    s += '\n';
  }
  return s;
}

/* The line walked step by step along its longer axis. */
std::set<Pixel> LineReference(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  std::set<Pixel> out;
  const int64_t dx = x2 - x1, dy = y2 - y1;
  const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  const int64_t n = ax >= ay ? ax : ay, m = ax >= ay ? ay : ax;
  const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  for (int64_t i = 0; i < n; i++) {
    const int64_t j = (2 * i * m + n) / (2 * n);
    if (ax >= ay)
      out.insert(Pixel(y1 + sy * j, x1 + sx * i));
    else
      out.insert(Pixel(y1 + sy * i, x1 + sx * j));
  }
  return out;
}

/* Inside the oval: 4 dx^2 B^2 < A^2 (B^2 - 4 dy^2), A = 2 rx + 1, B = 2 ry + 1
 * (small radii: 64 bits hold it). */
bool InOval(int64_t dx, int64_t dy, int64_t rx, int64_t ry) {
  const int64_t a = 2 * rx + 1, b = 2 * ry + 1;
  return 4 * dx * dx * b * b < a * a * (b * b - 4 * dy * dy);
}

std::set<Pixel> OvalReference(int cx, int cy, int rx, int ry, int fill) {
  std::set<Pixel> out;
  for (int64_t dy = -ry - 1; dy <= ry + 1; dy++)
    for (int64_t dx = -rx - 1; dx <= rx + 1; dx++) {
      if (!InOval(dx, dy, rx, ry)) continue;
      const bool edge = !InOval(dx - 1, dy, rx, ry) || !InOval(dx + 1, dy, rx, ry) ||
                        !InOval(dx, dy - 1, rx, ry) || !InOval(dx, dy + 1, rx, ry);
      if (fill || edge) out.insert(Pixel(cy + dy, cx + dx));
    }
  return out;
}

std::set<Pixel> Cut(const std::set<Pixel> &p, const RectInt &clip) {
  std::set<Pixel> out;
  for (const Pixel &q : p)
    if (q.first >= clip.Top && q.first < clip.Bottom && q.second >= clip.Left &&
        q.second < clip.Right)
      out.insert(q);
  return out;
}

bool Contains(const std::set<Pixel> &big, const std::set<Pixel> &small) {
  for (const Pixel &q : small)
    if (!big.count(q)) return false;
  return true;
}

/* A small deterministic generator for families of shapes. */
struct Lcg {
  uint32_t s = 12345;
  int Next(int lo, int hi) {
    s = s * 1103515245u + 12345u;
    return lo + (int)((s >> 8) % (uint32_t)(hi - lo + 1));
  }
};

}  // namespace

TEST_CASE("small shapes match their hand-checked pictures") {
  const int32_t thinX[3] = {0, 6, 0}, thinY[3] = {0, 1, 2};
  struct Case {
    const char *what;
    std::set<Pixel> got, want;
  } cases[] = {
      {"radius-3 circle, filled", Oval(10, 20, 3, 3, 1),
       Picture(7, 17,
               {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."})},
      {"radius-3 circle, outline", Oval(10, 20, 3, 3, 0),
       Picture(7, 17,
               {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."})},
      {"radius-1 circle, outline", Oval(0, 0, 1, 1, 0), Picture(-1, -1, {"###", "#.#", "###"})},
      {"radius 0: one pixel", Oval(5, 6, 0, 0, 0), Picture(5, 6, {"#"})},
      {"oval 5 x 2, filled", Oval(0, 0, 5, 2, 1),
       Picture(-5, -2,
               {"..#######..", "###########", "###########", "###########", "..#######.."})},
      {"oval 5 x 2, outline", Oval(0, 0, 5, 2, 0),
       Picture(-5, -2,
               {"..#######..", "##.......##", "#.........#", "##.......##", "..#######.."})},
      {"oval 0 x 2: a column", Oval(3, 3, 0, 2, 0), Picture(3, 1, {"#", "#", "#", "#", "#"})},
      {"45-degree line down", Line(0, 0, 4, 4), Picture(0, 0, {"#...", ".#..", "..#.", "...#"})},
      {"45-degree line up", Line(4, 0, 0, 4), Picture(1, 0, {"...#", "..#.", ".#..", "#..."})},
      {"shallow line: the half step goes away from the start", Line(0, 0, 4, 1),
       Picture(0, 0, {"##..", "..##"})},
      {"the same line drawn back", Line(4, 1, 0, 0), Picture(1, 0, {"##..", "..##"})},
      {"line of length 0", Line(3, 3, 3, 3), {}},
      {"thin triangle, outline", Triangle(thinX, thinY, 0),
       Picture(0, 0, {"###....", "#..####", "####..."})},
      {"thin triangle, filled", Triangle(thinX, thinY, 1),
       Picture(0, 0, {"###....", "#######", "####..."})},
  };
  for (const Case &c : cases) {
    CAPTURE(c.what);
    INFO("got", Show(c.got), "want", Show(c.want));
    CHECK(c.got == c.want);
  }
}

TEST_CASE("lines: the steps of the definition, the start drawn, the end left to the next line") {
  for (int x2 = -9; x2 <= 9; x2++)
    for (int y2 = -9; y2 <= 9; y2++) {
      CAPTURE(x2);
      CAPTURE(y2);
      const std::set<Pixel> got = Line(2, -3, x2, y2);
      CHECK(got == LineReference(2, -3, x2, y2));
      const int n = std::max(std::abs(x2 - 2), std::abs(y2 + 3));
      CHECK((int)got.size() == n);
      CHECK(got.count(Pixel(y2, x2)) == 0);
      if (n > 0) CHECK(got.count(Pixel(-3, 2)) == 1);
      /* The next line starts where this one ended: the joint is drawn
       * once, by the next line. */
      if (x2 != 7 || y2 != 8) CHECK(Line(x2, y2, 7, 8).count(Pixel(y2, x2)) == 1);
    }
  /* Long lines, one pixel per step, against the walk. */
  Lcg r;
  for (int i = 0; i < 60; i++) {
    const int x1 = r.Next(-300, 300), y1 = r.Next(-300, 300);
    const int x2 = r.Next(-300, 300), y2 = r.Next(-300, 300);
    CAPTURE(x1);
    CAPTURE(y1);
    CAPTURE(x2);
    CAPTURE(y2);
    CHECK(Line(x1, y1, x2, y2) == LineReference(x1, y1, x2, y2));
  }
}

TEST_CASE("ovals and circles: the definition, symmetric, outlines inside, no gaps") {
  std::vector<std::pair<int, int>> radii;
  for (int r = 0; r <= 24; r++) radii.push_back({r, r});
  const std::pair<int, int> more[] = {{5, 2},  {2, 5},  {0, 7},   {7, 0},   {1, 9},
                                      {30, 3}, {3, 30}, {17, 11}, {40, 39}, {63, 64}};
  radii.insert(radii.end(), std::begin(more), std::end(more));
  for (const auto &rr : radii) {
    const int rx = rr.first, ry = rr.second;
    CAPTURE(rx);
    CAPTURE(ry);
    const std::set<Pixel> filled = Oval(-4, 9, rx, ry, 1), outline = Oval(-4, 9, rx, ry, 0);
    CHECK(filled == OvalReference(-4, 9, rx, ry, 1));
    CHECK(outline == OvalReference(-4, 9, rx, ry, 0));
    CHECK(Contains(filled, outline));
    int asymmetric = 0;
    for (const Pixel &p : filled)
      asymmetric += !filled.count(Pixel(18 - p.first, p.second)) +
                    !filled.count(Pixel(p.first, -8 - p.second));
    CHECK(asymmetric == 0);
    /* No gaps: the outline is one 8-connected chain. */
    std::set<Pixel> reached, todo = {*outline.begin()};
    while (!todo.empty()) {
      const Pixel p = *todo.begin();
      todo.erase(todo.begin());
      if (!reached.insert(p).second) continue;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
          if (outline.count(Pixel(p.first + dy, p.second + dx)))
            todo.insert({p.first + dy, p.second + dx});
    }
    CHECK(reached == outline);
    if (rx == ry) CHECK(filled == Oval(-4, 9, rx, rx, 1)); /* circle = oval of equal radii */
  }
}

TEST_CASE("triangles: corners once, filled rows whole and holding the outline and the inside") {
  std::vector<std::vector<int32_t>> corners = {
      {0, 0, 20, 5, 7, 18}, {0, 0, 1, 40, 2, 0},    {-5, -5, 5, -5, 0, 5},
      {3, 3, 3, 3, 3, 3},   {0, 0, 10, 10, 20, 20}, /* on one line */
      {0, 0, 30, 1, 60, 0}, {4, 4, 9, 4, 4, 4},
  };
  Lcg r;
  for (int i = 0; i < 80; i++) {
    std::vector<int32_t> c(6);
    for (int32_t &v : c) v = r.Next(-40, 40);
    corners.push_back(c);
  }
  for (const std::vector<int32_t> &c : corners) {
    const int32_t xs[3] = {c[0], c[2], c[4]}, ys[3] = {c[1], c[3], c[5]};
    CAPTURE(xs[0]);
    CAPTURE(ys[0]);
    CAPTURE(xs[1]);
    CAPTURE(ys[1]);
    CAPTURE(xs[2]);
    CAPTURE(ys[2]);
    const std::set<Pixel> outline = Triangle(xs, ys, 0), filled = Triangle(xs, ys, 1);
    /* The outline is the union of the three edges. */
    std::set<Pixel> edges;
    for (int e = 0; e < 3; e++) {
      const std::set<Pixel> l = LineReference(xs[e], ys[e], xs[(e + 1) % 3], ys[(e + 1) % 3]);
      edges.insert(l.begin(), l.end());
    }
    CHECK(outline == edges);
    const bool point = xs[0] == xs[1] && xs[1] == xs[2] && ys[0] == ys[1] && ys[1] == ys[2];
    for (int k = 0; k < 3; k++) CHECK(outline.count(Pixel(ys[k], xs[k])) == (point ? 0u : 1u));
    CHECK(Contains(filled, outline));
    if (point) {
      CHECK(filled.empty());
      continue;
    }
    /* One run per row, from the outline's leftmost pixel to its rightmost,
     * in every row between the top and bottom corners. */
    const int top = std::min({ys[0], ys[1], ys[2]}), bottom = std::max({ys[0], ys[1], ys[2]});
    for (int y = top; y <= bottom; y++) {
      int64_t lo = INT64_MAX, hi = INT64_MIN, n = 0;
      for (const Pixel &p : outline)
        if (p.first == y) lo = std::min(lo, p.second), hi = std::max(hi, p.second);
      for (const Pixel &p : filled) n += p.first == y;
      CHECK(hi >= lo);
      CHECK(n == hi - lo + 1);
      for (int64_t x = lo; x <= hi; x++) CHECK(filled.count(Pixel(y, x)) == 1);
    }
    /* Every pixel whose centre lies strictly inside is filled. */
    const int64_t area =
        (int64_t)(xs[1] - xs[0]) * (ys[2] - ys[0]) - (int64_t)(xs[2] - xs[0]) * (ys[1] - ys[0]);
    int missed = 0;
    for (int y = top; y <= bottom; y++)
      for (int x = -45; x <= 45; x++) {
        int inside = 1;
        for (int e = 0; e < 3; e++) {
          const int a = e, b = (e + 1) % 3;
          const int64_t side =
              (int64_t)(xs[b] - xs[a]) * (y - ys[a]) - (int64_t)(x - xs[a]) * (ys[b] - ys[a]);
          inside &= area > 0 ? side > 0 : area < 0 ? side < 0 : 0;
        }
        missed += inside && !filled.count(Pixel(y, x));
      }
    CHECK(missed == 0);
  }
}

TEST_CASE("a clip rectangle cuts every shape to the same pixels") {
  Lcg r;
  for (int i = 0; i < 120; i++) {
    const RectInt clip = {r.Next(-30, 10), r.Next(-30, 10), r.Next(-5, 40), r.Next(-5, 40)};
    CAPTURE(clip.Left);
    CAPTURE(clip.Top);
    CAPTURE(clip.Right);
    CAPTURE(clip.Bottom);
    const int x1 = r.Next(-40, 40), y1 = r.Next(-40, 40), x2 = r.Next(-40, 40),
              y2 = r.Next(-40, 40), x3 = r.Next(-40, 40), y3 = r.Next(-40, 40);
    const int fill = i % 2, rx = r.Next(0, 30), ry = r.Next(0, 30);
    CHECK(Line(x1, y1, x2, y2, clip) == Cut(Line(x1, y1, x2, y2), clip));
    const int32_t xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
    CHECK(Triangle(xs, ys, fill, clip) == Cut(Triangle(xs, ys, fill), clip));
    CHECK(Oval(x1, y1, rx, ry, fill, clip) == Cut(Oval(x1, y1, rx, ry, fill), clip));
  }
}

TEST_CASE("shapes far larger than the clip rectangle: exact, and only its rows") {
  const RectInt screen = {0, 0, 640, 480};
  /* A circle of radius 1,000,000 whose top crosses the screen, and one of
   * the largest radius around a far centre. */
  struct Big {
    int64_t cx, cy, r;
  } bigs[] = {{320, 1000000 + 200, 1000000},
              {-5000000, 240, 5000200},
              {320, 240, 1000000},
              {(1 << 24) + 100, 100, 1 << 24}};
  for (const Big &b : bigs)
    for (int fill = 0; fill < 2; fill++) {
      CAPTURE(b.cx);
      CAPTURE(b.cy);
      CAPTURE(b.r);
      CAPTURE(fill);
      Sink s;
      REQUIRE(Span_Oval(&s.sink, &screen, (int32_t)b.cx, (int32_t)b.cy, (int32_t)b.r, (int32_t)b.r,
                        fill) == 0);
      const std::set<Pixel> got = Pixels(s.got.spans, screen);
      /* The circle's rule, dx^2 + dy^2 <= r^2 + r, tested pixel by pixel. */
      auto in = [&](int64_t x, int64_t y) {
        const int64_t dx = x - b.cx, dy = y - b.cy;
        return dx * dx + dy * dy <= b.r * b.r + b.r;
      };
      std::set<Pixel> want;
      for (int64_t y = 0; y < 480; y++)
        for (int64_t x = 0; x < 640; x++)
          if (in(x, y) &&
              (fill || !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1)))
            want.insert(Pixel(y, x));
      CHECK(got == want);
      CHECK(s.got.spans.size() <= (size_t)(fill ? 480 : 2 * 480));
    }
  /* A line across millions of pixels: only the screen's part, which lies
   * in the row of offset 4 of 8 (the half step at x = 0 stays below). */
  std::set<Pixel> row;
  for (int64_t x = 0; x < 640; x++) row.insert(Pixel(1, x));
  CHECK(Line(-16000000, -3, 16000000, 5, screen) == row);
}

TEST_CASE("the sink gets full chunks, and a flush's failure stops the shape") {
  const RectInt big = {-2000, -2000, 2000, 2000};
  Sink s;
  REQUIRE(Span_Oval(&s.sink, &big, 0, 0, 700, 700, 0) == 0);
  const size_t spans = s.got.spans.size();
  CHECK(spans > 2 * SPAN_CHUNK);
  CHECK(s.got.flushes == (int)((spans + SPAN_CHUNK - 1) / SPAN_CHUNK));
  CHECK(Pixels(s.got.spans, big) == OvalReference(0, 0, 700, 700, 0));
  Sink stop;
  stop.got.stopAt = 2;
  CHECK(Span_Oval(&stop.sink, &big, 0, 0, 700, 700, 0) == 7);
  CHECK(stop.got.flushes == 2);
  /* Nothing at all: no flush. */
  Sink none;
  CHECK(Span_Line(&none.sink, &big, 5, 5, 5, 5) == 0);
  CHECK(none.got.flushes == 0);
}
