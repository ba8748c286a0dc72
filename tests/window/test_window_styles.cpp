#include <doctest/doctest.h>

#include <initializer_list>

#include "window/window.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

/* The window style bits by name, with the values of the Windows headers
 * (checked against them where those headers exist). */
enum : uint32_t {
  kPopup = 0x80000000u,
  kVisible = 0x10000000u,
  kCaption = 0x00C00000u, /* border and title bar */
  kSysMenu = 0x00080000u,
  kThickFrame = 0x00040000u,
  kMinimizeBox = 0x00020000u,
  kMaximizeBox = 0x00010000u,
  kExTopMost = 0x8u,
  kExToolWindow = 0x80u,
  kExWindowEdge = 0x100u,
  kExClientEdge = 0x200u,
};
#ifdef _WIN32
static_assert(kPopup == WS_POPUP && kVisible == WS_VISIBLE && kCaption == WS_CAPTION &&
                  kSysMenu == WS_SYSMENU && kThickFrame == WS_THICKFRAME &&
                  kMinimizeBox == WS_MINIMIZEBOX && kMaximizeBox == WS_MAXIMIZEBOX,
              "window style bits");
static_assert(kExTopMost == WS_EX_TOPMOST && kExToolWindow == WS_EX_TOOLWINDOW &&
                  kExWindowEdge == WS_EX_WINDOWEDGE && kExClientEdge == WS_EX_CLIENTEDGE,
              "extended window style bits");
#endif

}  // namespace

TEST_CASE("style tables") {
  /* Entry 0, the one in use: a fixed-size popup with a title bar, a system
   * menu and a minimize box, sunken client edge; visible once the window
   * has been fitted (show-style flag 1). Full screen: a bare top-most popup. */
  const uint32_t inUse = kPopup | kCaption | kSysMenu | kMinimizeBox;
  CHECK(Win_WindowStyle(0, 1, 0) == inUse);
  CHECK(Win_WindowStyle(0, 1, 1) == (inUse | kVisible));
  CHECK(Win_WindowExStyle(0, 1) == (kExWindowEdge | kExClientEdge));
  CHECK(Win_WindowStyle(0, 0, 0) == kPopup);
  CHECK(Win_WindowStyle(0, 0, 1) == kPopup); /* the show-style flag is for window mode */
  CHECK(Win_WindowExStyle(0, 0) == kExTopMost);
  /* Only a show-style flag of exactly 1 adds the visible bit. */
  CHECK(Win_WindowStyle(0, 1, 2) == inUse);
  CHECK(Win_WindowStyle(0, 1, -1) == inUse);

  /* The other entries, by their bits. */
  struct Entry {
    uint32_t window, windowEx, full, fullEx;
  };
  const Entry kEntries[WINDOW_STYLE_COUNT] = {
      {kPopup | kCaption | kSysMenu | kMinimizeBox, kExWindowEdge | kExClientEdge, kPopup,
       kExTopMost},
      {kPopup | kSysMenu, kExWindowEdge | kExClientEdge, kPopup, kExTopMost},
      {kPopup | kSysMenu, 0, kPopup, kExTopMost},
      {kPopup | kCaption | kSysMenu | kMinimizeBox, kExToolWindow, kPopup, kExTopMost},
      {kPopup | kSysMenu, kExToolWindow, kPopup, kExTopMost},
      {kPopup | kCaption | kSysMenu, kExWindowEdge, 0, 0},
      {kPopup | kCaption | kSysMenu | kMinimizeBox, 0, 0, 0},
  };
  for (int i = 0; i < WINDOW_STYLE_COUNT; i++) {
    CAPTURE(i);
    const Entry &e = kEntries[i];
    CHECK(Win_WindowStyle(i, 1, 0) == e.window);
    CHECK(Win_WindowStyle(i, 1, 1) == (e.window | kVisible));
    CHECK(Win_WindowExStyle(i, 1) == e.windowEx);
    CHECK(Win_WindowStyle(i, 0, 0) == e.full);
    CHECK(Win_WindowStyle(i, 0, 1) == e.full);
    CHECK(Win_WindowExStyle(i, 0) == e.fullEx);
    /* No entry makes a window the player can resize or maximise: the
     * client area is the screen. */
    CHECK((Win_WindowStyle(i, 1, 1) & (kThickFrame | kMaximizeBox)) == 0);
    CHECK((Win_WindowStyle(i, 0, 1) & (kCaption | kThickFrame | kVisible)) == 0);
  }
  /* A number outside the table falls back to entry 0. */
  for (int n : {-1, (int)WINDOW_STYLE_COUNT, 1000}) {
    CAPTURE(n);
    CHECK(Win_WindowStyle(n, 1, 1) == (inUse | kVisible));
    CHECK(Win_WindowExStyle(n, 1) == (kExWindowEdge | kExClientEdge));
    CHECK(Win_WindowStyle(n, 0, 0) == kPopup);
    CHECK(Win_WindowExStyle(n, 0) == kExTopMost);
  }
}

TEST_CASE("window geometry") {
  int x, y;
  Win_CenteredOrigin(1024, 768, 262, 186, &x, &y);
  CHECK(x == 381);
  CHECK(y == 291);
  /* Larger than the desktop: rounds toward zero, not down. */
  Win_CenteredOrigin(100, 100, 103, 105, &x, &y);
  CHECK(x == -1);
  CHECK(y == -2);

  CHECK(Win_ScaledSize(256, 1.0) == 256);
  CHECK(Win_ScaledSize(256, 1.5) == 384);
  CHECK(Win_ScaledSize(255, 1.5) == 382); /* truncated */
  CHECK(Win_ScaledSize(256, 0.0) == 256);
  CHECK(Win_ScaledSize(256, -2.0) == 256);
}
