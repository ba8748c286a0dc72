/*
 * bench_memimg.cpp - the software renderer drawing a 256 x 256 image onto a
 * screen image, against SDL2's surface blitter (SDL_BlitSurface,
 * SDL_BlitScaled, SDL_FillRect) and pixman's compositor
 * (pixman_image_composite32, pixman_fill) on the same pixels, 32-bit XRGB
 * and 16-bit 5:6:5. Each peer works on its own copy of the destination; the
 * source pixels are shared (the peers wrap the same memory).
 *
 * What each peer computes where it differs from us (per channel, 0-255):
 * - constant alpha v: ours d + floor(v (s - d) / 256) (32-bit) and
 *   (k s + (63 - k) d) / 63 with k = v / 4 (16-bit); SDL2 d + (s - d) v / 255
 *   rounded its own way; pixman OVER through a solid a8 mask, s v / 255 +
 *   d (255 - v) / 255 with its rounding.
 * - per-pixel alpha: ours d + floor(a (s - d) / 256), a = 255 copies s;
 *   SDL2 blends ARGB8888 onto the destination (converting 16-bit); pixman
 *   OVER of a premultiplied copy of the same source (made before timing).
 *   Our 16-bit alpha source is 5:6:5 plus an alpha byte (32 bits a pixel);
 *   the peers read ARGB8888 there.
 * - add 255: ours saturating per channel (32-bit, the processor has MMX, as
 *   every one with SSE2 does), the carry-mask form at 16 bits (red and green
 *   lose their lowest bit); SDL2 ADD and pixman ADD saturate.
 * - multiply: ours s d >> 8 (16-bit: >> 5 and >> 6); SDL2 MOD s d / 255;
 *   pixman MULTIPLY s d / 255 with rounding.
 * - subtract: neither peer has a subtract on surfaces.
 * - colour key: SDL2 skips key-coloured pixels as we do; pixman has none.
 * - scaled: all nearest sample, each with its own rounding of the steps.
 * - box fill with alpha: SDL2 fills only opaquely; pixman OVER of a solid.
 * Opaque copies are also measured against memcpy of the same rows, and the
 * 32-bit alpha blend against a plain per-pixel loop.
 */
#include <SDL.h>
#include <pixman.h>
#include <string.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "bench_common.h"
#include "render/memimg.h"

enum { SIDE = 256, SCALED = 384, REPEAT = 50, ROUNDS = 7, ALPHA = 200 };

