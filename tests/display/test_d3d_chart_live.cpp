/*
 * Textured drawing through Direct3D under Wine (wined3d on Mesa's software
 * OpenGL) against the software renderer: a chart of draws (every blend
 * mode at several values, with and without a bright colour, images with an
 * alpha channel, with alpha test, with the transparent colour) and a graph
 * cut into many small textures, each compared with what the software
 * renderer makes of the same draw over the same background.
 *
 * Tolerance. The software renderer works in integers and truncates: a
 * weight w mixes as d + floor(w (s - d) / 256), the tint as floor(c b /
 * 255); Direct3D's pipeline rounds each product of 8-bit values to the
 * nearest (and divides by 255). Each truncating step can differ by one
 * unit, the /256 against /255 by one more at full contrast, and a draw
 * takes at most four such steps (tint, texture alpha by vertex alpha, the
 * blend, and in subtraction the inverting boxes): 4 units per channel.
 * Plain copies (mode 0 of opaque images, and the split graph) must match
 * exactly.
 */
#include <doctest/doctest.h>

#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/sys.h"
#include "display/direct3d.h"
#include "display/display.h"
#include "display/display_surface.h"
#include "graphics/draw.h"
#include "graphics/draw_state.h"
#include "graphics/graph.h"
#include "render/memimg.h"
#include "test_support.h"
#include "window/window.h"
#include "zemlo.h"

