/*
 * test_device_loss.cpp - graphs after the display lost its surfaces, over
 * the stand-in device told to lose them as a driver does: found on the next
 * presentation, on the first drawing call after a reactivation, and across
 * a full screen given up on deactivation and rebuilt on return.
 */
#include <doctest/doctest.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/sys.h"
#include "core/sysinfo.h"
#include "display/direct3d.h"
#include "display/display.h"
#include "display/display_surface.h"
#include "display/display_sys.h"
#include "engine_fixture.h"
#include "graphics/draw_state.h"
#include "graphics/graph.h"
#include "graphics/surface2d.h"
#include "graphics/texture_piece.h"
#include "picture_script.h"
#include "render/color_format.h"
#include "test_support.h"
#include "window/window.h"
#include "zemlo.h"

namespace {

/* The engine headless in hardware mode over the stand-in device with
 * Direct3D, 256 x 160 x 32, in a window or full screen, with the picture's
 * files in its folder; the window handle stands in for a real one so that
 * the activation paths run. */
struct LossEngine : EngineFixture {
  explicit LossEngine(int window) : EngineFixture(Options(window)) {
    REQUIRE(WritePictureFiles(folder.c_str()) == 0);
    WindowState.MainWindow = this;
    WindowState.Active = 1;
  }
  ~LossEngine() {
    WindowState.MainWindow = nullptr;
    SetGraphRestoreCallback(nullptr);
  }
  static EngineOptions Options(int window) {
    EngineOptions o;
    o.Tag = "device-loss";
    o.Window = window;
    o.Bits = 32;
    o.Display = ENGINE_DISPLAY_HARDWARE;
    o.StandIn = DisplayFormat(32, 0xFF0000, 0xFF00, 0xFF);
    o.BackScreen = 1;
    return o;
  }
};

/* The surface image behind a graph's first piece. */
SurfaceImage *StoreOf(int graph) {
  GraphRecord *g = GetGraphRecord(graph);
  if (!g || g->PieceCount < 1) return nullptr;
  if (g->Kind.TexturedFlag) {
    TexturePiece *p = GetTexturePiece(g->PieceHandles[0]);
    return p ? GetSurfaceImage(p->SurfaceImage) : nullptr;
  }
  Surface2D *e = GetSurface2D(g->PieceHandles[0]);
  return e ? GetSurfaceImage(e->SurfaceImage) : nullptr;
}

/* Every byte of a store's surface, row by row; empty when it cannot be
 * locked (no surface, or lost). */
std::vector<uint8_t> StoreBytes(int graph) {
  SurfaceImage *s = StoreOf(graph);
  std::vector<uint8_t> out;
  void *pixels;
  int32_t pitch;
  if (!s || !s->Surface || DispSurf_Lock(s->Surface, nullptr, 0, &pixels, &pitch) != 0) return out;
  const int row = s->Width * 4;
  for (int y = 0; y < s->Height; y++)
    out.insert(out.end(), (uint8_t *)pixels + y * pitch, (uint8_t *)pixels + y * pitch + row);
  DispSurf_Unlock(s->Surface, nullptr);
  return out;
}

/* Pixels written straight into a graph's store, as drawing into it would. */
void PaintStore(int graph, uint8_t seed) {
  SurfaceImage *s = StoreOf(graph);
  REQUIRE(s);
  void *pixels;
  int32_t pitch;
  REQUIRE(DispSurf_Lock(s->Surface, nullptr, 0, &pixels, &pitch) == 0);
  for (int y = 0; y < s->Height; y++)
    for (int x = 0; x < s->Width * 4; x++)
      ((uint8_t *)pixels)[y * pitch + x] = (uint8_t)(seed + x + y);
  DispSurf_Unlock(s->Surface, nullptr);
}

int sRestoreCalls;
void CountRestore(void) { sRestoreCalls++; }

enum LossPath { PATH_PRESENT, PATH_REACTIVATION, PATH_FULL_SCREEN };

}  // namespace

