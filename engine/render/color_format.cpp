/*
 * color_format.cpp - ColorFormat presets, formats from bit masks, composing
 * and re-packing single pixels, and the GraphImage block operations.
 */
#include <string.h>

#include "../core/log.h"
#include "../core/memory.h"
#include "color_format.h"

/* ---- channel fields ---------------------------------------------------- */

static void Fmt_Channel(uint32_t mask, uint8_t *shift, uint8_t *bits) {
  *shift = 0;
  *bits = 0;
  // A zero mask has to leave here, since the first loop would otherwise shift forever without
  // meeting a set bit. Only the lowest unbroken run of ones is measured: 0x07E0 gives shift 5 and
  // 6 bits.
  if (mask == 0) return;
  while (!(mask & 1)) mask >>= 1, (*shift)++;
  while (mask & 1) mask >>= 1, (*bits)++;
}

/* Channel fields only; the colour table is left alone. */
static void Fmt_SetDirect(ColorFormat *f, int bitCount, uint32_t r, uint32_t g, uint32_t b,
                          uint32_t a, uint32_t spare) {
  f->ColorBitDepth = (uint16_t)bitCount;
  f->BytesPerPixel = (uint16_t)(bitCount / 8);
  f->RedBitmask = r;
  f->GreenBitmask = g;
  f->BlueBitmask = b;
  f->AlphaBitmask = a;
  f->SpareBitmask = spare;
  Fmt_Channel(r, &f->RedShift, &f->RedBits);
  Fmt_Channel(g, &f->GreenShift, &f->GreenBits);
  Fmt_Channel(b, &f->BlueShift, &f->BlueBits);
  Fmt_Channel(a, &f->AlphaShift, &f->AlphaBits);
}

// The masks describe a 32-bit colour table entry, not the 8-bit index stored per pixel: the
// entry's bytes blue, green, red, 0 read as 0x00RRGGBB on a little-endian machine. The table
// itself is not filled here.
void SetPalette8Format(ColorFormat *format) {
  Fmt_SetDirect(format, 8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 0xFF000000);
}

void SetGrey8Format(ColorFormat *format) {
  SetPalette8Format(format);
  for (int i = 0; i < COLOR_TABLE_SIZE; i++) {
    format->ColorTable[i][0] = format->ColorTable[i][1] = format->ColorTable[i][2] = (uint8_t)i;
    format->ColorTable[i][3] = 0;
  }
}

void SetRgb24Format(ColorFormat *format) {
  Fmt_SetDirect(format, 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 0);
}

void SetArgb32Format(ColorFormat *format) {
  Fmt_SetDirect(format, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 0);
}

void SetFormatFromMasks(ColorFormat *format, int32_t bitCount, uint32_t redMask, uint32_t greenMask,
                        uint32_t blueMask, uint32_t alphaMask) {
  // Shifting a 32-bit one by 32 is undefined in C++, so full depth gets its mask directly. With 16
  // bits and masks 0x7C00, 0x03E0 and 0x001F, the spare mask comes out as 0x8000, with shift 15
  // and one bit.
  uint32_t all = bitCount >= 32 ? 0xFFFFFFFFu : (1u << bitCount) - 1;
  uint32_t spare = all & ~(redMask | greenMask | blueMask | alphaMask);
  Fmt_SetDirect(format, bitCount, redMask, greenMask, blueMask, alphaMask, spare);
  Fmt_Channel(spare, &format->SpareShift, &format->SpareBits);
}

void UpdateSpareBitmask(ColorFormat *format) {
  ColorFormat *f = format;
  // When the channel widths already add up to the depth, no bit can be spare. Both paths refresh
  // the mask alone, not SpareShift or SpareBits.
  if (f->RedBits + f->GreenBits + f->BlueBits + f->AlphaBits == f->ColorBitDepth) {
    f->SpareBitmask = 0;
    return;
  }
  uint32_t all = f->ColorBitDepth >= 32 ? 0xFFFFFFFFu : (1u << f->ColorBitDepth) - 1;
  f->SpareBitmask = all & ~(f->RedBitmask | f->GreenBitmask | f->BlueBitmask | f->AlphaBitmask);
}

/* ---- single pixels ----------------------------------------------------- */

static uint32_t Fmt_Put8(int32_t c, int bits, int shift) {
  // The value is cut to 0-255, then keeps its highest bits: 200 in a 5-bit field becomes 25, and
  // at shift 11 that is 0xC800.
  if (bits == 0) return 0;
  uint32_t v = (uint32_t)c & 0xFF;
  v = bits <= 8 ? v >> (8 - bits) : v << (bits - 8);
  return v << shift;
}