namespace {

enum { TOLERANCE = 4, SPRITE = 32 };

struct Locked {
  Locked() { EnterApiLock(); }
  ~Locked() { LeaveApiLock(); }
};

struct ChartDisplay {
  std::string folder;
  char previous[FOLDER_TEXT_SIZE];
  ChartDisplay() {
    DisplayState.SoftwareRenderMode = 0;
    DisplayState.NoDirect3D = 0;
    SetNoDirect3D(0);
    folder = MakeTempFolder("d3d-chart");
    Sys_GetWorkingFolder(previous, sizeof(previous));
    Sys_SetWorkingFolder(folder.c_str());
    SetLogOutputEnabled(1);
    SetWindowTitleText("ZemloD3DChart");
    ChangeWindowMode(1);
    /* 32-bit graphs: the textures keep 8 bits per channel. */
    REQUIRE(SetScreenMode(256, 160, 32, 60) == 0);
    REQUIRE(InitializeEngine() == 0);
    REQUIRE(DisplayState.SoftwareRenderMode == 0);
    REQUIRE(Direct3DStarted() == 1);
    REQUIRE(DisplayState.ScreenFormat.ColorBitDepth == 32);
    SetDrawTarget(ZEMLO_BACK_SCREEN);
  }
  ~ChartDisplay() {
    SetTextureSizeLimit(0);
    ShutdownEngine();
    Sys_SetWorkingFolder(previous);
  }
};

/* An ARGB image in memory. */
struct Picture {
  GraphImage image;
  std::vector<uint32_t> pixels;
  Picture(int w, int h, bool alpha) : pixels((size_t)w * h) {
    memset(&image, 0, sizeof(image));
    if (alpha)
      SetArgb32Format(&image.Format);
    else
      SetFormatFromMasks(&image.Format, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    image.Width = w, image.Height = h, image.Pitch = w * 4;
    image.Pixels = pixels.data();
  }
};

/* The sprites: colours from position; the alpha one fades left to right,
 * the keyed one has a black (transparent colour) ring. */
Picture Sprite(int kind) {
  Picture p(SPRITE, SPRITE, kind == 1);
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
Picture Background(void) {
  Picture p(256, 160, false);
  for (int y = 0; y < 160; y++)
    for (int x = 0; x < 256; x++)
      p.pixels[(size_t)y * 256 + x] = (uint32_t)x << 16 | (uint32_t)(y * 255 / 159) << 8 |
                                      ((x / 8 + y / 8) % 2 ? 0xE0u : 0x20u);
  return p;
}

int32_t Build(Picture &p, int texture) {
  Locked l;
  return BuildGraphFromImage(&p.image, nullptr, texture);
}

/* The back surface as 0x00RRGGBB, after finishing pending drawing. */
std::vector<uint32_t> ReadBack(void) {
  Locked l;
  EndSceneIfNeeded();
  std::vector<uint32_t> out(256 * 160);
  void *pixels;
  int32_t pitch;
  REQUIRE(DispSurf_Lock(DisplayState.BackSurface, nullptr, 0, &pixels, &pitch) == 0);
  for (int y = 0; y < 160; y++)
    for (int x = 0; x < 256; x++) {
      uint32_t v;
      memcpy(&v, (uint8_t *)pixels + y * pitch + x * 4, 4);
      out[(size_t)y * 256 + x] = v & 0xFFFFFF;
    }
  DispSurf_Unlock(DisplayState.BackSurface, nullptr);
  return out;
}

/* What the software renderer draws over before: the sprite picture at (x,
 * y) (scaled into rect when given) with the draw state's mode, value and
 * tint. */
std::vector<uint32_t> Software(const std::vector<uint32_t> &before, Picture &sprite, int x, int y,
                               int trans, int mode, int value, uint32_t bright,
                               const RectInt *rect = nullptr) {
  MEMIMG dest, source;
  memset(&dest, 0, sizeof(dest));
  memset(&source, 0, sizeof(source));
  REQUIRE(SetUpMemImg(&dest, 256, 160, -1, 0, MEMIMG_RGB32, 0, 0, 0) == 0);
  for (int row = 0; row < 160; row++)
    for (int col = 0; col < 256; col++)
      ((uint32_t *)((uint8_t *)dest.Pixels + row * dest.Pitch))[col] =
          before[(size_t)row * 256 + col] | 0xFF000000u;
  const int alpha = sprite.image.Format.AlphaBits != 0;
  const ColorFormat *f = GetMemImgFormat(MEMIMG_RGB32, alpha, 0);
  REQUIRE(SetUpMemImg(&source, sprite.image.Width, sprite.image.Height, -1,
                      ComposePixel(f, 0, 0, 0, 255), MEMIMG_RGB32, 0, alpha, 1) == 0);
  REQUIRE(LoadMemImgFromImage(&source, &sprite.image, nullptr, 0, 0, sprite.image.Width,
                              sprite.image.Height, 0, 0, 1) >= 0);
  /* The transparent colour as the loaded pixels carry it (black, with the
   * layout's spare bits). */
  if (!alpha) {
    const uint32_t black = 0;
    for (int i = 0; i < sprite.image.Width * sprite.image.Height; i++)
      if ((sprite.pixels[(size_t)i] & 0xFFFFFF) == black) {
        const int px = i % sprite.image.Width, py = i / sprite.image.Width;
        source.TransColor = ((uint32_t *)((uint8_t *)source.Pixels + py * source.Pitch))[px];
        source.RunsValid = 0;
        break;
      }
  }
  DrawParams params;
  params.DrawArea = RectInt{0, 0, 256, 160};
  params.BlendMode = mode, params.BlendValue = value, params.BrightColor = bright;
  if (rect)
    PaintMemImgScaled(&dest, &source, rect, trans, nullptr, &params);
  else
    PaintMemImg(&dest, &source, x, y, trans, nullptr, &params);
  std::vector<uint32_t> out(256 * 160);
  for (int row = 0; row < 160; row++)
    for (int col = 0; col < 256; col++)
      out[(size_t)row * 256 + col] =
          ((uint32_t *)((uint8_t *)dest.Pixels + row * dest.Pitch))[col] & 0xFFFFFF;
  ReleaseMemImg(&dest);
  ReleaseMemImg(&source);
  return out;
}

/* The largest per-channel difference and where it is. */
struct Difference {
  int most = 0, x = -1, y = -1;
  uint32_t got = 0, want = 0;
};

Difference Compare(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want) {
  Difference d;
  for (size_t i = 0; i < got.size(); i++)
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = (int)(got[i] >> shift & 0xFF), b = (int)(want[i] >> shift & 0xFF);
      const int diff = a > b ? a - b : b - a;
      if (diff > d.most) {
        d.most = diff, d.x = (int)(i % 256), d.y = (int)(i / 256);
        d.got = got[i], d.want = want[i];
      }
    }
  return d;
}

void SetState(int mode, int value, uint32_t bright) {
  Locked l;
  SetBlendState(mode, value);
  SetTintRgb((int)(bright >> 16 & 0xFF), (int)(bright >> 8 & 0xFF), (int)(bright & 0xFF));
}

}  // namespace

TEST_CASE("a chart of textured draws through Direct3D equals the software renderer's") {
  ChartDisplay d;
  Picture back = Background();
  const int32_t background = Build(back, 0);
  REQUIRE(background >= 0);
  Picture sprites[3] = {Sprite(0), Sprite(1), Sprite(2)};
  int32_t graphs[3];
  for (int k = 0; k < 3; k++) {
    graphs[k] = Build(sprites[k], 1);
    REQUIRE(graphs[k] >= 0);
    REQUIRE(GetGraphRecord(graphs[k])->Kind.TexturedFlag == 1);
  }
  const char *kinds[3] = {"opaque", "alpha channel", "transparent colour"};
  const int modes[] = {BLEND_NONE,     BLEND_ALPHA,     BLEND_ADD,         BLEND_SUBTRACT,
                       BLEND_MULTIPLY, BLEND_ADD_INNER, BLEND_KEEP_TARGET, BLEND_INVERT};
  const int values[] = {0, 128, 200, 255};
  const uint32_t brights[] = {0xFFFFFF, 0x80C040};
  int compared = 0, worst = 0;
  for (int mode : modes)
    for (int value : values)
      for (uint32_t bright : brights)
        for (int k = 0; k < 3; k++) {
          /* Multiply and invert take no alpha in Direct3D (the factor
           * pairs have none, and blending turns the alpha test off), while
           * software weighs by alpha and skips the transparent colour:
           * opaque images only. */
          if ((mode == BLEND_MULTIPLY || mode == BLEND_INVERT) && k != 0) continue;
          CAPTURE(mode);
          CAPTURE(value);
          CAPTURE(bright);
          CAPTURE(kinds[k]);
          SetState(BLEND_NONE, 0, 0xFFFFFF);
          DrawImage(0, 0, background, 0);
          std::vector<uint32_t> before = ReadBack();
          SetState(mode, value, bright);
          const int x = 100 + k * 40, y = 60;
          REQUIRE(DrawImage(x, y, graphs[k], 1) == 0);
          std::vector<uint32_t> after = ReadBack();
          std::vector<uint32_t> want;
          if (mode == BLEND_ADD_INNER) {
            /* The add inside subtraction: the add mode's factors. */
            want = Software(before, sprites[k], x, y, 1, BLEND_ADD, value, bright);
          } else if (mode == BLEND_INVERT) {
            /* The drawn colour times the inverted target (the factor pair
             * takes neither the value nor alpha). */
            std::vector<uint32_t> drawn =
                Software(before, sprites[k], x, y, 1, BLEND_NONE, 0, bright);
            want = before;
            for (int row = y; row < y + SPRITE; row++)
              for (int col = x; col < x + SPRITE; col++) {
                const size_t i = (size_t)row * 256 + col;
                uint32_t v = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                  const uint32_t c = drawn[i] >> shift & 0xFF;
                  const uint32_t t = 255 - (before[i] >> shift & 0xFF);
                  v |= (c * t + 127) / 255 << shift;
                }
                want[i] = v;
              }
          } else {
            want = Software(before, sprites[k], x, y, 1, mode, value, bright);
          }
          const Difference diff = Compare(after, want);
          CAPTURE(diff.x);
          CAPTURE(diff.y);
          CAPTURE(diff.got);
          CAPTURE(diff.want);
          const bool exact = mode == BLEND_NONE && k != 1 && bright == 0xFFFFFF;
          CHECK(diff.most <= (exact ? 0 : TOLERANCE));
          if (diff.most > worst) worst = diff.most;
          compared++;
        }
  MESSAGE("chart: " << compared << " draws compared, largest channel difference " << worst);
  CHECK(compared >= 150);
}

