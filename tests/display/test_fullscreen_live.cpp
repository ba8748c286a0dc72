/*
 * test_fullscreen_live.cpp - full screen on Wine's DirectDraw, run on a
 * virtual desktop of 1024 x 768 (the only place Wine changes display modes):
 * start-up at 640 x 480 x 16 in hardware and software mode, another window
 * taking the activation and giving it back, a switch to a window and back,
 * a change of the desktop's mode under a window, and the desktop's own mode
 * after each.
 */
#include <doctest/doctest.h>

#include <windows.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/sys.h"
#include "display/display.h"
#include "display/display_state.h"
#include "display/display_surface.h"
#include "engine_fixture.h"
#include "picture_script.h"
#include "test_support.h"
#include "window/window.h"
#include "zemlo.h"

namespace {

const char kTitle[] = "ZemloFullScreenTest";

/* The desktop's mode as Windows reports it: width, height, bits. */
std::vector<int> DesktopMode(void) {
  DEVMODEA m;
  memset(&m, 0, sizeof(m));
  m.dmSize = sizeof(m);
  if (!EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &m)) return {};
  return {(int)m.dmPelsWidth, (int)m.dmPelsHeight, (int)m.dmBitsPerPel};
}

HWND MainWindow(void) { return (HWND)WindowState.MainWindow; }

void PumpFor(int ms) {
  DWORD start = GetTickCount();
  while ((int)(GetTickCount() - start) < ms) ProcessMessage();
}

/* The engine at 640 x 480 x 16 in full screen (or a window), in hardware
 * or software mode. */
EngineOptions FullScreen(int software, int window) {
  EngineOptions o;
  o.Tag = "fullscreen-live";
  o.Title = kTitle;
  o.Window = window;
  o.Width = 640, o.Height = 480;
  o.Display = software ? ENGINE_DISPLAY_SOFTWARE : ENGINE_DISPLAY_HARDWARE;
  return o;
}

/* A frame of every kind of graph: a file texture, a file 2D surface, a
 * graph derived from it, a graph from pixels, a blank graph drawn into,
 * and text. */
struct Scene {
  int texture, surface, derived, pixels, blank, font;
  explicit Scene(const std::string &folder) {
    texture = LoadImageFile((folder + "/gradient.bmp").c_str(), 0);
    surface = LoadImageFile((folder + "/ring.bmp").c_str(), 1);
    derived = MakeDerivedGraph(10, 10, 20, 20, surface);
    std::vector<unsigned int> p(32 * 32);
    for (size_t i = 0; i < p.size(); i++) p[i] = 0xFF000000u | (unsigned)(i * 0x10307u);
    pixels = MakeGraphFromPixels(32, 32, p.data(), 0);
    blank = MakeBlankGraph(48, 48);
    font = CreateFontHandle(nullptr, 16, 3, ZEMLO_FONT_NORMAL);
    REQUIRE(texture >= 0);
    REQUIRE(surface >= 0);
    REQUIRE(derived >= 0);
    REQUIRE(pixels >= 0);
    REQUIRE(blank >= 0);
    REQUIRE(font >= 0);
    PaintBlank();
  }
  void PaintBlank(void) {
    REQUIRE(SetDrawTarget(blank) == 0);
    REQUIRE(DrawBox(0, 0, 48, 48, MakeColor(200, 40, 90), 1) == 0);
    REQUIRE(DrawBox(8, 8, 40, 40, MakeColor(20, 220, 60), 1) == 0);
    REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
  }
  void Draw(void) {
    REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
    REQUIRE(ClearDrawTarget() == 0);
    CHECK(DrawImage(10, 10, texture, 0) == 0);
    CHECK(DrawImage(100, 10, surface, 1) == 0);
    CHECK(DrawImage(160, 10, derived, 0) == 0);
    CHECK(DrawImage(10, 80, pixels, 0) == 0);
    CHECK(DrawImage(60, 80, blank, 0) == 0);
    CHECK(DrawFontTextAt(10, 150, "Zemlo", 0xFFFFFF, font, 0) == 0);
  }
};

