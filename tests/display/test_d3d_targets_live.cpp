/*
 * Texture graphs as draw targets and as copies of the screen, and textures
 * across a display rebuild, under Wine (wined3d on Mesa's software OpenGL):
 * - drawing into a texture graph made by MakeBlankGraph and then drawing
 *   that graph onto the screen equals the software renderer's picture of
 *   the same draws; clearing a texture target leaves it transparent black;
 * - reading the screen back into texture graphs, with each of the five
 *   read-back methods forced in turn, gives the pixels that were drawn;
 * - a rebuild restores every file-loaded texture (split into pieces, and a
 *   graph derived from it) from its file, even after its pixels were
 *   overwritten.
 * Tolerance: CHART_TOLERANCE, explained in d3d_chart.h; copies are exact.
 */
#include "d3d_chart.h"

#include "graphics/texture_piece.h"

namespace {

/* pixels (width x height) put into screen at (x, y), clipped to it. */
std::vector<uint32_t> Pasted(std::vector<uint32_t> screen, const std::vector<uint32_t> &pixels,
                             int width, int height, int x, int y) {
  for (int row = 0; row < height; row++)
    for (int col = 0; col < width; col++)
      if (x + col >= 0 && x + col < CHART_W && y + row >= 0 && y + row < CHART_H)
        screen[(size_t)(y + row) * CHART_W + x + col] = pixels[(size_t)row * width + col];
  return screen;
}

/* The width x height rectangle at (x, y) of the screen. */
std::vector<uint32_t> Cut(const std::vector<uint32_t> &screen, int x, int y, int width,
                          int height) {
  std::vector<uint32_t> out((size_t)width * height);
  for (int row = 0; row < height; row++)
    for (int col = 0; col < width; col++)
      out[(size_t)row * width + col] = screen[(size_t)(y + row) * CHART_W + x + col];
  return out;
}

/* The screen with only the background graph on it. */
std::vector<uint32_t> ShowBackground(int32_t background) {
  SetState(BLEND_NONE, 0, 0xFFFFFF);
  REQUIRE(DrawImage(0, 0, background, 0) == 0);
  return ReadBack();
}

/* A 24-bit bottom-up BMP file of the picture's colours. */
std::string BmpBytes(const TestPicture &p) {
  const int w = p.image.Width, h = p.image.Height, stride = (w * 3 + 3) & ~3;
  const uint32_t size = 54 + (uint32_t)(stride * h);
  std::string b(size, '\0');
  auto put = [&b](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) b[at + i] = (char)(v >> (8 * i) & 0xFF);
  };
  b[0] = 'B', b[1] = 'M';
  put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, (uint32_t)w, 4);
  put(22, (uint32_t)h, 4), put(26, 1, 2), put(28, 24, 2);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      put(54 + (size_t)(h - 1 - y) * stride + x * 3, p.pixels[(size_t)y * w + x] & 0xFFFFFF, 3);
  return b;
}

}  // namespace

