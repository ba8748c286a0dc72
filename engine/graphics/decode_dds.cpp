/*
 * decode_dds.cpp - DirectDraw surface files with uncompressed pixels: the
 * layout comes from the header's RGB masks or from a Direct3D format
 * number; only the first surface is read.
 */
#include <string.h>

#include "../core/log.h"
#include "image.h"
#include "image_reader.h"

// Reads one surface in a single pass: the header settles the colour format, the format settles the
// shortest row allowed, and row length times height settles the block size. Pixels stay as stored,
// row padding included, and the masks in the format describe them; 8-bit pixels also get a colour
// table. Describing and decoding share the checks up to the size, but only decoding compares that
// size with the bytes left in the source.
enum {
  DDS_HEADER_SIZE = 124,
  DDS_FLAG_PITCH = 0x8,
  DDS_PF_FOURCC = 0x4,
  DDS_PF_RGB = 0x40,
};

// Pairs a format number from the header with its pixel width and channel masks; a mask of 0 in a
// means no alpha.
struct DdsFormatCode {
  uint32_t code;
  int bits;
  uint32_t r, g, b, a;
};

static const DdsFormatCode sDdsCodes[] = {
    {20, 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {21, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {22, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {23, 16, 0xF800, 0x07E0, 0x001F, 0},
    {24, 16, 0x7C00, 0x03E0, 0x001F, 0},
    {25, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {26, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {27, 8, 0xE0, 0x1C, 0x03, 0},
    {29, 16, 0xE0, 0x1C, 0x03, 0xFF00},
    {30, 16, 0x0F00, 0x00F0, 0x000F, 0},
    {31, 32, 0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000},
    {32, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
    {33, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0},
    {35, 32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
};

/* Channel value of `pixel` widened to 8 bits by repeating its bits. */
static uint8_t Dds_Widen(uint32_t pixel, uint32_t mask, int shift, int bits) {
  // With bits at 0 the loop below would never end, because doubling s would leave it at 0.
  if (bits == 0) return 0;
  uint32_t v = ((pixel & mask) >> shift) << (8 - bits);
  // Each pass doubles the number of filled bits: the 3-bit value 101 starts as 10100000, becomes
  // 10110100 after the shift by 3 and 10110110 after the shift by 6.
  for (int s = bits; s < 8; s *= 2) v |= v >> s;
  return (uint8_t)v;
}

/* 8-bit direct colour (R3G3B2): every later conversion reads 8-bit pixels
 * through the colour table, so the table spells out each value's colour. */
static void Dds_FillTable(ColorFormat *f) {
  for (uint32_t i = 0; i < COLOR_TABLE_SIZE; i++) {
    // Entries are stored blue first. With masks E0, 1C and 03, index E0 gives blue 0, green 0, red
    // 255.
    f->ColorTable[i][0] = Dds_Widen(i, f->BlueBitmask, f->BlueShift, f->BlueBits);
    f->ColorTable[i][1] = Dds_Widen(i, f->GreenBitmask, f->GreenShift, f->GreenBits);
    f->ColorTable[i][2] = Dds_Widen(i, f->RedBitmask, f->RedShift, f->RedBits);
    f->ColorTable[i][3] = 0;
  }
}

static int Dds_Broken(const char *what) {
  return WriteLogFormat("ＤＤＳファイルが壊れています(%s)\n", what);
}

static int Dds_Load(const ByteSource *s, GraphImage *image, int headerOnly) {
  unsigned char magic[4], hd[DDS_HEADER_SIZE];
  if (Img_Read(s, magic, 4) < 0 || memcmp(magic, "DDS", 3) != 0) return -1;
  if (Img_Read(s, hd, sizeof(hd)) < 0) return Dds_Broken("ヘッダ");
  // hd starts after the 4 magic bytes, so the height at hd + 8 is at byte 12 of the file.
  uint32_t flags = Img_U32(hd + 4), h = Img_U32(hd + 8), w = Img_U32(hd + 12);
  uint32_t pitchField = Img_U32(hd + 16), pfFlags = Img_U32(hd + 76), code = Img_U32(hd + 80);
  uint32_t bits = Img_U32(hd + 84);

  ColorFormat format;
  memset(&format, 0, sizeof(format));
  // The RGB flag may come with other flags, whereas the format number is used only when its flag
  // stands alone.
  if (pfFlags & DDS_PF_RGB) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return Dds_Broken("ビット数");
    uint32_t r = Img_U32(hd + 88), g = Img_U32(hd + 92), b = Img_U32(hd + 96),
             a = Img_U32(hd + 100);
    // The shift is done in 64 bits because shifting a 32-bit value by 32 is undefined; 16 bits
    // give 0xFFFF.
    uint64_t all = (1ull << bits) - 1;
    if (!r || !g || !b) return Dds_Broken("マスクが0");
    if ((r | g | b | a) > all) return Dds_Broken("マスク");
    SetFormatFromMasks(&format, (int32_t)bits, r, g, b, a);
  } else if (pfFlags == DDS_PF_FOURCC) {
    const DdsFormatCode *c = NULL;
    for (const DdsFormatCode &e : sDdsCodes)
      if (e.code == code) c = &e;
    if (!c) return WriteLogFormat("対応していないＤＤＳ形式です(%u)\n", (unsigned)code);
    SetFormatFromMasks(&format, c->bits, c->r, c->g, c->b, c->a);
  } else {
    return WriteLog("対応していないＤＤＳ形式です\n");
  }

  if (format.ColorBitDepth == 8) Dds_FillTable(&format);

  if (w == 0 || h == 0 || w > IMAGE_MAX_SIDE || h > IMAGE_MAX_SIDE)
    return WriteLogFormat("ＤＤＳファイルの大きさが不正です(%u x %u)\n", (unsigned)w, (unsigned)h);
  int64_t minRow = (int64_t)w * format.BytesPerPixel;
  // Without the pitch flag rows are taken as tightly packed: 3 pixels of 24 bits make 9 bytes, not
  // rounded up to 12.
  int64_t row = (flags & DDS_FLAG_PITCH) ? (int64_t)pitchField : minRow;
  /* A pitch shorter than a row of pixels would make rows overlap. */
  if (row < minRow) return Dds_Broken("ピッチ");
  int32_t size = Img_Size(row, h);
  if (size < 0) return Dds_Broken("ピッチ");
  if (headerOnly) {
    Img_Finish(image, &format, (int32_t)w, (int32_t)h, (int32_t)row, NULL);
    return 0;
  }
  // Checked before the allocation, so a short file with a large size in its header fails without
  // claiming the block.
  if (Img_Remaining(s) < size) return Dds_Broken("データが足りません");
  unsigned char *pixels = (unsigned char *)Img_Alloc(size);
  if (!pixels) return WriteLog("ＤＤＳデータ用のメモリ確保に失敗しました\n");
  if (Img_Read(s, pixels, size) < 0) {
    TrackedFree(pixels);
    return Dds_Broken("データが足りません");
  }
  Img_Finish(image, &format, (int32_t)w, (int32_t)h, (int32_t)row, pixels);
  return 0;
}

int DecodeDds(const ByteSource *source, GraphImage *image) { return Dds_Load(source, image, 0); }
int InfoDds(const ByteSource *source, GraphImage *image) { return Dds_Load(source, image, 1); }
