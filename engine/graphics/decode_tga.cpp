/*
 * decode_tga.cpp - Truevision TGA: colour-mapped and true-colour images,
 * uncompressed or run-length encoded, 16, 24 or 32 bits, any of the four
 * pixel orders. Colour-mapped pixels are turned into the map's colours.
 *
 * TGA has no magic number, so the header checks are what keeps other data
 * out: this decoder is tried after every format that has one. Packets that
 * would write past the image, or data that end before it is full, make the
 * file invalid.
 */
#include <string.h>

#include "../core/log.h"
#include "image.h"
#include "image_reader.h"

enum {
  TGA_HEADER_SIZE = 18,
  TGA_FOOTER_SIZE = 26,
  TGA_MAX_SIDE = 4096,   /* widths and heights from here on are refused */
  TGA_MAP_ENTRIES = 256, /* pixel indices are single bytes */
  TGA_TOP_FIRST = 0x20,
  TGA_RIGHT_TO_LEFT = 0x10,
};

static int Tga_Broken(const char *what) {
  return WriteLogFormat("ＴＧＡファイルが壊れています(%s)\n", what);
}

/* Run-length packets into out (count units of unit bytes each). */
static int Tga_ExpandRle(const unsigned char *data, int32_t size, int unit, unsigned char *out,
                         int32_t count) {
  int32_t i = 0, done = 0;
  while (done < count) {
    if (i >= size) return Tga_Broken("圧縮データが途中で終わっています");
    int h = data[i++];
    int32_t n = (h & 0x7F) + 1;
    if (n > count - done) return Tga_Broken("圧縮データが画像の外に書き込みます");
    int32_t bytes = (h & 0x80) ? unit : n * unit;
    if (size - i < bytes) return Tga_Broken("圧縮データが途中で終わっています");
    if (h & 0x80) {
      for (int32_t k = 0; k < n; k++)
        memcpy(out + (int64_t)(done + k) * unit, data + i, (size_t)unit);
    } else {
      memcpy(out + (int64_t)done * unit, data + i, (size_t)bytes);
    }
    i += bytes;
    done += n;
  }
  return 0;
}

