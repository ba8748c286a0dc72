/*
 * decode_bmp.cpp - Windows bitmaps: 1, 4, 8, 16, 24 and 32 bits, RLE4, RLE8,
 * bit fields, bottom-up and top-down rows.
 *
 * 4- and 8-bit data stay palette indices (one byte per pixel) and 24-bit
 * rows stay as stored; every other kind (1, 16 and 32 bits, bit fields) is
 * widened here to 24-bit top-down rows; a channel of fewer than 8 bits
 * repeats its bit pattern into the low bits (5-bit 0x1F gives 0xFF), a
 * wider one keeps its top 8 bits. RLE codes may fill a row's padding (encoders write
 * whole stored rows); codes that would write outside the block, and data
 * that end before the end-of-bitmap code, make the file invalid.
 */
#include <string.h>

#include "../core/log.h"
#include "image.h"
#include "image_reader.h"

enum {
  BMP_FILE_HEADER_SIZE = 14,
  BMP_INFO_HEADER_SIZE = 40,
  BMP_RGB = 0,
  BMP_RLE8 = 1,
  BMP_RLE4 = 2,
  BMP_BITFIELDS = 3,
};

struct BmpHeader {
  int32_t width, height; /* height as stored: negative means top-down */
  int32_t rows;          /* |height| */
  int bitCount;
  uint32_t compression;
  uint32_t offset, headerSize, colorsUsed;
  uint32_t masks[3];
};

static int Bmp_Broken(const char *what) {
  return WriteLogFormat("ＢＭＰファイルが壊れています(%s)\n", what);
}

/* Reads both headers and the colour table or masks. 1: not a BMP. */
static int Bmp_ReadHeader(const ByteSource *s, BmpHeader *h, ColorFormat *palette) {
  unsigned char fh[BMP_FILE_HEADER_SIZE], ih[BMP_INFO_HEADER_SIZE];
  if (Img_Read(s, fh, sizeof(fh)) < 0 || fh[0] != 'B' || fh[1] != 'M') return 1;
  if (Img_Read(s, ih, sizeof(ih)) < 0) return Bmp_Broken("ヘッダ");
  h->offset = Img_U32(fh + 10);
  h->headerSize = Img_U32(ih);
  h->width = (int32_t)Img_U32(ih + 4);
  h->height = (int32_t)Img_U32(ih + 8);
  h->bitCount = Img_U16(ih + 14);
  h->compression = Img_U32(ih + 16);
  h->colorsUsed = Img_U32(ih + 32);
  if (h->width <= 0 || h->width > IMAGE_MAX_SIDE || h->height == 0 || h->height < -IMAGE_MAX_SIDE ||
      h->height > IMAGE_MAX_SIDE)
    return WriteLogFormat("ＢＭＰファイルの大きさが不正です(%d x %d)\n", (int)h->width,
                          (int)h->height);
  h->rows = h->height < 0 ? -h->height : h->height;

  int b = h->bitCount;
  uint32_t c = h->compression;
  int supported = (c == BMP_RGB && (b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32)) ||
                  (c == BMP_RLE8 && b == 8) || (c == BMP_RLE4 && b == 4) ||
                  (c == BMP_BITFIELDS && (b == 16 || b == 32));
  if (!supported)
    return WriteLogFormat("対応していないＢＭＰ形式です(%dビット 圧縮%u)\n", b, (unsigned)c);

  memset(palette->ColorTable, 0, sizeof(palette->ColorTable));
  if (b <= 8) {
    /* The table follows the whole info header (longer in later versions)
     * and may hold fewer entries than the bit count allows. */
    uint32_t entries = 1u << b;
    if (h->colorsUsed != 0 && h->colorsUsed < entries) entries = h->colorsUsed;
    if (h->headerSize < BMP_INFO_HEADER_SIZE || h->headerSize > 1024) return Bmp_Broken("ヘッダ");
    Img_Seek(s, (int32_t)(BMP_FILE_HEADER_SIZE + h->headerSize), 0);
    if (Img_Read(s, palette->ColorTable, (int32_t)entries * 4) < 0) return Bmp_Broken("パレット");
    for (int i = 0; i < COLOR_TABLE_SIZE; i++) palette->ColorTable[i][3] = 0;
  } else if (c == BMP_BITFIELDS) {
    unsigned char m[12];
    if (Img_Read(s, m, sizeof(m)) < 0) return Bmp_Broken("マスク");
    for (int i = 0; i < 3; i++) h->masks[i] = Img_U32(m + 4 * i);
    if (!h->masks[0] || !h->masks[1] || !h->masks[2]) return Bmp_Broken("マスクが0");
  } else if (b == 16) {
    h->masks[0] = 0x7C00, h->masks[1] = 0x03E0, h->masks[2] = 0x001F;
  } else {
    h->masks[0] = 0x00FF0000, h->masks[1] = 0x0000FF00, h->masks[2] = 0x000000FF;
  }
  return 0;
}