TEST_CASE("a texture graph drawn into and then drawn equals the software picture; clearing it") {
  ChartDisplay d;
  TestPicture back = Background();
  const int32_t background = Build(back, 0);
  const int32_t wall = Build(back, 1);
  TestPicture sprites[3] = {Sprite(0), Sprite(1), Sprite(2)};
  int32_t graphs[3];
  for (int k = 0; k < 3; k++) REQUIRE((graphs[k] = Build(sprites[k], 1)) >= 0);
  REQUIRE(wall >= 0);
  enum { TW = 128, TH = 96, AT_X = 50, AT_Y = 30 };
  const int32_t target = MakeBlankGraph(TW, TH);
  REQUIRE(target >= 0);
  REQUIRE(GetGraphRecord(target)->Kind.TexturedFlag == 1);
  REQUIRE(SetDrawTarget(target) == 0);

  /* The draws into the target: -1 is the background as a texture, placed
   * so that it is clipped; the last sprite reaches past the corner. */
  struct Step {
    int kind, x, y, mode, value;
    uint32_t bright;
  };
  const Step steps[] = {
      {-1, -20, -10, BLEND_NONE, 0, 0xFFFFFF},   {0, 8, 8, BLEND_NONE, 0, 0xFFFFFF},
      {1, 44, 8, BLEND_ALPHA, 200, 0xFFFFFF},    {2, 80, 8, BLEND_ADD, 128, 0x80C040},
      {0, 8, 50, BLEND_SUBTRACT, 255, 0xFFFFFF}, {1, 44, 50, BLEND_NONE, 0, 0x80C040},
      {2, 80, 50, BLEND_MULTIPLY, 0, 0xFFFFFF},  {2, 110, 80, BLEND_NONE, 0, 0xFFFFFF},
  };
  std::vector<uint32_t> want((size_t)TW * TH, 0); /* a new graph is black */
  for (const Step &s : steps) {
    CAPTURE(s.kind);
    CAPTURE(s.mode);
    TestPicture &picture = s.kind < 0 ? back : sprites[s.kind];
    SetState(s.mode, s.value, s.bright);
    /* Multiply takes no transparency in Direct3D (see the chart). */
    const int trans = s.mode == BLEND_MULTIPLY ? 0 : 1;
    REQUIRE(DrawImage(s.x, s.y, s.kind < 0 ? wall : graphs[s.kind], trans) == 0);
    want = SoftwareOn(want, TW, TH, picture, s.x, s.y, trans, s.mode, s.value, s.bright);
  }
  REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
  std::vector<uint32_t> before = ShowBackground(background);
  REQUIRE(DrawImage(AT_X, AT_Y, target, 0) == 0);
  const Difference diff = Compare(ReadBack(), Pasted(before, want, TW, TH, AT_X, AT_Y));
  CAPTURE(diff.x);
  CAPTURE(diff.y);
  CAPTURE(diff.got);
  CAPTURE(diff.want);
  CHECK(diff.most <= CHART_TOLERANCE);
  MESSAGE("texture target: largest channel difference " << diff.most);

  /* Cleared: black where drawn plainly, nothing where drawn with the
   * transparency flag (the clear makes it transparent). */
  REQUIRE(SetDrawTarget(target) == 0);
  SetState(BLEND_NONE, 0, 0xFFFFFF);
  REQUIRE(ClearDrawTarget() == 0);
  REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
  ShowBackground(background);
  REQUIRE(DrawImage(AT_X, AT_Y, target, 0) == 0);
  const std::vector<uint32_t> black((size_t)TW * TH, 0);
  CHECK(Compare(ReadBack(), Pasted(before, black, TW, TH, AT_X, AT_Y)).most == 0);
  ShowBackground(background);
  REQUIRE(DrawImage(AT_X, AT_Y, target, 1) == 0);
  CHECK(Compare(ReadBack(), before).most == 0);
}

TEST_CASE("the screen read back into texture graphs by each read-back method") {
  ChartDisplay d;
  TestPicture back = Background();
  const int32_t background = Build(back, 0);
  TestPicture sprites[3] = {Sprite(0), Sprite(1), Sprite(2)};
  ShowBackground(background);
  for (int k = 0; k < 3; k++) {
    const int32_t g = Build(sprites[k], 1);
    REQUIRE(g >= 0);
    SetState(k == 1 ? BLEND_NONE : BLEND_ALPHA, 170, k == 2 ? 0xC0FF80 : 0xFFFFFF);
    REQUIRE(DrawImage(60 + k * 36, 50, g, 1) == 0);
  }
  SetState(BLEND_NONE, 0, 0xFFFFFF);
  const std::vector<uint32_t> shown = ReadBack();
  enum { RW = 120, RH = 48, FROM_X = 50, FROM_Y = 42, TO_X = 100, TO_Y = 100 };
  const std::vector<uint32_t> part = Cut(shown, FROM_X, FROM_Y, RW, RH);
  /* The chart as a 2D graph, to put it back before each read. */
  TestPicture chart(CHART_W, CHART_H, false);
  chart.pixels = shown;
  chart.image.Pixels = chart.pixels.data();
  const int32_t chartGraph = Build(chart, 0);
  REQUIRE(chartGraph >= 0);

  /* The order the engine tries them in (its remembered index) and the
   * method each index is. */
  const std::string names[5] = {"5 work surface", "1 BltFast", "3 GDI, converted", "2 GDI",
                                "4 GDI, device load"};
  /* Three kinds of texture: opaque and with alpha from pixels, and a draw
   * target. The engine remembers one choice for textures with alpha or
   * alpha test and one for the others. */
  const std::string kinds[3] = {"opaque", "alpha channel", "draw target"};
  int accepted[2] = {0, 0}, tried[2] = {0, 0};
  for (int k = 0; k < 3; k++)
    for (int method = 0; method < 5; method++) {
      CAPTURE(kinds[k]);
      CAPTURE(names[method]);
      TestPicture fill(RW, RH, k == 1);
      for (uint32_t &p : fill.pixels) p = 0xFF123456u;
      const int32_t graph = k == 2 ? MakeBlankGraph(RW, RH) : Build(fill, 1);
      REQUIRE(graph >= 0);
      const GraphRecord *g = GetGraphRecord(graph);
      REQUIRE(g->Kind.TexturedFlag == 1);
      const SurfaceImage *s = GetSurfaceImage(GetTexturePiece(g->PieceHandles[0])->SurfaceImage);
      const int slot = s->Kind.AlphaChFlag || s->Kind.AlphaTestFlag ? 0 : 1;
      /* Forced: the remembered index is tried first and kept when it
       * works; otherwise the first that works is remembered. */
      Direct3DState.ReadBackIndex[slot] = method;
      /* The chart again, then read. */
      REQUIRE(DrawImage(0, 0, chartGraph, 0) == 0);
      REQUIRE(CaptureToGraph(FROM_X, FROM_Y, graph) == 0);
      const bool took = Direct3DState.ReadBackIndex[slot] == method;
      tried[slot]++;
      accepted[slot] += took;
      const std::string verdict = took ? std::string("accepted")
                                       : "refused, the engine chose index " +
                                             std::to_string(Direct3DState.ReadBackIndex[slot]);
      const std::string line = kinds[k] + " texture (choice " + std::to_string(slot) +
                               "), method " + names[method] + ": " + verdict;
      MESSAGE(line);
      const std::vector<uint32_t> base = ShowBackground(background);
      REQUIRE(DrawImage(TO_X, TO_Y, graph, 0) == 0);
      const Difference diff = Compare(ReadBack(), Pasted(base, part, RW, RH, TO_X, TO_Y));
      CAPTURE(diff.x);
      CAPTURE(diff.y);
      CAPTURE(diff.got);
      CAPTURE(diff.want);
      CHECK(diff.most == 0);
      DeleteGraph(graph);
    }
  for (int slot = 0; slot < 2; slot++)
    if (tried[slot]) CHECK(accepted[slot] > 0);
}

