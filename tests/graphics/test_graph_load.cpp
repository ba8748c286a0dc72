/*
 * test_graph_load.cpp - LoadImageFile into software stores, its failures,
 * alpha companions, palette images, archives, and reloading after the
 * display lost its surfaces.
 */
#include <doctest/doctest.h>

#include "../file/file_test_support.h"
#include "core/log.h"
#include "file/file_sys.h"
#include "file/zpk_format.h"
#include "graph_test_util.h"
#include "graphics/graph_module.h"
#include "render/transfer.h"
#include "image_test_util.h"
#include "zemlo.h"
#include "zpk/zpk_pack.h"

// Flattens the store row by row, so pixel (x, y) of an image lies at y * Width + x. The tests
// below undo that with i % 4 and i / 4. The values stay as stored: indices for a palette store,
// packed colours otherwise.
static std::vector<uint32_t> MemImgPixels(const MEMIMG *m) {
  std::vector<uint32_t> out;
  for (int y = 0; y < m->Height; y++)
    for (int x = 0; x < m->Width; x++) out.push_back(MemImgPixel(m, x, y));
  return out;
}

// The result is a copy taken while view is still in scope, so it can be compared after the graph
// has been overwritten, reloaded or removed.
static std::vector<uint32_t> GraphPixels(int32_t handle) {
  MEMIMG view;
  const MEMIMG *m = GraphMemImg(handle, &view);
  REQUIRE(m != nullptr);
  return MemImgPixels(m);
}

/* The file decoded and converted by TransferPixels into the format. */
static std::vector<uint32_t> TransferredPixels(const std::string &bytes, const ColorFormat *df) {
  GraphImage im;
  REQUIRE(DecodeBytes(bytes, &im) == 0);
  // Four bytes per pixel is room enough for both screen depths tested. The rows are packed without
  // padding (see DestPitch), which is why pixel i can be read back at i * BytesPerPixel.
  std::vector<uint8_t> buf((size_t)im.Width * im.Height * 4);
  PixelTransfer t;
  // Fields not set below stay zero.
  memset(&t, 0, sizeof(t));
  t.Dest = buf.data();
  t.DestPitch = im.Width * df->BytesPerPixel;
  t.DestFormat = df;
  t.Src = im.Pixels;
  t.SrcPitch = im.Pitch;
  t.SrcFormat = &im.Format;
  t.Right = im.Width;
  t.Bottom = im.Height;
  REQUIRE(TransferPixels(&t) >= 0);
  std::vector<uint32_t> out;
  for (int i = 0; i < im.Width * im.Height; i++) {
    // Cleared first because a 16-bit format fills just two of the four bytes.
    uint32_t v = 0;
    memcpy(&v, &buf[(size_t)i * df->BytesPerPixel], df->BytesPerPixel);
    out.push_back(v);
  }
  ReleaseGraphImage(&im);
  return out;
}

TEST_CASE("LoadImageFile of a PNG and a BMP gives the pixels the transfer gives") {
  struct Case {
    const char *name;
    int bits;
    uint32_t red; /* the stored top-left pixel */
  };
  // The first pixel is also checked against a literal: a mistake inside TransferPixels could
  // change the loaded graph and the reference alike, and the comparison of the two would still
  // hold.
  const Case cases[] = {{"pic.png", 16, 0xF800},
                        {"pic.bmp", 16, 0xF800},
                        {"pic.png", 32, 0xFFFF0000},
                        {"pic.bmp", 32, 0xFFFF0000}};
  for (const Case &c : cases) {
    CAPTURE(c.name);
    CAPTURE(c.bits);
    // Both fixtures are made anew for each case, since the screen depth is given to the
    // constructor. The image is written through files.Path but loaded by its bare name, so the
    // loader has to look in the fixture's folder.
    GraphFixture fx(c.bits, "load-pixels");
    FileLayerFixture files("load-pixels-files");
    std::string bytes = strstr(c.name, ".png") ? MakeTestPng(4, 3, SamplePixels())
                                               : MakeTestBmp(4, 3, SamplePixels());
    WriteFileBytes(files.Path(c.name), bytes);
    int32_t h = LoadImageFile(c.name, 0);
    REQUIRE(h >= 0);
    int32_t w = 0, hh = 0;
    QueryGraphSize(h, &w, &hh);
    CHECK((w == 4 && hh == 3));
    GraphRecord *g = GetGraphRecord(h);
    // The name kept here is what a later reload goes by.
    CHECK(std::string(g->FileName) == c.name);
    SurfaceImage *s = GraphSurfaceImage(h);
    CHECK(s->Software == 1);
    CHECK(s->FormatIndex == (c.bits == 16 ? 10 : 12));
    std::vector<uint32_t> pixels = GraphPixels(h);
    CHECK(pixels[0] == c.red);
    CHECK(pixels == TransferredPixels(bytes, s->Image.Format));
    CHECK(CountOpenInputFiles() == 0);
  }
}