/* The back screen's top-left 256 x 192 as 0x00RRGGBB, once the drawing
 * batched for the frame has reached it. */
std::vector<uint32_t> BackScreen(void) {
  const DisplayStateRecord *d = &DisplayState;
  EnterApiLock();
  EndSceneIfNeeded();
  LeaveApiLock();
  std::vector<uint32_t> out;
  const ColorFormat *f = d->SoftwareRenderMode ? d->BackMemImg.Format : &d->ScreenFormat;
  void *pixels = d->SoftwareRenderMode ? d->BackMemImg.Pixels : nullptr;
  int32_t pitch = d->SoftwareRenderMode ? d->BackMemImg.Pitch : 0;
  if (!d->SoftwareRenderMode && DispSurf_Lock(d->BackSurface, nullptr, 0, &pixels, &pitch) != 0)
    return out;
  for (int y = 0; y < 192; y++)
    for (int x = 0; x < 256; x++) {
      uint32_t v = 0;
      memcpy(&v, (uint8_t *)pixels + y * pitch + x * f->BytesPerPixel, f->BytesPerPixel);
      uint32_t r = ((v & f->RedBitmask) >> f->RedShift) << (8 - f->RedBits);
      uint32_t g = ((v & f->GreenBitmask) >> f->GreenShift) << (8 - f->GreenBits);
      uint32_t b = ((v & f->BlueBitmask) >> f->BlueShift) << (8 - f->BlueBits);
      out.push_back(r << 16 | g << 8 | b);
    }
  if (!d->SoftwareRenderMode) DispSurf_Unlock(d->BackSurface, nullptr);
  return out;
}

/* The largest difference of one channel between two frames of equal size. */
int WorstChannelStep(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
  int worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++)
    for (int shift = 0; shift < 24; shift += 8) {
      const int p = (int)(a[i] >> shift & 0xFF), q = (int)(b[i] >> shift & 0xFF);
      worst = p - q > worst ? p - q : q - p > worst ? q - p : worst;
    }
  return worst;
}

/* Another window takes the activation, as another program's would (the
 * window procedures run under the engine's lock, as in a pump). */
struct OtherWindow {
  HWND window;
  OtherWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "ZemloOtherWindow";
    RegisterClassA(&wc);
    EnterApiLock();
    window = CreateWindowExA(0, wc.lpszClassName, "other", WS_OVERLAPPEDWINDOW, 700, 500, 200, 100,
                             NULL, NULL, wc.hInstance, NULL);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    LeaveApiLock();
  }
  ~OtherWindow() {
    EnterApiLock();
    DestroyWindow(window);
    LeaveApiLock();
  }
};

/* Pumps until the engine counts the application as inactive (not through
 * ProcessMessage, which waits while the application is inactive). */