/* ---- run-length data --------------------------------------------------- */

/* Decodes RLE8 (nibbles 0) or RLE4 (nibbles 1) codes into a zeroed block of
 * pitch x rows index bytes. Lines run upwards for bottom-up files. */
static int Bmp_ExpandRle(const unsigned char *data, int32_t size, const BmpHeader *h, int nibbles,
                         unsigned char *out, int32_t pitch) {
  int32_t x = 0, line = 0, i = 0;
  const int32_t w = pitch, rows = h->rows;
  for (;;) {
    if (size - i < 2) return Bmp_Broken("圧縮データが途中で終わっています");
    int n = data[i], v = data[i + 1];
    i += 2;
    if (n > 0 || v >= 3) {
      int literal = n == 0;
      int count = literal ? v : n;
      int bytes = literal ? (nibbles ? (count + 1) / 2 : count) : 0;
      if (line >= rows || count > w - x) return Bmp_Broken("圧縮データが画像の外に書き込みます");
      if (size - i < bytes) return Bmp_Broken("圧縮データが途中で終わっています");
      int32_t row = h->height > 0 ? rows - 1 - line : line;
      unsigned char *p = out + (int64_t)row * pitch + x;
      for (int k = 0; k < count; k++) {
        int b = literal ? data[i + (nibbles ? k / 2 : k)] : v;
        p[k] = (unsigned char)(!nibbles ? b : (k & 1) ? (b & 0x0F) : (b >> 4));
      }
      x += count;
      if (literal) i += bytes + (bytes & 1); /* runs are padded to even length */
    } else if (v == 0) {
      x = 0, line++;
    } else if (v == 1) {
      return 0;
    } else {
      if (size - i < 2) return Bmp_Broken("圧縮データが途中で終わっています");
      x += data[i], line += data[i + 1];
      i += 2;
      if (x > w || line > rows) return Bmp_Broken("圧縮データが画像の外に書き込みます");
    }
  }
}

/* ---- widening to 24 bits ----------------------------------------------- */

struct BmpChannel {
  uint32_t mask;
  int shift, bits;
};

static void Bmp_SetChannel(BmpChannel *c, uint32_t mask) {
  c->mask = mask;
  c->shift = c->bits = 0;
  while (mask && !(mask & 1)) mask >>= 1, c->shift++;
  while (mask & 1) mask >>= 1, c->bits++;
}

static unsigned char Bmp_Scale(uint32_t pixel, const BmpChannel *c) {
  if (c->bits == 0) return 0;
  uint32_t v = (pixel & c->mask) >> c->shift;
  if (c->bits >= 8) return (unsigned char)(v >> (c->bits - 8));
  uint32_t out = v << (8 - c->bits);
  for (int s = c->bits; s < 8; s *= 2) out |= out >> s;
  return (unsigned char)out;
}

static void Bmp_WidenRow(const unsigned char *src, const BmpHeader *h, const ColorFormat *pal,
                         const BmpChannel *ch, unsigned char *dst) {
  for (int32_t x = 0; x < h->width; x++, dst += 3) {
    if (h->bitCount == 1) {
      int index = (src[x >> 3] >> (7 - (x & 7))) & 1;
      memcpy(dst, pal->ColorTable[index], 3);
      continue;
    }
    uint32_t p = h->bitCount == 16 ? Img_U16(src + 2 * x) : Img_U32(src + 4 * x);
    dst[0] = Bmp_Scale(p, &ch[2]);
    dst[1] = Bmp_Scale(p, &ch[1]);
    dst[2] = Bmp_Scale(p, &ch[0]);
  }
}

