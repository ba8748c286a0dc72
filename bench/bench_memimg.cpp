/*
 * bench_memimg.cpp - the software renderer drawing a 256 x 256 image onto a
 * screen image, opaque and alpha-blended, 32- and 16-bit. Peers: for the
 * opaque copy memcpy of the same rows; for the blend a plain per-pixel loop
 * that unpacks each channel, mixes it and packs it again - the obvious way
 * to write the same blend, compiled with the same options.
 */
#include <string.h>

#include "bench_common.h"
#include "render/memimg.h"

enum { SIDE = 256, REPEAT = 50, ROUNDS = 7, ALPHA = 200 };

static void Noise(void *pixels, int32_t pitch, int bytes) {
  uint32_t x = 12345;
  for (int y = 0; y < SIDE; y++)
    for (int i = 0; i < SIDE * bytes; i++) {
      x = x * 1103515245u + 12345u;
      ((uint8_t *)pixels)[y * pitch + i] = (uint8_t)(x >> 16);
    }
}

/* The straightforward blend: per pixel, per channel, d += (s - d) * a / 255. */
static void PlainBlend32(uint8_t *d, int32_t dPitch, const uint8_t *s, int32_t sPitch) {
  for (int y = 0; y < SIDE; y++) {
    uint32_t *dp = (uint32_t *)(d + y * dPitch);
    const uint32_t *sp = (const uint32_t *)(s + y * sPitch);
    for (int x = 0; x < SIDE; x++) {
      uint32_t out = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        int dc = (dp[x] >> shift) & 0xFF, sc = (sp[x] >> shift) & 0xFF;
        out |= (uint32_t)(dc + (sc - dc) * ALPHA / 255) << shift;
      }
      dp[x] = out;
    }
  }
}

static void PlainBlend16(uint8_t *d, int32_t dPitch, const uint8_t *s, int32_t sPitch) {
  static const int kShift[3] = {11, 5, 0}, kMask[3] = {0x1F, 0x3F, 0x1F};
  for (int y = 0; y < SIDE; y++) {
    uint16_t *dp = (uint16_t *)(d + y * dPitch);
    const uint16_t *sp = (const uint16_t *)(s + y * sPitch);
    for (int x = 0; x < SIDE; x++) {
      uint16_t out = 0;
      for (int c = 0; c < 3; c++) {
        int dc = (dp[x] >> kShift[c]) & kMask[c], sc = (sp[x] >> kShift[c]) & kMask[c];
        out |= (uint16_t)((dc + (sc - dc) * ALPHA / 255) << kShift[c]);
      }
      dp[x] = out;
    }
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
  DrawParams params = {{0, 0, SIDE, SIDE}, BLEND_NONE, 0, 0xFFFFFF};

  /* Alpha blend at 200 (not the 128 shortcut). */
  params.BlendMode = BLEND_ALPHA;
  params.BlendValue = ALPHA;
  double ours = BestSeconds(ROUNDS, [&] {
    for (int i = 0; i < REPEAT; i++) PaintMemImg(&dst, &src, 0, 0, 0, nullptr, &params);
  });
  double plain = BestSeconds(ROUNDS, [&] {
    for (int i = 0; i < REPEAT; i++) {
      if (use32)
        PlainBlend32((uint8_t *)dst.Pixels, dst.Pitch, (const uint8_t *)src.Pixels, src.Pitch);
      else
        PlainBlend16((uint8_t *)dst.Pixels, dst.Pitch, (const uint8_t *)src.Pixels, src.Pitch);
    }
  });
  char name[64];
  snprintf(name, sizeof(name), "alpha_blend_%sbit_256x256", depth);
  PrintComparison(name, ours, "plain-per-pixel-loop", plain);

  /* Opaque copy. */
  params.BlendMode = BLEND_NONE;
  params.BlendValue = 0;
  ours = BestSeconds(ROUNDS, [&] {
    for (int i = 0; i < REPEAT; i++) PaintMemImg(&dst, &src, 0, 0, 0, nullptr, &params);
  });
  double copy = BestSeconds(ROUNDS, [&] {
    for (int i = 0; i < REPEAT; i++) memcpy(dst.Pixels, src.Pixels, (size_t)src.Pitch * SIDE);
  });
  snprintf(name, sizeof(name), "opaque_%sbit_256x256", depth);
  PrintComparison(name, ours, "memcpy", copy);
  ReleaseMemImg(&src);
  ReleaseMemImg(&dst);
}

int main() {
  BuildBlendTables(0);
  Run(1);
  Run(0);
  return 0;
}
