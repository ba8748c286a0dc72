/*
 * bench_sprites_win.cpp - 1,000 32 x 32 sprites with alpha per frame,
 * drawn through Direct3D (hardware mode) and through the software renderer
 * (software mode) in one run under Wine, and the DrawPrimitive calls a
 * hardware frame costs. Built for Windows only; scripts/bench runs it in a
 * virtual display when the Windows build is there.
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <vector>

#include "bench_common.h"
#include "core/apilock.h"
#include "display/direct3d.h"
#include "display/display.h"
#include "display/display_state.h"
#include "graphics/graph.h"
#include "zemlo.h"

enum { SPRITES = 1000, SIDE = 32, FRAMES = 60 };

/* Milliseconds per frame; calls: DrawPrimitive calls per frame. */
static double RunFrames(int software, double *calls) {
  DisplayState.SoftwareRenderMode = 0;
  SetNoDirect3D(software);
  ChangeWindowMode(1);
  SetScreenMode(256, 160, 32, 60);
  if (InitializeEngine() != 0) return -1;
  std::vector<uint32_t> pixels(SIDE * SIDE);
  for (int y = 0; y < SIDE; y++)
    for (int x = 0; x < SIDE; x++) {
      const int dx = x - 16, dy = y - 16, r2 = dx * dx + dy * dy;
      const uint32_t a = r2 >= 256 ? 0 : (uint32_t)(255 - r2);
      pixels[y * SIDE + x] = a << 24 | (uint32_t)(x * 8) << 16 | (uint32_t)(y * 8) << 8 | 0x80;
    }
  GraphImage image;
  memset(&image, 0, sizeof(image));
  SetArgb32Format(&image.Format);
  image.Width = image.Height = SIDE, image.Pitch = SIDE * 4, image.Pixels = pixels.data();
  EnterApiLock();
  const int32_t sprite = BuildGraphFromImage(&image, NULL, 1);
  LeaveApiLock();
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  EnterApiLock();
  SetWaitVSync(0);
  LeaveApiLock();
  const uint64_t calls0 = Direct3DState.DrawCalls;
  const double t0 = BenchSeconds();
  for (int frame = 0; frame < FRAMES; frame++) {
    ClearDrawTarget();
    for (int i = 0; i < SPRITES; i++) DrawImage((i * 37 + frame) % 224, (i * 53) % 128, sprite, 1);
    PresentScreen();
    ProcessMessage();
  }
  const double ms = (BenchSeconds() - t0) * 1000.0 / FRAMES;
  *calls = (double)(Direct3DState.DrawCalls - calls0) / FRAMES;
  ShutdownEngine();
  return ms;
}

int main(void) {
  double hardwareCalls = 0, softwareCalls = 0;
  const double hardware = RunFrames(0, &hardwareCalls);
  const double software = RunFrames(1, &softwareCalls);
  if (hardware < 0 || software < 0) {
    printf("sprites_1000_alpha: the engine did not start\n");
    return 1;
  }
  printf("sprites_1000_alpha: speed ratio %.2f (ours %.3f ms, software renderer %.3f ms)\n",
         software / hardware, hardware, software);
  printf("sprites_1000_alpha: %.1f DrawPrimitive calls per frame (1000 sprites, one texture)\n",
         hardwareCalls);
  return 0;
}
