/*
 * The display under Wine in a real window: start-up in hardware mode
 * (DirectDraw and Direct3D) and, asked for, in software mode; paced
 * presentation in both; the rebuild after the desktop's display mode
 * changed.
 */
#include <doctest/doctest.h>

#include <windows.h>
/* winuser.h makes DrawState a macro; here the name is the engine's record. */
#undef DrawState

#include <string>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/sys.h"
#include "display/display.h"
#include "engine_fixture.h"
#include "graphics/surface2d.h"
#include "graphics/graph.h"
#include "graphics/texture_piece.h"
#include "picture_script.h"
#include "test_support.h"
#include "window/window.h"
#include "zemlo.h"

namespace {

double ProcessCpuMs(void) {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  ULARGE_INTEGER k, u;
  k.LowPart = kernel.dwLowDateTime, k.HighPart = kernel.dwHighDateTime;
  u.LowPart = user.dwLowDateTime, u.HighPart = user.dwHighDateTime;
  return (double)(k.QuadPart + u.QuadPart) / 10000.0;
}

/* A 256 x 160 x 16 window, in hardware mode or, asked for no Direct3D, in
 * software mode. */
EngineOptions Live(bool software = false) {
  EngineOptions o;
  o.Tag = "display-live";
  o.Title = "ZemloDisplayLive";
  o.Display = software ? ENGINE_DISPLAY_SOFTWARE : ENGINE_DISPLAY_HARDWARE;
  return o;
}

}  // namespace

TEST_CASE("a window starts in hardware mode with DirectDraw and Direct3D") {
  EngineFixture d(Live());
  CHECK(DisplayView.SoftwareRenderMode == 0);
  CHECK(DisplayView.PrimarySurface != nullptr);
  CHECK(DisplayView.BackSurface != nullptr);
  CHECK(DisplayView.ZBufferSurface != nullptr);
  CHECK(Direct3DStarted() == 1);
  /* The desktop of the test display is 24-bit deep: X8R8G8B8 screens. */
  CHECK(DisplayView.ScreenFormatClass == SCREEN_CLASS_XRGB8888);
  CHECK(MakeColor(255, 255, 255) == 0xFFFFFFFFu);
  std::vector<std::string> log = LogLines(d.folder);
  for (const char *line :
       {"DirectDraw 関連の初期化を行います", "カラー情報",
        "出力画面用の DirectDrawSurface の作成は正常に終了しました",
        "Direct3D 関連の初期化は正常に終了しました", "３Ｄデバイスの作成に成功しました",
        "サーフェス間転送には", "３Ｄグラフィック描画機能を使用します",
        "DirectDraw 関連の初期化は正常に終了しました"}) {
    CAPTURE(line);
    CHECK(HasLine(log, line));
  }
  CHECK(!HasLine(log, "ソフトウエアレンダリングモードに変更します"));
  RECT client;
  GetClientRect((HWND)WindowState.MainWindow, &client);
  CHECK(client.right == 256);
  CHECK(client.bottom == 160);
}

TEST_CASE("a window asked for no Direct3D starts in software mode with the game's screen") {
  EngineFixture d(Live(true));
  CHECK(DisplayView.SoftwareRenderMode == 1);
  CHECK(DisplayView.BackMemImg.Width == 256);
  CHECK(DisplayView.BackMemImg.Height == 160);
  RECT client;
  GetClientRect((HWND)WindowState.MainWindow, &client);
  CHECK(client.right == 256);
  CHECK(client.bottom == 160);
}

TEST_CASE("SetScreenMode and MakeColor in a running software window") {
  EngineFixture d(Live(true));
  size_t lines = LogLines(d.folder).size();
  CHECK(SetScreenMode(-1, -1, -1, -1) == 0);
  CHECK(LogLines(d.folder).size() == lines);
  CHECK(SetScreenMode(640, 480, 24, 60) == -1);
  CHECK(SetScreenMode(0, 160, 16, 60) == -1);
  CHECK(SetScreenMode(320, 240, 32, 60) == 0);
  CHECK(DisplayView.BackMemImg.Width == 320);
  CHECK(DisplayView.BackMemImg.PixelType == MEMIMG_RGB32);
  RECT client;
  GetClientRect((HWND)WindowState.MainWindow, &client);
  CHECK(client.right == 320);
  CHECK(client.bottom == 240);
  CHECK(MakeColor(255, 255, 255) == 0xFFFFFFFFu);
  CHECK(MakeColor(0, 0, 0) == 0xFF000000u);
  CHECK(SetScreenMode(256, 160, 16, 60) == 0);
  CHECK(MakeColor(255, 255, 255) == 0xFFFFu);
  int r, g, b;
  GetColorComponents(MakeColor(255, 0, 255), &r, &g, &b);
  CHECK(r == 255);
  CHECK(g == 0);
  CHECK(b == 255);
}

