/*
 * image_tool.cpp - zemlo-image's two commands over the engine's decoders.
 *
 * Files are read whole into memory and decoded through a MemorySource, the
 * same path the engine takes for any byte source. The alpha companion
 * (name with "_a" before the extension) gives the alpha channel from its
 * red channel, as when the engine loads an image with one.
 */
#include "image_tool.h"

#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include <png.h>

#include "file/byte_source.h"
#include "graphics/image.h"
#include "render/transfer.h"

/* The whole file, or null when it cannot be read. */
static unsigned char *Tool_ReadFile(const char *path, long *size) {
  FILE *f = fopen(path, "rb");
  if (!f) return NULL;
  unsigned char *data = NULL;
  // The size must stay below 0x7FFFFFFF because Tool_Decode narrows it to int32_t for the memory
  // source. The position is then set back to the start, since measuring left it at the end.
  if (fseek(f, 0, SEEK_END) == 0 && (*size = ftell(f)) >= 0 && *size < 0x7FFFFFFF &&
      fseek(f, 0, SEEK_SET) == 0) {
    // An empty file still gets one byte, so that a null result means only "cannot be read" and an
    // empty file goes on to the decoder.
    data = (unsigned char *)malloc(*size ? (size_t)*size : 1);
    if (data && fread(data, 1, (size_t)*size, f) != (size_t)*size) {
      free(data);
      data = NULL;
    }
  }
  fclose(f);
  return data;
}

/* 0: decoded; -1: unreadable; -2: read but not decodable. */
static int Tool_Decode(const char *path, GraphImage *image, int *kind, int headerOnly) {
  long size = 0;
  unsigned char *data = Tool_ReadFile(path, &size);
  if (!data) return -1;
  MemorySource *m = OpenMemorySource(data, (int32_t)size);
  ByteSource s = {GetMemoryByteSourceOps(), m};
  int r =
      headerOnly ? ReadImageSourceInfo(&s, image, kind) : DecodeImageSourceKind(&s, image, kind);
  // The buffer is freed only after the source opened over it is closed. Decoder failures of
  // whatever value become -2, which leaves -1 to mean that the file could not be read.
  CloseMemorySource(m);
  free(data);
  return r == 0 ? 0 : -2;
}

static int Tool_Fail(FILE *messages, const char *what, const char *path) {
  fprintf(messages, "zemlo-image: %s: %s\n", path, what);
  return -1;
}

static void Tool_DescribeLayout(const ColorFormat *f, char *out, size_t size) {
  // An 8-bit pixel has no bits 16 to 23, so a red mask there cannot describe the pixel itself and
  // the format is reported as palette. Other 8-bit formats print their masks.
  if (f->ColorBitDepth == 8 && f->RedBitmask == 0x00FF0000) {
    snprintf(out, size, "8-bit palette");
    return;
  }
  snprintf(out, size, "%d-bit R %08X G %08X B %08X A %08X", f->ColorBitDepth,
           (unsigned)f->RedBitmask, (unsigned)f->GreenBitmask, (unsigned)f->BlueBitmask,
           (unsigned)f->AlphaBitmask);
}

int ImageToolInfo(const char *path, FILE *out, FILE *messages) {
  GraphImage im;
  int kind = IMAGE_KIND_NONE;
  // Decodes the header only; a 32-bit image might end its line with "640x480 32-bit R 00FF0000 G
  // 0000FF00 B 000000FF A FF000000".
  int r = Tool_Decode(path, &im, &kind, 1);
  if (r == -1) return Tool_Fail(messages, "cannot read the file", path);
  if (r == -2) return Tool_Fail(messages, "not an image format the engine decodes", path);
  char layout[128];
  Tool_DescribeLayout(&im.Format, layout, sizeof(layout));
  fprintf(out, "%s %dx%d %s\n", GetImageKindName(kind), (int)im.Width, (int)im.Height, layout);
  return 0;
}

/* ---- PNG output -------------------------------------------------------- */

static int Tool_WritePng(const char *path, const unsigned char *argb, int w, int h) {
  FILE *f = fopen(path, "wb");
  if (!f) return -1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png ? png_create_info_struct(png) : NULL;
  // A libpng error in the calls below jumps back here with a nonzero value and takes the cleanup
  // path. The test of info comes first, so png_jmpbuf is not applied to a null png. f, png and
  // info are not changed after this point, which keeps their values valid after the jump.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : NULL);
    fclose(f);
    return -1;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png); /* our 32-bit pixels are stored blue, green, red, alpha */
  // Rows are packed with no padding, w * 4 bytes each. The offset is computed as size_t because
  // 20000 rows of 30000 pixels already pass the range of int.
  for (int y = 0; y < h; y++) png_write_row(png, (png_const_bytep)(argb + (size_t)y * w * 4));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here.
  return fclose(f) == 0 ? 0 : -1;
}

int ImageToolConvert(const char *path, const char *outPath, FILE *messages) {
  GraphImage im, alpha;
  // alpha is released on the later paths even when no companion was decoded, so it needs a defined
  // state from the start.
  memset(&alpha, 0, sizeof(alpha));
  int kind;
  int r = Tool_Decode(path, &im, &kind, 0);
  if (r == -1) return Tool_Fail(messages, "cannot read the file", path);
  if (r == -2) return Tool_Fail(messages, "not an image format the engine decodes", path);

  char companion[ALPHA_NAME_SIZE];
  // A companion that is missing or cannot be decoded is no error; the image is then converted
  // without one.
  int haveAlpha =
      MakeAlphaCompanionName(path, companion) == 0 && Tool_Decode(companion, &alpha, &kind, 0) == 0;
  // The transfer below covers the image's width and height and is given no separate size for the
  // alpha plane, so a smaller companion would be read past its end. A larger one is accepted.
  if (haveAlpha && (alpha.Width < im.Width || alpha.Height < im.Height)) {
    ReleaseGraphImage(&im);
    ReleaseGraphImage(&alpha);
    return Tool_Fail(messages, "the alpha companion is smaller than the image", companion);
  }

  ColorFormat argb;
  memset(&argb, 0, sizeof(argb));
  SetArgb32Format(&argb);
  unsigned char *out = (unsigned char *)malloc((size_t)im.Width * im.Height * 4);
  if (!out) {
    ReleaseGraphImage(&im);
    ReleaseGraphImage(&alpha);
    return Tool_Fail(messages, "out of memory", path);
  }
  PixelTransfer t;
  // Zeroing leaves AlphaSrc null when there is no companion, and starts the fields not set below
  // at zero.
  memset(&t, 0, sizeof(t));
  // Output rows are packed as Tool_WritePng expects: an image 640 pixels wide has a pitch of 2560
  // bytes.
  t.Dest = out, t.DestPitch = im.Width * 4, t.DestFormat = &argb;
  t.Src = im.Pixels, t.SrcPitch = im.Pitch, t.SrcFormat = &im.Format;
  if (haveAlpha)
    t.AlphaSrc = alpha.Pixels, t.AlphaPitch = alpha.Pitch, t.AlphaFormat = &alpha.Format;
  t.Right = im.Width, t.Bottom = im.Height;
  TransferPixels(&t);
  r = Tool_WritePng(outPath, out, im.Width, im.Height);
  free(out);
  ReleaseGraphImage(&im);
  ReleaseGraphImage(&alpha);
  return r == 0 ? 0 : Tool_Fail(messages, "cannot write the PNG file", outPath);
}