TEST_CASE("a missing file or one that is no image gives -1 and its log line") {
  GraphFixture fx(16, "load-missing");
  FileLayerFixture files("load-missing-files");
  // The name ends in .png but the content is plain text, so the file opens and the failure comes
  // from decoding. That path has a log line of its own, different from the one for a file that is
  // not there.
  WriteFileBytes(files.Path("junk.png"), "this is not a picture");
  CHECK(LoadImageFile("nofile.png", 0) == -1);
  CHECK(LoadImageFile("junk.png", 0) == -1);
  /* Formatted texts always end their line; the second one brings its own
   * line break as well. */
  CHECK(LogLines(fx.logFolder) ==
        std::vector<std::string>{
            "T:グラフィック管理系の初期化を行います", "T:\t３Ｄグラフィック描画機能は使用しません",
            "T:\tフォントの初期化を行います", "T:\tフォントの初期化は正常に終了しました",
            "T:グラフィック管理系の初期化は正常に終了しました",
            "T:グラフィックファイル nofile.png がありません",
            "T:右記のグラフィックファイルのロードに失敗しました：junk.png ", ""});
  // The failed decode must close the file it opened.
  CHECK(CountOpenInputFiles() == 0);
}

TEST_CASE("an alpha companion of another size is refused; of the same size it gives alpha") {
  GraphFixture fx(16, "load-alpha");
  FileLayerFixture files("load-alpha-files");
  // 12 values for 4 x 3 pixels, all with brightness 0x80, which becomes the alpha of every pixel
  // of a.bmp.
  std::vector<uint32_t> grey(12, 0x808080);
  WriteFileBytes(files.Path("a.bmp"), MakeTestBmp(4, 3, SamplePixels()));
  WriteFileBytes(files.Path("a_a.bmp"), MakeTestBmp(4, 3, grey));
  WriteFileBytes(files.Path("b.bmp"), MakeTestBmp(4, 3, SamplePixels()));
  WriteFileBytes(files.Path("b_a.bmp"), MakeTestBmp(3, 3, std::vector<uint32_t>(9, 0x808080)));

  // Nobody names the companion: a.bmp makes the loader look for a_a.bmp by itself.
  int32_t a = LoadImageFile("a.bmp", 0);
  REQUIRE(a >= 0);
  SurfaceImage *s = GraphSurfaceImage(a);
  // The screen has 16 bits, yet the store is not the plain 16-bit format 10 of the first test,
  // because each pixel also has to hold its alpha.
  CHECK(s->FormatIndex == 11);
  CHECK(s->Kind.SysMemoryFlag == 1);
  // Colour and alpha share one 32-bit value: the low 16 bits hold the red 0xF800, the next byte
  // the 0x80 of the companion, and the top byte is 0xFF, together 0xFF80F800.
  CHECK(MemImgPixel(&s->Image, 0, 0) == (0x800000u | 0xF800u | 0xFF000000u));

  // b.bmp is a good image by itself. Its companion is 3 pixels wide instead of 4, and the load
  // fails as a whole rather than going on without alpha. The log names the making of the graph,
  // not the decoding, as the step that failed.
  CHECK(LoadImageFile("b.bmp", 0) == -1);
  CHECK(LogLines(fx.logFolder).back() ==
        "T:右記のグラフィックファイルの格納用グラフィック領域の作成に失敗しました：b.bmp");

  // The same rule for the height, 2 rows against 3, tested without files. CreateGraphForImage does
  // not take over the images, so both are released here even though it failed.
  GraphImage image, alpha;
  REQUIRE(DecodeBytes(MakeTestBmp(4, 3, SamplePixels()), &image) == 0);
  REQUIRE(DecodeBytes(MakeTestBmp(4, 2, std::vector<uint32_t>(8, 0)), &alpha) == 0);
  CHECK(CreateGraphForImage(&image, &alpha, 0) == -1);
  ReleaseGraphImage(&image);
  ReleaseGraphImage(&alpha);
}