TEST_CASE("a frame loop is paced near the refresh rate and sleeps, in both modes") {
  for (bool software : {false, true}) {
    CAPTURE(software);
    EngineFixture d(Live(software));
    REQUIRE(DisplayView.SoftwareRenderMode == (software ? 1 : 0));
    SetDrawTarget(ZEMLO_BACK_SCREEN);
    const int frames = 180;
    double cpu0 = ProcessCpuMs();
    int t0 = GetTickMilliseconds(0);
    for (int i = 0; i < frames; i++) {
      ClearDrawTarget();
      if (ProcessMessage() != 0) break;
      PresentScreen();
    }
    int wall = GetTickMilliseconds(0) - t0;
    double cpu = ProcessCpuMs() - cpu0;
    MESSAGE((software ? "software" : "hardware")
            << ": 180 frames: " << wall << " ms wall, " << cpu << " ms CPU");
    /* 60 Hz: 3 s. Loose bounds against a busy machine. */
    CHECK(wall > 2400);
    CHECK(wall < 6000);
    /* Both modes sleep most of each frame: the whole process (wined3d's
     * and llvmpipe's threads included) uses a small part of one core,
     * measured here about 11 % in hardware mode and 6 % in software mode.
     * (Wine's threaded command stream would spin a core of its own between
     * frames: the test prefix turns it off, see scripts/lib/wine-prefix.sh.) */
    CHECK(cpu < wall * 0.4);
  }
}

TEST_CASE("a display change rebuilds the software display and reloads the graphs") {
  EngineFixture d(Live(true));
  REQUIRE(WritePictureFiles(d.folder.c_str()) == 0);
  int graph = LoadImageFile("gradient.bmp", 0);
  REQUIRE(graph >= 0);

  EnterApiLock();
  GraphRecord *g = GetGraphRecord(graph);
  REQUIRE(g != nullptr);
  MEMIMG view;
  MEMIMG *store = GetSurface2DMemImg(g->PieceHandles[0], &view);
  REQUIRE(store != nullptr);
  const size_t bytes = (size_t)store->Pitch * store->Height;
  std::vector<uint8_t> original((uint8_t *)store->Pixels, (uint8_t *)store->Pixels + bytes);
  memset(store->Pixels, 0, bytes); /* as if the device had lost it */
  LeaveApiLock();

  SendMessageA((HWND)WindowState.MainWindow, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));

  EnterApiLock();
  g = GetGraphRecord(graph);
  REQUIRE(g != nullptr);
  store = GetSurface2DMemImg(g->PieceHandles[0], &view);
  REQUIRE(store != nullptr);
  CHECK(memcmp(store->Pixels, original.data(), bytes) == 0);
  CHECK(DisplayView.BackMemImg.Width == 256);
  LeaveApiLock();
  CHECK(HasLine(LogLines(d.folder), "グラフィックを復帰します"));
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  CHECK(DrawImage(0, 0, graph, 0) == 0);
  CHECK(PresentScreen() == 0);
}

/* The pixels of a graph's first store: a 2D graph's DirectDraw surface or
 * a texture graph's first texture (its graph-sized corner). */