// Adding works like OR because the channel fields do not overlap. Spare bits are set to one, so an
// opaque-looking top byte appears in a 32-bit format made from masks without alpha: pure red gives
// 0xFFFF0000.
uint32_t ComposePixel(const ColorFormat *f, int32_t r, int32_t g, int32_t b, int32_t a) {
  uint32_t p = Fmt_Put8(r, f->RedBits, f->RedShift) + Fmt_Put8(g, f->GreenBits, f->GreenShift) +
               Fmt_Put8(b, f->BlueBits, f->BlueShift) + f->SpareBitmask;
  if (f->AlphaBits != 0) p += Fmt_Put8(a, f->AlphaBits, f->AlphaShift);
  return p;
}

// Widening fills the low bits with zeros, so a full 5-bit 31 becomes 248 in 8 bits, not 255.
static uint32_t Fmt_Refit(uint32_t v, int fromBits, int toBits) {
  return toBits >= fromBits ? v << (toBits - fromBits) : v >> (fromBits - toBits);
}

uint32_t RepackPixel(const ColorFormat *to, const ColorFormat *from, uint32_t pixel) {
  uint32_t r = Fmt_Refit((pixel & from->RedBitmask) >> from->RedShift, from->RedBits, to->RedBits);
  uint32_t g =
      Fmt_Refit((pixel & from->GreenBitmask) >> from->GreenShift, from->GreenBits, to->GreenBits);
  uint32_t b =
      Fmt_Refit((pixel & from->BlueBitmask) >> from->BlueShift, from->BlueBits, to->BlueBits);
  // A source without alpha counts as opaque and gets the target's largest alpha value. Pixel
  // 0xF800 of a 5-6-5 format thus becomes 0xFFF80000 in the 32-bit alpha format.
  uint32_t a = from->AlphaBits == 0 ? to->AlphaBitmask >> to->AlphaShift
                                    : Fmt_Refit((pixel & from->AlphaBitmask) >> from->AlphaShift,
                                                from->AlphaBits, to->AlphaBits);
  return ((r << to->RedShift) & to->RedBitmask) | ((g << to->GreenShift) & to->GreenBitmask) |
         ((b << to->BlueShift) & to->BlueBitmask) | ((a << to->AlphaShift) & to->AlphaBitmask) |
         to->SpareBitmask;
}

/* ---- GraphImage -------------------------------------------------------- */

int CreateRgb24GraphImage(int32_t width, int32_t height, GraphImage *image) {
  // Cleared before the checks, so a refused size still leaves an image that ReleaseGraphImage
  // accepts. Pixels the record held earlier must be released first, because their pointer is lost
  // here.
  memset(image, 0, sizeof(*image));
  if (width <= 0 || height <= 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE)
    return WriteLogFormat("画像の大きさが不正です(%d x %d)\n", (int)width, (int)height);
  // Rows are padded to a multiple of 4 bytes: 5 pixels need 15 bytes and take 16.
  int32_t pitch = ((width * 3 + 3) / 4) * 4;
  // The largest sides give 98304 * 32768 bytes, which overflows 32 bits, hence the 64-bit product.
  // Passing this limit also keeps the 32-bit product in the allocation in range.
  if ((int64_t)pitch * height > IMAGE_MAX_BYTES)
    return WriteLogFormat("画像の大きさが不正です(%d x %d)\n", (int)width, (int)height);
  image->Pixels = TrackedAlloc(pitch * height, __FILE__, __LINE__);
  if (!image->Pixels) return WriteLog("画像用のメモリ確保に失敗しました\n");
  SetRgb24Format(&image->Format);
  image->Width = width;
  image->Height = height;
  image->Pitch = pitch;
  return 0;
}

void ReleaseGraphImage(GraphImage *image) {
  if (image->Pixels) TrackedFree(image->Pixels);
  // Clearing the record makes a second release harmless and drops the old size and format as well.
  memset(image, 0, sizeof(*image));
}

void FillGraphImage(GraphImage *image, int32_t r, int32_t g, int32_t b, int32_t a) {
  int bytes = image->Format.BytesPerPixel;
  // One-byte pixels are left alone: they hold a table index, which ComposePixel cannot produce.
  if ((bytes != 2 && bytes != 3 && bytes != 4) || !image->Pixels) return;
  uint32_t p = ComposePixel(&image->Format, r, g, b, a);
  for (int32_t y = 0; y < image->Height; y++) {
    unsigned char *row = (unsigned char *)image->Pixels + (int64_t)y * image->Pitch;
    // Bytes go out lowest first, which also serves 3-byte pixels: 0x112233 is stored as 33 22 11.
    // The padding after each row is not written.
    for (int32_t x = 0; x < image->Width; x++, row += bytes)
      for (int i = 0; i < bytes; i++) row[i] = (unsigned char)(p >> (8 * i));
  }
}
