/*
 * image.h - the image decoders, the decoder chain and loading by file name.
 *
 * Decoders produce pixels in the file's own layout (8-bit palette, 16-, 24-
 * or 32-bit direct colour); conversion into a screen or texture layout is
 * TransferPixels' job (render/transfer.h). Every decoder reads only through a
 * ByteSource and keeps no state between calls.
 */
#ifndef ZEMLO_GRAPHICS_IMAGE_H
#define ZEMLO_GRAPHICS_IMAGE_H

#include <stdint.h>

#include "../file/byte_source.h"
#include "../render/color_format.h"

enum {
  ALPHA_NAME_SIZE = 260, /* companion name buffer, terminator included */
};

/* Decoders: 0 when the data was recognised and decoded, -1 otherwise (the
 * image is left without a pixel block). Data that carries a decoder's magic
 * but cannot be decoded also writes a log line. */
int DecodeBmp(const ByteSource *source, GraphImage *image);
int DecodeJpeg(const ByteSource *source, GraphImage *image);
int DecodePng(const ByteSource *source, GraphImage *image);
int DecodeBgra(const ByteSource *source, GraphImage *image);
int DecodeTga(const ByteSource *source, GraphImage *image);
int DecodeDds(const ByteSource *source, GraphImage *image);

/* Writes width x height pixels 0xAARRGGBB (rows of width, top first) as an
 * 8-bit RGB PNG, RGBA with alpha, into a block of tracked memory that the
 * caller frees: 0, or -1 with a log line and no block. */
int EncodePng(const uint32_t *pixels, int32_t width, int32_t height, int alpha,
              unsigned char **bytes, int32_t *size);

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