TEST_CASE("every kind of graph shows its pixels again after the display lost its surfaces") {
  struct Case {
    const char *name;
    LossPath path;
    int window;
  } cases[] = {
      {"lost surfaces found by the next presentation", PATH_PRESENT, 1},
      {"lost surfaces found by the first draw after reactivation", PATH_REACTIVATION, 1},
      {"full screen given up on deactivation and rebuilt on return", PATH_FULL_SCREEN, 0},
  };
  for (const Case &c : cases) {
    CAPTURE(c.name);
    LossEngine e(c.window);
    const std::string f = e.folder;
    const int fileTexture = LoadImageFile((f + "/gradient.bmp").c_str(), 0);
    const int fileSurface = LoadImageFile((f + "/ring.bmp").c_str(), 1);
    const int derived = MakeDerivedGraph(8, 4, 16, 16, fileSurface);
    const int blank = MakeBlankGraph(32, 32);
    std::vector<unsigned int> pixels(24 * 24);
    for (size_t i = 0; i < pixels.size(); i++)
      pixels[i] = 0xFF000000u | (unsigned)(i * 2654435761u);
    const int fromPixels = MakeGraphFromPixels(24, 24, pixels.data(), 0);
    const int blend = MakeGraphFromPixels(24, 24, pixels.data(), 1);
    const int font = CreateFontHandle(nullptr, 16, 3, ZEMLO_FONT_NORMAL);
    REQUIRE(fileTexture >= 0);
    REQUIRE(fileSurface >= 0);
    REQUIRE(derived >= 0);
    REQUIRE(blank >= 0);
    REQUIRE(fromPixels >= 0);
    REQUIRE(blend >= 0);
    REQUIRE(font >= 0);
    REQUIRE(StoreOf(fileTexture)->Kind.TexturedFlag == 1);
    REQUIRE(StoreOf(fileSurface)->Kind.TexturedFlag == 0);
    EnterApiLock();
    REQUIRE(SetBlendImageGraph(blend, 64, 32) == 0);
    LeaveApiLock();
    PaintStore(blank, 7);
    REQUIRE(DrawFontTextAt(0, 0, "AB", 0xFFFFFF, font, 0) == 0);
    SetGraphRestoreCallback(CountRestore);
    sRestoreCalls = 0;

    const int graphs[] = {fileTexture, fileSurface, derived, blank, fromPixels, blend};
    std::vector<std::vector<uint8_t>> before;
    for (int g : graphs) {
      before.push_back(StoreBytes(g));
      REQUIRE(!before.back().empty());
    }

    switch (c.path) {
      case PATH_PRESENT:
        DispSys_LoseHeadlessSurfaces();
        CHECK(StoreBytes(fileSurface).empty()); /* lost until restored */
        CHECK(PresentScreen() == 0);
        break;
      case PATH_REACTIVATION:
        Win_HandleActivate(0, 0);
        CHECK(DisplayView.ObjectReleased == 0); /* a window keeps its object */
        DispSys_LoseHeadlessSurfaces();
        Win_HandleActivate(1, 0);
        CHECK(ProcessMessage() == 0);
        break;
      case PATH_FULL_SCREEN:
        REQUIRE(DisplayView.DisplayModeChanged == 1);
        Win_HandleActivate(0, 0);
        /* Away: the desktop has its mode, nothing of the device is held. */
        CHECK(DisplayView.ObjectReleased == 1);
        CHECK(DisplayView.DisplayModeChanged == 0);
        CHECK(DispSys_HasObject() == 0);
        CHECK(DisplayView.BackSurface == nullptr);
        CHECK(StoreOf(fileTexture)->Surface == nullptr);
        Win_HandleActivate(1, 0);
        CHECK(ProcessMessage() == 0);
        CHECK(DisplayView.ObjectReleased == 0);
        CHECK(DisplayView.DisplayModeChanged == 1);
        CHECK(DisplayView.BackSurface != nullptr);
        break;
    }

    CHECK(sRestoreCalls == 1);
    CHECK(StoreBytes(fileTexture) == before[0]);
    CHECK(StoreBytes(fileSurface) == before[1]);
    CHECK(StoreBytes(derived) == before[2]);
    /* A blank graph lives in display memory: a driver that lost it lost
     * its pixels (the restore callback is where the game draws it again);
     * given up with the device before any loss, it keeps them. */
    if (c.path == PATH_FULL_SCREEN)
      CHECK(StoreBytes(blank) == before[3]);
    else
      CHECK(StoreBytes(blank) != before[3]);
    CHECK(StoreBytes(fromPixels) == before[4]);
    CHECK(StoreBytes(blend) == before[5]);

    /* The device draws with the blend graph's texture of now. */
    DeviceRecord *r = D3D_CurrentRecord();
    REQUIRE(r);
    CHECK(r->BlendTexture != nullptr);
    CHECK(r->BlendTexture == StoreOf(blend)->Surface);
    EnterApiLock();
    SetBlendImageGraph(-1, 0, 0);
    LeaveApiLock();
    CHECK(DrawFontTextAt(0, 0, "AB", 0xFFFFFF, font, 0) == 0);
    CHECK(DrawImage(0, 0, fileTexture, 1) == 0);
    CHECK(DrawImage(0, 0, fileSurface, 1) == 0);
    CHECK(PresentScreen() == 0);
  }
}

TEST_CASE("the log names the video card and the system information holds its memory") {
  LossEngine e(1);
  std::vector<std::string> lines = LogLines(e.folder);
  int at = -1;
  for (size_t i = 0; i < lines.size(); i++)
    if (lines[i].find("ビデオカードの情報") != std::string::npos) {
      at = (int)i;
      break;
    }
  REQUIRE(at >= 0);
  REQUIRE(at + 2 < (int)lines.size());
  CHECK(lines[at + 1].find("ビデオカードドライバ:standin.drv バージョン:1.2.3.4 ドライバ記述:Zemlo "
                           "stand-in display") != std::string::npos);
  CHECK(lines[at + 2].find("ビデオメモリ総量:32.00MB ビデオメモリ空き容量:24.00MB") !=
        std::string::npos);
  CHECK(strcmp(SystemInfoRecord.DisplayDriverName, "standin.drv") == 0);
  CHECK(SystemInfoRecord.TotalDisplayMemory == 32u << 20);
  CHECK(SystemInfoRecord.FreeDisplayMemory == 24u << 20);
}

TEST_CASE("a rebuild that cannot have Direct3D again ends the program and says why") {
  std::string folder = MakeTempFolder("rebuild-no-d3d");
  CHECK(RunSiblingProgram("rebuild_probe", folder) == -1);
  std::vector<std::string> lines = LogLines(folder);
  bool said = false;
  for (const std::string &l : lines)
    said = said ||
           l.find("Direct3D を再び取得できませんでした、ソフトを終了します") != std::string::npos;
  CHECK(said);
}
