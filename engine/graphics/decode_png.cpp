/*
 * decode_png.cpp - PNG through libpng.
 *
 * The library reads through a read function of ours over the ByteSource
 * that refuses to read past the end ("Read Error"); its errors are logged
 * and jump back here. Transformations: 16-bit channels stripped to 8,
 * packed pixels unpacked, grey and tRNS images expanded, colour in blue,
 * green, red order. Data without the PNG signature are left to the other
 * decoders without waking the library.
 */
#include <setjmp.h>
#include <string.h>

#include <png.h>

#include "../core/log.h"
#include "image.h"
#include "image_reader.h"

enum { PNG_SIGNATURE_SIZE = 8 };

struct PngReader {
  const ByteSource *source;
  int32_t remaining;
};

static void Png_Read(png_structp png, png_bytep data, png_size_t length) {
  PngReader *r = (PngReader *)png_get_io_ptr(png);
  if ((uint64_t)length > (uint64_t)r->remaining || Img_Read(r->source, data, (int32_t)length) < 0)
    png_error(png, "Read Error");
  r->remaining -= (int32_t)length;
}

static void Png_Error(png_structp png, png_const_charp text) {
  WriteLogFormat("ＰＮＧデコーダ: %s\n", text);
  png_longjmp(png, 1);
}

static void Png_Warning(png_structp, png_const_charp text) {
  WriteLogFormat("ＰＮＧデコーダの警告: %s\n", text);
}

enum { PNG_CHUNK_EXTRA = 8 << 20 };

/* Walks the chunk headers after the signature: a chunk that says it is
 * longer than what the file still holds is refused here, before the library
 * sizes a buffer by it. The position is put back. 0 or -1. */
static int Png_CheckChunkLengths(const ByteSource *s) {
  int32_t start = Img_Tell(s), left = Img_Remaining(s) - PNG_SIGNATURE_SIZE;
  int result = 0;
  Img_Seek(s, PNG_SIGNATURE_SIZE, 1);
  unsigned char header[8];
  while (left >= 8 && Img_Read(s, header, 8) == 0) {
    uint32_t length = (uint32_t)header[0] << 24 | header[1] << 16 | header[2] << 8 | header[3];
    left -= 8;
    if ((uint64_t)length + 4 > (uint64_t)left) {
      result = WriteLog("ＰＮＧデコーダ: チャンクの長さがファイルを越えています\n");
      break;
    }
    if (memcmp(header + 4, "IEND", 4) == 0) break;
    Img_Seek(s, (int32_t)length + 4, 1);
    left -= (int32_t)length + 4;
  }
  Img_Seek(s, start, 0);
  return result;
}

static int Png_Load(const ByteSource *s, GraphImage *image, int headerOnly) {
  unsigned char sig[PNG_SIGNATURE_SIZE];
  if (Img_Read(s, sig, sizeof(sig)) < 0 || png_sig_cmp(sig, 0, sizeof(sig)) != 0) return -1;
  Img_Seek(s, -PNG_SIGNATURE_SIZE, 1);
  if (Png_CheckChunkLengths(s) < 0) return -1;

  PngReader reader = {s, Img_Remaining(s)};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, Png_Error, Png_Warning);
  if (!png) return WriteLog("ＰＮＧ読み込み構造体の作成に失敗しました\n");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, NULL, NULL);
    return WriteLog("ＰＮＧ読み込み構造体の作成に失敗しました\n");
  }
  /* Touched between setjmp and longjmp, hence volatile. */
  unsigned char *volatile pixels = NULL;
  png_bytep *volatile rows = NULL;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, NULL);
    if (pixels) TrackedFree(pixels);
    if (rows) TrackedFree(rows);
    return -1;
  }
  png_set_read_fn(png, &reader, Png_Read);
  /* A chunk's stated length buys an allocation before a byte is read: no
   * chunk can be longer than the file, and decompressed text or colour
   * profiles get a few MiB on top. */
  png_set_chunk_malloc_max(png, (png_alloc_size_t)reader.remaining + PNG_CHUNK_EXTRA);
  png_set_user_limits(png, IMAGE_MAX_SIDE, IMAGE_MAX_SIDE);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colorType, NULL, NULL, NULL);
  if (w > IMAGE_MAX_SIDE || h > IMAGE_MAX_SIDE) png_error(png, "image too large");

  png_set_strip_16(png);
  png_set_packing(png);
  int trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  int expand = (colorType == PNG_COLOR_TYPE_GRAY && depth <= 8) || trns;
  if (expand) png_set_expand(png);
  png_set_bgr(png);
  png_set_interlace_handling(png); /* interlaced files come out as whole rows */
  png_read_update_info(png, info);
  int32_t pitch = (int32_t)png_get_rowbytes(png, info);
  int channels = png_get_channels(png, info);
  int32_t size = Img_Size(pitch, (int32_t)h);
  if (size < 0) png_error(png, "image too large");

  ColorFormat format;
  memset(&format, 0, sizeof(format));
  if (colorType == PNG_COLOR_TYPE_PALETTE && !expand) {
    SetPalette8Format(&format);
    png_colorp palette = NULL;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) == 0) count = 0;
    for (int i = 0; i < count && i < COLOR_TABLE_SIZE; i++) {
      format.ColorTable[i][0] = palette[i].blue;
      format.ColorTable[i][1] = palette[i].green;
      format.ColorTable[i][2] = palette[i].red;
    }
  } else if (colorType != PNG_COLOR_TYPE_GRAY && colorType != PNG_COLOR_TYPE_GRAY_ALPHA) {
    if (channels == 4)
      SetArgb32Format(&format);
    else
      SetRgb24Format(&format);
  } else if ((int64_t)pitch < 2 * (int64_t)w) {
    SetGrey8Format(&format);
  } else {
    /* Grey and alpha bytes: the alpha byte is carried as spare bits. */
    SetFormatFromMasks(&format, 16, 0x00FF, 0x00FF, 0x00FF, 0);
    format.SpareBitmask = 0xFF00;
  }
  if (headerOnly) {
    png_destroy_read_struct(&png, &info, NULL);
    Img_Finish(image, &format, (int32_t)w, (int32_t)h, pitch, NULL);
    return 0;
  }

  pixels = (unsigned char *)Img_Alloc(size);
  rows = (png_bytep *)Img_Alloc((int32_t)(sizeof(png_bytep) * (h ? h : 1)));
  if (!pixels || !rows) png_error(png, "out of memory");
  for (png_uint_32 y = 0; y < h; y++) rows[y] = pixels + (size_t)y * (size_t)pitch;
  png_read_image(png, rows);
  png_read_end(png, NULL);
  png_destroy_read_struct(&png, &info, NULL);
  TrackedFree(rows);
  Img_Finish(image, &format, (int32_t)w, (int32_t)h, pitch, pixels);
  return 0;
}

int DecodePng(const ByteSource *source, GraphImage *image) { return Png_Load(source, image, 0); }
int InfoPng(const ByteSource *source, GraphImage *image) { return Png_Load(source, image, 1); }