TEST_CASE("a display rebuild restores every file-loaded texture from its file") {
  ChartDisplay d;
  {
    Locked l;
    SetTextureSizeLimit(64);
  }
  /* The background is a 2D graph from a file as well: a graph made from
   * memory has nothing to be restored from. */
  TestPicture back = Background();
  WriteFileBytes(d.folder + "/back.bmp", BmpBytes(back));
  const int32_t background = LoadImageFile("back.bmp", 1);
  REQUIRE(background >= 0);
  TestPicture file(200, 120, false);
  for (int y = 0; y < 120; y++)
    for (int x = 0; x < 200; x++)
      file.At(x, y) = (uint32_t)(255 - x) << 16 | (uint32_t)(y * 2) << 8 |
                      (uint32_t)((x * 5 + y * 3) & 0xFF) | 0x010101;
  WriteFileBytes(d.folder + "/rebuild.bmp", BmpBytes(file));
  const int32_t graph = LoadImageFile("rebuild.bmp", 0);
  REQUIRE(graph >= 0);
  REQUIRE(GetGraphRecord(graph)->Kind.TexturedFlag == 1);
  REQUIRE(GetGraphRecord(graph)->PieceCount > 4);
  const int32_t derived = MakeDerivedGraph(30, 20, 64, 48, graph);
  REQUIRE(derived >= 0);

  auto drawBoth = [&]() {
    ShowBackground(background);
    REQUIRE(DrawImage(0, 0, graph, 0) == 0);
    REQUIRE(DrawImage(190, 110, derived, 0) == 0);
    return ReadBack();
  };
  const std::vector<uint32_t> before = drawBoth();
  std::vector<uint32_t> want = Pasted(ShowBackground(background), file.pixels, 200, 120, 0, 0);
  TestPicture piece(64, 48, false);
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++) piece.At(x, y) = file.At(30 + x, 20 + y) & 0xFFFFFF;
  want = Pasted(want, piece.pixels, 64, 48, 190, 110);
  for (uint32_t &p : want) p &= 0xFFFFFF;
  CHECK(Compare(before, want).most == 0);

  /* Other pixels into the file's texture: the screen read back into it. */
  TestPicture other = Sprite(0);
  const int32_t otherGraph = Build(other, 1);
  ShowBackground(background);
  REQUIRE(DrawStretchedImage(0, 0, 200, 120, otherGraph, 0) == 0);
  REQUIRE(CaptureToGraph(0, 0, graph) == 0);
  CHECK(Compare(drawBoth(), before).most > 0);

  {
    Locked l;
    REQUIRE(RebuildDisplay() == 0);
  }
  REQUIRE(Direct3DStarted() == 1);
  CHECK(GetGraphRecord(graph)->ReloadPending == 0);
  const Difference diff = Compare(drawBoth(), before);
  CAPTURE(diff.x);
  CAPTURE(diff.y);
  CAPTURE(diff.got);
  CAPTURE(diff.want);
  CHECK(diff.most == 0);
}
