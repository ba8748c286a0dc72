/*
 * fuzz_image.cpp - one image decoder (FUZZ_DECODER) or, without it, the
 * whole decoder chain over arbitrary bytes. The chain target also converts
 * what it decoded into 32-bit ARGB and 16-bit 565 with dithering, so that
 * TransferPixels sees every layout a decoder can produce.
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  Log.disabled = 1;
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