TEST_CASE("palette images keep indices, and the transparent colour becomes its palette index") {
  struct Case {
    int bits;
    uint32_t transColor;
    uint32_t expectIndex;
  };
  /* Table: 0 red, 1 green, 2 magenta, 3 blue. */
  const Case cases[] = {{16, 0xFF00FF, 2}, {32, 0xFF00FF, 2}, {32, 0x0000FF, 3}, {16, 0x123456, 0}};
  // The colour is looked up in the table as 0xRRGGBB: 0xFF00FF is entry 2 and 0x0000FF is entry 3
  // at either depth, while 0x123456 is in no entry and yields 0.
  for (const Case &c : cases) {
    CAPTURE(c.bits);
    CAPTURE(c.transColor);
    GraphFixture fx(c.bits, "load-palette");
    FileLayerFixture files("load-palette-files");
    SetGraphTransColor(c.transColor);
    std::vector<uint32_t> table = {0xFF0000, 0x00FF00, 0xFF00FF, 0x0000FF};
    // Each of the four entries occurs at least once, so every case has pixels that must be skipped
    // and pixels that must be drawn.
    std::vector<uint32_t> indices = {2, 0, 1, 2, 3, 3, 2, 1};
    WriteFileBytes(files.Path("p.bmp"), MakeTestBmp(4, 2, indices, table));
    int32_t h = LoadImageFile("p.bmp", 0);
    REQUIRE(h >= 0);
    SurfaceImage *s = GraphSurfaceImage(h);
    CHECK(s->Image.UsePalette == 1);
    // The store holds the numbers of the file, not colours; these appear on the screen once the
    // graph is drawn.
    CHECK(GraphPixels(h) == indices);
    CHECK(s->Image.TransColor == c.expectIndex);

    /* Drawn with transparency, pixels of that index leave the screen alone. */
    DrawState.DrawArea = {0, 0, TEST_SCREEN_SIZE, TEST_SCREEN_SIZE};
    CHECK(DrawSurface2DGraph(0, 0, GetGraphRecord(h)->PieceHandles[0], 1) == 0);
    for (int i = 0; i < 8; i++) {
      CAPTURE(i);
      /* Not found: index 0 stands in, whatever its colour. */
      bool keyed = indices[i] == c.expectIndex;
      // The screen starts out as zero and no table colour is black, so a zero pixel is one the
      // drawing left alone.
      CHECK((MemImgPixel(&fx.screen, i % 4, i / 4) == 0) == keyed);
    }
  }
}

