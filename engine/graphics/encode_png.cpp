/*
 * encode_png.cpp - PNG files written through libpng: 8-bit RGB, or RGBA
 * when the picture's alpha counts, into a block of tracked memory.
 *
 * libpng hands the bytes to a write function of ours that grows the block
 * by doubling; its errors are logged and jump back here, where everything
 * made so far is freed. Rows are converted from 0xAARRGGBB one at a time.
 */
#include <setjmp.h>
#include <string.h>

#include <png.h>

#include "../core/log.h"
#include "image.h"
#include "image_reader.h"

enum { PNG_OUT_FIRST_SIZE = 4096 };

struct PngWriter {
  unsigned char *bytes;
  int32_t size, capacity;
  int full; /* the block could not grow: the file is refused */
};

static void PngOut_Write(png_structp png, png_bytep data, png_size_t length) {
  PngWriter *w = (PngWriter *)png_get_io_ptr(png);
  if (w->full || (uint64_t)length > (uint64_t)(IMAGE_MAX_BYTES - w->size)) {
    w->full = 1;
    png_error(png, "too large");
  }
  const int32_t need = w->size + (int32_t)length;
  if (need > w->capacity) {
    int32_t capacity = w->capacity ? w->capacity : PNG_OUT_FIRST_SIZE;
    while (capacity < need)
      capacity = capacity > IMAGE_MAX_BYTES / 2 ? IMAGE_MAX_BYTES : capacity * 2;
    unsigned char *grown = (unsigned char *)Img_Alloc(capacity);
    if (!grown) {
      w->full = 1;
      png_error(png, "out of memory");
    }
    if (w->size) memcpy(grown, w->bytes, (size_t)w->size);
    TrackedFree(w->bytes);
    w->bytes = grown, w->capacity = capacity;
  }
  memcpy(w->bytes + w->size, data, length);
  w->size = need;
}

static void PngOut_Flush(png_structp) {}

static void PngOut_Error(png_structp png, png_const_charp text) {
  WriteLogFormat("ＰＮＧエンコーダ: %s\n", text);
  png_longjmp(png, 1);
}

static void PngOut_Warning(png_structp, png_const_charp text) {
  WriteLogFormat("ＰＮＧエンコーダの警告: %s\n", text);
}

int EncodePng(const uint32_t *pixels, int32_t width, int32_t height, int alpha,
              unsigned char **bytes, int32_t *size) {
  *bytes = NULL, *size = 0;
  const int channels = alpha ? 4 : 3;
  if (width <= 0 || height <= 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE ||
      Img_Size(width, channels) < 0)
    return WriteLog("ＰＮＧエンコーダ: 画像の大きさが正しくありません\n");
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, PngOut_Error, PngOut_Warning);
  if (!png) return WriteLog("ＰＮＧ書き込み構造体の作成に失敗しました\n");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, NULL);
    return WriteLog("ＰＮＧ書き込み構造体の作成に失敗しました\n");
  }
  /* Touched between setjmp and longjmp, hence volatile. */
  PngWriter writer = {NULL, 0, 0, 0};
  PngWriter *volatile out = &writer;
  unsigned char *volatile row = NULL;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    TrackedFree(row);
    TrackedFree(out->bytes);
    out->bytes = NULL;
    return -1;
  }
  png_set_write_fn(png, out, PngOut_Write, PngOut_Flush);
  png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  row = (unsigned char *)Img_Alloc(width * channels);
  if (!row) png_error(png, "out of memory");
  for (int32_t y = 0; y < height; y++) {
    const uint32_t *from = pixels + (size_t)y * (size_t)width;
    unsigned char *to = row;
    for (int32_t x = 0; x < width; x++) {
      const uint32_t v = from[x];
      *to++ = (unsigned char)(v >> 16), *to++ = (unsigned char)(v >> 8), *to++ = (unsigned char)v;
      if (alpha) *to++ = (unsigned char)(v >> 24);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  TrackedFree(row);
  *bytes = writer.bytes, *size = writer.size;
  return 0;
}
