/*
 * bench_image.cpp - loading a 1024 x 768 PNG and JPEG through the engine
 * (DecodeImageSource over a memory byte source: the whole decoder chain)
 * against decoding the same bytes with libpng / libjpeg directly from
 * memory into one block. The picture is smooth gradients with noise, the
 * kind of content the game's title and background images hold.
 */
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "bench_common.h"
#include "file/byte_source.h"
#include "graphics/image.h"

// Both encoders, both library decoders and the output buffer take their dimensions and row strides
// from these two values, not from the encoded file, so a sample of another size would not fit
// them.
enum { W = 1024, H = 768 };
typedef std::vector<unsigned char> Bytes;

// Returns tightly packed RGB, W * 3 bytes a row with no padding. The fixed seed repeats the same
// noise on each run with the same C library.
static Bytes Picture(void) {
  Bytes rgb((size_t)W * H * 3);
  srand(11);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      unsigned char *p = &rgb[((size_t)y * W + x) * 3];
      int n = rand() % 12;
      // The mask wraps instead of clamping: at x = 1023 the gradient gives 254, and noise of 11
      // makes 265, stored as 9. Blue peaks at 127 + 60 + 11 = 198 and does not wrap.
      p[0] = (unsigned char)((x * 255 / W + n) & 0xFF);
      p[1] = (unsigned char)((y * 255 / H + n) & 0xFF);
      p[2] = (unsigned char)(((x + y) * 128 / (W + H) + 60 + n) & 0xFF);
    }
  return rgb;
}

/* ---- encoding the samples ---------------------------------------------- */

static void AppendPng(png_structp png, png_bytep data, png_size_t n) {
  Bytes *out = (Bytes *)png_get_io_ptr(png);
  out->insert(out->end(), data, data + n);
}
// The bytes already sit in the vector, so there is nothing to flush.
static void FlushPng(png_structp) {}

static Bytes EncodePng(const Bytes &rgb) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendPng, FlushPng);
  png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < H; y++) png_write_row(png, &rgb[(size_t)y * W * 3]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

static Bytes EncodeJpeg(const Bytes &rgb) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // Starting from NULL and 0 makes jpeg_mem_dest allocate and grow the buffer itself.
  unsigned char *mem = NULL;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = W, c.image_height = H, c.input_components = 3, c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = (JSAMPROW)&rgb[(size_t)c.next_scanline * W * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // mem and size are final only after jpeg_finish_compress. Destroying the compressor does not
  // free this buffer, hence the copy and the explicit free.
  Bytes out(mem, mem + size);
  free(mem);
  return out;
}

/* ---- the libraries alone ----------------------------------------------- */

struct PngMemory {
  const Bytes *data;
  // Offset of the next unread byte, advanced by ReadPngMemory.
  size_t at;
};
static void ReadPngMemory(png_structp png, png_bytep out, png_size_t n) {
  PngMemory *m = (PngMemory *)png_get_io_ptr(png);
  // png_error does not return, so the copy below never runs past the end of the data.
  if (m->at + n > m->data->size()) png_error(png, "short");
  memcpy(out, m->data->data() + m->at, n);
  m->at += n;
}

static void LibPngDecode(const Bytes &file, Bytes &out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  PngMemory m = {&file, 0};
  png_set_read_fn(png, &m, ReadPngMemory);
  png_read_info(png, info);
  png_read_update_info(png, info);
  size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> rows(H);
  // The row pointers lead straight into out, so libpng writes the picture into one block without a
  // further copy.
  for (int y = 0; y < H; y++) rows[y] = &out[(size_t)y * rowBytes];
  png_read_image(png, rows.data());
  png_read_end(png, NULL);
  png_destroy_read_struct(&png, &info, NULL);
}

static void LibJpegDecode(const Bytes &file, Bytes &out) {
  jpeg_decompress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, file.data(), (unsigned long)file.size());
  jpeg_read_header(&c, TRUE);
  jpeg_start_decompress(&c);
  while (c.output_scanline < c.output_height) {
    // The stride relies on three output components, which is what a colour JPEG from EncodeJpeg
    // gives by default. jpeg_read_scanlines advances output_scanline, which ends the loop.
    JSAMPROW row = &out[(size_t)c.output_scanline * W * 3];
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
}

/* ---- through the engine ------------------------------------------------ */

static int EngineDecode(const Bytes &file, GraphImage *image) {
  MemorySource *m = OpenMemorySource(file.data(), (int32_t)file.size());
  ByteSource s = {GetMemoryByteSourceOps(), m};
  int r = DecodeImageSource(&s, image);
  // The source is closed whether or not decoding succeeded; a decoded image is left for the caller
  // to release.
  CloseMemorySource(m);
  return r;
}

static int Compare(const char *name, const Bytes &file, void (*library)(const Bytes &, Bytes &)) {
  GraphImage im;
  // This untimed decode checks result and size once, because the timed runs ignore the return
  // value.
  if (EngineDecode(file, &im) != 0 || im.Width != W || im.Height != H) {
    fprintf(stderr, "bench_image: %s did not decode through the engine\n", name);
    return 1;
  }
  ReleaseGraphImage(&im);
  // Allocated once outside the timing; the libraries fill only three of the four bytes per pixel
  // reserved here.
  Bytes out((size_t)W * H * 4);
  /* Interleaved rounds, so both sides see the same machine load. */
  double ours = 1e30, theirs = 1e30;
  // Five rounds of three runs leave each side with the best of 15.
  for (int round = 0; round < 5; round++) {
    double a = BestSeconds(3, [&] {
      EngineDecode(file, &im);
      // Releasing inside the timed body keeps images from piling up, and its cost counts towards
      // our time.
      ReleaseGraphImage(&im);
    });
    double b = BestSeconds(3, [&] { library(file, out); });
    ours = a < ours ? a : ours;
    theirs = b < theirs ? b : theirs;
  }
  // The peer's label comes from the first letter of name, so a PNG case must start with 'p'.
  PrintComparison(name, ours, name[0] == 'p' ? "libpng" : "libjpeg", theirs);
  return 0;
}

int main() {
  Bytes rgb = Picture();
  int bad = Compare("png_load_1024x768", EncodePng(rgb), LibPngDecode);
  // The |= still runs the JPEG case after a PNG failure, and either failure makes the exit status
  // 1.
  bad |= Compare("jpeg_load_1024x768", EncodeJpeg(rgb), LibJpegDecode);
  return bad;
}
