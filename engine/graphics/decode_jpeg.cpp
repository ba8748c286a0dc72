/*
 * decode_jpeg.cpp - JPEG through libjpeg's version-62 interface.
 *
 * The library reads through a source manager of ours over the ByteSource
 * (4096-byte refills from a buffer in the library's permanent pool); its
 * fatal errors jump back here, and its messages go to the log. Data that do
 * not start with the SOI marker are left to the other decoders without
 * waking the library. One component gives 8-bit grey, three components
 * 24-bit rows in blue, green, red order.
 */
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <jpeglib.h>
#include <jerror.h>

#include "../core/log.h"
#include "image.h"
#include "image_reader.h"

// Both entry points run one loader, which either stops once the header is known or goes on to
// decode the rows. It sets up the error jump before creating the decompressor, installs the source
// callbacks, and then lets the library pull bytes through the refill function whenever its buffer
// runs dry. Once the decompressor exists, every way out destroys it, whether by a normal return or
// by the jump. The image record is filled in last, so a failed load never reaches it.
enum { JPEG_BUFFER_SIZE = 4096 };

struct JpegSource {
  jpeg_source_mgr pub;
  const ByteSource *source;
  int32_t remaining; /* bytes of the source not yet handed to the library */
  JOCTET *buffer;
  int started; /* some byte has been delivered */
};

// The library's part must stay first: Jpg_ErrorExit casts the library's error pointer back to this
// type to find the jump buffer.
struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

static const JOCTET sJpegEnd[2] = {0xFF, JPEG_EOI};

static void Jpg_InitSource(j_decompress_ptr) {}
static void Jpg_TermSource(j_decompress_ptr) {}

// Hands over the next block and always returns TRUE, so the library never suspends. A 10000-byte
// source arrives as 4096, 4096 and 1808 bytes; after that each call supplies the two-byte end
// marker, which lets a truncated image finish with a warning. A failed read counts as the end of
// the data.
static boolean Jpg_FillBuffer(j_decompress_ptr cinfo) {
  JpegSource *src = (JpegSource *)cinfo->src;
  int32_t n = src->remaining < JPEG_BUFFER_SIZE ? src->remaining : JPEG_BUFFER_SIZE;
  if (n > 0 && Img_Read(src->source, src->buffer, n) < 0) n = 0;
  if (n <= 0) {
    // ERREXIT does not return. Running dry before the first block is fatal, while running dry
    // later is only a warning.
    if (!src->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->pub.next_input_byte = sJpegEnd;
    src->pub.bytes_in_buffer = 2;
    src->remaining = 0;
    return TRUE;
  }
  src->remaining -= n;
  src->started = 1;
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = (size_t)n;
  return TRUE;
}

// Skips across refills: with 1000 bytes buffered and a count of 5000, one refill brings 4096
// bytes, 4000 are passed over and 96 stay buffered.
static void Jpg_SkipInput(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr *src = cinfo->src;
  if (count <= 0) return;
  while (count > (long)src->bytes_in_buffer) {
    count -= (long)src->bytes_in_buffer;
    Jpg_FillBuffer(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= (size_t)count;
}

static void Jpg_OutputMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, text);
  WriteLogFormat("ＪＰＥＧデコーダ: %s\n", text);
}

// The library requires that this never returns. The message is logged first, while the failing
// call's state is still intact.
static void Jpg_ErrorExit(j_common_ptr cinfo) {
  cinfo->err->output_message(cinfo);
  longjmp(((JpegError *)cinfo->err)->jump, 1);
}

static int Jpg_Load(const ByteSource *s, GraphImage *image, int headerOnly) {
  unsigned char magic[2];
  if (Img_Read(s, magic, 2) < 0 || magic[0] != 0xFF || magic[1] != 0xD8) return -1;
  // Steps back over the marker, because the library expects to read it itself and the remaining
  // count taken below must include it.
  Img_Seek(s, -2, 1);

  jpeg_decompress_struct cinfo;
  JpegError err;
  /* Touched between setjmp and longjmp, hence volatile. */
  unsigned char *volatile pixels = NULL;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = Jpg_ErrorExit;
  err.pub.output_message = Jpg_OutputMessage;
  // Must come before the decompressor is created, since creation can itself raise an error.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    if (pixels) TrackedFree(pixels);
    return -1;
  }
  jpeg_create_decompress(&cinfo);
  // Memory from the permanent pool is released with the decompressor, so no exit path frees the
  // source or its buffer separately.
  JpegSource *src = (JpegSource *)(*cinfo.mem->alloc_small)((j_common_ptr)&cinfo, JPOOL_PERMANENT,
                                                            sizeof(JpegSource));
  src->buffer =
      (JOCTET *)(*cinfo.mem->alloc_small)((j_common_ptr)&cinfo, JPOOL_PERMANENT, JPEG_BUFFER_SIZE);
  src->source = s;
  src->remaining = Img_Remaining(s);
  src->started = 0;
  src->pub.init_source = Jpg_InitSource;
  src->pub.fill_input_buffer = Jpg_FillBuffer;
  src->pub.skip_input_data = Jpg_SkipInput;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = Jpg_TermSource;
  // An empty buffer makes the library call Jpg_FillBuffer on its first read.
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = NULL;
  cinfo.src = &src->pub;

  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width > IMAGE_MAX_SIDE || cinfo.image_height > IMAGE_MAX_SIDE) {
    jpeg_destroy_decompress(&cinfo);
    return WriteLogFormat("ＪＰＥＧファイルの大きさが不正です(%u x %u)\n",
                          (unsigned)cinfo.image_width, (unsigned)cinfo.image_height);
  }
  // Works out the output size and component count without starting decompression, which the
  // header-only path never does.
  jpeg_calc_output_dimensions(&cinfo);
  int comps = cinfo.output_components;
  if (comps != 1 && comps != 3) {
    jpeg_destroy_decompress(&cinfo);
    return WriteLogFormat("対応していないＪＰＥＧ形式です(%d成分)\n", comps);
  }
  int32_t w = (int32_t)cinfo.output_width, h = (int32_t)cinfo.output_height;
  int32_t pitch = w * comps;
  int32_t size = Img_Size(pitch, h);
  ColorFormat format;
  memset(&format, 0, sizeof(format));
  if (comps == 1)
    SetGrey8Format(&format);
  else
    SetRgb24Format(&format);
  if (size < 0) {
    jpeg_destroy_decompress(&cinfo);
    return WriteLogFormat("ＪＰＥＧファイルの大きさが不正です(%d x %d)\n", (int)w, (int)h);
  }
  if (headerOnly) {
    jpeg_destroy_decompress(&cinfo);
    Img_Finish(image, &format, w, h, pitch, NULL);
    return 0;
  }

  // From here on an error jump also frees this block, through the volatile pointer.
  pixels = (unsigned char *)Img_Alloc(size);
  if (!pixels) {
    jpeg_destroy_decompress(&cinfo);
    return WriteLog("ＪＰＥＧデータ用のメモリ確保に失敗しました\n");
  }
