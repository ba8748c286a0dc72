/*
 * What the public drawing, graph, text and file functions do, read back
 * from the headless engine's 16-bit back screen (software mode), and the
 * sound volume's scale.
 */
#include <doctest/doctest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/sys.h"
#include "sound/sound.h"
#include "test_support.h"
#include "zemlo.h"
#include "zpk/zpk_pack.h"

TEST_CASE("sound volume 0-255 as DirectSound attenuation") {
  const struct {
    int volume, hundredthsDb;
  } cases[] = {{255, 0}, {128, -599}, {64, -1201}, {1, -4813}, {0, -10000}};
  for (const auto &c : cases) {
    CAPTURE(c.volume);
    CHECK(Snd_VolumeToHundredthsDb(c.volume) == c.hundredthsDb);
  }
}

#ifndef ZEMLO_PRODUCT
#include "display/display.h"
#include "display/display_state.h"
#include "display/display_sys.h"
#include "display/display_surface.h"
#include "engine_fixture.h"
#include "graphics/draw.h"
#include "graphics/draw_state.h"
#include "graphics/graph.h"
#include "graphics/image.h"

namespace {

/* The engine started headless, in software mode or in hardware mode over
 * the display's stand-in device (a 5:6:5 screen), drawing to the cleared
 * back screen. */
struct Engine : EngineFixture {
  explicit Engine(int hardware, int log = 0, int textures = 0)
      : EngineFixture(Options(hardware, log, textures)) {
    REQUIRE(ClearDrawTarget() == 0);
  }
  static EngineOptions Options(int hardware, int log, int textures) {
    EngineOptions o;
    o.Tag = "api-draw";
    o.Window = 0;
    o.Log = log;
    o.Display = hardware ? ENGINE_DISPLAY_HARDWARE : ENGINE_DISPLAY_SOFTWARE;
    if (hardware) o.StandIn = DisplayFormat(16, 0xF800, 0x07E0, 0x001F);
    /* The stand-in device keeps Direct3D's textures but draws nothing with
     * them: in hardware mode the graphs here are DirectDraw surfaces, drawn
     * through the locked-surface bracket (the textured draws are compared
     * with the software renderer under Wine, test_d3d_chart_live). */
    o.Textures = !hardware || textures;
    o.BackScreen = 1;
    return o;
  }
};

struct Rgb {
  int r, g, b;
};

/* A back-screen pixel as red, green and blue. */
Rgb At(int x, int y) {
  const DisplayStateRecord *d = &DisplayState;
  uint16_t v = 0;
  if (d->SoftwareRenderMode) {
    const MEMIMG &m = d->BackMemImg;
    v = *(const uint16_t *)((const uint8_t *)m.Pixels + y * m.Pitch + x * 2);
  } else {
    void *pixels;
    int32_t pitch;
    REQUIRE(DispSurf_Lock(d->BackSurface, nullptr, 0, &pixels, &pitch) == 0);
    v = *(const uint16_t *)((const uint8_t *)pixels + y * pitch + x * 2);
    DispSurf_Unlock(d->BackSurface, nullptr);
  }
  Rgb c;
  GetColorRgb(v, &c.r, &c.g, &c.b);
  return c;
}

bool Is(Rgb c, int r, int g, int b, int tolerance = 8) {
  return abs(c.r - r) <= tolerance && abs(c.g - g) <= tolerance && abs(c.b - b) <= tolerance;
}

const unsigned RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;

}  // namespace