static void Noise(void *pixels, int32_t pitch, int32_t rowBytes, int32_t rows, uint32_t seed) {
  uint32_t x = seed;
  for (int y = 0; y < rows; y++)
    for (int i = 0; i < rowBytes; i++) {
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

/* ---- the images ------------------------------------------------------------ */

struct Side {
  MEMIMG src, alphaSrc, keyed, dst, big; /* ours */
  std::vector<uint32_t> argb, premul;    /* ARGB8888 source for the peers */
  std::vector<uint8_t> sdlDst, pixDst, sdlBig, pixBig;
  SDL_Surface *sSrc, *sArgb, *sKeyed, *sDst, *sBig;
  pixman_image_t *pSrc, *pPremul, *pDst, *pBig;
  int use32, bytes;
  uint32_t key;
};

static uint32_t SdlFormat(int use32) {
  return use32 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
}
static pixman_format_code_t PixFormat(int use32) { return use32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5; }

static void SetUpSide(Side *s, int use32) {
  s->src = s->alphaSrc = s->keyed = s->dst = s->big = MEMIMG{};
  s->use32 = use32;
  s->bytes = use32 ? 4 : 2;
  CreateScreenMemImg(&s->src, SIDE, SIDE, use32);
  CreateScreenMemImg(&s->dst, SIDE, SIDE, use32);
  CreateScreenMemImg(&s->big, SCALED, SCALED, use32);
  Noise(s->src.Pixels, s->src.Pitch, SIDE * s->bytes, SIDE, 12345);
  Noise(s->dst.Pixels, s->dst.Pitch, SIDE * s->bytes, SIDE, 777);
  Noise(s->big.Pixels, s->big.Pitch, SCALED * s->bytes, SCALED, 99);

  /* A sprite-like keyed image: key colour outside a disc, noise inside. */
  s->key = use32 ? 0x00FF00FFu : 0xF81Fu;
  SetUpMemImg(&s->keyed, SIDE, SIDE, -1, s->key, use32 ? MEMIMG_RGB32 : MEMIMG_RGB16, 0, 0, 1);
  memcpy(s->keyed.Pixels, s->src.Pixels, (size_t)s->src.Pitch * SIDE);
  for (int y = 0; y < SIDE; y++)
    for (int x = 0; x < SIDE; x++) {
      int dx = x - SIDE / 2, dy = y - SIDE / 2;
      if (dx * dx + dy * dy < (SIDE / 2 - 8) * (SIDE / 2 - 8)) continue;
      uint8_t *p = (uint8_t *)s->keyed.Pixels + y * s->keyed.Pitch + x * s->bytes;
      memcpy(p, &s->key, (size_t)s->bytes);
    }
  BuildMemImgRuns(&s->keyed);
  s->keyed.RunsValid = 1;

  /* Alpha source: the same colours, alpha a ramp with opaque and clear
   * stretches, as anti-aliased sprites have. */
  SetUpMemImg(&s->alphaSrc, SIDE, SIDE, -1, 0, use32 ? MEMIMG_RGB32 : MEMIMG_RGB16, 0, 1, 0);
  s->argb.resize(SIDE * SIDE);
  s->premul.resize(SIDE * SIDE);
  for (int y = 0; y < SIDE; y++)
    for (int x = 0; x < SIDE; x++) {
      int a = (x * 3 + y) % 384;
      a = a < 64 ? 0 : a > 319 ? 255 : a - 64;
      uint32_t c;
      memcpy(&c, (uint8_t *)s->src.Pixels + y * s->src.Pitch + x * s->bytes, (size_t)s->bytes);
      uint32_t r, g, b;
      if (use32)
        r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
      else
        r = (c >> 11) * 255 / 31, g = (c >> 5 & 63) * 255 / 63, b = (c & 31) * 255 / 31;
      uint32_t ours = use32 ? (c & 0xFFFFFF) | (uint32_t)a << 24 : (c & 0xFFFF) | (uint32_t)a << 16;
      memcpy((uint8_t *)s->alphaSrc.Pixels + y * s->alphaSrc.Pitch + x * 4, &ours, 4);
      s->argb[y * SIDE + x] = (uint32_t)a << 24 | r << 16 | g << 8 | b;
      s->premul[y * SIDE + x] =
          (uint32_t)a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
    }

  size_t dstBytes = (size_t)s->dst.Pitch * SIDE, bigBytes = (size_t)s->big.Pitch * SCALED;
  s->sdlDst.assign((uint8_t *)s->dst.Pixels, (uint8_t *)s->dst.Pixels + dstBytes);
  s->pixDst = s->sdlDst;
  s->sdlBig.assign((uint8_t *)s->big.Pixels, (uint8_t *)s->big.Pixels + bigBytes);
  s->pixBig = s->sdlBig;

  int depth = use32 ? 32 : 16;
  s->sSrc = SDL_CreateRGBSurfaceWithFormatFrom(s->src.Pixels, SIDE, SIDE, depth, s->src.Pitch,
                                               SdlFormat(use32));
  s->sKeyed = SDL_CreateRGBSurfaceWithFormatFrom(s->keyed.Pixels, SIDE, SIDE, depth, s->keyed.Pitch,
                                                 SdlFormat(use32));
  s->sArgb = SDL_CreateRGBSurfaceWithFormatFrom(s->argb.data(), SIDE, SIDE, 32, SIDE * 4,
                                                SDL_PIXELFORMAT_ARGB8888);
  s->sDst = SDL_CreateRGBSurfaceWithFormatFrom(s->sdlDst.data(), SIDE, SIDE, depth, s->dst.Pitch,
                                               SdlFormat(use32));
  s->sBig = SDL_CreateRGBSurfaceWithFormatFrom(s->sdlBig.data(), SCALED, SCALED, depth,
                                               s->big.Pitch, SdlFormat(use32));
  s->pSrc = pixman_image_create_bits(PixFormat(use32), SIDE, SIDE, (uint32_t *)s->src.Pixels,
                                     s->src.Pitch);
  s->pPremul = pixman_image_create_bits(PIXMAN_a8r8g8b8, SIDE, SIDE, s->premul.data(), SIDE * 4);
  s->pDst = pixman_image_create_bits(PixFormat(use32), SIDE, SIDE, (uint32_t *)s->pixDst.data(),
                                     s->dst.Pitch);
  s->pBig = pixman_image_create_bits(PixFormat(use32), SCALED, SCALED, (uint32_t *)s->pixBig.data(),
                                     s->big.Pitch);
}

static void ReleaseSide(Side *s) {
  SDL_FreeSurface(s->sSrc);
  SDL_FreeSurface(s->sKeyed);
  SDL_FreeSurface(s->sArgb);
  SDL_FreeSurface(s->sDst);
  SDL_FreeSurface(s->sBig);
  pixman_image_unref(s->pSrc);
  pixman_image_unref(s->pPremul);
  pixman_image_unref(s->pDst);
  pixman_image_unref(s->pBig);
  ReleaseMemImg(&s->src);
  ReleaseMemImg(&s->alphaSrc);
  ReleaseMemImg(&s->keyed);
  ReleaseMemImg(&s->dst);
  ReleaseMemImg(&s->big);
}

/* ---- timing ---------------------------------------------------------------- */

template <typename Fn>
static double Time(Fn fn) {
  return BestSeconds(ROUNDS,
                     [&] {
                       for (int i = 0; i < REPEAT; i++) fn();
                     }) /
         REPEAT;
}

/* One peer of a comparison: a draw to time, or why it has none. */
struct Peer {
  const char *tag;  /* "sdl2" / "pixman": the line's name suffix */
  const char *name; /* what the peer runs */
  std::function<void()> draw;
  const char *why = nullptr; /* with no draw: why the peer cannot do it */
};

/* Times our draw once and each peer's, and prints a line per peer. The
 * caller sets the peers' surface states before and restores them after. */
static void Compare(const char *name, const char *depth, const std::function<void()> &ours,
                    std::initializer_list<Peer> peers) {
  const double oursTime = Time(ours);
  for (const Peer &p : peers) {
    char full[96];
    snprintf(full, sizeof(full), "%s_%sbit_vs_%s", name, depth, p.tag);
    if (p.draw)
      PrintComparison(full, oursTime, p.name, Time(p.draw));
    else
      printf("%s: speed ratio n/a (ours %.3f ms, %s)\n", full, oursTime * 1e3, p.why);
  }
}

static Peer NoPeer(const char *tag, const char *why) { return Peer{tag, nullptr, nullptr, why}; }

static void Run(int use32) {
  Side s;
  SetUpSide(&s, use32);
  const char *depth = use32 ? "32" : "16";
  DrawParams params = {{0, 0, SIDE, SIDE}, BLEND_NONE, 0, 0xFFFFFF};
  DrawParams bigParams = {{0, 0, SCALED, SCALED}, BLEND_NONE, 0, 0xFFFFFF};
  SDL_Rect bigRect = {0, 0, SCALED, SCALED};
  RectInt big = {0, 0, SCALED, SCALED};
  pixman_color_t alphaColour = {0, 0, 0, (uint16_t)(ALPHA * 257)};
  pixman_image_t *alphaMask = pixman_image_create_solid_fill(&alphaColour);
  const uint32_t colour = use32 ? 0x336699u : 0x34D3u;
  pixman_color_t fillColour = {(uint16_t)(0x33 * ALPHA), (uint16_t)(0x66 * ALPHA),
                               (uint16_t)(0x99 * ALPHA), (uint16_t)(ALPHA * 257)};
  pixman_image_t *solid = pixman_image_create_solid_fill(&fillColour);

  auto paint = [&](MEMIMG *src, int trans) {
    return [&s, &params, src, trans] { PaintMemImg(&s.dst, src, 0, 0, trans, nullptr, &params); };
  };
  auto paintScaled = [&] { PaintMemImgScaled(&s.big, &s.src, &big, 0, nullptr, &bigParams); };
  auto sdlBlit = [&](SDL_Surface *src) {
    return [&s, src] { SDL_BlitSurface(src, nullptr, s.sDst, nullptr); };
  };
  auto sdlScaled = [&] { SDL_BlitScaled(s.sSrc, nullptr, s.sBig, &bigRect); };
  auto pixman = [&](pixman_op_t op, pixman_image_t *src, pixman_image_t *mask, pixman_image_t *dst,
                    int side) {
    return [=] { pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, side, side); };
  };
  auto setParams = [&](int mode, int value, uint32_t bright) {
    params.BlendMode = mode;
    params.BlendValue = value;
    params.BrightColor = bright;
  };

  setParams(BLEND_ALPHA, ALPHA, 0xFFFFFF);
  SDL_SetSurfaceBlendMode(s.sSrc, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(s.sSrc, ALPHA);
  Compare("alpha200", depth, paint(&s.src, 0),
          {{"sdl2", "SDL2-BlitSurface-alphamod", sdlBlit(s.sSrc)},
           {"pixman", "pixman-OVER-solid-mask",
            pixman(PIXMAN_OP_OVER, s.pSrc, alphaMask, s.pDst, SIDE)}});
  if (use32)
    PrintComparison("alpha_blend_32bit_256x256", Time(paint(&s.src, 0)), "plain-per-pixel-loop",
                    Time([&] {
                      PlainBlend32((uint8_t *)s.dst.Pixels, s.dst.Pitch,
                                   (const uint8_t *)s.src.Pixels, s.src.Pitch);
                    }));
  SDL_SetSurfaceAlphaMod(s.sSrc, 255);

  /* per-pixel alpha: mode 0 with the transparency flag (alpha 0 skipped) */
  setParams(BLEND_NONE, 0, 0xFFFFFF);
  SDL_SetSurfaceBlendMode(s.sArgb, SDL_BLENDMODE_BLEND);
  Compare("pixel_alpha", depth, paint(&s.alphaSrc, 1),
          {{"sdl2", "SDL2-BlitSurface-ARGB8888-blend", sdlBlit(s.sArgb)},
           {"pixman", "pixman-OVER-a8r8g8b8",
            pixman(PIXMAN_OP_OVER, s.pPremul, nullptr, s.pDst, SIDE)}});

  setParams(BLEND_ADD, 255, 0xFFFFFF);
  SDL_SetSurfaceBlendMode(s.sSrc, SDL_BLENDMODE_ADD);
  Compare("add255", depth, paint(&s.src, 0),
          {{"sdl2", "SDL2-BlitSurface-add", sdlBlit(s.sSrc)},
           {"pixman", "pixman-ADD", pixman(PIXMAN_OP_ADD, s.pSrc, nullptr, s.pDst, SIDE)}});
  if (use32) { /* the carry-mask form, as drawn without MMX */
    BuildBlendTables(0);
    Compare("add255_carry", depth, paint(&s.src, 0),
            {{"pixman", "pixman-ADD", pixman(PIXMAN_OP_ADD, s.pSrc, nullptr, s.pDst, SIDE)}});
    BuildBlendTables(1);
  }
  SDL_SetSurfaceBlendMode(s.sSrc, SDL_BLENDMODE_NONE);

  /* add 100 (scaled source: carry-mask form with the low bits) */
  setParams(BLEND_ADD, 100, 0xFFFFFF);
  Compare("add100", depth, paint(&s.src, 0),
          {NoPeer("sdl2", "SDL2 adds only the unscaled source on surfaces"),
           NoPeer("pixman", "pixman ADD has no constant factor without a mask")});

  setParams(BLEND_SUBTRACT, 255, 0xFFFFFF);
  Compare("sub255", depth, paint(&s.src, 0),
          {NoPeer("sdl2", "SDL2 has no subtract blend on surfaces"),
           NoPeer("pixman", "pixman has no saturating subtract operator")});

  setParams(BLEND_MULTIPLY, 255, 0xFFFFFF);
  SDL_SetSurfaceBlendMode(s.sSrc, SDL_BLENDMODE_MOD);
  Compare(
      "multiply", depth, paint(&s.src, 0),
      {{"sdl2", "SDL2-BlitSurface-mod", sdlBlit(s.sSrc)},
       {"pixman", "pixman-MULTIPLY", pixman(PIXMAN_OP_MULTIPLY, s.pSrc, nullptr, s.pDst, SIDE)}});
  SDL_SetSurfaceBlendMode(s.sSrc, SDL_BLENDMODE_NONE);

  /* tinted copy (bright colour) */
  setParams(BLEND_NONE, 0, 0xC08040);
  SDL_SetSurfaceColorMod(s.sSrc, 0xC0, 0x80, 0x40);
  Compare("tint", depth, paint(&s.src, 0),
          {{"sdl2", "SDL2-BlitSurface-colormod", sdlBlit(s.sSrc)},
           NoPeer("pixman", "pixman has no per-channel colour factor for a copy")});
  SDL_SetSurfaceColorMod(s.sSrc, 255, 255, 255);

  /* colour-keyed copy: per-pixel test, and the transparency runs */
  setParams(BLEND_NONE, 0, 0xFFFFFF);
  MEMIMG noRuns = s.keyed;
  noRuns.RunsValid = 0;
  SDL_SetColorKey(s.sKeyed, SDL_TRUE, s.key);
  Compare("colourkey", depth, paint(&noRuns, 1),
          {{"sdl2", "SDL2-BlitSurface-colorkey", sdlBlit(s.sKeyed)},
           NoPeer("pixman", "pixman has no colour key")});
  Compare("colourkey_runs", depth, paint(&s.keyed, 1),
          {{"sdl2", "SDL2-BlitSurface-colorkey", sdlBlit(s.sKeyed)}});

  Compare("opaque", depth, paint(&s.src, 0),
          {{"sdl2", "SDL2-BlitSurface", sdlBlit(s.sSrc)},
           {"pixman", "pixman-SRC", pixman(PIXMAN_OP_SRC, s.pSrc, nullptr, s.pDst, SIDE)}});
  char name[64];
  snprintf(name, sizeof(name), "opaque_%sbit_256x256", depth);
  PrintComparison(name, Time(paint(&s.src, 0)), "memcpy",
                  Time([&] { memcpy(s.dst.Pixels, s.src.Pixels, (size_t)s.src.Pitch * SIDE); }));

  /* scaled 256 -> 384, nearest: opaque and constant alpha */
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale, pixman_double_to_fixed((double)SIDE / SCALED),
                              pixman_double_to_fixed((double)SIDE / SCALED));
  pixman_image_set_transform(s.pSrc, &scale);
  pixman_image_set_filter(s.pSrc, PIXMAN_FILTER_NEAREST, nullptr, 0);
  Compare(
      "scaled", depth, paintScaled,
      {{"sdl2", "SDL2-BlitScaled", sdlScaled},
       {"pixman", "pixman-SRC-nearest", pixman(PIXMAN_OP_SRC, s.pSrc, nullptr, s.pBig, SCALED)}});
  bigParams.BlendMode = BLEND_ALPHA;
  bigParams.BlendValue = ALPHA;
  SDL_SetSurfaceBlendMode(s.sSrc, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(s.sSrc, ALPHA);
  Compare("scaled_alpha200", depth, paintScaled,
          {{"sdl2", "SDL2-BlitScaled-alphamod", sdlScaled},
           {"pixman", "pixman-OVER-nearest-solid-mask",
            pixman(PIXMAN_OP_OVER, s.pSrc, alphaMask, s.pBig, SCALED)}});
  SDL_SetSurfaceAlphaMod(s.sSrc, 255);
  SDL_SetSurfaceBlendMode(s.sSrc, SDL_BLENDMODE_NONE);
  pixman_image_set_transform(s.pSrc, nullptr);

  /* box fills: opaque and alpha 200 */
  setParams(BLEND_NONE, 0, 0xFFFFFF);
  auto fill = [&] { FillMemImgBlended(&s.dst, nullptr, colour, &params); };
  Compare("fill", depth, fill,
          {{"sdl2", "SDL2-FillRect", [&] { SDL_FillRect(s.sDst, nullptr, colour); }},
           {"pixman", "pixman_fill", [&] {
              pixman_fill((uint32_t *)s.pixDst.data(), s.dst.Pitch / 4, use32 ? 32 : 16, 0, 0, SIDE,
                          SIDE, colour);
            }}});
  setParams(BLEND_ALPHA, ALPHA, 0xFFFFFF);
  Compare("fill_alpha200", depth, fill,
          {NoPeer("sdl2", "SDL2 surfaces fill only opaquely"),
           {"pixman", "pixman-OVER-solid", pixman(PIXMAN_OP_OVER, solid, nullptr, s.pDst, SIDE)}});

  pixman_image_unref(solid);
  pixman_image_unref(alphaMask);
  ReleaseSide(&s);
}

int main() {
  BuildBlendTables(1); /* every processor with SSE2 has MMX */
  static const char *names[] = {"portable", "SSE2", "AVX2"};
  printf("# renderer path: %s\n", names[GetMemImgPath()]);
  Run(1);
  Run(0);
  return 0;
}
