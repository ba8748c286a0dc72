/*
 * test_graph.cpp - the graph and surface-image tables: handle validity and
 * slot choice, derived graphs, deletion and reference counts, sizes, locks
 * and the module's start and end.
 */
#include <doctest/doctest.h>

#include "core/log.h"
#include "graph_test_util.h"

static int32_t Slot(int32_t handle) { return handle & 0xFFFF; }
// The check number takes bits 16 to 26, so it runs from 0 to 2047; the type code lies above it,
// from bit 27.
static int32_t Check(int32_t handle) { return (handle >> 16) & 0x7FF; }

TEST_CASE("graph handles carry type 1 and are refused once stale or altered") {
  GraphFixture fx(16, "graph-handles");
  int32_t a = CreateBlankGraph(4, 4, 0);
  REQUIRE(a >= 0);
  CHECK(((a >> 27) & 0xF) == 1);
  CHECK((a & 0x8000) == 0);
  SurfaceImage *s = GraphSurfaceImage(a);
  REQUIRE(s != nullptr);
  GraphRecord *g = GetGraphRecord(a);
  int32_t imageHandle = GetSurface2D(g->PieceHandles[0])->SurfaceImage;
  // 0x38000000 is 7 << 27, so surface images carry type 7, while the 2D surface checked next
  // carries type 5.
  CHECK((uint32_t)imageHandle >= 0x38000000u);
  CHECK(((g->PieceHandles[0] >> 27) & 0xF) == 5);

  // Each value breaks one part of the handle: bit 15 set, type 2 in place of 1, a changed check
  // number, and lastly a valid handle from another table.
  const int32_t altered[] = {
      -1, -2, a | 0x8000, (a & ~(0xF << 27)) | (2 << 27), a ^ (1 << 16), imageHandle};
  for (int32_t h : altered) {
    CAPTURE(h);
    CHECK(GetGraphRecord(h) == nullptr);
    int32_t w = 0, hh = 0;
    // -2 is left out because QueryGraphSize accepts it as a name for the screen.
    if (h != -2) CHECK(QueryGraphSize(h, &w, &hh) == -1);
  }
  CHECK(GetSurfaceImage(a) == nullptr);

  /* The highest slot is handed out again at once, under a new check number. */
  REQUIRE(RemoveGraph(a, 0) == 0);
  int32_t b = CreateBlankGraph(4, 4, 0);
  CHECK(Slot(b) == Slot(a));
  CHECK(b != a);
  CHECK(GetGraphRecord(a) == nullptr);
  CHECK(RemoveGraph(a, 0) == -1);
  CHECK(GetGraphRecord(b) != nullptr);
}

TEST_CASE("graph check numbers wrap after 2047, so a handle 2048 uses old is taken again") {
  GraphFixture fx(16, "graph-wrap");
  GraphRecord *g = nullptr;
  int32_t first = AddGraphEntry(1, 1, 0, &g, 0, 0);
  REQUIRE(first >= 0);
  CHECK(Check(first) == 0);
  int32_t h = first;
  // The removed graph is always in the highest used slot, so the same slot is reused and only the
  // check number rises, by one each round.
  for (int i = 1; i < 2048; i++) {
    RemoveGraph(h, 0);
    h = AddGraphEntry(1, 1, 0, &g, 0, 0);
  }
  CHECK(Check(h) == 2047);
  RemoveGraph(h, 0);
  // Number 2048 does not fit in eleven bits and becomes 0 again, which makes the new handle equal
  // to the first one. Code that keeps a handle this long would reach the new graph.
  h = AddGraphEntry(1, 1, 0, &g, 0, 0);
  CHECK(h == first);
  CHECK(GetGraphRecord(first) == g);
}

TEST_CASE("new graphs append until slot 32,767 was used, then fill the lowest empty slot") {
  GraphFixture fx(16, "graph-slots");
  GraphRecord *g = nullptr;
  std::vector<int32_t> handles;
  for (int i = 0; i < 3; i++) handles.push_back(AddGraphEntry(1, 1, 0, &g, 0, 0));
  RemoveGraph(handles[1], 0);
  // Slot 1 is empty, but the end of the table has not been reached, so the new graph goes after
  // slot 2.
  int32_t next = AddGraphEntry(1, 1, 0, &g, 0, 0);
  CHECK(Slot(next) == 3);
  // The removed handle is overwritten so that the list holds only live graphs, which the size test
  // of the loop below depends on.
  handles[1] = next;
  while ((int)handles.size() < GRAPH_TABLE_SIZE - 1)
    handles.push_back(AddGraphEntry(1, 1, 0, &g, 0, 0));
  CHECK(Slot(handles.back()) == GRAPH_TABLE_SIZE - 1);
  /* Slot 1 is the only gap left: the table end has been reached. */
  int32_t filler = AddGraphEntry(1, 1, 0, &g, 0, 0);
  CHECK(Slot(filler) == 1);
  for (int32_t h : handles)
    if (Slot(h) == 5) RemoveGraph(h, 0);
  CHECK(Slot(AddGraphEntry(1, 1, 0, &g, 0, 0)) == 5);
}