TEST_CASE("boxes and pixels: filled, outlined, blended and tinted") {
  for (int hardware : {0, 1}) {
    CAPTURE(hardware);
    Engine e(hardware);
    CHECK(DrawBox(10, 10, 20, 20, MakeColor(255, 0, 0), 1) == 0);
    CHECK(Is(At(10, 10), 255, 0, 0));
    CHECK(Is(At(19, 19), 255, 0, 0));
    CHECK(Is(At(20, 20), 0, 0, 0));
    CHECK(Is(At(9, 10), 0, 0, 0));

    /* Reversed corners, outline only. */
    CHECK(DrawBox(40, 20, 30, 10, MakeColor(0, 255, 0), 0) == 0);
    CHECK(Is(At(30, 10), 0, 255, 0));
    CHECK(Is(At(39, 19), 0, 255, 0));
    CHECK(Is(At(35, 10), 0, 255, 0));
    CHECK(Is(At(30, 15), 0, 255, 0));
    CHECK(Is(At(35, 15), 0, 0, 0));
    CHECK(Is(At(40, 15), 0, 0, 0));

    /* Half-strength white over black. */
    CHECK(SetDrawBlendMode(ZEMLO_BLEND_ALPHA, 128) == 0);
    CHECK(DrawBox(50, 10, 60, 20, MakeColor(255, 255, 255), 1) == 0);
    CHECK(SetDrawBlendMode(ZEMLO_BLEND_NONE, 0) == 0);
    CHECK(Is(At(55, 15), 128, 128, 128, 12));

    /* The bright colour multiplies the box's colour, and is put back. */
    CHECK(SetDrawBright(255, 0, 255) == 0);
    CHECK(DrawBox(70, 10, 80, 20, MakeColor(255, 255, 0), 1) == 0);
    CHECK(Is(At(75, 15), 255, 0, 0));
    CHECK(SetDrawBright(255, 255, 255) == 0);

    /* Keep-target mode draws nothing. */
    CHECK(SetDrawBlendMode(ZEMLO_BLEND_KEEP, 255) == 0);
    CHECK(DrawBox(90, 10, 100, 20, MakeColor(255, 255, 255), 1) == 0);
    CHECK(SetDrawBlendMode(ZEMLO_BLEND_NONE, 0) == 0);
    CHECK(Is(At(95, 15), 0, 0, 0));

    CHECK(DrawPixel(120, 30, MakeColor(0, 0, 255)) == 0);
    CHECK(Is(At(120, 30), 0, 0, 255));
    CHECK(Is(At(121, 30), 0, 0, 0));
    CHECK(Is(At(120, 31), 0, 0, 0));

    /* The draw area clips boxes. */
    CHECK(SetDrawArea(0, 0, 135, 160) == 0);
    CHECK(DrawBox(130, 40, 140, 50, MakeColor(255, 255, 255), 1) == 0);
    CHECK(Is(At(134, 45), 255, 255, 255));
    CHECK(Is(At(135, 45), 0, 0, 0));
  }
}

TEST_CASE("graphs from pixels: stretched, mirrored, part, derived, turned") {
  for (int hardware : {0, 1}) {
    CAPTURE(hardware);
    Engine e(hardware);
    /* 4 x 4: red top-left, green top-right, blue bottom-left, white
     * bottom-right quadrants. */
    unsigned pixels[16];
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4; x++)
        pixels[y * 4 + x] = y < 2 ? (x < 2 ? RED : GREEN) : (x < 2 ? BLUE : WHITE);
    int g = MakeGraphFromPixels(4, 4, pixels, 0);
    REQUIRE(g >= 0);
    int w = 0, h = 0;
    CHECK(GetGraphSize(g, &w, &h) == 0);
    CHECK(w == 4);
    CHECK(h == 4);

    CHECK(DrawImage(0, 0, g, 0) == 0);
    CHECK(Is(At(0, 0), 255, 0, 0));
    CHECK(Is(At(3, 0), 0, 255, 0));
    CHECK(Is(At(0, 3), 0, 0, 255));

    CHECK(DrawStretchedImage(10, 0, 18, 8, g, 0) == 0); /* twice the size */
    CHECK(Is(At(13, 3), 255, 0, 0));
    CHECK(Is(At(14, 3), 0, 255, 0));
    CHECK(Is(At(17, 7), 255, 255, 255));
    CHECK(Is(At(18, 0), 0, 0, 0));

    CHECK(DrawMirroredImage(20, 0, g, 0) == 0);
    CHECK(Is(At(20, 0), 0, 255, 0));
    CHECK(Is(At(23, 0), 255, 0, 0));

    CHECK(DrawPartialImage(30, 0, 2, 2, 2, 2, g, 0) == 0); /* the white quadrant */
    CHECK(Is(At(30, 0), 255, 255, 255));
    CHECK(Is(At(31, 1), 255, 255, 255));
    CHECK(Is(At(32, 0), 0, 0, 0));
    CHECK(Is(At(30, 2), 0, 0, 0));

    int d = MakeDerivedGraph(0, 2, 2, 2, g); /* the blue quadrant */
    REQUIRE(d >= 0);
    CHECK(DrawImage(40, 0, d, 0) == 0);
    CHECK(Is(At(41, 1), 0, 0, 255));
    CHECK(Is(At(42, 1), 0, 0, 0));
    /* The derived graph outlives its parent. */
    CHECK(DeleteGraph(g) == 0);
    CHECK(DrawImage(0, 0, g, 0) == -1);
    CHECK(DrawImage(44, 0, d, 0) == 0);
    CHECK(Is(At(44, 0), 0, 0, 255));

    /* A quarter turn clockwise, scaled by 4: the red quadrant goes to the
     * top right, blue to the top left. */
    g = MakeGraphFromPixels(4, 4, pixels, 0);
    CHECK(DrawRotatedImage(100, 100, 4.0, M_PI / 2, g, 0) == 0);
    CHECK(Is(At(104, 96), 255, 0, 0));
    CHECK(Is(At(96, 96), 0, 0, 255));
    CHECK(Is(At(104, 104), 0, 255, 0));
    CHECK(Is(At(96, 104), 255, 255, 255));

    /* Four corners in order: the same quarter turn by hand. */
    CHECK(DrawFourCornerImage(158, 50, 158, 58, 150, 58, 150, 50, g, 0) == 0);
    CHECK(Is(At(156, 52), 255, 0, 0));
    CHECK(Is(At(152, 52), 0, 0, 255));
  }
}

