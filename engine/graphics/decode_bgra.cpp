/*
 * decode_bgra.cpp - the engine's raw "BGRA" format: a 16-byte header
 * ("BGRA", four channel sizes of 8 or 16 bits, width, height) and raw
 * pixels. 16-bit channels keep their high bytes.
 */
#include <string.h>

#include "../core/log.h"
#include "image.h"
#include "image_reader.h"

// Decodes a picture read straight through from a ByteSource, or only describes it. Both entry
// points share one loader, which checks the header, works out the pitch and byte size, and then
// either finishes the image with null pixels or fills a new block and passes it to Img_Finish.
// Every failure returns before Img_Finish is reached, with the blocks allocated so far released.
enum { BGRA_HEADER_SIZE = 16 };

static int Bgra_Load(const ByteSource *s, GraphImage *image, int headerOnly) {
  unsigned char hd[BGRA_HEADER_SIZE];
  if (Img_Read(s, hd, sizeof(hd)) < 0 || memcmp(hd, "BGRA", 4) != 0) return -1;
  int wide;
  // The four size bytes must agree: a mix such as 8, 8, 8, 16 fails with no log line.
  if (memcmp(hd + 4, "\x08\x08\x08\x08", 4) == 0)
    wide = 0;
  else if (memcmp(hd + 4, "\x10\x10\x10\x10", 4) == 0)
    wide = 1;
  else
    return -1;
  uint32_t w = Img_U32(hd + 8), h = Img_U32(hd + 12);
  if (w == 0 || h == 0 || w > IMAGE_MAX_SIDE || h > IMAGE_MAX_SIDE)
    return WriteLogFormat("ＢＧＲＡファイルの大きさが不正です(%u x %u)\n", (unsigned)w,
                          (unsigned)h);
  int32_t pitch = (int32_t)w * 4;
  int32_t size = Img_Size(pitch, h);
  // A wide row is read at twice the pitch, so the doubled size is checked before pitch * 2 is
  // computed in 32 bits.
  if (size < 0 || (wide && Img_Size(pitch, 2) < 0))
    return WriteLogFormat("ＢＧＲＡファイルの大きさが不正です(%u x %u)\n", (unsigned)w,
                          (unsigned)h);
  ColorFormat format;
  memset(&format, 0, sizeof(format));
  SetArgb32Format(&format);
  if (headerOnly) {
    Img_Finish(image, &format, (int32_t)w, (int32_t)h, pitch, NULL);
    return 0;
  }

  unsigned char *pixels = (unsigned char *)Img_Alloc(size);
  if (!pixels) return WriteLog("ＢＧＲＡデータ用のメモリ確保に失敗しました\n");
  if (!wide) {
    if (Img_Read(s, pixels, size) < 0) {
      TrackedFree(pixels);
      return WriteLog("ＢＧＲＡファイルのデータが足りません\n");
    }
  } else {
    // Wide rows are narrowed one at a time as they arrive, so the 16-bit picture is never held
    // whole.
    unsigned char *row = (unsigned char *)Img_Alloc(pitch * 2);
    if (!row) {
      TrackedFree(pixels);
      return WriteLog("ＢＧＲＡデータ用のメモリ確保に失敗しました\n");
    }
    for (uint32_t y = 0; y < h; y++) {
      if (Img_Read(s, row, pitch * 2) < 0) {
        TrackedFree(row);
        TrackedFree(pixels);
        return WriteLog("ＢＧＲＡファイルのデータが足りません\n");
      }
      /* Each channel is a little-endian u16; its high byte is kept. */
      unsigned char *dst = pixels + (size_t)y * (size_t)pitch;
      // Here pitch counts channels, one output byte each: the stored bytes 34 12 (hex) give 12.
      for (int32_t i = 0; i < pitch; i++) dst[i] = row[2 * i + 1];
    }
    TrackedFree(row);
  }
  Img_Finish(image, &format, (int32_t)w, (int32_t)h, pitch, pixels);
  return 0;
}

int DecodeBgra(const ByteSource *source, GraphImage *image) { return Bgra_Load(source, image, 0); }
int InfoBgra(const ByteSource *source, GraphImage *image) { return Bgra_Load(source, image, 1); }