TEST_CASE("QueryGraphSize gives the screen size for -2 and -4, 640 x 480 while it is unset") {
  GraphFixture fx(16, "graph-size");
  int32_t w = 0, h = 0;
  // The fixture leaves the screen size at zero, which is what brings out 640 x 480 here.
  CHECK(QueryGraphSize(DRAW_TARGET_BACK, &w, &h) == 0);
  CHECK((w == 640 && h == 480));
  DisplayState.ScreenWidth = 256;
  DisplayState.ScreenHeight = 160;
  CHECK(QueryGraphSize(DRAW_TARGET_FRONT, &w, &h) == 0);
  CHECK((w == 256 && h == 160));
  int32_t g = CreateBlankGraph(7, 5, 0);
  CHECK(QueryGraphSize(g, &w, &h) == 0);
  CHECK((w == 7 && h == 5));
}

TEST_CASE("DeriveGraph cuts to the parent, refuses rectangles outside it, and offsets add up") {
  GraphFixture fx(16, "graph-derive");
  int32_t parent = CreateBlankGraph(10, 8, 0);
  REQUIRE(parent >= 0);
  struct Case {
    int32_t x, y, w, h;
    int32_t expectW, expectH; /* -1: refused */
  };
  // A rectangle that starts inside is cut: x 6 with width 10 leaves 10 - 6 = 4. One that starts on
  // or past the far border, or at a negative position, is refused and not shifted, as are sizes of
  // zero or less.
  const Case cases[] = {
      {0, 0, 10, 8, 10, 8},  {2, 3, 4, 2, 4, 2},    {6, 0, 10, 8, 4, 8},  {0, 5, 3, 99, 3, 3},
      {9, 7, 1, 1, 1, 1},    {10, 0, 1, 1, -1, -1}, {0, 8, 1, 1, -1, -1}, {11, 0, 1, 1, -1, -1},
      {-1, 0, 2, 2, -1, -1}, {0, -1, 2, 2, -1, -1}, {0, 0, 0, 2, -1, -1}, {0, 0, 2, -3, -1, -1},
  };
  for (const Case &c : cases) {
    CAPTURE(c.x);
    CAPTURE(c.y);
    CAPTURE(c.w);
    CAPTURE(c.h);
    int32_t d = DeriveGraph(c.x, c.y, c.w, c.h, parent);
    if (c.expectW < 0) {
      CHECK(d == -1);
      continue;
    }
    REQUIRE(d >= 0);
    int32_t w = 0, h = 0;
    QueryGraphSize(d, &w, &h);
    CHECK((w == c.expectW && h == c.expectH));
    Surface2D *e = GetSurface2D(GetGraphRecord(d)->PieceHandles[0]);
    CHECK((e->SourceX == c.x && e->SourceY == c.y));
    RemoveGraph(d, 0);
  }
  // The derived graphs have been removed again, so the slot after the parent's is empty.
  CHECK(DeriveGraph(0, 0, 1, 1, parent + 1) == -1);

  int32_t mid = DeriveGraph(2, 1, 6, 6, parent);
  // The cut is made against mid, not the first parent: 6 - 3 = 3 wide and 6 - 2 = 4 high. The
  // offsets 2 + 3 and 1 + 2 give (5, 3) in the shared pixels.
  int32_t inner = DeriveGraph(3, 2, 10, 10, mid);
  REQUIRE(inner >= 0);
  GraphRecord *g = GetGraphRecord(inner);
  CHECK((g->Width == 3 && g->Height == 4));
  CHECK((g->SourceX == 5 && g->SourceY == 3));
  Surface2D *e = GetSurface2D(g->PieceHandles[0]);
  CHECK((e->SourceX == 5 && e->SourceY == 3));
}