TEST_CASE("after the display lost its surfaces, graphs are reloaded from their files") {
  GraphFixture fx(16, "reload");
  FileLayerFixture files("reload-files");
  WriteFileBytes(files.Path("pic.bmp"), MakeTestBmp(4, 3, SamplePixels()));
  // 74 characters with the extension, more than the record keeps. The graph loads all the same,
  // but its FileName stays empty.
  std::string longName = std::string(70, 'n') + ".bmp";
  WriteFileBytes(files.Path(longName), MakeTestBmp(4, 3, SamplePixels()));

  int32_t whole = LoadImageFile("pic.bmp", 0);
  int32_t longGraph = LoadImageFile(longName.c_str(), 0);
  REQUIRE((whole >= 0 && longGraph >= 0));
  CHECK(GetGraphRecord(longGraph)->FileName[0] == '\0');
  std::vector<uint32_t> before = GraphPixels(whole);
  // Two pieces of one 4 x 3 store: left covers columns 0-1 of all rows, right covers columns 2-3
  // of rows 1-2.
  int32_t left = DeriveGraph(0, 0, 2, 3, whole);
  int32_t right = DeriveGraph(2, 1, 2, 2, whole);
  // The offset is kept in the record, since a reload has to know which part of the file belongs to
  // the piece.
  CHECK(GetGraphRecord(right)->SourceX == 2);
  RemoveGraph(whole, 0); /* the two pieces keep the store */
  SurfaceImage *s = GraphSurfaceImage(left);
  // Both pieces must refer to one store, or the fill and the check of s below would say nothing
  // about the right piece.
  REQUIRE(s == GraphSurfaceImage(right));
  // Overwriting the pixels plays the part of the lost surface. Whatever still reads 0x1234
  // afterwards was not reloaded.
  FillMemImg(&s->Image, NULL, 0x1234);
  SurfaceImage *sl = GraphSurfaceImage(longGraph);
  FillMemImg(&sl->Image, NULL, 0x1234);

  /* Loaded with the folder they came from, whatever the folder is now. */
  std::string elsewhere = MakeTempFolder("reload-elsewhere");
  // pic.bmp was loaded by a relative name and does not exist in this new folder, so the reload can
  // succeed only through the folder remembered at load time.
  REQUIRE(Sys_SetWorkingFolder(elsewhere.c_str()) == 0);
  // The reload has already happened when this returns: it flags the graphs and then runs the
  // reload handler, here the default one.
  CHECK(FlagGraphsForReload() == 0);
  char now[260];
  // The reload may change folders to find the file, but has to come back to the caller's.
  Sys_GetWorkingFolder(now, sizeof(now));
  CHECK(std::string(now) == elsewhere);
  CHECK(GetGraphRecord(left)->ReloadPending == 0);
  CHECK(GetGraphRecord(longGraph)->ReloadPending == 1); /* no name: left alone */

  /* The left piece covers columns 0-1, the right one columns 2-3 of rows
   * 1-2; column 2-3 of row 0 belonged to the removed whole graph only. */
  std::vector<uint32_t> after = MemImgPixels(&s->Image);
  for (int i = 0; i < 12; i++) {
    CAPTURE(i);
    // For example i = 2 is column 2 of row 0 and keeps 0x1234, while i = 6 is column 2 of row 1
    // and gets its old pixel back.
    bool covered = i % 4 < 2 || i / 4 >= 1;
    CHECK(after[i] == (covered ? before[i] : 0x1234u));
  }
  CHECK(MemImgPixel(&sl->Image, 0, 0) == 0x1234);
  CHECK(LogLines(fx.logFolder).back() == "T:グラフィックを復帰します");
}

TEST_CASE("graphs of one file next to each other are reloaded with one decode") {
  GraphFixture fx(32, "reload-once");
  FileLayerFixture files("reload-once-files");
  WriteFileBytes(files.Path("pic.png"), MakeTestPng(4, 3, SamplePixels()));
  int32_t whole = LoadImageFile("pic.png", 0);
  int32_t left = DeriveGraph(0, 0, 2, 3, whole);
  int32_t right = DeriveGraph(2, 0, 2, 3, whole);
  REQUIRE((left >= 0 && right >= 0));
  // Without this the whole graph would be reloaded too, and the count would no longer be about the
  // two pieces.
  RemoveGraph(whole, 0);
  /* Allocations made by a reload: a decode makes several, a copy none. */
  uint16_t start = TrackedMemory.idCounter;
  FlagGraphsForReload();
  // The counter has 16 bits and may wrap between the readings. The cast keeps the difference
  // right: from 65530 to 4 gives 10.
  uint16_t both = (uint16_t)(TrackedMemory.idCounter - start);
  // The same reload with a single piece gives the number to compare with.
  RemoveGraph(right, 0);
  start = TrackedMemory.idCounter;
  FlagGraphsForReload();
  uint16_t one = (uint16_t)(TrackedMemory.idCounter - start);
  // Were no allocation counted at all, the equality below would hold without proving anything.
  CHECK(one > 0);
  // A second decode for the right piece would have raised the count of the first run, so equal
  // counts mean that both were filled from one decoded image.
  CHECK(both == one);
}

