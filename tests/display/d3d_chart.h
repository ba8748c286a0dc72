/*
 * d3d_chart.h - what the Direct3D picture tests under Wine share: an engine
 * started in hardware mode on a 256 x 160, 32-bit window, ARGB pictures in
 * memory, the back surface read back, and the software renderer's picture
 * of the same draw for comparison.
 *
 * Tolerance. The software renderer works in integers and truncates: a
 * weight w mixes as d + floor(w (s - d) / 256), the tint as floor(c b /
 * 255); Direct3D's pipeline rounds each product of 8-bit values to the
 * nearest (and divides by 255). Each truncating step can differ by one
 * unit, the /256 against /255 by one more at full contrast, and a draw
 * takes at most four such steps (tint, texture alpha by vertex alpha, the
 * blend, and in subtraction the inverting boxes): CHART_TOLERANCE units per
 * channel. Plain copies must match exactly.
 *
 * Included by one source file of each test program.
 */
#ifndef ZEMLO_TESTS_D3D_CHART_H
#define ZEMLO_TESTS_D3D_CHART_H

#include <doctest/doctest.h>

#include <string.h>

#include <string>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/sys.h"
#include "display/direct3d.h"
#include "display/display.h"
#include "display/display_surface.h"
#include "engine_fixture.h"
#include "graphics/draw.h"
#include "graphics/draw_state.h"
#include "graphics/graph.h"
#include "graphics/image.h"
#include "render/memimg.h"
#include "test_picture.h"
#include "test_support.h"
#include "window/window.h"
#include "zemlo.h"

enum { CHART_TOLERANCE = 4, CHART_W = 256, CHART_H = 160, SPRITE = 32 };

struct Locked {
  Locked() { EnterApiLock(); }
  ~Locked() { LeaveApiLock(); }
};

/* The engine in hardware mode with Direct3D on a 256 x 160 window of 32
 * bits (the textures keep 8 bits per channel), in its own working folder,
 * drawing to the back screen. */
struct ChartDisplay : EngineFixture {
  ChartDisplay() : EngineFixture(Options()) {
    REQUIRE(DisplayView.ScreenFormat.ColorBitDepth == 32);
  }
  static EngineOptions Options(void) {
    EngineOptions o;
    o.Tag = "d3d-chart";
    o.Title = "ZemloD3DChart";
    o.Width = CHART_W, o.Height = CHART_H, o.Bits = 32;
    o.Display = ENGINE_DISPLAY_HARDWARE;
    o.BackScreen = 1;
    return o;
  }
};

/* The sprites: colours from position; the alpha one (kind 1) fades left to
 * right, the keyed one (kind 2) has a black (transparent colour) ring. */
inline TestPicture Sprite(int kind) {
  TestPicture p(SPRITE, SPRITE, kind == 1);
  for (int y = 0; y < SPRITE; y++)
    for (int x = 0; x < SPRITE; x++) {
      uint32_t c = (uint32_t)(40 + x * 6) << 16 | (uint32_t)(250 - y * 7) << 8 |
                   (uint32_t)(30 + (x + y) * 3);
      if (kind == 1) c |= (uint32_t)(x * 255 / (SPRITE - 1)) << 24;
      const int dx = x - 16, dy = y - 16;
      if (kind == 2 && dx * dx + dy * dy >= 64 && dx * dx + dy * dy < 144) c = 0;
      p.pixels[(size_t)y * SPRITE + x] = c;
    }
  return p;
}

/* The background every draw lands on: smooth colours and hard stripes. */
inline TestPicture Background(void) {
  TestPicture p(CHART_W, CHART_H, false);
  for (int y = 0; y < CHART_H; y++)
    for (int x = 0; x < CHART_W; x++)
      p.pixels[(size_t)y * CHART_W + x] = (uint32_t)x << 16 | (uint32_t)(y * 255 / 159) << 8 |
                                          ((x / 8 + y / 8) % 2 ? 0xE0u : 0x20u);
  return p;
}

inline int32_t Build(TestPicture &p, int texture) {
  Locked l;
  return BuildGraphFromImage(&p.image, nullptr, texture);
}

/* The back surface as 0x00RRGGBB, after finishing pending drawing. */
inline std::vector<uint32_t> ReadBack(void) {
  Locked l;
  EndSceneIfNeeded();
  std::vector<uint32_t> out(CHART_W * CHART_H);
  void *pixels;
  int32_t pitch;
  REQUIRE(DispSurf_Lock(DisplayView.BackSurface, nullptr, 0, &pixels, &pitch) == 0);
  for (int y = 0; y < CHART_H; y++)
    for (int x = 0; x < CHART_W; x++) {
      uint32_t v;
      memcpy(&v, (uint8_t *)pixels + y * pitch + x * 4, 4);
      out[(size_t)y * CHART_W + x] = v & 0xFFFFFF;
    }
  DispSurf_Unlock(DisplayView.BackSurface, nullptr);
  return out;
}

