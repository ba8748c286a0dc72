/*
 * test_picture.h - a 32-bit picture in memory for the tests that build
 * graphs from pixels: 0x00RRGGBB, or 0xAARRGGBB with an alpha channel,
 * described by a GraphImage that points at its own pixel vector (copies
 * point at theirs).
 */
#ifndef ZEMLO_TEST_PICTURE_H
#define ZEMLO_TEST_PICTURE_H

#include <stdint.h>
#include <string.h>

#include <vector>

#include "render/color_format.h"

struct TestPicture {
  GraphImage image;
  std::vector<uint32_t> pixels;
  TestPicture(int w, int h, bool alpha) : pixels((size_t)w * h) {
    memset(&image, 0, sizeof(image));
    if (alpha)
      SetArgb32Format(&image.Format);
    else
      SetFormatFromMasks(&image.Format, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    image.Width = w, image.Height = h, image.Pitch = w * 4;
    image.Pixels = pixels.data();
  }
  TestPicture(const TestPicture &o) : image(o.image), pixels(o.pixels) {
    image.Pixels = pixels.data();
  }
  TestPicture &operator=(const TestPicture &o) {
    image = o.image, pixels = o.pixels;
    image.Pixels = pixels.data();
    return *this;
  }
  uint32_t &At(int x, int y) { return pixels[(size_t)y * image.Width + x]; }
};

#endif