bool WaitInactive(int ms) {
  struct Locked {
    Locked() { EnterApiLock(); }
    ~Locked() { LeaveApiLock(); }
  } locked;
  DWORD start = GetTickCount();
  while ((int)(GetTickCount() - start) < ms) {
    MSG m;
    while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    if (!WindowState.Active) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace

TEST_CASE("full screen gives the desktop back while away and shows every graph again on return") {
  const std::vector<int> desktop = DesktopMode();
  REQUIRE(desktop.size() == 3);
  REQUIRE(desktop[0] == 1024);
  std::vector<uint32_t> frames[2];
  for (int software = 0; software <= 1; software++) {
    CAPTURE(software);
    {
      EngineFixture e(FullScreen(software, 0));
      REQUIRE(WritePictureFiles(e.folder.c_str()) == 0);
      CHECK(DesktopMode()[0] == 640);
      CHECK(DesktopMode()[1] == 480);
      CHECK((GetWindowLongA(MainWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
      Scene scene(e.folder);
      scene.Draw();
      const std::vector<uint32_t> before = BackScreen();
      REQUIRE(!before.empty());
      frames[software] = before;
      CHECK(PresentScreen() == 0);

      {
        OtherWindow other;
        REQUIRE(WaitInactive(5000));
        /* Away: the player's desktop in its own mode, the game minimised
         * and no longer above the others. */
        CHECK(DisplayState.ObjectReleased == 1);
        CHECK(DesktopMode() == desktop);
        CHECK(IsIconic(MainWindow()));
        CHECK((GetWindowLongA(MainWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST) == 0);
      }
      /* The player picks the game again. */
      ShowWindow(MainWindow(), SW_RESTORE);
      SetForegroundWindow(MainWindow());
      PumpFor(300);
      CHECK(WindowState.Active == 1);
      CHECK(DisplayState.ObjectReleased == 0);
      CHECK(DesktopMode()[0] == 640);
      CHECK(DesktopMode()[1] == 480);
      CHECK(!IsIconic(MainWindow()));
      CHECK((GetWindowLongA(MainWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
      /* Graphs drawn into may have lost their pixels: drawn again, as the
       * restore callback would. */
      scene.PaintBlank();
      scene.Draw();
      CHECK(BackScreen() == before);
      CHECK(PresentScreen() == 0);

      /* To a window and back: every handle the game holds draws the same
       * frame in the window (on the desktop's 32 bits, so within a step of
       * the 16-bit frame) and in full screen again, at the game's 16 bits;
       * the blank graph keeps what was drawn into it both ways. */
      CHECK(ChangeWindowMode(1) == 0);
      CHECK(DesktopMode() == desktop);
      CHECK(WindowModeFlag == 1);
      scene.Draw();
      const std::vector<uint32_t> windowed = BackScreen();
      REQUIRE(windowed.size() == before.size());
      CHECK(WorstChannelStep(windowed, before) <= 8);
      CHECK(PresentScreen() == 0);
      CHECK(ChangeWindowMode(0) == 0);
      CHECK(DesktopMode()[0] == 640);
      CHECK(DesktopMode()[1] == 480);
      CHECK(DisplayState.ScreenColorBits == 16);
      scene.Draw();
      CHECK(BackScreen() == before);
      CHECK(PresentScreen() == 0);
    }
    CHECK(DesktopMode() == desktop);
  }
  /* Direct3D's frame is the software renderer's, within one step of a
   * 5-bit channel: the device keeps 16-bit images in a 5:5:5 texture where
   * the software renderer keeps the screen's 5:6:5. */
  REQUIRE(frames[0].size() == frames[1].size());
  CHECK(WorstChannelStep(frames[0], frames[1]) <= 8);
}

TEST_CASE("a desktop mode changed under a window rebuilds the display and keeps the picture") {
  const std::vector<int> desktop = DesktopMode();
  REQUIRE(desktop.size() == 3);
  EngineFixture e(FullScreen(0, 1));
  REQUIRE(WritePictureFiles(e.folder.c_str()) == 0);
  Scene scene(e.folder);
  scene.Draw();
  const std::vector<uint32_t> before = BackScreen();
  REQUIRE(!before.empty());
  DEVMODEA m;
  memset(&m, 0, sizeof(m));
  m.dmSize = sizeof(m);
  m.dmPelsWidth = 800;
  m.dmPelsHeight = 600;
  m.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  REQUIRE(ChangeDisplaySettingsA(&m, 0) == DISP_CHANGE_SUCCESSFUL);
  PumpFor(300);
  CHECK(WindowState.DisplayChangeSeen == 1);
  CHECK(WindowState.ClosePosted == 0);
  scene.PaintBlank();
  scene.Draw();
  CHECK(BackScreen() == before);
  CHECK(PresentScreen() == 0);
  CHECK(ChangeDisplaySettingsA(NULL, 0) == DISP_CHANGE_SUCCESSFUL);
  PumpFor(300);
  CHECK(DesktopMode() == desktop);
  scene.PaintBlank();
  scene.Draw();
  CHECK(BackScreen() == before);
}