// The handler takes no arguments, so the count has to live outside it.
static int sHandlerCalls;
static int CountingHandler(void) { return ++sHandlerCalls, 0; }

TEST_CASE("a reload handler of one's own replaces the default until none is set again") {
  GraphFixture fx(16, "reload-handler");
  FileLayerFixture files("reload-handler-files");
  WriteFileBytes(files.Path("pic.bmp"), MakeTestBmp(4, 3, SamplePixels()));
  int32_t h = LoadImageFile("pic.bmp", 0);
  SetGraphReloadHandler(CountingHandler);
  sHandlerCalls = 0;
  FlagGraphsForReload();
  CHECK(sHandlerCalls == 1);
  // The flag is set before the handler runs, and clearing it is left to the handler. This one just
  // counts, so the graph goes on waiting.
  CHECK(GetGraphRecord(h)->ReloadPending == 1);
  SetGraphReloadHandler(NULL);
  // NULL brings the default back, which now reloads the graph left waiting above. The unchanged
  // count shows that the old handler is no longer called.
  FlagGraphsForReload();
  CHECK(sHandlerCalls == 1);
  CHECK(GetGraphRecord(h)->ReloadPending == 0);
}

static ZpkNode ZpkFile(const std::string &name, const std::string &data) {
  ZpkNode n;
  n.name = name;
  n.attributes = 0x20;
  // Copied by range, because PNG data contains zero bytes that a C string copy would stop at.
  n.data.assign(data.begin(), data.end());
  return n;
}

TEST_CASE("loading the same image through a file and through a ZPK archive gives the same graph") {
  GraphFixture fx(32, "load-archive");
  std::string png = MakeTestPng(4, 3, SamplePixels());
  std::vector<uint32_t> fromDisk, fromArchive;
  {
    // The block ends this fixture before the archive is tried, and the second one has a folder of
    // its own. The loose DATA/pic.png therefore cannot answer for the archive.
    FileLayerFixture files("load-archive-disk");
    Sys_MakeFolder(files.Path("DATA").c_str());
    WriteFileBytes(files.Path("DATA/pic.png"), png);
    int32_t h = LoadImageFile("DATA\\pic.png", 0);
    REQUIRE(h >= 0);
    fromDisk = GraphPixels(h);
    RemoveGraph(h, 0);
  }
  {
    FileLayerFixture files("load-archive-zpk");
    // The root stands for DATA itself: the archive's file name supplies that part of the path, so
    // pic.png lies directly below the root.
    ZpkNode root;
    root.attributes = ZPK_ATTRIBUTE_DIRECTORY;
    root.children.push_back(ZpkFile("pic.png", png));
    std::vector<unsigned char> image = BuildArchiveImage(root, 1);
    // Scrambling works on the finished image, so it comes after the build and before the write;
    // the loader gets the scrambled form.
    ScrambleArchiveImage(&image);
    WriteFileBytes(files.Path("DATA.ZPK"), std::string(image.begin(), image.end()));
    // The very name used for the loose file: the caller cannot tell a folder from an archive.
    int32_t h = LoadImageFile("DATA\\pic.png", 0);
    REQUIRE(h >= 0);
    int32_t w = 0, hh = 0;
    QueryGraphSize(h, &w, &hh);
    CHECK((w == 4 && hh == 3));
    fromArchive = GraphPixels(h);
    RemoveGraph(h, 0);
  }
  CHECK(fromArchive == fromDisk);
}