TEST_CASE("a part stretched lands on its rectangle exactly, at any scale, mirrored or cut") {
  /* 16 x 8, each pixel's red from its column and green from its row, so
   * every source pixel can be told from its neighbours on a 16-bit screen. */
  unsigned pixels[16 * 8];
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 16; x++)
      pixels[y * 16 + x] = 0xFF000000u | x * 16 << 16 | y * 32 << 8 | 100;
  struct Case {
    const char *what;
    int x1, y1, x2, y2, srcX, srcY, w, h;
    RectInt area; /* the draw area in force */
  } cases[] = {
      {"10 / 3 by 10 / 4", 20, 30, 30, 40, 5, 2, 3, 4, {0, 0, 256, 160}},
      {"shrunk, to the graph's far edges", 40, 30, 46, 33, 4, 2, 12, 6, {0, 0, 256, 160}},
      {"mirrored left to right", 70, 30, 57, 37, 1, 0, 5, 7, {0, 0, 256, 160}},
      {"upside down", 80, 50, 91, 30, 9, 1, 7, 3, {0, 0, 256, 160}},
      {"cut by the draw area", 100, 20, 140, 60, 3, 3, 6, 5, {110, 25, 125, 70}},
  };
  for (int hardware : {0, 1}) {
    CAPTURE(hardware);
    Engine e(hardware);
    const int g = MakeGraphFromPixels(16, 8, pixels, 0);
    REQUIRE(g >= 0);
    for (const Case &c : cases) {
      CAPTURE(c.what);
      REQUIRE(ClearDrawTarget() == 0);
      REQUIRE(SetDrawArea(c.area.Left, c.area.Top, c.area.Right, c.area.Bottom) == 0);
      CHECK(DrawPartialStretchedImage(c.x1, c.y1, c.x2, c.y2, c.srcX, c.srcY, c.w, c.h, g, 0) == 0);
      REQUIRE(SetDrawArea(0, 0, 256, 160) == 0);
      const int left = c.x1 < c.x2 ? c.x1 : c.x2, right = c.x1 < c.x2 ? c.x2 : c.x1;
      const int top = c.y1 < c.y2 ? c.y1 : c.y2, bottom = c.y1 < c.y2 ? c.y2 : c.y1;
      const int dw = right - left, dh = bottom - top;
      int wrong = 0;
      for (int y = top - 2; y < bottom + 2; y++)
        for (int x = left - 2; x < right + 2; x++) {
          const bool inside = x >= left && x < right && y >= top && y < bottom &&
                              x >= c.area.Left && x < c.area.Right && y >= c.area.Top &&
                              y < c.area.Bottom;
          Rgb want = {0, 0, 0};
          if (inside) {
            /* The nearest sample of the part; a mirrored axis walks it
             * from its far end. */
            int col = (x - left) * c.w / dw, row = (y - top) * c.h / dh;
            if (c.x2 < c.x1) col = c.w - 1 - col;
            if (c.y2 < c.y1) row = c.h - 1 - row;
            want = {(c.srcX + col) * 16, (c.srcY + row) * 32, 100};
          }
          /* Neighbouring source pixels lie 16 apart: 7 tells them apart
           * through the 16-bit screen. */
          if (!Is(At(x, y), want.r, want.g, want.b, 7) && wrong++ == 0) {
            CAPTURE(x);
            CAPTURE(y);
            CHECK(Is(At(x, y), want.r, want.g, want.b, 7));
          }
        }
      CHECK(wrong == 0);
    }
  }
}

/* The whole back screen, as At reads it. */
static std::vector<Rgb> BackScreen(void) {
  std::vector<Rgb> out;
  for (int y = 0; y < 160; y++)
    for (int x = 0; x < 256; x++) out.push_back(At(x, y));
  return out;
}

/* Index of the first pixel that differs by more than tolerance, or -1. */
static int FirstDifference(const std::vector<Rgb> &a, const std::vector<Rgb> &b,
                           int tolerance = 0) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); i++)
    if (!Is(a[i], b[i].r, b[i].g, b[i].b, tolerance)) return (int)i;
  return -1;
}

static std::string FileBytes(const char *path) {
  std::string bytes;
  FILE *f = fopen(path, "rb");
  if (!f) return bytes;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, n);
  fclose(f);
  return bytes;
}