static int Tga_Load(const ByteSource *s, GraphImage *image, int headerOnly) {
  unsigned char ft[TGA_FOOTER_SIZE], hd[TGA_HEADER_SIZE];
  Img_Seek(s, 0, 2);
  int32_t fileSize = Img_Tell(s);
  int footer = 0;
  if (fileSize >= TGA_HEADER_SIZE + TGA_FOOTER_SIZE) {
    Img_Seek(s, -TGA_FOOTER_SIZE, 2);
    footer = Img_Read(s, ft, sizeof(ft)) == 0 && memcmp(ft + 8, "TRUEVISION-XFILE", 16) == 0 &&
             Img_U32(ft) == 0;
  }
  Img_Seek(s, 0, 0);
  if (Img_Read(s, hd, sizeof(hd)) < 0) return -1;
  int idLength = hd[0], type = hd[2];
  int firstEntry = Img_U16(hd + 3), mapLength = Img_U16(hd + 5), mapBits = hd[7];
  int32_t w = Img_U16(hd + 12), h = Img_U16(hd + 14);
  int pixelBits = hd[16], descriptor = hd[17];
  int mapped = type == 1 || type == 9;
  int depth = mapped ? mapBits : pixelBits;
  if (type == 0 || type == 3 || (type >= 4 && type <= 8) || type >= 11) return -1;
  if (Img_U16(hd + 8) != 0 || Img_U16(hd + 10) != 0) return -1;
  if (w >= TGA_MAX_SIDE || h >= TGA_MAX_SIDE) return -1;
  if (depth != 16 && depth != 24 && depth != 32) return -1;
  if (w == 0 || h == 0)
    return WriteLogFormat("ＴＧＡファイルの大きさが不正です(%d x %d)\n", (int)w, (int)h);
  if (mapped && pixelBits != 8) return Tga_Broken("インデックスのビット数");

  ColorFormat format;
  memset(&format, 0, sizeof(format));
  if (depth == 16) {
    SetFormatFromMasks(&format, 16, 0x7C00, 0x03E0, 0x001F, 0);
    format.SpareBitmask = 0x8000;
  } else if (depth == 24) {
    SetRgb24Format(&format);
  } else {
    SetArgb32Format(&format);
  }
  const int f = depth / 8;
  const int32_t pitch = w * f, count = w * h, size = pitch * h;
  if (headerOnly) {
    Img_Finish(image, &format, w, h, pitch, NULL);
    return 0;
  }
  Img_Seek(s, TGA_HEADER_SIZE + idLength, 0);

  /* Colour map: entries beyond the 256 a byte can index are read past. */
  unsigned char *map = NULL;
  if (mapped) {
    map = (unsigned char *)Img_AllocZeroed(TGA_MAP_ENTRIES * f);
    unsigned char *fileMap = (unsigned char *)Img_Alloc(mapLength * f);
    if (!map || !fileMap || Img_Read(s, fileMap, mapLength * f) < 0) {
      if (map) TrackedFree(map);
      if (fileMap) TrackedFree(fileMap);
      return Tga_Broken("カラーマップ");
    }
    for (int i = 0; i < mapLength && firstEntry + i < TGA_MAP_ENTRIES; i++)
      memcpy(map + (firstEntry + i) * f, fileMap + i * f, (size_t)f);
    TrackedFree(fileMap);
  } else if (mapLength != 0 && hd[1] != 0) {
    /* A true-colour file may still carry a map; it is not used. */
    Img_Seek(s, mapLength * ((mapBits + 7) / 8), 1);
  }

  const int unit = mapped ? 1 : f;
  unsigned char *stored = (unsigned char *)Img_Alloc(count * unit);
  if (!stored) {
    if (map) TrackedFree(map);
    return WriteLog("ＴＧＡデータ用のメモリ確保に失敗しました\n");
  }
  int r;
  if (type == 1 || type == 2) {
    r = Img_Read(s, stored, count * unit) < 0 ? Tga_Broken("データが足りません") : 0;
  } else {
    int32_t end = fileSize - (footer ? TGA_FOOTER_SIZE : 0);
    int32_t left = end - Img_Tell(s);
    unsigned char *packed = left > 0 ? (unsigned char *)Img_Alloc(left) : NULL;
    if (!packed || Img_Read(s, packed, left) < 0) {
      r = Tga_Broken("データが足りません");
    } else {
      r = Tga_ExpandRle(packed, left, unit, stored, count);
    }
    if (packed) TrackedFree(packed);
  }
  if (r == 0 && mapped) {
    unsigned char *pixels = (unsigned char *)Img_Alloc(size);
    if (!pixels) {
      r = WriteLog("ＴＧＡデータ用のメモリ確保に失敗しました\n");
    } else {
      for (int32_t i = 0; i < count; i++)
        memcpy(pixels + (int64_t)i * f, map + stored[i] * f, (size_t)f);
      TrackedFree(stored);
      stored = pixels;
    }
  }
  if (map) TrackedFree(map);
  if (r != 0) {
    TrackedFree(stored);
    return -1;
  }

  int flipY = !(descriptor & TGA_TOP_FIRST), flipX = (descriptor & TGA_RIGHT_TO_LEFT) != 0;
  if (flipX || flipY) {
    unsigned char *pixels = (unsigned char *)Img_Alloc(size);
    if (!pixels) {
      TrackedFree(stored);
      return WriteLog("ＴＧＡデータ用のメモリ確保に失敗しました\n");
    }
    for (int32_t y = 0; y < h; y++) {
      const unsigned char *src = stored + (int64_t)(flipY ? h - 1 - y : y) * pitch;
      unsigned char *dst = pixels + (int64_t)y * pitch;
      if (!flipX) {
        memcpy(dst, src, (size_t)pitch);
      } else {
        for (int32_t x = 0; x < w; x++) memcpy(dst + x * f, src + (w - 1 - x) * f, (size_t)f);
      }
    }
    TrackedFree(stored);
    stored = pixels;
  }
  Img_Finish(image, &format, w, h, pitch, stored);
  return 0;
}

int DecodeTga(const ByteSource *source, GraphImage *image) { return Tga_Load(source, image, 0); }
int InfoTga(const ByteSource *source, GraphImage *image) { return Tga_Load(source, image, 1); }