TEST_CASE("derived graphs share the parent's store, which lives until the last user goes") {
  // Taken before the fixture exists and compared after the inner block has destroyed it, so the
  // module's own tables are included in the leak check.
  int32_t blocks = TrackedMemory.blockCount;
  {
    GraphFixture fx(16, "graph-refs");
    int32_t tableBlocks = TrackedMemory.blockCount;
    int32_t parent = CreateBlankGraph(8, 8, 0);
    int32_t a = DeriveGraph(0, 0, 4, 4, parent);
    int32_t b = DeriveGraph(4, 4, 4, 4, parent);
    SurfaceImage *s = GraphSurfaceImage(parent);
    REQUIRE(s != nullptr);
    CHECK(GraphSurfaceImage(a) == s);
    CHECK(GraphSurfaceImage(b) == s);
    // The parent holds one reference and each derived graph another.
    CHECK(s->RefCount == 3);
    int32_t notify = 5;
    // Registering the flag writes 0 to it at once, which is why it starts at 5; removing the graph
    // later writes 1.
    SetGraphNotifyFlag(parent, &notify);
    CHECK(notify == 0);

    RemoveGraph(parent, 0);
    CHECK(notify == 1);
    // Reading through s is still allowed here because a and b hold references. After b is removed
    // the store is gone, so from then on only the block count is checked.
    CHECK(s->RefCount == 2);
    MEMIMG view;
    const MEMIMG *m = GraphMemImg(b, &view);
    REQUIRE(m != nullptr);
    CHECK(m->Width == 4);
    RemoveGraph(a, 0);
    CHECK(s->RefCount == 1);
    RemoveGraph(b, 0);
    CHECK(TrackedMemory.blockCount == tableBlocks);

    /* RemoveAllGraphs (and EndGraphics) leave nothing behind either. */
    int32_t p = CreateBlankGraph(3, 3, 0);
    DeriveGraph(1, 1, 1, 1, p);
    CreateBlankGraph(2, 2, 0);
    CHECK(RemoveAllGraphs(0) == 0);
    CHECK(TrackedMemory.blockCount == tableBlocks);
    // This graph is left behind on purpose, so that the fixture's end has something to free.
    CreateBlankGraph(2, 2, 0);
  }
  CHECK(TrackedMemory.blockCount == blocks);
}

TEST_CASE("software stores follow the graph's kind: format index, pixel size, alpha, palette") {
  struct Case {
    int bits, alpha, palette;
    int32_t formatIndex, bytesPerPixel;
  };
  // The format index starts at 10 for 16-bit and 12 for 32-bit screens, and alpha adds one. A
  // palette keeps the index but shrinks the pixel to one byte.
  const Case cases[] = {{16, 0, 0, 10, 2}, {16, 1, 0, 11, 4}, {32, 0, 0, 12, 4},
                        {32, 1, 0, 13, 4}, {16, 0, 1, 10, 1}, {32, 0, 1, 12, 1}};
  for (const Case &c : cases) {
    CAPTURE(c.bits);
    CAPTURE(c.alpha);
    CAPTURE(c.palette);
    GraphFixture fx(c.bits, "graph-kinds");
    // The colour has to be set before the graph is created, because the store takes it over then.
    SetGraphTransColor(0x00FF00);
    int32_t h = CreateGraph(3, 2, 1, c.alpha, c.palette);
    REQUIRE(h >= 0);
    GraphRecord *g = GetGraphRecord(h);
    CHECK(g->Kind.TexturedFlag == 0); /* no Direct3D */
    CHECK(g->Kind.ColorBitDepth == c.bits);
    SurfaceImage *s = GraphSurfaceImage(h);
    CHECK(s->Software == 1);
    CHECK(s->FormatIndex == c.formatIndex);
    CHECK(s->Kind.DrawValid == 1);
    CHECK(s->Kind.AlphaTestFlag == 0);
    CHECK(s->Kind.SysMemoryFlag == c.alpha);
    // The store keeps the plain RGB value, while its image below holds the same key converted to
    // pixel form.
    CHECK(s->TransColor == 0x00FF00);
    CHECK(GetMemImgBytesPerPixel(&s->Image) == c.bytesPerPixel);
    /* Composed with alpha 255 and the spare bits set, as loaded pixels are. */
    uint32_t key = c.palette      ? 0xFFFFu
                   : c.bits == 16 ? (c.alpha ? 0xFFFF07E0u : 0x07E0u)
                                  : 0xFF00FF00u;
    CHECK(s->Image.TransColor == key);
  }
}

TEST_CASE("locking a software store gives its pixels; a second lock nests and answers -2") {
  GraphFixture fx(32, "graph-lock");
  int32_t h = CreateBlankGraph(8, 4, 0);
  GraphRecord *g = GetGraphRecord(h);
  int32_t image = GetSurface2D(g->PieceHandles[0])->SurfaceImage;
  SurfaceImage *s = GetSurfaceImage(image);
  int32_t pitch = 0;
  void *address = nullptr;
  const ColorFormat *format = nullptr;
  RectInt rect = {2, 1, 4, 3};
  CHECK(LockSurfaceImage(image, &pitch, &address, 0, &rect, &format) == 0);
  CHECK(pitch == s->Image.Pitch);
  // The address points at the rectangle's corner: one row down, then two pixels of four bytes
  // each, which is the 8.
  CHECK(address == (uint8_t *)s->Image.Pixels + s->Image.Pitch + 8);
  CHECK(format == s->Image.Format);
  void *again = nullptr;
  // -2 is not a failure. The address is still filled in and the lock count goes up, so this call
  // needs an unlock of its own.
  CHECK(LockSurfaceImage(image, &pitch, &again, 0, nullptr, nullptr) == -2);
  CHECK(again == address);
  CHECK(s->LockCount == 2);
  UnlockSurfaceImage(image, nullptr);
  UnlockSurfaceImage(image, nullptr);
  CHECK(s->LockCount == 0);
  // The right side 9 exceeds the width of 8, and the lock is refused, not cut to fit.
  RectInt outside = {6, 0, 9, 1};
  CHECK(LockSurfaceImage(image, &pitch, &address, 0, &outside, nullptr) == -1);
  // h is a graph handle; the lock takes only handles of surface images.
  CHECK(LockSurfaceImage(h, &pitch, &address, 0, nullptr, nullptr) == -1);
}

