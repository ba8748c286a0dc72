/*
 * test_surface2d.cpp - 2D surface entries in software mode: the table's
 * limit, drawing graphs and derived graphs into a MEMIMG target within the
 * draw area, and copying the target into a graph.
 */
#include <doctest/doctest.h>

#include "../graphics/graph_test_util.h"
#include "core/log.h"
#include "graphics/font.h"

/* A graph whose pixel (x, y) holds 0x100 * y + x + 1 (16-bit target). */
static int32_t NumberedGraph(int32_t w, int32_t h) {
  int32_t handle = CreateBlankGraph(w, h, 0);
  REQUIRE(handle >= 0);
  MEMIMG *m = &GraphSurfaceImage(handle)->Image;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // The + 1 keeps every pixel from being zero, so zero on the screen always means nothing was
      // drawn. Pixel (2, 1) holds 0x103.
      uint16_t v = (uint16_t)(0x100 * y + x + 1);
      memcpy((uint8_t *)m->Pixels + y * m->Pitch + x * 2, &v, 2);
    }
  // The pixels were written directly, not through a MEMIMG function, so whatever was worked out
  // from the old ones must not be used again.
  m->RunsValid = 0;
  return handle;
}

// Drawing takes the handle of a 2D surface entry, not of the graph. The graphs here are drawn
// through their first one.
static int32_t Piece(int32_t graph) { return GetGraphRecord(graph)->PieceHandles[0]; }

TEST_CASE("a graph drawn into the target lands inside the draw area only") {
  GraphFixture fx(16, "s2d-draw");
  int32_t g = NumberedGraph(6, 5);
  // Right and bottom are exclusive. The 6 x 5 graph at (4, 2) would cover x 4-9 and y 2-6; what
  // remains is x 4-6 and y 3-5. Screen pixel (4, 3) then shows graph pixel (0, 1), 0x101.
  DrawState.DrawArea = {2, 3, 7, 6};
  CHECK(DrawSurface2DGraph(4, 2, Piece(g), 0) == 0);
  for (int y = 0; y < TEST_SCREEN_SIZE; y++)
    for (int x = 0; x < TEST_SCREEN_SIZE; x++) {
      CAPTURE(x);
      CAPTURE(y);
      bool inside = x >= 4 && x < 7 && y >= 3 && y < 6;
      uint32_t expect = inside ? 0x100u * (y - 2) + (x - 4) + 1 : 0;
      CHECK(MemImgPixel(&fx.screen, x, y) == expect);
    }
  /* Entirely outside the draw area: nothing drawn, still a success. */
  FillMemImg(&fx.screen, NULL, 0);
  CHECK(DrawSurface2DGraph(10, 10, Piece(g), 0) == 0);
  CHECK(DrawSurface2DGraph(-20, 0, Piece(g), 0) == 0);
  for (int i = 0; i < TEST_SCREEN_SIZE * TEST_SCREEN_SIZE; i++)
    REQUIRE(MemImgPixel(&fx.screen, i % TEST_SCREEN_SIZE, i / TEST_SCREEN_SIZE) == 0);
  // Neither a handle without an entry nor the graph's own handle is accepted, unlike a piece that
  // is merely out of view.
  CHECK(DrawSurface2DGraph(0, 0, Piece(g) + 1, 0) == -1);
  CHECK(DrawSurface2DGraph(0, 0, g, 0) == -1);
}

TEST_CASE("a derived graph draws its own rectangle of the parent's pixels") {
  GraphFixture fx(16, "s2d-derived");
  int32_t g = NumberedGraph(6, 5);
  // Pixel (0, 0) of d is (2, 1) of g, so the first screen pixel must read 0x103.
  int32_t d = DeriveGraph(2, 1, 3, 3, g);
  int32_t dd = DeriveGraph(1, 1, 5, 5, d); /* cut to 2 x 2, at (3, 2) of g */
  REQUIRE((d >= 0 && dd >= 0));
  CHECK(DrawSurface2DGraph(0, 0, Piece(d), 0) == 0);
  CHECK(DrawSurface2DGraph(8, 8, Piece(dd), 0) == 0);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 3; x++) {
      CAPTURE(x);
      CAPTURE(y);
      CHECK(MemImgPixel(&fx.screen, x, y) == 0x100u * (y + 1) + (x + 2) + 1);
    }
  CHECK(MemImgPixel(&fx.screen, 3, 0) == 0);
  CHECK(MemImgPixel(&fx.screen, 0, 3) == 0);
  // Offsets add up over two derivations: (1, 1) within d is (2 + 1, 1 + 1) = (3, 2) of g, which
  // holds 0x204.
  CHECK(MemImgPixel(&fx.screen, 8, 8) == 0x100u * 2 + 3 + 1);
  CHECK(MemImgPixel(&fx.screen, 9, 9) == 0x100u * 3 + 4 + 1);
  CHECK(MemImgPixel(&fx.screen, 10, 8) == 0);
}

