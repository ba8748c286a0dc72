/*
 * picture_script.cpp - the test picture: an opaque image, one with the
 * transparent colour, images cut by every screen edge, and one drawn with
 * a draw area set.
 */
#include "picture_script.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/apilock.h"
#include "display/display.h"
#include "display/display_state.h"
#include "display/display_surface.h"
#include "graphics/draw.h"
#include "../graphics/graph_test_util.h"
#include "zemlo.h"

/* Writes a 24-bit BMP of w x h pixels made by pixel(). */
static int WritePictureBmp(const std::string &path, int w, int h,
                           void (*pixel)(int x, int y, uint8_t rgb[3])) {
  std::vector<uint32_t> pixels((size_t)w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t rgb[3];
      pixel(x, y, rgb);
      pixels[(size_t)y * w + x] = (uint32_t)rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    }
  const std::string bmp = MakeTestBmp(w, h, pixels);
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return -1;
  size_t n = fwrite(bmp.data(), 1, bmp.size(), f);
  fclose(f);
  return n == bmp.size() ? 0 : -1;
}

static void Gradient(int x, int y, uint8_t rgb[3]) {
  rgb[0] = (uint8_t)(x * 4);
  rgb[1] = (uint8_t)(y * 5);
  rgb[2] = (uint8_t)(255 - x * 2 - y);
}

/* A ring on black: black is the transparent colour. */
static void Ring(int x, int y, uint8_t rgb[3]) {
  int dx = x - 20, dy = y - 20, d = dx * dx + dy * dy;
  bool on = d < 19 * 19 && d > 9 * 9;
  rgb[0] = on ? (uint8_t)(200 + x) : 0;
  rgb[1] = on ? (uint8_t)(40 + y * 4) : 0;
  rgb[2] = on ? 90 : 0;
}

int WritePictureFiles(const char *folder) {
  std::string f(folder);
  if (WritePictureBmp(f + "/gradient.bmp", 64, 48, Gradient) != 0) return -1;
  return WritePictureBmp(f + "/ring.bmp", 40, 40, Ring);
}

int DrawTestPicture(const char *folder) {
  std::string f(folder);
  int gradient = LoadImageFile((f + "/gradient.bmp").c_str(), 0);
  int ring = LoadImageFile((f + "/ring.bmp").c_str(), 0);
  if (gradient < 0 || ring < 0) return -1;
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  ClearDrawTarget();
  /* A ring over an image with and without the transparent colour. */
  DrawImage(8, 8, gradient, 0);
  DrawImage(48, 20, ring, 1);
  DrawImage(70, 90, gradient, 0);
  DrawImage(96, 70, ring, 0);
  /* Cut by the left, right, top and bottom edges. */
  DrawImage(-30, 70, gradient, 0);
  DrawImage(230, 40, gradient, 1);
  DrawImage(140, -25, ring, 1);
  DrawImage(180, 135, gradient, 0);
  /* Inside a draw area: only (130, 60)-(200, 110) changes. */
  EnterApiLock();
  SetClipArea(130, 60, 200, 110);
  LeaveApiLock();
  DrawImage(120, 50, gradient, 0);
  DrawImage(170, 80, ring, 1);
  EnterApiLock();
  SetClipArea(0, 0, 256, 160);
  LeaveApiLock();
  return 0;
}

int WriteBackScreenPpm(const char *path) {
  EnterApiLock();
  /* Software mode: the back MEMIMG; hardware mode: the back surface, locked. */
  const DisplayStateRecord *d = &DisplayState;
  const ColorFormat *fmt = d->BackMemImg.Format;
  const uint8_t *pixels = (const uint8_t *)d->BackMemImg.Pixels;
  int32_t pitch = d->BackMemImg.Pitch, w = d->BackMemImg.Width, h = d->BackMemImg.Height;
  void *locked = nullptr;
  if (!d->SoftwareRenderMode) {
    GetScreenSize(&w, &h);
    fmt = &d->ScreenFormat;
    if (!d->BackSurface || DispSurf_Lock(d->BackSurface, nullptr, 0, &locked, &pitch) != 0) {
      LeaveApiLock();
      return -1;
    }
    pixels = (const uint8_t *)locked;
  }
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  const int bpp = fmt->BytesPerPixel;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint8_t *s = pixels + (size_t)y * pitch + x * bpp;
      uint32_t v = bpp == 2 ? (uint32_t)(s[0] | s[1] << 8)
                            : (uint32_t)(s[0] | s[1] << 8 | s[2] << 16 | (uint32_t)s[3] << 24);
      uint8_t *o = &rgb[((size_t)y * w + x) * 3];
      o[0] = (uint8_t)(((v & fmt->RedBitmask) >> fmt->RedShift) << (8 - fmt->RedBits));
      o[1] = (uint8_t)(((v & fmt->GreenBitmask) >> fmt->GreenShift) << (8 - fmt->GreenBits));
      o[2] = (uint8_t)(((v & fmt->BlueBitmask) >> fmt->BlueShift) << (8 - fmt->BlueBits));
    }
  if (locked) DispSurf_Unlock(d->BackSurface, nullptr);
  LeaveApiLock();
  FILE *f = fopen(path, "wb");
  if (!f) return -1;
  fprintf(f, "P6\n%d %d\n255\n", w, h);
  size_t n = fwrite(rgb.data(), 1, rgb.size(), f);
  fclose(f);
  return n == rgb.size() ? 0 : -1;
}
