/*
 * image_test_util.h - decoding byte strings and reading decoded pixels back
 * as channel values, shared by the graphics tests.
 */
#ifndef ZEMLO_TEST_IMAGE_TEST_UTIL_H
#define ZEMLO_TEST_IMAGE_TEST_UTIL_H

#include <stdint.h>
#include <string.h>

#include <string>

#include "file/byte_source.h"
#include "graphics/image.h"

typedef int (*TestDecoder)(const ByteSource *, GraphImage *);

/* Runs one decoder (or, with null, the whole chain) over bytes in memory. */
inline int DecodeBytes(const std::string &bytes, GraphImage *image, TestDecoder decoder = nullptr,
                       int *kind = nullptr) {
  MemorySource *m = OpenMemorySource(bytes.data(), (int32_t)bytes.size());
  ByteSource s = {GetMemoryByteSourceOps(), m};
  memset(image, 0, sizeof(*image));
  int r = decoder ? decoder(&s, image) : DecodeImageSourceKind(&s, image, kind);
  CloseMemorySource(m);
  return r;
}

/* One decoded pixel as channel values in the image's own precision. */
struct TestPixel {
  uint32_t c[4]; /* red, green, blue, alpha */
};

inline uint32_t RawPixel(const GraphImage &im, int x, int y) {
  const unsigned char *p =
      (const unsigned char *)im.Pixels + (size_t)y * im.Pitch + (size_t)x * im.Format.BytesPerPixel;
  uint32_t v = 0;
  for (int i = 0; i < im.Format.BytesPerPixel; i++) v |= (uint32_t)p[i] << (8 * i);
  return v;
}

inline TestPixel ReadPixel(const GraphImage &im, int x, int y) {
  const ColorFormat &f = im.Format;
  uint32_t v = RawPixel(im, x, y);
  TestPixel p;
  if (f.ColorBitDepth == 8) {
    const uint8_t *e = f.ColorTable[v];
    p.c[0] = e[2], p.c[1] = e[1], p.c[2] = e[0], p.c[3] = 255;
    return p;
  }
  p.c[0] = (v & f.RedBitmask) >> f.RedShift;
  p.c[1] = (v & f.GreenBitmask) >> f.GreenShift;
  p.c[2] = (v & f.BlueBitmask) >> f.BlueShift;
  p.c[3] = f.AlphaBits ? (v & f.AlphaBitmask) >> f.AlphaShift : 255;
  return p;
}

/* Bits of channel i (8 for palette images). */
inline int ChannelBits(const ColorFormat &f, int i) {
  if (f.ColorBitDepth == 8) return 8;
  const uint8_t bits[4] = {f.RedBits, f.GreenBits, f.BlueBits, f.AlphaBits};
  return bits[i];
}

#endif