static std::vector<uint8_t> SurfaceGraphPixels(int graph) {
  EnterApiLock();
  GraphRecord *g = GetGraphRecord(graph);
  std::vector<uint8_t> out;
  int32_t image = -1;
  if (g && g->PieceCount > 0) {
    if (g->Kind.TexturedFlag) {
      TexturePiece *p = GetTexturePiece(g->PieceHandles[0]);
      image = p ? p->SurfaceImage : -1;
    } else {
      Surface2D *e = GetSurface2D(g->PieceHandles[0]);
      image = e ? e->SurfaceImage : -1;
    }
  }
  SurfaceImage *s = GetSurfaceImage(image);
  int32_t pitch;
  void *pixels;
  const ColorFormat *format = nullptr;
  if (s && s->Surface && LockSurfaceImage(image, &pitch, &pixels, 0, nullptr, &format) == 0) {
    const size_t row = (size_t)g->Width * format->BytesPerPixel;
    for (int y = 0; y < g->Height; y++)
      out.insert(out.end(), (uint8_t *)pixels + (size_t)y * pitch,
                 (uint8_t *)pixels + (size_t)y * pitch + row);
    UnlockSurfaceImage(image, nullptr);
  }
  LeaveApiLock();
  return out;
}

TEST_CASE("a display change in hardware mode re-makes the surfaces and the graphs keep pixels") {
  EngineFixture d(Live());
  REQUIRE(DisplayView.SoftwareRenderMode == 0);
  REQUIRE(WritePictureFiles(d.folder.c_str()) == 0);
  /* A 2D graph (no-texture flag) and a texture graph of the same file. */
  int flat = LoadImageFile("gradient.bmp", 1);
  int graph = LoadImageFile("gradient.bmp", 0);
  REQUIRE(flat >= 0);
  REQUIRE(graph >= 0);
  REQUIRE(GetGraphRecord(graph)->Kind.TexturedFlag == 1);
  REQUIRE(GetGraphRecord(flat)->Kind.TexturedFlag == 0);
  std::vector<uint8_t> beforeFlat = SurfaceGraphPixels(flat);
  std::vector<uint8_t> before = SurfaceGraphPixels(graph);
  REQUIRE(beforeFlat.size() == 64u * 48u * DisplayView.ScreenFormat.BytesPerPixel);
  REQUIRE(before.size() >= 64u * 48u * 2u);
  SendMessageA((HWND)WindowState.MainWindow, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
  CHECK(DisplayView.BackSurface != nullptr);
  CHECK(Direct3DStarted() == 1);
  CHECK(SurfaceGraphPixels(flat) == beforeFlat);
  CHECK(SurfaceGraphPixels(graph) == before);
  std::vector<std::string> log = LogLines(d.folder);
  CHECK(HasLine(log, "Ｄｉｒｅｃｔ３Ｄオブジェクトは正常に取得されました"));
  CHECK(HasLine(log, "グラフィックを復帰します"));
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  CHECK(DrawImage(0, 0, graph, 0) == 0);
  CHECK(PresentScreen() == 0);
}

TEST_CASE("full screen refused everywhere leaves the game in its window with its graphs") {
  /* A plain X server has only its own size: no full-screen mode is set,
   * not the one asked for and not 640 x 480. */
  for (int software = 0; software <= 1; software++) {
    CAPTURE(software);
    EngineFixture d(Live(software != 0));
    REQUIRE(WritePictureFiles(d.folder.c_str()) == 0);
    const int graph = LoadImageFile("gradient.bmp", 0);
    const int font = CreateFontHandle(nullptr, 16, 3, ZEMLO_FONT_NORMAL);
    REQUIRE(graph >= 0);
    REQUIRE(font >= 0);
    CHECK(ChangeWindowMode(0) == -1);
    char reason[256] = "";
    GetLastErrorText(reason, sizeof(reason));
    CHECK(std::string(reason) == "フルスクリーンモードにできないため、ウインドウモードに戻ります");
    CHECK(WindowModeFlag == 1);
    CHECK(DisplayView.ScreenWidth == 256);
    CHECK(DisplayView.ScreenHeight == 160);
    CHECK((GetWindowLongA((HWND)WindowState.MainWindow, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0);
    RECT client;
    GetClientRect((HWND)WindowState.MainWindow, &client);
    CHECK(client.right == 256);
    CHECK(client.bottom == 160);
    /* The handles the game holds still draw. */
    CHECK(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
    CHECK(DrawImage(0, 0, graph, 0) == 0);
    CHECK(DrawFontTextAt(0, 80, "Zemlo", 0xFFFFFF, font, 0) == 0);
    CHECK(PresentScreen() == 0);
  }
}