TEST_CASE("depth buffers: only for stores that can be drawn into, made and dropped on request") {
  GraphFixture fx(16, "graph-depth");
  int32_t h = CreateBlankGraph(5, 3, 0);
  int32_t image = GetSurface2D(GetGraphRecord(h)->PieceHandles[0])->SurfaceImage;
  SurfaceImage *s = GetSurfaceImage(image);
  CHECK(SetSurfaceImageZBuffer(image, 1) == 0);
  CHECK(s->DepthImage.InitMark == MEMIMG_INIT_MARK);
  CHECK((s->DepthImage.Width == 5 && s->DepthImage.PixelType == MEMIMG_MONO16));
  /* The request survives releasing and re-creating the pixels. */
  ReleaseSurfaceImagePixels(image);
  CHECK(s->DepthImage.InitMark != MEMIMG_INIT_MARK);
  // Nothing asks for depth between the release and this call, so the store itself must remember
  // the request.
  CHECK(CreateSurfaceImagePixels(image) == 0);
  CHECK(s->DepthImage.InitMark == MEMIMG_INIT_MARK);
  CHECK(SetSurfaceImageZBuffer(image, 0) == 0);
  CHECK(s->DepthImage.InitMark != MEMIMG_INIT_MARK);
  // The flag is cleared by hand to reach the refusal, since the software stores created here can
  // be drawn into.
  s->Kind.DrawValid = 0;
  CHECK(SetSurfaceImageZBuffer(image, 1) == -1);
}

TEST_CASE("without a display no 2D surface is made; start and end write their log lines") {
  std::string folder = StartGraphTestLog("graph-start");
  // A zeroed display state stands for having no display. The graphics module can still start, but
  // it cannot make surfaces.
  memset(&DisplayState, 0, sizeof(DisplayState));
  CHECK(CreateBlankGraph(2, 2, 0) == -1); /* module not started */
  REQUIRE(StartGraphics() == 0);
  // The second start must add no lines, or the exact log comparison at the end would fail.
  CHECK(StartGraphics() == 0); /* already started: nothing */
  CHECK(GetDrawTarget() == DRAW_TARGET_FRONT);
  CHECK((DrawHooks.IsGraphHandleValid != NULL));
  CHECK(CreateBlankGraph(2, 2, 0) == -1);
  // 0x08000000 is type 1 with check number 0 and slot 0, the handle the failed graph would have
  // had.
  CHECK(GetGraphRecord(0x08000000) == nullptr); /* the failed entry was removed */
  EndGraphics();
  CHECK((DrawHooks.IsGraphHandleValid == NULL));
  // The order shows who wrote what: the call before the start leaves one line, and the one after
  // it leaves two, because it fails later, while making the surface.
  CHECK(LogLines(folder) ==
        std::vector<std::string>{
            "T:ＺＥＭＬＯが初期化されていません", "T:グラフィック管理系の初期化を行います",
            "T:\t３Ｄグラフィック描画機能は使用しません",
            "T:グラフィック管理系の初期化は正常に終了しました",
            "T:ＺＥＭＬＯが初期化されていません", "T:グラフィックの作成に失敗しました",
            "T:グラフィック管理系の終了処理は正常に終了しました"});
}

TEST_CASE("SetBlendImageGraph accepts graph handles once graphics run") {
  GraphFixture fx(16, "graph-blend");
  int32_t h = CreateBlankGraph(2, 2, 0);
  // The validity hook installed when graphics start is what lets this handle through.
  CHECK(SetBlendImageGraph(h, 10, 200) == 0);
  CHECK(DrawState.BlendGraph == h);
  /* r = 201, a = 10 * (65536 / 201 + 256) / 256 = 22: entry 0 = 256 - 22. */
  CHECK(BlendTables.BlendImageRamp[0] == 234);
  CHECK(SetBlendImageGraph(h + 1, 0, 0) == -1);
}
