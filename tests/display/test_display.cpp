/*
 * The display in software mode on a headless machine: colour values, the
 * screen mode before and after start-up, the draw area, the drawing
 * front-end's checks and the pacing of presentation.
 */
#include <doctest/doctest.h>
#include <time.h>

#include <string>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/log.h"
#include "core/sys.h"
#include "display/display.h"
#include "display/display_state.h"
#include "display/display_sys.h"
#include "engine_fixture.h"
#include "graphics/draw.h"
#include "graphics/graph.h"
#include "picture_script.h"
#include "test_support.h"
#include "window/window.h"
#include "zemlo.h"

TEST_CASE("MakeColor and GetColorComponents in software mode") {
  struct Case {
    int bits, r, g, b;
    uint32_t value;
    int rr, gg, bb; /* components read back */
  } cases[] = {
      {16, 255, 255, 255, 0xFFFF, 255, 255, 255},
      {16, 0, 0, 0, 0x0000, 0, 0, 0},
      {16, 255, 0, 0, 0xF800, 255, 0, 0},
      {16, 0, 255, 0, 0x07E0, 0, 255, 0},
      {16, 100, 150, 200, (100 >> 3) << 11 | (150 >> 2) << 5 | 200 >> 3, 98, 149, 205},
      {32, 255, 255, 255, 0xFFFFFFFF, 255, 255, 255},
      {32, 0, 0, 0, 0xFF000000, 0, 0, 0},
      {32, 100, 150, 200, 0xFF6496C8, 100, 150, 200},
  };
  DisplayStateRecord saved = DisplayState;
  for (const Case &c : cases) {
    CAPTURE(c.bits);
    CAPTURE(c.r);
    DisplayState.SoftwareRenderMode = 1;
    DisplayState.TargetColorBits = DisplayState.ScreenColorBits = c.bits;
    /* The screen's layout as software-mode start-up records it. */
    if (c.bits == 16)
      SetFormatFromMasks(&DisplayState.ScreenFormat, 16, 0xF800, 0x07E0, 0x001F, 0);
    else
      SetFormatFromMasks(&DisplayState.ScreenFormat, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    uint32_t v = Display_MakeColor(c.r, c.g, c.b);
    CHECK(v == c.value);
    int r, g, b;
    CHECK(GetColorComponents(v, &r, &g, &b) == 0);
    CHECK(r == c.rr);
    CHECK(g == c.gg);
    CHECK(b == c.bb);
  }
  DisplayState = saved;
}

/* The tests below start the engine headless; under Wine the live display
 * tests start it in a real window. */
#ifndef ZEMLO_PRODUCT

namespace {

/* The engine started headless in a fresh folder with log output on, in
 * full screen (the engine's default): the program's first start-up falls
 * back to software mode, later ones keep it. */
EngineOptions Headless(void) {
  EngineOptions o;
  o.Tag = "display";
  o.Window = 0;
  return o;
}

}  // namespace

TEST_CASE("unset parts of the screen mode stand for 640 x 480 x 16") {
  DisplayStateRecord saved = DisplayState;
  const struct {
    int w, h, bits, wantW, wantH, wantBits;
  } cases[] = {
      {0, 0, 0, 640, 480, 16},
      {256, 160, 0, 256, 160, 16},
      {0, 160, 32, 640, 160, 32},
      {320, 0, 8, 320, 480, 8},
  };
  for (const auto &c : cases) {
    DisplayState.ScreenWidth = c.w, DisplayState.ScreenHeight = c.h;
    DisplayState.ScreenColorBits = c.bits;
    int w, h, bits;
    Display_RequestedMode(&w, &h, &bits);
    CHECK(w == c.wantW);
    CHECK(h == c.wantH);
    CHECK(bits == c.wantBits);
    int32_t sw, sh;
    GetScreenSize(&sw, &sh);
    CHECK(sw == c.wantW);
    CHECK(sh == c.wantH);
    CHECK(Display_RequestedColorBits() == c.wantBits);
  }
  DisplayState = saved;
}

TEST_CASE("SetScreenMode refuses bad requests before start-up") {
  CHECK(SetScreenMode(640, 480, 24, 60) == -1);
  CHECK(SetScreenMode(0, 480, 16, 60) == -1);
  CHECK(SetScreenMode(640, 0, 16, 60) == -1);
  CHECK(SetScreenMode(256, 160, 16, 60) == 0);
  CHECK(DisplayState.ScreenWidth == 256);
  CHECK(DisplayState.ScreenHeight == 160);
}

TEST_CASE("start-up falls back to software mode and makes 16-bit screens") {
  EngineFixture e(Headless());
  CHECK(DisplayState.SoftwareRenderMode == 1);
  CHECK(DisplayState.BackMemImg.Width == 256);
  CHECK(DisplayState.BackMemImg.Height == 160);
  CHECK(DisplayState.BackMemImg.PixelType == MEMIMG_RGB16);
  CHECK(DisplayState.RefreshHz == ASSUMED_REFRESH_HZ);
  CHECK(GetDrawTarget() == DRAW_TARGET_FRONT);
  std::vector<std::string> lines = LogLines(e.folder);
  CHECK(HasLine(lines, "T:ソフトウエアレンダリングモードに変更します", LINE_IS));
  CHECK(HasLine(lines, "T:DirectDraw 関連の初期化は正常に終了しました", LINE_IS));
}

TEST_CASE("SetScreenMode after start-up") {
  EngineFixture e(Headless());
  size_t before = LogLines(e.folder).size();
  CHECK(SetScreenMode(-1, -1, -1, -1) == 0);
  CHECK(LogLines(e.folder).size() == before); /* nothing to change, nothing logged */
  CHECK(SetScreenMode(640, 480, 24, 60) == -1);
  CHECK(DisplayState.ScreenWidth == 256);

  int graph;
  {
    std::string files = MakeTempFolder("display-files");
    REQUIRE(WritePictureFiles(files.c_str()) == 0);
    graph = LoadImageFile((files + "/ring.bmp").c_str(), 0);
    REQUIRE(graph >= 0);
  }
  CHECK(SetScreenMode(320, 240, 32, 60) == 0);
  CHECK(DisplayState.BackMemImg.Width == 320);
  CHECK(DisplayState.BackMemImg.Height == 240);
  CHECK(DisplayState.BackMemImg.PixelType == MEMIMG_RGB32);
  CHECK(MakeColor(255, 255, 255) == 0xFFFFFFFFu);
  /* A mode change ends every graph. */
  CHECK(DrawImage(0, 0, graph, 0) == -1);
}

TEST_CASE("SetScreenMode in full screen: 0, -1 for a refused mode, -2 for the fall-back") {
  static const int both[][3] = {{256, 160, 16}, {640, 480, 16}, {320, 240, 16}};
  DispSys_SetHeadlessModes(both, 3);
  {
    EngineFixture e(Headless());
    CHECK(DisplayState.ScreenWidth == 256);
    CHECK(SetScreenMode(320, 240, 16, 0) == 0);
    CHECK(DisplayState.BackMemImg.Width == 320);
    /* Not offered: the previous mode is set again, the result is -1. */
    CHECK(SetScreenMode(800, 600, 16, 0) == -1);
    CHECK(DisplayState.ScreenWidth == 320);
    /* Neither the mode nor the previous one: 640 x 480 x 16 and -2. */
    static const int only640[][3] = {{640, 480, 16}};
    DispSys_SetHeadlessModes(only640, 1);
    CHECK(SetScreenMode(1024, 768, 16, 0) == -2);
    CHECK(DisplayState.ScreenWidth == 640);
    CHECK(DisplayState.ScreenHeight == 480);
    CHECK(DisplayState.BackMemImg.Width == 640);
  }
  DispSys_SetHeadlessModes(nullptr, 0);
}

TEST_CASE("the draw area is ordered and limited to the target") {
  EngineFixture e(Headless());
  REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
  struct Case {
    RectInt asked, stored;
    int empty;
  } cases[] = {
      {{100, 50, 10, 5}, {10, 5, 100, 50}, 0},
      {{-20, -20, 500, 500}, {0, 0, 256, 160}, 0},
      {{30, 30, 30, 80}, {30, 30, 30, 80}, 1},
      {{300, 10, 400, 20}, {256, 10, 256, 20}, 1},
  };
  for (const Case &c : cases) {
    CAPTURE(c.asked.Left);
    EnterApiLock();
    SetClipArea(c.asked.Left, c.asked.Top, c.asked.Right, c.asked.Bottom);
    LeaveApiLock();
    CHECK(DrawState.DrawArea.Left == c.stored.Left);
    CHECK(DrawState.DrawArea.Top == c.stored.Top);
    CHECK(DrawState.DrawArea.Right == c.stored.Right);
    CHECK(DrawState.DrawArea.Bottom == c.stored.Bottom);
    CHECK(DrawState.AreaEmpty == c.empty);
  }
}

TEST_CASE("drawing checks: empty area, removed graphs, target sizes") {
  EngineFixture e(Headless());
  std::string files = MakeTempFolder("display-draw");
  REQUIRE(WritePictureFiles(files.c_str()) == 0);
  int ring = LoadImageFile((files + "/ring.bmp").c_str(), 0);
  REQUIRE(ring >= 0);
  REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
  ClearDrawTarget();
  const MEMIMG *back = &DisplayState.BackMemImg;
  auto pixel = [&](int x, int y) {
    return ((const uint16_t *)((const uint8_t *)back->Pixels + y * back->Pitch))[x];
  };

  /* An empty area draws nothing and is not an error. */
  EnterApiLock();
  SetClipArea(30, 30, 30, 80);
  LeaveApiLock();
  CHECK(DrawImage(0, 0, ring, 0) == 0);
  CHECK(pixel(20, 2) == 0);

  /* Selecting a target of the same size keeps the area; another size resets it. */
  EnterApiLock();
  SetClipArea(10, 10, 50, 50);
  LeaveApiLock();
  CHECK(SetDrawTarget(ZEMLO_FRONT_SCREEN) == 0);
  CHECK(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
  CHECK(DrawState.DrawArea.Right == 50);
  CHECK(SetDrawTarget(0x7FFF) == -1); /* no graph there */
  CHECK(GetDrawTarget() == ZEMLO_BACK_SCREEN);

  CHECK(DrawImage(10, 10, ring, 0) == 0);
  CHECK(pixel(10 + 20, 10 + 2) != 0); /* on the ring */
  CHECK(pixel(9, 9) == 0);            /* outside the graph */

  EnterApiLock();
  RemoveGraph(ring, 0);
  LeaveApiLock();
  CHECK(DrawImage(10, 10, ring, 0) == -1);
}

TEST_CASE("presenting is paced at the refresh rate without spinning") {
  EngineFixture e(Headless());
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  const int frames = 120;
  int shown = DispSys_ShownCount();
  clock_t cpu0 = clock();
  int t0 = GetTickMilliseconds(0);
  for (int i = 0; i < frames; i++) {
    ClearDrawTarget();
    PresentScreen();
  }
  int wall = GetTickMilliseconds(0) - t0;
  double cpu = (double)(clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC;
  CHECK(DispSys_ShownCount() - shown == frames);
  /* 120 frames at 60 Hz take about 2 s; loose bounds. */
  CHECK(wall > 1500);
  CHECK(wall < 4000);
  CHECK(cpu < wall * 0.3);
}

#endif