TEST_CASE("screenshots and graphs saved as PNG files load back with the pixels drawn") {
  unsigned gradient[64 * 40], faded[8 * 4];
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 64; x++)
      gradient[y * 64 + x] = 0xFF000000u | x * 4 << 16 | y * 6 << 8 | (x + y) * 2;
  for (int i = 0; i < 8 * 4; i++) faded[i] = (unsigned)i * 8 << 24 | 0xF00000u >> (i % 3 * 8);
  for (int hardware : {0, 1}) {
    CAPTURE(hardware);
    Engine e(hardware);
    const int g = MakeGraphFromPixels(64, 40, gradient, 0);
    REQUIRE(g >= 0);
    CHECK(DrawImage(10, 20, g, 0) == 0);
    CHECK(DrawBox(100, 30, 180, 90, MakeColor(200, 40, 90), 1) == 0);
    CHECK(DrawStretchedImage(250, 100, 190, 150, g, 0) == 0);
    const std::vector<Rgb> drawn = BackScreen();
    REQUIRE(SaveGraphToPng(ZEMLO_BACK_SCREEN, "shot.png") == 0);

    /* Loaded and drawn again, it is the same screen. */
    const int shot = LoadImageFile("shot.png", 0);
    REQUIRE(shot >= 0);
    int w = 0, h = 0;
    CHECK(GetGraphSize(shot, &w, &h) == 0);
    CHECK((w == 256 && h == 160));
    REQUIRE(ClearDrawTarget() == 0);
    CHECK(DrawImage(0, 0, shot, 0) == 0);
    CHECK(FirstDifference(BackScreen(), drawn) == -1);

    /* A graph with alpha keeps it, each pixel's alpha exactly. */
    const int a = MakeGraphFromPixels(8, 4, faded, 1);
    REQUIRE(a >= 0);
    REQUIRE(SaveGraphToPng(a, "faded.png") == 0);
    GraphImage image;
    EnterApiLock();
    REQUIRE(LoadGraphImageFile("faded.png", &image) == 0);
    LeaveApiLock();
    CHECK((image.Width == 8 && image.Height == 4));
    REQUIRE(image.Format.AlphaBits == 8);
    for (int i = 0; i < 8 * 4; i++) {
      CAPTURE(i);
      uint32_t v;
      memcpy(&v, (const uint8_t *)image.Pixels + i / 8 * image.Pitch + i % 8 * 4, 4);
      CHECK((v >> 24) == (faded[i] >> 24));
      const Rgb c = {(int)(v >> 16 & 0xFF), (int)(v >> 8 & 0xFF), (int)(v & 0xFF)};
      CHECK(
          Is(c, (int)(faded[i] >> 16 & 0xFF), (int)(faded[i] >> 8 & 0xFF), (int)(faded[i] & 0xFF)));
    }
    ReleaseGraphImage(&image);

    /* A refused path writes nothing and leaves the older file whole. */
    const std::string before = FileBytes("shot.png");
    CHECK(SaveGraphToPng(g, "..\\shot.png") == -1);
    CHECK(SaveGraphToPng(g, "none/shot.png") == -1);
    CHECK(FileBytes("shot.png") == before);

    if (hardware) {
      /* Full screen: the presented back screen is the front screen now. */
      REQUIRE(ClearDrawTarget() == 0);
      CHECK(DrawImage(0, 0, shot, 0) == 0);
      REQUIRE(PresentScreen() == 0);
      REQUIRE(SaveGraphToPng(ZEMLO_FRONT_SCREEN, "front.png") == 0);
      const int front = LoadImageFile("front.png", 0);
      REQUIRE(ClearDrawTarget() == 0);
      CHECK(DrawImage(0, 0, front, 0) == 0);
      CHECK(FirstDifference(BackScreen(), drawn) == -1);
    }
  }
}

TEST_CASE("a blend graph wipes an image away as its border value rises") {
  /* Values rising left to right, 0 at column 0 and 4 more each column. */
  std::vector<unsigned char> ramp(64 * 16);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 64; x++) ramp[y * 64 + x] = (unsigned char)(x * 4);
  unsigned white[64 * 16];
  for (unsigned &p : white) p = 0xFFFFFFFF;
  struct Case {
    int border, range;
    int firstWhole; /* columns from here on are drawn whole */
    int lastNone;   /* columns up to here are not drawn (-1: none) */
  } cases[] = {
      {0, 0, 0, -1},     /* everything */
      {128, 0, 33, 31},  /* value 128 (column 32) half, a hard edge around it */
      {200, 0, 51, 49},  /* 200 is column 50 */
      {255, 0, 64, 63},  /* nothing */
      {128, 63, 40, 24}, /* a soft edge: a weight of (value - 96) x 4 */
  };
  for (int hardware : {0, 1}) {
    CAPTURE(hardware);
    Engine e(hardware);
    const int image = MakeGraphFromPixels(64, 16, white, 0);
    const int wipe = MakeBlendGraphFromPixels(64, 16, ramp.data());
    REQUIRE(image >= 0);
    REQUIRE(wipe >= 0);
    for (const Case &c : cases) {
      CAPTURE(c.border);
      CAPTURE(c.range);
      REQUIRE(ClearDrawTarget() == 0);
      REQUIRE(SetDrawBlendGraph(wipe, c.border, c.range) == 0);
      CHECK(DrawImage(20, 40, image, 0) == 0);
      /* The part form reads the blend graph where it reads the image. */
      CHECK(DrawPartialStretchedImage(20, 80, 84, 112, 0, 0, 64, 16, image, 0) == 0);
      REQUIRE(SetDrawBlendGraph(-1, 0, 0) == 0);
      for (int x = 0; x < 64; x++) {
        CAPTURE(x);
        for (int y : {40, 55, 80, 111}) {
          const Rgb p = At(20 + x, y);
          CAPTURE(y);
          /* A whole weight is 255 / 256: one step of a 5-bit channel off. */
          if (x >= c.firstWhole) CHECK(Is(p, 255, 255, 255, 10));
          if (x <= c.lastNone) CHECK(Is(p, 0, 0, 0));
          if (x > c.lastNone && x < c.firstWhole) CHECK((p.g > 0 && p.g < 255));
        }
      }
      /* Columns to the right weigh at least as much. */
      for (int x = 1; x < 64; x++) CHECK(At(20 + x, 40).g >= At(19 + x, 40).g);
    }
    /* No blend graph: drawn whole. */
    REQUIRE(ClearDrawTarget() == 0);
    CHECK(DrawImage(20, 40, image, 0) == 0);
    CHECK(Is(At(20, 40), 255, 255, 255));
  }
}