TEST_CASE("SetGraphImageRect copies a rectangle of an image to a place in the graph") {
  GraphFixture fx(32, "image-rect");
  GraphImage image;
  REQUIRE(DecodeBytes(MakeTestBmp(4, 3, SamplePixels()), &image) == 0);
  std::vector<uint32_t> sample = SamplePixels();
  int32_t g = CreateBlankGraph(6, 4, 0);
  // d covers the lower right 3 x 2 pixels of g and shares its store, so m shows what is written
  // through either handle.
  int32_t d = DeriveGraph(3, 2, 3, 2, g);
  REQUIRE((g >= 0 && d >= 0));
  MEMIMG *m = &GraphSurfaceImage(g)->Image;
  struct Case {
    int32_t graph;
    RectInt src;
    int32_t x, y;
    int32_t storeX, storeY; /* where (x, y) of the graph lies in the store */
  };
  /* The second and third reach past the graph's edge and are cut there. */
  const Case cases[] = {
      {g, {1, 1, 4, 3}, 2, 1, 0, 0}, {g, {0, 0, 4, 3}, 4, 2, 0, 0}, {d, {0, 0, 4, 3}, 1, 0, 3, 2}};
  for (const Case &c : cases) {
    CAPTURE(c.x);
    // Cleared for every case, so that a pixel written outside the expected rectangle shows as
    // non-zero.
    FillMemImg(m, NULL, 0);
    CHECK(SetGraphImageRect(&image, NULL, &c.src, c.x, c.y, c.graph) == 0);
    int32_t gw = 0, gh = 0;
    QueryGraphSize(c.graph, &gw, &gh);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 6; x++) {
        CAPTURE(x);
        CAPTURE(y);
        // Goes back from a store pixel to the image pixel that should have landed there. In the
        // third case store pixel (4, 2) gives sx = 4 - 3 - 1 = 0 and sy = 2 - 2 - 0 = 0, the
        // image's top-left; store pixel (3, 2) gives sx = -1 and must stay empty.
        int sx = x - c.storeX - c.x + c.src.Left, sy = y - c.storeY - c.y + c.src.Top;
        bool inGraph =
            x - c.storeX >= 0 && x - c.storeX < gw && y - c.storeY >= 0 && y - c.storeY < gh;
        bool inSrc = sx >= c.src.Left && sx < c.src.Right && sy >= c.src.Top && sy < c.src.Bottom;
        // sample is indexed only when both tests hold, since sx and sy can be negative or too
        // large otherwise. The image has no alpha, so the store's top byte is 0xFF.
        uint32_t expect = inGraph && inSrc ? 0xFF000000u | sample[(size_t)sy * 4 + sx] : 0;
        CHECK(MemImgPixel(m, x, y) == expect);
      }
  }
  ReleaseGraphImage(&image);
}

TEST_CASE("an image file in memory decodes as the same file on disk does") {
  std::vector<uint32_t> alpha = SamplePixels();
  // Alpha rises from 0 to 11 * 20 = 220, which fits a byte, so each pixel gets a different one.
  for (size_t i = 0; i < alpha.size(); i++) alpha[i] |= (uint32_t)(i * 20) << 24;
  const std::vector<uint32_t> indices = {0, 1, 2, 3, 1, 0, 3, 2, 2, 2, 1, 0};
  const std::vector<uint32_t> table = {0x000000, 0xFF8000, 0x00C0FF, 0x406080};
  struct Case {
    const char *name;
    std::string bytes;
    int bits;
  };
  const Case cases[] = {{"rgb.png", MakeTestPng(4, 3, SamplePixels()), 16},
                        {"rgba.png", MakeTestPng(4, 3, alpha, true), 32},
                        {"rgb.bmp", MakeTestBmp(4, 3, SamplePixels()), 32},
                        {"palette.bmp", MakeTestBmp(4, 3, indices, table), 16}};
  for (const Case &c : cases) {
    CAPTURE(c.name);
    CAPTURE(c.bits);
    GraphFixture fx(c.bits, "load-memory");
    FileLayerFixture files("load-memory-files");
    WriteFileBytes(files.Path(c.name), c.bytes);
    const int32_t fromFile = LoadImageFile(c.name, 0);
    const int32_t fromMemory = LoadImageFromMemory(c.bytes.data(), (int)c.bytes.size(), 0);
    REQUIRE(fromFile >= 0);
    REQUIRE(fromMemory >= 0);
    const GraphRecord *f = GetGraphRecord(fromFile), *m = GetGraphRecord(fromMemory);
    CHECK((m->Width == 4 && m->Height == 3));
    // Compared byte for byte: the two ways of loading must choose the same kind of store, not just
    // the same pixels.
    CHECK(memcmp(&m->Kind, &f->Kind, sizeof(SurfaceKind)) == 0);
    /* No file to reload it from. */
    CHECK(m->FileName[0] == 0);
    CHECK(GraphPixels(fromMemory) == GraphPixels(fromFile));
    CHECK(CountOpenInputFiles() == 0);
  }
}