/* What the software renderer draws over before (width x height, 0x00RRGGBB):
 * the sprite picture at (x, y) (scaled into rect when given) with the given
 * mode, value and tint, weighted by blend (an 8-bit picture of the sprite's
 * size, with the ramp in force) when given. */
inline std::vector<uint32_t> SoftwareOn(const std::vector<uint32_t> &before, int width, int height,
                                        TestPicture &sprite, int x, int y, int trans, int mode,
                                        int value, uint32_t bright, const RectInt *rect = nullptr,
                                        const std::vector<uint8_t> *blend = nullptr) {
  MEMIMG dest, source, mono;
  memset(&dest, 0, sizeof(dest));
  memset(&source, 0, sizeof(source));
  memset(&mono, 0, sizeof(mono));
  REQUIRE(SetUpMemImg(&dest, width, height, -1, 0, MEMIMG_RGB32, 0, 0, 0) == 0);
  for (int row = 0; row < height; row++)
    for (int col = 0; col < width; col++)
      ((uint32_t *)((uint8_t *)dest.Pixels + row * dest.Pitch))[col] =
          before[(size_t)row * width + col] | 0xFF000000u;
  const int alpha = sprite.image.Format.AlphaBits != 0;
  const ColorFormat *f = GetMemImgFormat(MEMIMG_RGB32, alpha, 0);
  REQUIRE(SetUpMemImg(&source, sprite.image.Width, sprite.image.Height, -1,
                      ComposePixel(f, 0, 0, 0, 255), MEMIMG_RGB32, 0, alpha, 1) == 0);
  REQUIRE(LoadMemImgFromImage(&source, &sprite.image, nullptr, 0, 0, sprite.image.Width,
                              sprite.image.Height, 0, 0, 1) >= 0);
  /* The transparent colour as the loaded pixels carry it (black, with the
   * layout's spare bits). */
  if (!alpha) {
    for (int i = 0; i < sprite.image.Width * sprite.image.Height; i++)
      if ((sprite.pixels[(size_t)i] & 0xFFFFFF) == 0) {
        const int px = i % sprite.image.Width, py = i / sprite.image.Width;
        source.TransColor = ((uint32_t *)((uint8_t *)source.Pixels + py * source.Pitch))[px];
        source.RunsValid = 0;
        break;
      }
  }
  if (blend) {
    REQUIRE(SetUpMemImg(&mono, sprite.image.Width, sprite.image.Height, -1, 0, MEMIMG_MONO8, 0, 0,
                        0) == 0);
    for (int row = 0; row < sprite.image.Height; row++)
      memcpy((uint8_t *)mono.Pixels + row * mono.Pitch,
             blend->data() + (size_t)row * sprite.image.Width, (size_t)sprite.image.Width);
  }
  DrawParams params;
  params.DrawArea = RectInt{0, 0, width, height};
  params.BlendMode = mode, params.BlendValue = value, params.BrightColor = bright;
  if (rect)
    PaintMemImgScaled(&dest, &source, rect, trans, blend ? &mono : nullptr, &params);
  else
    PaintMemImg(&dest, &source, x, y, trans, blend ? &mono : nullptr, &params);
  std::vector<uint32_t> out((size_t)width * height);
  for (int row = 0; row < height; row++)
    for (int col = 0; col < width; col++)
      out[(size_t)row * width + col] =
          ((uint32_t *)((uint8_t *)dest.Pixels + row * dest.Pitch))[col] & 0xFFFFFF;
  ReleaseMemImg(&dest);
  ReleaseMemImg(&source);
  if (blend) ReleaseMemImg(&mono);
  return out;
}

/* The same over the whole screen. */
inline std::vector<uint32_t> Software(const std::vector<uint32_t> &before, TestPicture &sprite,
                                      int x, int y, int trans, int mode, int value, uint32_t bright,
                                      const RectInt *rect = nullptr) {
  return SoftwareOn(before, CHART_W, CHART_H, sprite, x, y, trans, mode, value, bright, rect);
}

/* The largest per-channel difference and where it is. */
struct Difference {
  int most = 0, x = -1, y = -1, changed = 0; /* changed: pixels not equal */
  uint32_t got = 0, want = 0;
};

inline Difference Compare(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want) {
  Difference d;
  REQUIRE(got.size() == want.size());
  for (size_t i = 0; i < got.size(); i++) {
    d.changed += got[i] != want[i];
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = (int)(got[i] >> shift & 0xFF), b = (int)(want[i] >> shift & 0xFF);
      const int diff = a > b ? a - b : b - a;
      if (diff > d.most) {
        d.most = diff, d.x = (int)(i % CHART_W), d.y = (int)(i / CHART_W);
        d.got = got[i], d.want = want[i];
      }
    }
  }
  return d;
}

inline void SetState(int mode, int value, uint32_t bright) {
  Locked l;
  SetBlendState(mode, value);
  SetTintRgb((int)(bright >> 16 & 0xFF), (int)(bright >> 8 & 0xFF), (int)(bright & 0xFF));
}

#endif
