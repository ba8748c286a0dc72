/*
 * bench_present.cpp - the Windows build under Wine: showing the game's
 * 256 x 160 x 16 back screen in a window, hardware mode (a DirectDraw blit
 * of the back surface through the clipper) against software mode (the
 * software screen shown with GDI), with the vertical-sync wait off so that
 * the frame rate is the presentation's own. Each frame clears the back
 * screen, draws one image and presents. Also prints the surface copy
 * method the hardware start-up measured and chose.
 */
#include <windows.h>

#include <stdio.h>

#include "bench_common.h"
#include "core/engine.h"
#include "display/display.h"
#include "display/display_state.h"
#include "zemlo.h"

enum { WIDTH = 256, HEIGHT = 160, FRAMES = 300, ROUNDS = 3 };

/* Best time of one frame over ROUNDS runs of FRAMES frames, or a negative
 * value when the engine did not start in the mode asked for. */
static double TimeFrames(int software, int *copyMethod) {
  DisplayState.SoftwareRenderMode = 0;
  DisplayState.NoDirect3D = 0;
  SetNoDirect3D(software);
  SetWindowTitleText("ZemloBenchPresent");
  ChangeWindowMode(1);
  if (SetScreenMode(WIDTH, HEIGHT, 16, 60) != 0 || InitializeEngine() != 0) return -1;
  double best = -1;
  if (DisplayState.SoftwareRenderMode == software) {
    *copyMethod = DisplayState.UseGdiBitBlt;
    SetWaitVSync(0);
    SetDrawTarget(ZEMLO_BACK_SCREEN);
    for (int r = 0; r < ROUNDS; r++) {
      const double t0 = BenchSeconds();
      for (int i = 0; i < FRAMES; i++) {
        ClearDrawTarget();
        DrawTextAt(8 + i % 64, 8, "present", MakeColor(255, 255, 255), MakeColor(0, 0, 0));
        if (ProcessMessage() != 0) break;
        PresentScreen();
      }
      const double frame = (BenchSeconds() - t0) / FRAMES;
      if (best < 0 || frame < best) best = frame;
    }
  }
  ShutdownEngine();
  return best;
}

int main() {
  int copyMethod = -1, unused;
  const double hardware = TimeFrames(0, &copyMethod);
  const double software = TimeFrames(1, &unused);
  if (hardware < 0 || software < 0) {
    printf("present_256x160_window: speed ratio n/a (the engine did not start in %s mode)\n",
           hardware < 0 ? "hardware" : "software");
    return 1;
  }
  printf("# surface copy method chosen at start-up: %s\n", copyMethod ? "GDI BitBlt" : "BltFast");
  printf(
      "present_256x160_window: speed ratio %.2f (ours-hardware %.3f ms, software-mode %.3f ms)\n",
      software / hardware, hardware * 1e3, software * 1e3);
  printf("# frames per second: hardware %.0f, software %.0f\n", 1.0 / hardware, 1.0 / software);
  return 0;
}