TEST_CASE("bytes in memory that are no image, or an image cut short, give -1 and a log line") {
  const std::string png = MakeTestPng(4, 3, SamplePixels());
  const std::string bmp = MakeTestBmp(4, 3, SamplePixels());
  // The PNG signature is 8 bytes long. Taking 20 bytes off the end removes the 12-byte end chunk
  // and 8 bytes of the chunk before it; 12 bytes are one BMP row of 4 pixels at 3 bytes each.
  const struct {
    const char *what;
    std::string bytes;
  } cases[] = {{"text", "this is not a picture"},
               {"PNG signature only", png.substr(0, 8)},
               {"PNG without its end", png.substr(0, png.size() - 20)},
               {"BMP without its last row", bmp.substr(0, bmp.size() - 12)}};
  for (const auto &c : cases) {
    CAPTURE(c.what);
    GraphFixture fx(16, "load-memory-bad");
    // The fixture may own graphs already, so the count is compared with this one and not with
    // zero. A failed load must not leave a half-made graph behind.
    const int32_t before = GraphModule.Graphs.UsedCount;
    CHECK(LoadImageFromMemory(c.bytes.data(), (int)c.bytes.size(), 0) == -1);
    CHECK(GraphModule.Graphs.UsedCount == before);
    const std::vector<std::string> lines = LogLines(fx.logFolder);
    REQUIRE(!lines.empty());
    CHECK(lines.back() == "T:メモリ上のグラフィックファイルのロードに失敗しました");
  }
}

TEST_CASE("a blend graph from an image file holds its pixels' brightness, greys as they are") {
  GraphFixture fx(16, "load-blend");
  FileLayerFixture files("load-blend-files");
  // The weights add up to 256, so a grey keeps its value: 0x40 gives 64. Pure green gives 150 *
  // 255 / 256 = 149.4, so 149; 0x123456 gives (77 * 18 + 150 * 52 + 29 * 86) / 256 = 45.6, so 46.
  const std::vector<uint32_t> pixels = {0x000000, 0x404040, 0x808080, 0xFFFFFF,
                                        0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
  /* Brightness: (77 red + 150 green + 29 blue) / 256, rounded. */
  const uint32_t want[8] = {0, 64, 128, 255, 77, 149, 29, 46};
  WriteFileBytes(files.Path("wipe.png"), MakeTestPng(4, 2, pixels));
  WriteFileBytes(files.Path("wipe.bmp"), MakeTestBmp(4, 2, pixels));
  for (const char *name : {"wipe.png", "wipe.bmp"}) {
    CAPTURE(name);
    const int32_t h = Graph_LoadBlend(name);
    REQUIRE(h >= 0);
    const GraphRecord *g = GetGraphRecord(h);
    CHECK((g->Width == 4 && g->Height == 2 && g->Kind.MonoFlag == 1));
    /* Software mode: no texture copy. */
    CHECK(g->BlendTexture == 0);
    MEMIMG view;
    const MEMIMG *m = GraphMemImg(h, &view);
    REQUIRE(m != nullptr);
    // One byte per pixel, although the screen has 16 bits.
    CHECK(m->PixelType == MEMIMG_MONO8);
    for (int i = 0; i < 8; i++) {
      CAPTURE(i);
      CHECK(MemImgPixel(m, i % 4, i / 4) == want[i]);
    }
  }
  CHECK(Graph_LoadBlend("missing.png") == -1);
  CHECK(CountOpenInputFiles() == 0);
}
