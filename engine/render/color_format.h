/*
 * color_format.h - pixel layouts (ColorFormat) and images in a described
 * layout (GraphImage): what decoders produce, what TransferPixels converts
 * between and what the software renderer loads from.
 */
#ifndef ZEMLO_RENDER_COLOR_FORMAT_H
#define ZEMLO_RENDER_COLOR_FORMAT_H

#include <stdint.h>

enum {
  COLOR_TABLE_SIZE = 256,
  IMAGE_MAX_SIDE = 32768,      /* larger widths or heights are refused */
  IMAGE_MAX_BYTES = 256 << 20, /* largest pixel block an image may have */
};

struct ColorFormat {
  uint16_t ColorBitDepth;
  uint16_t BytesPerPixel;
  uint8_t RedBits, GreenBits, BlueBits, AlphaBits;
  uint8_t RedShift, GreenShift, BlueShift, AlphaShift;
  uint32_t RedBitmask, GreenBitmask, BlueBitmask, AlphaBitmask;
  uint32_t SpareBitmask;
  uint8_t ColorTable[COLOR_TABLE_SIZE][4]; /* blue, green, red, 0 */
  uint8_t SpareShift, SpareBits;
};

struct GraphImage {
  ColorFormat Format;
  int32_t Width, Height;
  int32_t Pitch;
  void *Pixels; /* tracked block, top row first */
};

/* Format operations. */
void SetPalette8Format(ColorFormat *format);
void SetGrey8Format(ColorFormat *format);
void SetRgb24Format(ColorFormat *format);
void SetArgb32Format(ColorFormat *format);
void SetFormatFromMasks(ColorFormat *format, int32_t bitCount, uint32_t redMask, uint32_t greenMask,
                        uint32_t blueMask, uint32_t alphaMask);
void UpdateSpareBitmask(ColorFormat *format);
uint32_t ComposePixel(const ColorFormat *format, int32_t r, int32_t g, int32_t b, int32_t a);
uint32_t RepackPixel(const ColorFormat *to, const ColorFormat *from, uint32_t pixel);

/* GraphImage operations. */
int CreateRgb24GraphImage(int32_t width, int32_t height, GraphImage *image);
void ReleaseGraphImage(GraphImage *image);
void FillGraphImage(GraphImage *image, int32_t r, int32_t g, int32_t b, int32_t a);

#endif