TEST_CASE("point-filtered stretching equals the software renderer's; bilinear lies between") {
  ChartDisplay d;
  Picture back = Background();
  const int32_t background = Build(back, 0);
  Picture sprite = Sprite(0);
  const int32_t graph = Build(sprite, 1);
  REQUIRE(graph >= 0);
  SetState(BLEND_NONE, 0, 0xFFFFFF);
  DrawImage(0, 0, background, 0);
  std::vector<uint32_t> before = ReadBack();
  {
    Locked l;
    REQUIRE(DrawImageStretched(20, 20, 84, 84, graph, 0) == 0);
  }
  std::vector<uint32_t> point = ReadBack();
  const RectInt rect = {20, 20, 84, 84};
  const Difference diff = Compare(point, Software(before, sprite, 0, 0, 0, 0, 0, 0xFFFFFF, &rect));
  CAPTURE(diff.x);
  CAPTURE(diff.y);
  CHECK(diff.most == 0);
  /* Bilinear: every pixel inside lies within the range of the texels
   * around it, and neighbouring texels blend (some pixel differs). */
  {
    Locked l;
    SetFilterMode(1);
    DrawImage(0, 0, background, 0);
    REQUIRE(DrawImageStretched(20, 20, 84, 84, graph, 0) == 0);
    SetFilterMode(0);
  }
  std::vector<uint32_t> smooth = ReadBack();
  int differing = 0, outside = 0;
  for (int y = 22; y < 82; y++)
    for (int x = 22; x < 82; x++) {
      const size_t i = (size_t)y * 256 + x;
      differing += smooth[i] != point[i];
      for (int shift = 0; shift < 24; shift += 8) {
        int lo = 255, hi = 0;
        for (int dy = -2; dy <= 2; dy++)
          for (int dx = -2; dx <= 2; dx++) {
            const int c = (int)(point[(size_t)(y + dy) * 256 + x + dx] >> shift & 0xFF);
            lo = c < lo ? c : lo, hi = c > hi ? c : hi;
          }
        const int c = (int)(smooth[i] >> shift & 0xFF);
        outside += c < lo - 1 || c > hi + 1;
      }
    }
  CHECK(differing > 100);
  CHECK(outside == 0);
}

