/*
 * image.h - pixel layouts (ColorFormat), decoded images (GraphImage) and the
 * image decoders.
 *
 * Decoders produce pixels in the file's own layout (8-bit palette, 16-, 24-
 * or 32-bit direct colour); conversion into a screen or texture layout is
 * TransferPixels' job (transfer.h). Every decoder reads only through a
 * ByteSource and keeps no state between calls.
 */
#ifndef ZEMLO_GRAPHICS_IMAGE_H
#define ZEMLO_GRAPHICS_IMAGE_H

#include <stdint.h>

#include "../file/byte_source.h"

enum {
  COLOR_TABLE_SIZE = 256,
  ALPHA_NAME_SIZE = 260,       /* companion name buffer, terminator included */
  IMAGE_MAX_SIDE = 32768,      /* larger widths or heights are refused */
  IMAGE_MAX_BYTES = 256 << 20, /* largest pixel block a decoder allocates */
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

/* Decoders: 0 when the data was recognised and decoded, -1 otherwise (the
 * image is left without a pixel block). Data that carries a decoder's magic
 * but cannot be decoded also writes a log line. */
int DecodeBmp(const ByteSource *source, GraphImage *image);
int DecodeJpeg(const ByteSource *source, GraphImage *image);
int DecodePng(const ByteSource *source, GraphImage *image);
int DecodeBgra(const ByteSource *source, GraphImage *image);
int DecodeTga(const ByteSource *source, GraphImage *image);
int DecodeDds(const ByteSource *source, GraphImage *image);

/* Header-only versions: fill Format, Width and Height (and Pitch), never
 * Pixels. Same results as the decoders for what they can tell from the
 * headers. */
int InfoBmp(const ByteSource *source, GraphImage *image);
int InfoJpeg(const ByteSource *source, GraphImage *image);
int InfoPng(const ByteSource *source, GraphImage *image);
int InfoBgra(const ByteSource *source, GraphImage *image);
int InfoTga(const ByteSource *source, GraphImage *image);
int InfoDds(const ByteSource *source, GraphImage *image);

enum ImageFileKind {
  IMAGE_KIND_NONE = -1,
  IMAGE_KIND_BMP,
  IMAGE_KIND_JPEG,
  IMAGE_KIND_PNG,
  IMAGE_KIND_BGRA,
  IMAGE_KIND_TGA,
  IMAGE_KIND_DDS,
  IMAGE_KIND_COUNT
};

/* Tries BMP, JPEG, PNG, BGRA, TGA, DDS in that order from byte 0. Returns 0
 * or -1; kind (may be null) receives the decoder that won. */
int DecodeImageSourceKind(const ByteSource *source, GraphImage *image, int *kind);
int DecodeImageSource(const ByteSource *source, GraphImage *image);
/* The same chain with the header-only readers. */
int ReadImageSourceInfo(const ByteSource *source, GraphImage *image, int *kind);
const char *GetImageKindName(int kind);

/* By file name through the file layer (archives included), opened with
 * neither cache nor asynchronous reading: 0 or -1. */
int LoadGraphImageFile(const char *fileName, GraphImage *image);
/* The image and its "_a" companion: -1 when the image fails, 0 when the
 * companion was loaded into alpha, 1 when there is none or it does not
 * decode (the image stays valid). */
int LoadGraphImageWithAlpha(const char *fileName, GraphImage *image, GraphImage *alpha);

/* "DATA\back.png" -> "DATA\back_a.png"; -1 when it does not fit in
 * ALPHA_NAME_SIZE bytes. */
int MakeAlphaCompanionName(const char *fileName, char *out);

#endif
