/*
 * fuzz_image.cpp - reaches the image decoders of the graphics module over a
 * memory source: one decoder (FUZZ_DECODER: fuzz_image_bmp, _jpeg, _png,
 * _bgra, _tga, _dds) or the whole chain with format detection
 * (fuzz_image_chain), which also converts what it decoded into 32-bit ARGB
 * and 16-bit 565 with dithering, so that TransferPixels sees every layout a
 * decoder can produce.
 *
 * fuzz_bmp_rle (FUZZ_BMP_RLE) reaches the BMP run-length expander directly:
 * the headers are made here from the first three bytes (bit 0 of the first:
 * RLE4 instead of RLE8, bit 1: top-down rows; then width and height less
 * one), the rest of the input is the code stream.
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/log.h"
#include "file/byte_source.h"
#include "graphics/image.h"
#include "render/transfer.h"

#ifndef FUZZ_DECODER
static void Fuzz_Convert(const GraphImage *im) {
  ColorFormat targets[2];
  memset(targets, 0, sizeof(targets));
  SetArgb32Format(&targets[0]);
  SetFormatFromMasks(&targets[1], 16, 0xF800, 0x07E0, 0x001F, 0);
  for (int i = 0; i < 2; i++) {
    size_t pitch = (size_t)im->Width * targets[i].BytesPerPixel;
    void *out = malloc(pitch * im->Height);
    if (!out) return;
    PixelTransfer t;
    memset(&t, 0, sizeof(t));
    t.Dest = out, t.DestPitch = (int32_t)pitch, t.DestFormat = &targets[i];
    t.Src = im->Pixels, t.SrcPitch = im->Pitch, t.SrcFormat = &im->Format;
    t.Right = im->Width, t.Bottom = im->Height;
    t.Dither = i == 1 ? DITHER_ORDERED : DITHER_NONE;
    TransferPixels(&t);
    free(out);
  }
}
#endif

#ifdef FUZZ_BMP_RLE
/* A whole BMP file around a run-length code stream. */
static void Fuzz_MakeRleBmp(const uint8_t *data, size_t size, std::string *file) {
  int rle4 = data[0] & 1, topDown = (data[0] >> 1) & 1;
  int32_t width = data[1] + 1, height = data[2] + 1;
  const uint32_t colours = 2, offset = 14 + 40 + colours * 4;
  unsigned char h[14 + 40 + 2 * 4] = {'B', 'M'};
  auto put32 = [&h](int at, uint32_t v) {
    for (int i = 0; i < 4; i++) h[at + i] = (unsigned char)(v >> (8 * i));
  };
  put32(2, (uint32_t)(offset + size - 3));
  put32(10, offset);
  put32(14, 40);
  put32(18, (uint32_t)width);
  put32(22, (uint32_t)(topDown ? -height : height));
  h[26] = 1;               /* planes */
  h[28] = rle4 ? 4 : 8;    /* bits */
  put32(30, rle4 ? 2 : 1); /* compression */
  put32(46, colours);      /* colours used */
  put32(58, 0x00FFFFFF);   /* second palette entry */
  file->assign((const char *)h, sizeof(h));
  file->append((const char *)data + 3, size - 3);
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  Log.disabled = 1;
#ifdef FUZZ_BMP_RLE
  if (size < 3) return 0;
  static std::string file;
  Fuzz_MakeRleBmp(data, size, &file);
  data = (const uint8_t *)file.data();
  size = file.size();
#endif
  MemorySource *m = OpenMemorySource(data, (int32_t)size);
  ByteSource s = {GetMemoryByteSourceOps(), m};
  GraphImage im;
  memset(&im, 0, sizeof(im));
#ifdef FUZZ_DECODER
  FUZZ_DECODER(&s, &im);
#else
  if (DecodeImageSource(&s, &im) == 0 && (int64_t)im.Width * im.Height <= (1 << 22))
    Fuzz_Convert(&im);
#endif
  ReleaseGraphImage(&im);
  CloseMemorySource(m);
  return 0;
}