/* ---- the decoder ------------------------------------------------------- */

static int Bmp_Load(const ByteSource *s, GraphImage *image, int headerOnly) {
  BmpHeader h;
  memset(&h, 0, sizeof(h));
  ColorFormat format;
  memset(&format, 0, sizeof(format));
  Img_Seek(s, 0, 2);
  int32_t fileSize = Img_Tell(s);
  Img_Seek(s, 0, 0);
  int r = Bmp_ReadHeader(s, &h, &format);
  if (r != 0) return -1;

  const int32_t w = h.width, rows = h.rows;
  const int32_t stored = (int32_t)((((int64_t)w * h.bitCount + 7) / 8 + 3) & ~3);
  int32_t pitch;
  int widen = 0;
  if (h.compression == BMP_RLE8 || h.compression == BMP_RLE4 || h.bitCount == 4) {
    SetPalette8Format(&format);
    pitch = h.bitCount == 4 ? ((w + 3) / 4) * 4 : stored;
  } else if (h.bitCount == 8) {
    SetPalette8Format(&format);
    pitch = stored;
  } else {
    SetRgb24Format(&format);
    pitch = (int32_t)(((int64_t)w * 3 + 3) & ~3);
    widen = h.bitCount != 24;
  }
  int32_t outSize = Img_Size(pitch, rows);
  if (outSize < 0)
    return WriteLogFormat("ＢＭＰファイルの大きさが不正です(%d x %d)\n", (int)w, (int)h.height);
  if (headerOnly) {
    Img_Finish(image, &format, w, rows, pitch, NULL);
    return 0;
  }

  if (h.offset > (uint32_t)fileSize) return Bmp_Broken("データ位置");
  int32_t dataSize = fileSize - (int32_t)h.offset;
  unsigned char *data = (unsigned char *)Img_Alloc(dataSize);
  if (!data) return WriteLog("ＢＭＰデータ用のメモリ確保に失敗しました\n");
  Img_Seek(s, (int32_t)h.offset, 0);
  if (Img_Read(s, data, dataSize) < 0) {
    TrackedFree(data);
    return Bmp_Broken("データ");
  }
  int rle = h.compression == BMP_RLE8 || h.compression == BMP_RLE4;
  if (!rle && (int64_t)stored * rows > dataSize) {
    TrackedFree(data);
    return Bmp_Broken("データが足りません");
  }
  /* Top-down rows that need no change are used in the block they were read into. */
  if (!rle && !widen && h.bitCount != 4 && h.height < 0) {
    Img_Finish(image, &format, w, rows, pitch, data);
    return 0;
  }

  unsigned char *out = (unsigned char *)(rle ? Img_AllocZeroed(outSize) : Img_Alloc(outSize));
  if (!out) {
    TrackedFree(data);
    return widen
               ? WriteLog(
                     "２４ビットカラー化したグラフィックを格納するメモリ領域の確保に失敗しました\n")
               : WriteLog("ＢＭＰデータ用のメモリ確保に失敗しました\n");
  }
  if (rle) {
    if (Bmp_ExpandRle(data, dataSize, &h, h.compression == BMP_RLE4, out, pitch) < 0) {
      TrackedFree(data);
      TrackedFree(out);
      return -1;
    }
  } else {
    BmpChannel ch[3];
    for (int i = 0; i < 3; i++) Bmp_SetChannel(&ch[i], h.masks[i]);
    for (int32_t y = 0; y < rows; y++) {
      const unsigned char *src = data + (int64_t)(h.height > 0 ? rows - 1 - y : y) * stored;
      unsigned char *dst = out + (int64_t)y * pitch;
      if (widen) {
        Bmp_WidenRow(src, &h, &format, ch, dst);
      } else if (h.bitCount == 4) {
        for (int32_t x = 0; x < w; x++)
          dst[x] = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
      } else {
        memcpy(dst, src, (size_t)stored);
      }
    }
  }
  TrackedFree(data);
  Img_Finish(image, &format, w, rows, pitch, out);
  return 0;
}

int DecodeBmp(const ByteSource *source, GraphImage *image) { return Bmp_Load(source, image, 0); }
int InfoBmp(const ByteSource *source, GraphImage *image) { return Bmp_Load(source, image, 1); }