TEST_CASE("alpha from pixels, the transparent colour, blank graphs as targets") {
  for (int hardware : {0, 1}) {
    CAPTURE(hardware);
    Engine e(hardware);
    const unsigned halfRed[4] = {0x80FF0000, 0x80FF0000, 0x80FF0000, 0x80FF0000};
    int a = MakeGraphFromPixels(2, 2, halfRed, 1);
    REQUIRE(a >= 0);
    CHECK(DrawBox(0, 0, 10, 10, MakeColor(0, 0, 255), 1) == 0);
    CHECK(DrawImage(0, 0, a, 1) == 0);
    CHECK(Is(At(0, 0), 128, 0, 127, 12));

    /* Black is left out by default; another colour once asked for. */
    const unsigned keyed[2] = {0xFF000000, 0xFF00FF00};
    int k = MakeGraphFromPixels(2, 1, keyed, 0);
    CHECK(SetTransparentColor(0, 255, 0) == 0);
    int k2 = MakeGraphFromPixels(2, 1, keyed, 0);
    CHECK(DrawImage(0, 20, k, 1) == 0);
    CHECK(DrawImage(0, 21, k2, 1) == 0);
    CHECK(Is(At(0, 20), 0, 0, 0));
    CHECK(Is(At(1, 20), 0, 255, 0));
    CHECK(Is(At(0, 21), 0, 0, 0));
    CHECK(Is(At(1, 21), 0, 0, 0));
    CHECK(SetTransparentColor(0, 0, 0) == 0);

    /* A blank graph starts black (left out), takes drawing, and shows it. */
    int b = MakeBlankGraph(16, 16);
    REQUIRE(b >= 0);
    CHECK(SetDrawArea(0, 0, 100, 100) == 0);
    CHECK(SetDrawTarget(b) == 0);
    int l, t, r, btm;
    CHECK(GetDrawArea(&l, &t, &r, &btm) == 0);
    CHECK(r == 16);
    CHECK(DrawBox(0, 0, 8, 16, MakeColor(255, 0, 0), 1) == 0);
    CHECK(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
    CHECK(DrawBox(40, 40, 60, 60, MakeColor(0, 255, 0), 1) == 0);
    CHECK(DrawImage(40, 40, b, 1) == 0);
    CHECK(Is(At(41, 41), 255, 0, 0));
    CHECK(Is(At(50, 41), 0, 255, 0));

    /* Capturing the back screen into a graph, then drawing it elsewhere. */
    int c = MakeBlankGraph(4, 4);
    CHECK(CaptureToGraph(46, 46, c) == 0); /* two columns red, two green */
    CHECK(DrawImage(100, 100, c, 0) == 0);
    CHECK(Is(At(101, 101), 255, 0, 0));
    CHECK(Is(At(103, 101), 0, 255, 0));

    /* Deleting the current target leaves the back screen selected, and the
     * draw area asked for is kept. */
    CHECK(SetDrawTarget(b) == 0);
    CHECK(DeleteGraph(b) == 0);
    CHECK(DrawPixel(200, 150, MakeColor(255, 255, 255)) == 0);
    CHECK(Is(At(200, 150), 255, 255, 255));
    CHECK(GetDrawArea(&l, &t, &r, &btm) == 0);
    CHECK(r == 256);
    CHECK(btm == 160);
  }
}

TEST_CASE("a part of an image narrows the draw area, never widens it") {
  for (int hardware : {0, 1}) {
    CAPTURE(hardware);
    Engine e(hardware);
    std::vector<unsigned> white(128 * 128, WHITE);
    int g = MakeGraphFromPixels(128, 128, white.data(), 0);
    REQUIRE(g >= 0);
    CHECK(SetDrawArea(20, 20, 60, 60) == 0);
    CHECK(DrawPartialImage(0, 0, 0, 0, 128, 128, g, 0) == 0);
    /* The mirrored form through the same area, further right. */
    CHECK(SetDrawArea(100, 20, 140, 60) == 0);
    CHECK(DrawPartialImage(90, 0, 0, 0, 128, 128, g, 0) == 0);
    /* The engine's stretched part (here mirrored, x from 250 to 90) through a
     * third area. */
    CHECK(SetDrawArea(180, 20, 220, 60) == 0);
    EnterApiLock();
    CHECK(DrawImagePartStretched(250, 0, 170, 128, 0, 0, 64, 64, g, 0) == 0);
    LeaveApiLock();
    struct Probe {
      int x, y, lit;
    } probes[] = {{20, 20, 1},  {59, 59, 1},  {19, 30, 0},  {30, 19, 0},  {60, 30, 0},
                  {30, 60, 0},  {5, 5, 0},    {100, 20, 1}, {139, 59, 1}, {99, 30, 0},
                  {140, 30, 0}, {120, 61, 0}, {180, 20, 1}, {219, 59, 1}, {179, 30, 0},
                  {220, 30, 0}, {200, 60, 0}};
    for (const Probe &p : probes) {
      CAPTURE(p.x);
      CAPTURE(p.y);
      CHECK(Is(At(p.x, p.y), 255, 255, 255) == (p.lit == 1));
    }
    /* An empty area draws nothing, the part notwithstanding. */
    CHECK(SetDrawArea(200, 100, 200, 150) == 0);
    CHECK(DrawPartialImage(180, 90, 0, 0, 40, 40, g, 0) == 0);
    EnterApiLock();
    CHECK(DrawImagePartStretched(170, 90, 230, 130, 0, 0, 40, 40, g, 0) == 0);
    LeaveApiLock();
    CHECK(SetDrawArea(0, 0, 256, 160) == 0);
    CHECK(Is(At(200, 110), 0, 0, 0));
    CHECK(Is(At(190, 100), 0, 0, 0));
  }
}

TEST_CASE("the draw area the game asked for survives every kind of draw") {
  /* Asked for past the screen's edges: in force is the part on the screen,
   * and what was asked stays for the next target of that size. */
  const RectInt asked = {-10, 5, 300, 150};
  for (int hardware : {0, 1}) {
    CAPTURE(hardware);
    Engine e(hardware);
    std::vector<unsigned> pixels(16 * 16, 0x80FF8000u);
    const int g = MakeGraphFromPixels(16, 16, pixels.data(), 1);
    const int aa = CreateFontHandle(nullptr, 12, -1, ZEMLO_FONT_ANTIALIAS | ZEMLO_FONT_EDGE);
    REQUIRE(g >= 0);
    REQUIRE(aa >= 0);
    const unsigned white = MakeColor(255, 255, 255);
    struct Draw {
      const char *what;
      int mode;
      std::function<int()> call;
    } draws[] = {
        {"image", ZEMLO_BLEND_NONE, [&] { return DrawImage(4, 8, g, 1); }},
        {"part", ZEMLO_BLEND_NONE, [&] { return DrawPartialImage(4, 8, 2, 2, 8, 8, g, 1); }},
        {"part, blended", ZEMLO_BLEND_ALPHA,
         [&] { return DrawPartialImage(4, 8, 2, 2, 8, 8, g, 1); }},
        {"stretched", ZEMLO_BLEND_ADD, [&] { return DrawStretchedImage(4, 8, 60, 40, g, 1); }},
        {"turned", ZEMLO_BLEND_NONE, [&] { return DrawRotatedImage(30, 30, 2.0, 0.3, g, 1); }},
        {"box", ZEMLO_BLEND_ALPHA, [&] { return DrawBox(4, 8, 30, 30, white, 0); }},
        {"text", ZEMLO_BLEND_NONE, [&] { return DrawTextAt(4, 40, "AB", white, 0); }},
        {"text, blended", ZEMLO_BLEND_ALPHA, [&] { return DrawTextAt(4, 40, "AB", white, 0); }},
        {"antialiased text", ZEMLO_BLEND_NONE,
         [&] { return DrawFontTextAt(4, 60, "AB", white, aa, 0); }},
        {"antialiased text, subtracted", ZEMLO_BLEND_SUB,
         [&] { return DrawFontTextAt(4, 60, "AB", white, aa, 0); }},
    };
    for (const Draw &d : draws) {
      const std::string what = d.what;
      CAPTURE(what);
      CHECK(SetDrawArea(asked.Left, asked.Top, asked.Right, asked.Bottom) == 0);
      CHECK(SetDrawBlendMode(d.mode, 128) == 0);
      CHECK(d.call() == 0);
      CHECK(SetDrawBlendMode(ZEMLO_BLEND_NONE, 0) == 0);
      const RectInt kept = DrawState.RequestedArea;
      CHECK(kept.Left == asked.Left);
      CHECK(kept.Top == asked.Top);
      CHECK(kept.Right == asked.Right);
      CHECK(kept.Bottom == asked.Bottom);
      int area[4];
      CHECK(GetDrawArea(&area[0], &area[1], &area[2], &area[3]) == 0);
      CHECK(area[0] == 0);
      CHECK(area[1] == 5);
      CHECK(area[2] == 256);
      CHECK(area[3] == 150);
    }
  }
}

TEST_CASE("a full graph table refuses the next graph; the program goes on") {
  /* Graphs made as textures, so that the graph table fills before the
   * tables of their stores. */
  Engine e(1, 1, 1);
  const unsigned one = WHITE;
  std::vector<int> graphs;
  for (;;) {
    const int g = MakeGraphFromPixels(1, 1, &one, 0);
    if (g < 0) break;
    graphs.push_back(g);
    REQUIRE(graphs.size() <= GRAPH_TABLE_SIZE);
  }
  /* The engine's own graphs (the boxes', the fonts') share the table. */
  CHECK(graphs.size() + 8 > GRAPH_TABLE_SIZE);
  CHECK(MakeBlankGraph(4, 4) == -1);
  CHECK(MakeDerivedGraph(0, 0, 1, 1, graphs[0]) == -1);
  CHECK(LoadImageFile("missing.png", 0) == -1);
  bool logged = false;
  for (const std::string &line : LogLines(e.folder))
    logged = logged || line == "T:グラフィックの数が許容量を越えました";
  CHECK(logged);
  /* A freed slot is used again, and drawing goes on. */
  CHECK(DeleteGraph(graphs[100]) == 0);
  const int again = MakeGraphFromPixels(1, 1, &one, 0);
  CHECK(again >= 0);
  CHECK(DrawImage(5, 5, again, 0) == 0);
  for (int g : graphs)
    if (g != graphs[100]) DeleteGraph(g);
}

TEST_CASE("fonts: width of text, drawing, deletion") {
  for (int hardware : {0, 1}) {
    CAPTURE(hardware);
    Engine e(hardware);
    int f = CreateFontHandle(nullptr, 16, -1, ZEMLO_FONT_NORMAL);
    REQUIRE(f >= 0);
    CHECK(GetFontHandleSize(f) == 16);
    int a = GetTextWidth("A", -1, f), b = GetTextWidth("B", -1, f);
    CHECK(a > 0);
    CHECK(GetTextWidth("AB", -1, f) == a + b);
    CHECK(GetTextWidth("AB", 1, f) == a);
    CHECK(GetTextWidth("", -1, f) == 0);
    CHECK(DrawFontTextAt(10, 10, "AB", MakeColor(255, 255, 255), f, 0) == 0);
    int lit = 0;
    for (int y = 10; y < 30; y++)
      for (int x = 10; x < 10 + a + b; x++) lit += At(x, y).r > 128;
    CHECK(lit > 10);
    CHECK(Is(At(10 + a + b + 2, 15), 0, 0, 0));
    CHECK(DeleteFontHandle(f) == 0);
    CHECK(DrawFontTextAt(10, 40, "AB", MakeColor(255, 255, 255), f, 0) == -1);

    /* The 40-font table: a clear -1 once it is full, and room again after. */
    int fonts[40], made = 0;
    for (int &h : fonts) {
      h = CreateFontHandle(nullptr, 8, -1, 0);
      made += h >= 0;
    }
    CHECK(made >= 38); /* DrawTextAt's font may hold one slot */
    CHECK(CreateFontHandle(nullptr, 8, -1, 0) == -1);
    for (int h : fonts)
      if (h >= 0) CHECK(DeleteFontHandle(h) == 0);
    CHECK(CreateFontHandle(nullptr, 8, -1, 0) >= 0);
  }
}

/* Software mode draws an 8-bit screen in 32-bit images: text is written in
 * that depth too, plain, asked antialiased (an 8-bit screen makes it plain)
 * and through the blend path. */
TEST_CASE("an 8-bit screen in software mode shows text") {
  EngineOptions o = Engine::Options(0, 0, 1);
  o.Bits = 8;
  EngineFixture e(o);
  const MEMIMG &m = DisplayState.BackMemImg;
  REQUIRE(m.Format->BytesPerPixel == 4);
  auto red = [&](int x, int y) {
    uint32_t v;
    memcpy(&v, (const uint8_t *)m.Pixels + y * m.Pitch + x * 4, 4);
    return (int)((v & m.Format->RedBitmask) >> m.Format->RedShift);
  };
  auto lit = [&](int top) {
    int n = 0;
    for (int y = top; y < top + 20; y++)
      for (int x = 10; x < 60; x++) n += red(x, y) > 128;
    return n;
  };
  const unsigned white = MakeColor(255, 255, 255);
  int plain = CreateFontHandle(nullptr, 16, -1, ZEMLO_FONT_NORMAL);
  int smooth = CreateFontHandle(nullptr, 16, -1, ZEMLO_FONT_ANTIALIAS);
  REQUIRE(plain >= 0);
  REQUIRE(smooth >= 0);
  REQUIRE(ClearDrawTarget() == 0);
  CHECK(DrawFontTextAt(10, 10, "AB", white, plain, 0) == 0);
  CHECK(DrawFontTextAt(10, 40, "AB", white, smooth, 0) == 0);
  CHECK(SetDrawBlendMode(ZEMLO_BLEND_ALPHA, 200) == 0);
  CHECK(DrawFontTextAt(10, 70, "AB", white, plain, 0) == 0);
  CHECK(SetDrawBlendMode(ZEMLO_BLEND_NONE, 0) == 0);
  CHECK(DrawTextAt(10, 100, "AB", white, 0) == 0);
  for (int top : {10, 40, 70, 100}) {
    CAPTURE(top);
    CHECK(lit(top) > 10);
  }
}

TEST_CASE("files: disk and archive, positions, stale handles") {
  for (int hardware : {0, 1}) {
    CAPTURE(hardware);
    Engine e(hardware);
    WriteFileBytes(e.folder + "/ten.bin", "0123456789");
    int f = OpenFileToRead("ten.bin");
    REQUIRE(f >= 0);
    char buf[16] = {0};
    CHECK(ReadFileData(f, buf, 4) == 4);
    CHECK(std::string(buf, 4) == "0123");
    CHECK(TellFile(f) == 4);
    CHECK(GetFileLength(f) == 10);
    CHECK(TellFile(f) == 4); /* the length leaves the position alone */
    CHECK(IsFileAtEnd(f) == 0);
    CHECK(SeekFile(f, -2, 2) == 0);
    CHECK(TellFile(f) == 8);
    CHECK(ReadFileData(f, buf, 5) == 2);
    CHECK(std::string(buf, 2) == "89");
    CHECK(IsFileAtEnd(f) == 0);
    CHECK(ReadFileData(f, buf, 5) == 0);
    CHECK(IsFileAtEnd(f) == 1);
    CHECK(SeekFile(f, 0, 0) == 0);
    CHECK(IsFileAtEnd(f) == 0);
    CHECK(ReadFileData(f, buf, 0) == 0);
    CHECK(CloseFileHandle(f) == 0);

    /* A handle kept after closing does not reach the next file in its slot. */
    WriteFileBytes(e.folder + "/other.bin", "abc");
    int g = OpenFileToRead("other.bin");
    REQUIRE(g >= 0);
    CHECK((g & 0xFFFF) == (f & 0xFFFF));
    CHECK(ReadFileData(f, buf, 3) == -1);
    CHECK(ReadFileData(g, buf, 3) == 3);
    CHECK(CloseFileHandle(g) == 0);

    /* PACK.ZPK stands for the folder PACK. */
    std::string source = MakeTempFolder("api-pack");
    WriteFileBytes(source + "/member.txt", "archive bytes");
    std::string error;
    REQUIRE(ZpkPack(source, e.folder + "/PACK.ZPK", &error) == 0);
    int z = OpenFileToRead("PACK\\member.txt");
    REQUIRE(z >= 0);
    CHECK(GetFileLength(z) == 13);
    char text[32] = {0};
    CHECK(ReadFileData(z, text, 32) == 13);
    CHECK(std::string(text) == "archive bytes");
    CHECK(SeekFile(z, 8, 0) == 0);
    CHECK(ReadFileData(z, text, 5) == 5);
    CHECK(std::string(text, 5) == "bytes");
    CHECK(CloseFileHandle(z) == 0);
    CHECK(OpenFileToRead("PACK\\missing.txt") == -1);
  }
}

TEST_CASE("time and screen queries") {
  for (int hardware : {0, 1}) {
    CAPTURE(hardware);
    Engine e(hardware);
    long long t1 = 0, t2 = 0;
    CHECK(ReadFineClock(&t1) == 0);
    Sys_Sleep(5);
    CHECK(ReadFineClock(&t2) == 0);
    CHECK(t2 - t1 >= 4000);
    CHECK(t2 - t1 < 5000000);
    int year = 0, month = 0, day = 0, second = -1;
    CHECK(GetLocalDate(&year, &month, &day, nullptr, nullptr, &second) == 0);
    CHECK(year >= 2024);
    CHECK((month >= 1 && month <= 12));
    CHECK((day >= 1 && day <= 31));
    CHECK((second >= 0 && second <= 60));
    int w = 0, h = 0, bits = 0;
    CHECK(GetScreenState(&w, &h, &bits) == 0);
    CHECK(w == 256);
    CHECK(h == 160);
    CHECK(bits == 16);
    int r, g, b;
    CHECK(GetColorRgb(MakeColor(255, 0, 255), &r, &g, &b) == 0);
    CHECK(r == 255);
    CHECK(g == 0);
    CHECK(b == 255);
  }
}
#endif