TEST_CASE("a graph cut into textures of at most 64 pixels draws without seams") {
  ChartDisplay d;
  {
    Locked l;
    SetTextureSizeLimit(64);
  }
  Picture back = Background();
  const int32_t background = Build(back, 0);
  Picture big(200, 120, false);
  for (int y = 0; y < 120; y++)
    for (int x = 0; x < 200; x++)
      big.pixels[(size_t)y * 200 + x] = (uint32_t)(x + 30) << 16 | (uint32_t)(y * 2) << 8 |
                                        (uint32_t)((x * 7 + y * 3) & 0xFF) | 0x010101;
  const int32_t graph = Build(big, 1);
  REQUIRE(graph >= 0);
  REQUIRE(GetGraphRecord(graph)->PieceCount > 4);
  SetState(BLEND_NONE, 0, 0xFFFFFF);
  DrawImage(0, 0, background, 0);
  std::vector<uint32_t> before = ReadBack();
  REQUIRE(DrawImage(30, 20, graph, 1) == 0);
  std::vector<uint32_t> after = ReadBack();
  const Difference diff = Compare(after, Software(before, big, 30, 20, 1, 0, 0, 0xFFFFFF));
  CAPTURE(diff.x);
  CAPTURE(diff.y);
  CAPTURE(diff.got);
  CAPTURE(diff.want);
  CHECK(diff.most == 0);
  /* Half outside the draw area: the clamped pieces still meet. */
  DrawImage(0, 0, background, 0);
  before = ReadBack();
  {
    Locked l;
    SetClipArea(50, 30, 180, 110);
  }
  REQUIRE(DrawImage(-40, -10, graph, 1) == 0);
  after = ReadBack();
  {
    Locked l;
    SetClipArea(0, 0, 256, 160);
  }
  std::vector<uint32_t> want = Software(before, big, -40, -10, 1, 0, 0, 0xFFFFFF);
  for (int y = 0; y < 160; y++)
    for (int x = 0; x < 256; x++)
      if (x < 50 || x >= 180 || y < 30 || y >= 110)
        want[(size_t)y * 256 + x] = before[(size_t)y * 256 + x];
  const Difference clipped = Compare(after, want);
  CAPTURE(clipped.x);
  CAPTURE(clipped.y);
  CHECK(clipped.most == 0);
}