TEST_CASE("the transparent colour is skipped when drawing with the transparency flag") {
  GraphFixture fx(16, "s2d-trans");
  // In the 16-bit format pure green becomes 0x07E0, the value put into the graph below.
  SetGraphTransColor(0x00FF00);
  int32_t g = NumberedGraph(4, 1);
  MEMIMG *m = &GraphSurfaceImage(g)->Image;
  uint16_t green = 0x07E0;
  // Two bytes in is pixel (1, 0). RunsValid is still 0 from NumberedGraph, as nothing has drawn
  // the graph since, so this write needs no further reset.
  memcpy((uint8_t *)m->Pixels + 2, &green, 2);
  // A background other than zero tells a skipped pixel from one drawn black.
  FillMemImg(&fx.screen, NULL, 0x5555);
  CHECK(DrawSurface2DGraph(0, 0, Piece(g), 1) == 0);
  CHECK(MemImgPixel(&fx.screen, 0, 0) == 1);
  CHECK(MemImgPixel(&fx.screen, 1, 0) == 0x5555);
  CHECK(MemImgPixel(&fx.screen, 2, 0) == 3);
  CHECK(DrawSurface2DGraph(0, 0, Piece(g), 0) == 0);
  CHECK(MemImgPixel(&fx.screen, 1, 0) == 0x07E0);
}

TEST_CASE("CopyTargetToSurface2DGraph copies a rectangle of exactly the graph's size") {
  GraphFixture fx(16, "s2d-copy");
  for (int y = 0; y < TEST_SCREEN_SIZE; y++)
    for (int x = 0; x < TEST_SCREEN_SIZE; x++) {
      RectInt one = {x, y, x + 1, y + 1};
      // Fills one pixel at a time, so screen pixel (5, 6) holds 0x605 and each copied value tells
      // where it came from.
      FillMemImg(&fx.screen, &one, (uint32_t)(0x100 * y + x));
    }
  int32_t g = CreateBlankGraph(3, 2, 0);
  GraphRecord *r = GetGraphRecord(g);
  struct Case {
    int32_t l, t, rr, b, result;
  };
  // Only the first is accepted. Then come one column too many, one row too many, rectangles past
  // the left, right and bottom edges, and one with its corners swapped. Nothing is scaled or cut
  // to fit.
  const Case cases[] = {{5, 6, 8, 8, 0},    {5, 6, 9, 8, -1},   {5, 6, 8, 9, -1}, {-1, 0, 2, 2, -1},
                        {14, 0, 17, 2, -1}, {0, 15, 3, 17, -1}, {8, 8, 5, 6, -1}};
  for (const Case &c : cases) {
    CAPTURE(c.l);
    CAPTURE(c.t);
    CAPTURE(c.rr);
    CAPTURE(c.b);
    CHECK(CopyTargetToSurface2DGraph(c.l, c.t, c.rr, c.b, r) == c.result);
  }
  // Still the pixels of the accepted case, so the refused ones wrote nothing. Graph pixel (2, 1)
  // came from screen pixel (7, 7).
  MEMIMG *m = &GraphSurfaceImage(g)->Image;
  CHECK(MemImgPixel(m, 0, 0) == 0x605);
  CHECK(MemImgPixel(m, 2, 1) == 0x707);

  /* Into a derived graph: its own rectangle of the shared store. */
  int32_t d = DeriveGraph(1, 0, 2, 2, g);
  // Store pixel (0, 0) lies outside d and keeps its value, while (2, 1) is pixel (1, 1) of d and
  // gets 0x101 from the screen.
  CHECK(CopyTargetToGraph(0, 0, 2, 2, d, 0) == 0);
  CHECK(MemImgPixel(m, 0, 0) == 0x605);
  CHECK(MemImgPixel(m, 1, 0) == 0x000);
  CHECK(MemImgPixel(m, 2, 1) == 0x101);
}

TEST_CASE("the 32,768th 2D surface entry is the last; handles and store references hold") {
  GraphFixture fx(16, "s2d-full");
  RemoveAllFonts(); /* the default font's text screen would hold an entry */
  int32_t g = CreateBlankGraph(2, 2, 0);
  Surface2D *first = GetSurface2D(Piece(g));
  int32_t image = first->SurfaceImage;
  std::vector<int32_t> entries;
  // Starts at 1 because the graph's own piece already holds one entry. Passing first makes each
  // new entry share its store and add a reference to it.
  for (int i = 1; i < SURFACE2D_TABLE_SIZE; i++) {
    int32_t h = AddSurface2D(1, 1, 0, 0, -1, first, 0, 0, &GetGraphRecord(g)->Kind);
    REQUIRE(h >= 0);
    entries.push_back(h);
  }
  // The low 16 bits of a handle are the index in the table.
  CHECK((entries.back() & 0xFFFF) == SURFACE2D_TABLE_SIZE - 1);
  CHECK(GetSurfaceImage(image)->RefCount == SURFACE2D_TABLE_SIZE);
  CHECK(AddSurface2D(1, 1, 0, 0, -1, first, 0, 0, &GetGraphRecord(g)->Kind) == -1);
  CHECK(LogLines(fx.logFolder).back() == "T:２Ｄグラフィックの量が許容量を越えました");
  // The refused entry must not leave a reference behind, or the store could never be freed.
  CHECK(GetSurfaceImage(image)->RefCount == SURFACE2D_TABLE_SIZE);

  for (int32_t h : entries) DeleteSurface2D(h);
  CHECK(GetSurfaceImage(image)->RefCount == 1);
  // Deleting twice must not take a second reference away; the graph's own piece still needs the
  // store.
  CHECK(DeleteSurface2D(entries[0]) == 0); /* stale: ignored */
  CHECK(GetSurfaceImage(image)->RefCount == 1);
  RemoveGraph(g, 0);
  // The last reference went with the graph, so the store is gone as well.
  CHECK(GetSurfaceImage(image) == nullptr);
}