#ifdef JCS_EXTENSIONS
  /* libjpeg-turbo writes blue, green, red itself, straight into our rows. */
  if (comps == 3) cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW dst = pixels + (int64_t)cinfo.output_scanline * pitch;
    if (jpeg_read_scanlines(&cinfo, &dst, 1) != 1) ERREXIT(&cinfo, JERR_INPUT_EOF);
  }
#else
  jpeg_start_decompress(&cinfo);
  JSAMPARRAY row =
      (*cinfo.mem->alloc_sarray)((j_common_ptr)&cinfo, JPOOL_IMAGE, (JDIMENSION)pitch, 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned char *dst = pixels + (int64_t)cinfo.output_scanline * pitch;
    if (jpeg_read_scanlines(&cinfo, row, 1) != 1) ERREXIT(&cinfo, JERR_INPUT_EOF);
    if (comps == 1) {
      memcpy(dst, row[0], (size_t)pitch);
    } else {
      const unsigned char *p = row[0];
      // Swaps the outer bytes of each pixel: red, green, blue 10, 20, 30 is stored as 30, 20, 10.
      for (int32_t x = 0; x < w; x++, p += 3, dst += 3) dst[0] = p[2], dst[1] = p[1], dst[2] = p[0];
    }
  }
#endif
  // This can still jump to the error path, so the pixels go to the image only after it has
  // succeeded.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  Img_Finish(image, &format, w, h, pitch, pixels);
  return 0;
}

int DecodeJpeg(const ByteSource *source, GraphImage *image) { return Jpg_Load(source, image, 0); }
int InfoJpeg(const ByteSource *source, GraphImage *image) { return Jpg_Load(source, image, 1); }
