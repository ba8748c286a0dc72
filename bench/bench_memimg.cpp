/*
 * bench_memimg.cpp - the software renderer drawing a 256 x 256 image onto a
 * screen image, opaque and alpha-blended, 32- and 16-bit, against SDL2's
 * SDL_BlitSurface doing the same blend (blend mode BLEND with the same
 * surface alpha) and, for the opaque copy, against memcpy of the same rows.
 */
#include <string.h>

#include <SDL2/SDL.h>

#include "bench_common.h"
#include "display/memimg.h"

enum { SIDE = 256, REPEAT = 50, ROUNDS = 7 };

static void Noise(void *pixels, int32_t pitch, int bytes) {
  uint32_t x = 12345;
  for (int y = 0; y < SIDE; y++)
    for (int i = 0; i < SIDE * bytes; i++) {
      x = x * 1103515245u + 12345u;
      ((uint8_t *)pixels)[y * pitch + i] = (uint8_t)(x >> 16);
    }
}

static void Run(int use32) {
  const char *depth = use32 ? "32" : "16";
  int bytes = use32 ? 4 : 2;
  MEMIMG src, dst;
  CreateScreenMemImg(&src, SIDE, SIDE, use32);
  CreateScreenMemImg(&dst, SIDE, SIDE, use32);
  Noise(src.Pixels, src.Pitch, bytes);
  Noise(dst.Pixels, dst.Pitch, bytes);
  Uint32 fmt = use32 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
  SDL_Surface *ss = SDL_CreateRGBSurfaceWithFormat(0, SIDE, SIDE, bytes * 8, fmt);
  SDL_Surface *ds = SDL_CreateRGBSurfaceWithFormat(0, SIDE, SIDE, bytes * 8, fmt);
  Noise(ss->pixels, ss->pitch, bytes);
  Noise(ds->pixels, ds->pitch, bytes);
  ResetDrawState();
  DrawState.DrawArea = {0, 0, SIDE, SIDE};

  /* Alpha blend at 200 (not the 128 shortcut). */
  DrawState.BlendMode = BLEND_ALPHA;
  DrawState.BlendValue = 200;
  double ours = BestSeconds(ROUNDS, [&] {
    for (int i = 0; i < REPEAT; i++) PaintMemImg(&dst, &src, 0, 0, 0, nullptr);
  });
  SDL_SetSurfaceBlendMode(ss, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(ss, 200);
  double sdl = BestSeconds(ROUNDS, [&] {
    for (int i = 0; i < REPEAT; i++) SDL_BlitSurface(ss, nullptr, ds, nullptr);
  });
  char name[64];
  snprintf(name, sizeof(name), "alpha blend %s-bit 256x256", depth);
  PrintComparison(name, ours, "SDL2", sdl);

  /* Opaque copy. */
  DrawState.BlendMode = BLEND_NONE;
  DrawState.BlendValue = 0;
  ours = BestSeconds(ROUNDS, [&] {
    for (int i = 0; i < REPEAT; i++) PaintMemImg(&dst, &src, 0, 0, 0, nullptr);
  });
  SDL_SetSurfaceBlendMode(ss, SDL_BLENDMODE_NONE);
  SDL_SetSurfaceAlphaMod(ss, 255);
  sdl = BestSeconds(ROUNDS, [&] {
    for (int i = 0; i < REPEAT; i++) SDL_BlitSurface(ss, nullptr, ds, nullptr);
  });
  double copy = BestSeconds(ROUNDS, [&] {
    for (int i = 0; i < REPEAT; i++) memcpy(dst.Pixels, src.Pixels, (size_t)src.Pitch * SIDE);
  });
  snprintf(name, sizeof(name), "opaque %s-bit 256x256", depth);
  PrintComparison(name, ours, "SDL2", sdl);
  PrintComparison(name, ours, "memcpy", copy);
  printf("\n");
  SDL_FreeSurface(ss);
  SDL_FreeSurface(ds);
  ReleaseMemImg(&src);
  ReleaseMemImg(&dst);
}

int main() {
  BuildBlendTables(0);
  Run(1);
  Run(0);
  return 0;
}
