/*
 * test_decode_files.cpp - decoders over small hand-built files: the variants
 * ImageMagick does not write (RLE4, bit fields, top-down rows, 16-bit TGA,
 * DDS masks and format codes, "BGRA"), PNG and JPEG written here with the
 * libraries, the edge cases that matter, and broken input of every kind.
 */
#include <doctest/doctest.h>

#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "core/log.h"
#include "core/memory.h"
#include "image_test_util.h"
#include "test_support.h"

typedef std::vector<unsigned char> Bytes;

// DecodeBytes takes a std::string; building it from the range keeps zero bytes, at which a C
// string would end.
static std::string Str(const Bytes &b) { return std::string(b.begin(), b.end()); }
// Low byte first, as BMP, TGA and DDS store their numbers; Put32 builds on it with the low half
// first.
static void Put16(Bytes &b, uint32_t v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); }
static void Put32(Bytes &b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

/* ---- builders ---------------------------------------------------------- */

struct BmpLayout {
  // A negative height marks rows stored top-down; MakeBmp writes its two's complement bits.
  int32_t width, height;
  int bitCount;
  // The BMP header's own codes: 0 is uncompressed, 1 RLE8, 2 RLE4 and 3 bit fields.
  uint32_t compression;
  std::vector<uint32_t> table; /* colour entries (0x00RRGGBB) or three masks */
  Bytes data;
};

// Puts a 14-byte file header and a 40-byte info header before the table and the data. The pixel
// offset counts the table, so with three masks it is 54 + 12 = 66. Nothing is checked or padded:
// the caller's data must hold the row padding, and the broken samples rely on wrong sizes going
// through unchanged.
static Bytes MakeBmp(const BmpLayout &s) {
  Bytes b;
  uint32_t offset = 14 + 40 + 4 * (uint32_t)s.table.size();
  b.push_back('B'), b.push_back('M');
  Put32(b, offset + (uint32_t)s.data.size());
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, (uint32_t)s.width);
  Put32(b, (uint32_t)s.height);
  Put16(b, 1);
  Put16(b, (uint32_t)s.bitCount);
  Put32(b, s.compression);
  Put32(b, (uint32_t)s.data.size());
  Put32(b, 0), Put32(b, 0);
  // Above 8 bits the table holds masks, which must not be counted as colours.
  Put32(b, s.bitCount <= 8 ? (uint32_t)s.table.size() : 0);
  Put32(b, 0);
  for (uint32_t e : s.table) Put32(b, e);
  b.insert(b.end(), s.data.begin(), s.data.end());
  return b;
}

// Writes the 18-byte TGA header, then the map and the data. mapBits is the size of one map entry:
// 24 makes entry 3, so a 6-byte map is declared as 2 entries. In the descriptor, 0x20 means that
// the top row comes first and 0x10 that rows run right to left.
static Bytes MakeTga(int type, int depth, int w, int h, int descriptor, const Bytes &data,
                     const Bytes &map = Bytes(), int mapFirst = 0, int mapBits = 0) {
  int entry = mapBits / 8;
  Bytes b = {0, (unsigned char)(map.empty() ? 0 : 1), (unsigned char)type};
  Put16(b, (uint32_t)mapFirst);
  // Without a map mapBits is 0, and the test on entry avoids dividing by it.
  Put16(b, entry ? (uint32_t)(map.size() / entry) : 0);
  b.push_back((unsigned char)mapBits);
  // The x and y origins, at bytes 8 and 10; the header checks patch byte 8.
  Put16(b, 0), Put16(b, 0);
  Put16(b, (uint32_t)w), Put16(b, (uint32_t)h);
  b.push_back((unsigned char)depth), b.push_back((unsigned char)descriptor);
  b.insert(b.end(), map.begin(), map.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Writes the magic, a 124-byte header and the data. The pixel layout is given either by pfFlags
// 0x40 with bits and masks, or by pfFlags 4 with a format number in code. The bit 0x8 in flags
// marks the pitch field as filled in.
static Bytes MakeDds(uint32_t w, uint32_t h, uint32_t flags, uint32_t pitch, uint32_t pfFlags,
                     uint32_t code, uint32_t bits, const uint32_t masks[4], const Bytes &data) {
  Bytes b = {'D', 'D', 'S', ' '};
  Bytes hd(124, 0);
  // Offsets count from the end of the magic: 72 opens the 32-byte pixel format block, whose four
  // masks start at 88.
  auto at = [&](int o, uint32_t v) {
    for (int i = 0; i < 4; i++) hd[o + i] = (unsigned char)(v >> (8 * i));
  };
  at(0, 124), at(4, flags), at(8, h), at(12, w), at(16, pitch), at(72, 32), at(76, pfFlags);
  at(80, code), at(84, bits);
  for (int i = 0; i < 4; i++) at(88 + 4 * i, masks ? masks[i] : 0);
  b.insert(b.end(), hd.begin(), hd.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// The header is 16 bytes: magic, four channel sizes in bits, width and height. sizes needs four
// readable bytes but no terminator.
static Bytes MakeBgra(const char sizes[4], uint32_t w, uint32_t h, const Bytes &data) {
  Bytes b(16);
  memcpy(&b[0], "BGRA", 4);
  memcpy(&b[4], sizes, 4);
  for (int i = 0; i < 4; i++) b[8 + i] = (unsigned char)(w >> (8 * i));
  for (int i = 0; i < 4; i++) b[12 + i] = (unsigned char)(h >> (8 * i));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

/* PNG written with libpng: rows of `channels` bytes per pixel at 8 bits, or
 * 16 bits when depth is 16. */
static void Png_Append(png_structp png, png_bytep data, png_size_t n) {
  // The io pointer is the address of MakePng's out, set through png_set_write_fn; libpng delivers
  // the file in pieces, so each is appended.
  Bytes *out = (Bytes *)png_get_io_ptr(png);
  out->insert(out->end(), data, data + n);
}
// Empty but needed: given a null flush function, libpng would use its default, which treats the io
// pointer as a FILE.
static void Png_Flush(png_structp) {}

static Bytes MakePng(int w, int h, int colorType, int depth, const std::vector<Bytes> &rows,
                     const std::vector<png_color> &palette = {}, const Bytes &trns = {},
                     int greyKey = -1) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so this has to be set before the writing calls
  // below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    FAIL("libpng could not write the sample");
    return out;
  }
  png_set_write_fn(png, &out, Png_Append, Png_Flush);
  png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, depth, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency must be set before png_write_info, which writes their chunks ahead of
  // the pixels.
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), (int)palette.size());
  if (!trns.empty()) png_set_tRNS(png, info, trns.data(), (int)trns.size(), NULL);
  // 0 is a valid grey key, so -1 stands for no key.
  if (greyKey >= 0) {
    png_color_16 key = {};
    key.gray = (png_uint_16)greyKey;
    png_set_tRNS(png, info, NULL, 0, &key);
  }
  png_write_info(png, info);
  // Rows go out as given: below 8 bits the caller packs the pixels, and 16-bit samples must come
  // high byte first.
  for (const Bytes &r : rows) png_write_row(png, r.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

static Bytes MakeJpeg(int w, int h, int components, const Bytes &pixels) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager must be in place before jpeg_create_compress, which may already report
  // through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char *mem = NULL;
  unsigned long size = 0;
  // Starting from a null buffer, the library allocates the memory itself. mem and size are final
  // only after jpeg_finish_compress, and the block is then ours to free.
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = (JDIMENSION)w;
  c.image_height = (JDIMENSION)h;
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so that field has to be set first.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = (JSAMPROW)&pixels[(size_t)c.next_scanline * w * components];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(mem, mem + size);
  free(mem);
  return out;
}

// Table entries are stored blue, green, red and a fourth byte; packed low byte first, they read as
// 0x00RRGGBB when the fourth byte is 0, like the constants they are compared with.
static uint32_t Img32(const uint8_t e[4]) {
  return (uint32_t)e[0] | (uint32_t)e[1] << 8 | (uint32_t)e[2] << 16 | (uint32_t)e[3] << 24;
}

/* Decoded pixels as raw values, row by row. */
static std::vector<uint32_t> RawPixels(const GraphImage &im) {
  std::vector<uint32_t> v;
  // RawPixel steps by Pitch, so row padding stays out of the list.
  for (int y = 0; y < im.Height; y++)
    for (int x = 0; x < im.Width; x++) v.push_back(RawPixel(im, x, y));
  return v;
}

/* ---- BMP --------------------------------------------------------------- */

static const std::vector<uint32_t> kPalette4 = {
    0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x112233, 0x445566, 0x778899, 0xAABBCC,
    0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xDDEEFF, 0x0F0F0F, 0xF0F0F0, 0xFFFFFF};

TEST_CASE("RLE4 and RLE8 codes decode to the stored rows, bottom row first") {
  // In the first case the stored bottom row is 9 9 1 2 3. After the end of line, the delta (2, 0)
  // skips two pixels, which stay 0, and the run of two 7s makes the top row 0 0 7 7 0. With height
  // -2 the same codes put the first stored row on top.
  struct Case {
    const char *name;
    int bits;
    uint32_t compression;
    int32_t height;
    Bytes data;
    std::vector<uint32_t> want; /* 5 x 2 indices, top row first */
  };
  const Case cases[] = {
      /* a run, a literal run of 3 (padded), end of line; a delta, a run, end */
      {"rle8",
       8,
       1,
       2,
       {2, 9, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 0, 2, 7, 0, 1},
       {0, 0, 7, 7, 0, 9, 9, 1, 2, 3}},
      {"rle8 top-down",
       8,
       1,
       -2,
       {2, 9, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 0, 2, 7, 0, 1},
       {9, 9, 1, 2, 3, 0, 0, 7, 7, 0}},
      /* run of 3 alternating nibbles, literal of 2 nibbles; delta then run */
      {"rle4",
       4,
       2,
       2,
       {3, 0x12, 0, 3, 0x45, 0x60, 0, 0, 0, 2, 1, 0, 2, 0xAB, 0, 1},
       {0, 10, 11, 0, 0, 1, 2, 1, 4, 5}},
  };
  for (const Case &c : cases) {
    // The subcases share one source line, so doctest tells them apart by name alone; two cases
    // with the same name would count as one.
    SUBCASE(c.name) {
      // The RLE8 cases check indices, not colours, so one colour fills all 256 entries.
      std::vector<uint32_t> table = c.bits == 4 ? kPalette4 : std::vector<uint32_t>(256, 0x010203);
      GraphImage im;
      REQUIRE(DecodeBytes(Str(MakeBmp({5, c.height, c.bits, c.compression, table, c.data})), &im,
                          DecodeBmp) == 0);
      CHECK(im.Format.ColorBitDepth == 8);
      CHECK(im.Width == 5);
      CHECK(im.Height == 2);
      // Decoded rows take one byte per pixel, even from RLE4: 5 rounded up to a multiple of 4 is
      // 8.
      CHECK(im.Pitch == 8);
      CHECK(RawPixels(im) == c.want);
      if (c.bits == 4) {
        // Byte 2 of an entry is red, and kPalette4[1] is 0xFF0000.
        CHECK(im.Format.ColorTable[1][2] == 0xFF);
        CHECK(im.Format.ColorTable[16][2] == 0); /* only 16 entries come from the file */
      }
      ReleaseGraphImage(&im);
    }
  }
}

TEST_CASE("uncompressed BMPs: 4-bit odd widths, top-down rows, bit fields, 16 and 32 bits") {
  SUBCASE("4-bit with an odd width gives Width bytes per row, Pitch rounded up to 4") {
    Bytes data = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0}; /* 3 pixels a row, bottom row first */
    GraphImage im;
    REQUIRE(DecodeBytes(Str(MakeBmp({3, 2, 4, 0, kPalette4, data})), &im, DecodeBmp) == 0);
    // The file packs a row into 2 bytes and pads it with 2; decoded, it takes 3 bytes and 1 of
    // padding.
    CHECK(im.Pitch == 4);
    CHECK(RawPixels(im) == std::vector<uint32_t>{4, 5, 6, 1, 2, 3});
    ReleaseGraphImage(&im);
  }
  SUBCASE("a negative height keeps the stored order and the block that was read") {
    // Each row is 3 indices and one padding byte, which must not show up among the pixels.
    Bytes data = {1, 2, 3, 0, 4, 5, 6, 0};
    GraphImage im;
    REQUIRE(DecodeBytes(Str(MakeBmp({3, -2, 8, 0, std::vector<uint32_t>(256), data})), &im,
                        DecodeBmp) == 0);
    CHECK(im.Height == 2);
    CHECK(RawPixels(im) == std::vector<uint32_t>{1, 2, 3, 4, 5, 6});
    ReleaseGraphImage(&im);
  }
  SUBCASE("32-bit bit fields in an unusual order are widened to 24 bits") {
    /* red in the low byte, green next, blue in the top byte */
    Bytes data;
    // The sum is 0x33002211. The masks pick red 0x11, green 0x22 and blue 0x33, so the 24-bit
    // result is 0x112233.
    Put32(data, 0x00000011u | 0x00002200u | 0x33000000u);
    Put32(data, 0xFF0000FFu);
    GraphImage im;
    REQUIRE(DecodeBytes(Str(MakeBmp({2, 1, 32, 3, {0x000000FF, 0x0000FF00, 0xFF000000}, data})),
                        &im, DecodeBmp) == 0);
    CHECK(im.Format.ColorBitDepth == 24);
    CHECK(RawPixels(im) == std::vector<uint32_t>{0x112233, 0xFF00FF});
    ReleaseGraphImage(&im);
  }
  SUBCASE("16-bit 565 bit fields repeat the top bits into the low ones") {
    Bytes data;
    // All ones must reach 0xFF in each channel; shifting alone would stop at 0xF8 or 0xFC. The
    // second pixel is 0x0821, the value 1 in each field.
    Put16(data, 0xFFFF), Put16(data, (1u << 11) | (1u << 5) | 1u);
    GraphImage im;
    REQUIRE(DecodeBytes(Str(MakeBmp({2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, data})), &im,
                        DecodeBmp) == 0);
    /* 5-bit 1 -> 0x08, 6-bit 1 -> 0x04 */
    CHECK(RawPixels(im) == std::vector<uint32_t>{0xFFFFFF, 0x080408});
    ReleaseGraphImage(&im);
  }
}

/* ---- TGA --------------------------------------------------------------- */

TEST_CASE("TGA: 16-bit pixels, pixel orders, colour maps and the header limits") {
  SUBCASE("16-bit bottom-up is flipped and keeps the 555 layout") {
    Bytes data;
    Put16(data, 0x7C00), Put16(data, 0x001F); /* bottom row */
    Put16(data, 0x03E0), Put16(data, 0x8000); /* top row */
    GraphImage im;
    REQUIRE(DecodeBytes(Str(MakeTga(2, 16, 2, 2, 0, data)), &im, DecodeTga) == 0);
    CHECK(im.Format.RedBitmask == 0x7C00);
    // The top bit belongs to no colour channel and is reported as spare, yet the pixel 0x8000
    // keeps it in its raw value.
    CHECK(im.Format.SpareBitmask == 0x8000);
    CHECK(im.Pitch == 4);
    CHECK(RawPixels(im) == std::vector<uint32_t>{0x03E0, 0x8000, 0x7C00, 0x001F});
    ReleaseGraphImage(&im);
  }
  SUBCASE("top-left, left-to-right data stay in the block that was read") {
    Bytes data = {1, 2, 3, 4, 5, 6};
    GraphImage im;
    REQUIRE(DecodeBytes(Str(MakeTga(2, 24, 2, 1, 0x20, data)), &im, DecodeTga) == 0);
    // Bytes run blue, green, red, so 1, 2, 3 read low byte first as 0x030201.
    CHECK(RawPixels(im) == std::vector<uint32_t>{0x030201, 0x060504});
    ReleaseGraphImage(&im);
  }
  SUBCASE("right-to-left rows are mirrored") {
    // Mirroring moves whole pixels: the order of the three bytes inside each one stays as it was.
    Bytes data = {1, 2, 3, 4, 5, 6};
    GraphImage im;
    REQUIRE(DecodeBytes(Str(MakeTga(2, 24, 2, 1, 0x30, data)), &im, DecodeTga) == 0);
    CHECK(RawPixels(im) == std::vector<uint32_t>{0x060504, 0x030201});
    ReleaseGraphImage(&im);
  }
  SUBCASE("run-length colour-mapped data with a map that starts at entry 2") {
    Bytes map = {10, 20, 30, 40, 50, 60};       /* entries 2 and 3 */
    Bytes data = {0x82, 2, 0x00, 3, 0x80, 200}; /* 3 x 2, 2, 3, then 200 (unmapped) */
    GraphImage im;
    REQUIRE(DecodeBytes(Str(MakeTga(9, 8, 5, 1, 0x20, data, map, 2, 24)), &im, DecodeTga) == 0);
    // A packet's low seven bits plus one give its length, and the top bit marks a run: 0x82
    // repeats index 2 three times, 0x00 carries the single index 3, and 0x80 repeats 200 once.
    // Entry 2 is the bytes 10, 20, 30, which read as 0x1E140A. An index outside the map gives 0.
    CHECK(RawPixels(im) == std::vector<uint32_t>{0x1E140A, 0x1E140A, 0x1E140A, 0x3C3228, 0});
    ReleaseGraphImage(&im);
  }
  SUBCASE("header checks") {
    GraphImage im;
    // The width limit lies between 4095 and 4096. The data grow along with the width, so the
    // second image is refused for its width and not for missing bytes.
    Bytes px(4095 * 3, 7);
    CHECK(DecodeBytes(Str(MakeTga(2, 24, 4095, 1, 0x20, px)), &im, DecodeTga) == 0);
    ReleaseGraphImage(&im);
    px.resize(4096 * 3);
    CHECK(DecodeBytes(Str(MakeTga(2, 24, 4096, 1, 0x20, px)), &im, DecodeTga) == -1);
    Bytes origin = MakeTga(2, 24, 1, 1, 0x20, {1, 2, 3});
    origin[8] = 1; /* x origin 1 */
    CHECK(DecodeBytes(Str(origin), &im, DecodeTga) == -1);
    // Type 3 with 24 bits and type 2 with 8 bits are refused although the pixel data are complete:
    // the depth has to suit the type.
    CHECK(DecodeBytes(Str(MakeTga(3, 24, 1, 1, 0x20, {1, 2, 3})), &im, DecodeTga) == -1);
    CHECK(DecodeBytes(Str(MakeTga(2, 8, 1, 1, 0x20, {1})), &im, DecodeTga) == -1);
    CHECK(im.Pixels == nullptr);
  }
}

/* ---- DDS and BGRA ------------------------------------------------------ */

TEST_CASE(
    "DDS: layouts from masks and from format codes, the header pitch, any fourth magic byte") {
  const uint32_t masks565[4] = {0xF800, 0x07E0, 0x001F, 0};
  Bytes two16;
  Put16(two16, 0xF800), Put16(two16, 0x001F), Put16(two16, 0xAAAA), Put16(two16, 0x07E0);
  // Reused for each decode in this test. DecodeBytes zeroes it first, so a decoded image must be
  // released before the next call or its pixel block is lost.
  GraphImage im;

  REQUIRE(DecodeBytes(Str(MakeDds(1, 2, 0x8, 4, 0x40, 0, 16, masks565, two16)), &im, DecodeDds) ==
          0);
  CHECK(im.Format.GreenBits == 6);
  CHECK(im.Pitch == 4); /* the header's pitch: one pixel and two bytes of padding per row */
  // Steps of 4 bytes read 0xF800 and then 0xAAAA; steps of one 2-byte pixel would give 0x001F as
  // the second row.
  CHECK(RawPixels(im) == std::vector<uint32_t>{0xF800, 0xAAAA});
  ReleaseGraphImage(&im);

  Bytes magic = MakeDds(2, 1, 0, 0, 4, 26, 0, nullptr, two16); /* code 26: 4444 */
  magic[3] = 'X';
  REQUIRE(DecodeBytes(Str(magic), &im, DecodeDds) == 0);
  CHECK(im.Format.AlphaBitmask == 0xF000);
  CHECK(im.Format.AlphaBits == 4);
  // The pitch flag is not set here, so a row is as long as its pixels: 2 x 2 bytes.
  CHECK(im.Pitch == 4);
  ReleaseGraphImage(&im);

  Bytes a2r10 = {0, 0, 0, 0};
  REQUIRE(DecodeBytes(Str(MakeDds(1, 1, 0, 0, 4, 35, 0, nullptr, a2r10)), &im, DecodeDds) == 0);
  // Code 35 puts red in bits 20 to 29; the top two bits are not counted as spare.
  CHECK(im.Format.RedShift == 20);
  CHECK(im.Format.RedBits == 10);
  CHECK(im.Format.SpareBitmask == 0);
  ReleaseGraphImage(&im);

  /* 8-bit R3G3B2: the colour table spells out every value, bits repeated */
  REQUIRE(DecodeBytes(Str(MakeDds(4, 1, 0, 0, 4, 27, 0, nullptr, {0xE0, 0x1C, 0x03, 0x49})), &im,
                      DecodeDds) == 0);
  CHECK(im.Format.ColorBitDepth == 8);
  // Each field is repeated until it fills 8 bits. In 0x49 red and green are 010, which gives
  // 01001001 = 0x49, and blue is 01, which gives 01010101 = 0x55.
  CHECK(Img32(im.Format.ColorTable[0xE0]) == 0x00FF0000);
  CHECK(Img32(im.Format.ColorTable[0x03]) == 0x000000FF);
  CHECK(Img32(im.Format.ColorTable[0x49]) == 0x00494955); /* 010 010 01 */
  ReleaseGraphImage(&im);

  // An unsupported code is refused even though the file holds enough data for its one pixel.
  CHECK(DecodeBytes(Str(MakeDds(1, 1, 0, 0, 4, 50, 0, nullptr, a2r10)), &im, DecodeDds) == -1);
}

TEST_CASE("BGRA: 8- and 16-bit channels, and channel sizes it does not know") {
  GraphImage im;
  Bytes p8 = {1, 2, 3, 4, 5, 6, 7, 8};
  REQUIRE(DecodeBytes(Str(MakeBgra("\x08\x08\x08\x08", 2, 1, p8)), &im, DecodeBgra) == 0);
  CHECK(RawPixels(im) == std::vector<uint32_t>{0x04030201, 0x08070605});
  ReleaseGraphImage(&im);

  // Each channel is stored low byte first. Only the high bytes 0xB1 to 0xB4 survive, so the result
  // has 8 bits per channel.
  Bytes p16 = {0x11, 0xB1, 0x22, 0xB2, 0x33, 0xB3, 0x44, 0xB4};
  REQUIRE(DecodeBytes(Str(MakeBgra("\x10\x10\x10\x10", 1, 1, p16)), &im, DecodeBgra) == 0);
  CHECK(RawPixels(im) == std::vector<uint32_t>{0xB4B3B2B1});
  CHECK(im.Format.AlphaBitmask == 0xFF000000);
  ReleaseGraphImage(&im);

  CHECK(DecodeBytes(Str(MakeBgra("\x08\x08\x08\x10", 2, 1, p8)), &im, DecodeBgra) == -1);
}

/* ---- PNG and JPEG written by the libraries ----------------------------- */

TEST_CASE("PNG: palettes, transparency chunks, grey layouts and 16-bit channels") {
  GraphImage im;
  SUBCASE("a 16-entry palette at 4 bits: entries past the palette are black") {
    std::vector<png_color> pal;
    for (int i = 0; i < 16; i++) pal.push_back({(png_byte)(i * 16), (png_byte)i, 200});
    // Two pixels share a byte, high half first: 0x1F, 0x70 are the indices 1, 15, 7 and an unused
    // half byte.
    Bytes png = MakePng(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {{0x1F, 0x70}}, pal);
    REQUIRE(DecodeBytes(Str(png), &im, DecodePng) == 0);
    CHECK(im.Format.ColorBitDepth == 8);
    CHECK(RawPixels(im) == std::vector<uint32_t>{1, 15, 7});
    // Entry 15 was built as red 15 * 16 = 240, green 15 and blue 200, and is stored blue first.
    CHECK(im.Format.ColorTable[15][2] == 240);
    CHECK(im.Format.ColorTable[15][0] == 200);
    for (int i = 16; i < 256; i++) CHECK(Img32(im.Format.ColorTable[i]) == 0);
  }
  SUBCASE("a palette with a transparency chunk becomes 32-bit ARGB") {
    Bytes png =
        MakePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}}, {{10, 20, 30}, {40, 50, 60}}, {0x80});
    REQUIRE(DecodeBytes(Str(png), &im, DecodePng) == 0);
    CHECK(im.Format.ColorBitDepth == 32);
    // The transparency chunk holds one value for two colours: entry 0 gets alpha 0x80, and entry
    // 1, past the end of the chunk, is opaque.
    CHECK(RawPixels(im) == std::vector<uint32_t>{0x800A141E, 0xFF28323C});
  }
  SUBCASE("grey with a transparency chunk gives the 16-bit grey layout, alpha byte unused") {
    // The last argument makes grey 9 the transparent one. Its alpha, stored above the grey byte,
    // becomes 0, giving 0x0009, while 5 stays opaque and gives 0xFF05.
    Bytes png = MakePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{5, 9}}, {}, {}, 9);
    REQUIRE(DecodeBytes(Str(png), &im, DecodePng) == 0);
    CHECK(im.Format.ColorBitDepth == 16);
    CHECK(im.Format.SpareBitmask == 0xFF00);
    CHECK(im.Format.RedBitmask == 0x00FF);
    CHECK(RawPixels(im) == std::vector<uint32_t>{0xFF05, 0x0009});
  }
  SUBCASE("16-bit RGB is stripped to 24-bit RGB") {
    Bytes png = MakePng(1, 1, PNG_COLOR_TYPE_RGB, 16, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}});
    REQUIRE(DecodeBytes(Str(png), &im, DecodePng) == 0);
    CHECK(im.Format.ColorBitDepth == 24);
    // The samples are 0x1234, 0x5678 and 0x9ABC; their high bytes are kept.
    CHECK(RawPixels(im) == std::vector<uint32_t>{0x12569A});
  }
  // doctest runs the test body again for each subcase, so this one release serves them all.
  ReleaseGraphImage(&im);
}

TEST_CASE("JPEG: colour and grey through the whole chain") {
  Bytes rgb(16 * 8 * 3), grey(16 * 8);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 40, rgb[i + 2] = 90;
  for (size_t i = 0; i < grey.size(); i++) grey[i] = 77;
  GraphImage im;
  int kind = -1;
  // With a null decoder the bytes go through the whole chain, and kind tells which decoder took
  // them.
  REQUIRE(DecodeBytes(Str(MakeJpeg(16, 8, 3, rgb)), &im, nullptr, &kind) == 0);
  CHECK(kind == IMAGE_KIND_JPEG);
  CHECK(im.Pitch == 48);
  TestPixel p = ReadPixel(im, 5, 5);
  /* a flat colour survives the round trip within the codec's rounding */
  CHECK(abs((int)p.c[0] - 200) <= 2);
  CHECK(abs((int)p.c[1] - 40) <= 2);
  CHECK(abs((int)p.c[2] - 90) <= 2);
  ReleaseGraphImage(&im);
  REQUIRE(DecodeBytes(Str(MakeJpeg(16, 8, 1, grey)), &im, nullptr, &kind) == 0);
  CHECK(im.Format.ColorBitDepth == 8);
  // Grey comes out as palette indices: level 77 is stored as index 77, and that entry holds the
  // same level.
  CHECK(im.Format.ColorTable[77][1] == 77);
  CHECK(RawPixel(im, 3, 3) == 77);
  ReleaseGraphImage(&im);
}

/* ---- the chain and broken input ---------------------------------------- */

TEST_CASE("data no decoder accepts give -1 and no pixel block") {
  GraphImage im;
  // Preset, so that the check on kind shows whether the chain sets it when nothing matches.
  int kind = 5;
  CHECK(DecodeBytes("hello, this is not an image at all", &im, nullptr, &kind) == -1);
  CHECK(kind == IMAGE_KIND_NONE);
  CHECK(im.Pixels == nullptr);
  CHECK(DecodeBytes("", &im) == -1);
}

TEST_CASE("a PNG chunk that claims more bytes than the file holds is refused before decoding") {
  std::string path = StartTestLog("png-chunk-length");
  // The explicit lengths are needed because the pieces contain zero bytes, which would otherwise
  // cut them short.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  png += std::string("\0\0\0\x0dIHDR", 8) + std::string("\0\0\0\x06\0\0\0\x05\x08\x03\0\0\0", 13) +
         "CRC!";
  // The length field 0x61000025 claims more than 1.6 billion bytes, but only 12 + 40 = 52 follow
  // the chunk type.
  png += std::string("\x61\0\0\x25tEXt", 8) + "date:created" + std::string(40, '\xff');
  GraphImage im;
  CHECK(DecodeBytes(png, &im) == -1);
  CHECK(im.Pixels == nullptr);
  // The log must name the chunk length, so a refusal for another reason, such as the made-up CRC
  // bytes, does not pass.
  CHECK(ReadFileBytes(path).find("チャンクの長さがファイルを越えています") != std::string::npos);
}

/* A few bytes of pixel data for the samples below. */
static Bytes Rgb(int n) {
  Bytes b;
  // The factor 37 is odd, so the first 256 values all differ: 11, 48, 85 and so on. Misplaced
  // bytes would therefore show.
  for (int i = 0; i < n; i++) b.push_back((unsigned char)(i * 37 + 11));
  return b;
}

TEST_CASE("every truncation of a small sample of each format fails cleanly") {
  std::vector<png_color> pal = {{1, 2, 3}, {4, 5, 6}};
  const uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  // Except for the JPEG, a sample must end with its last needed byte. Spare bytes at the end would
  // let the longest cuts decode and fail the test.
  struct Sample {
    const char *name;
    Bytes bytes;
    bool mayDecode; /* JPEG: a cut after the header still decodes */
  };
  const Sample samples[] = {
      {"bmp8", MakeBmp({3, 2, 8, 0, {0x112233, 0x445566}, {0, 1, 1, 0, 1, 0, 0, 0}}), false},
      {"bmp rle8", MakeBmp({5, 2, 8, 1, {0x112233, 0x445566}, {2, 1, 0, 0, 3, 1, 0, 1}}), false},
      {"bmp rle4", MakeBmp({5, 2, 4, 2, kPalette4, {2, 0x12, 0, 0, 3, 0x45, 0, 1}}), false},
      {"bmp bitfields", MakeBmp({2, 2, 16, 3, {0xF800, 0x07E0, 0x001F}, {1, 2, 3, 4, 5, 6, 7, 8}}),
       false},
      {"bmp1", MakeBmp({9, 2, 1, 0, {0, 0xFFFFFF}, {0xAA, 0x80, 0, 0, 0x55, 0, 0, 0}}), false},
      {"tga", MakeTga(2, 24, 2, 2, 0, Rgb(12)), false},
      {"tga rle", MakeTga(10, 32, 3, 1, 0x20, {0x81, 1, 2, 3, 4, 0x00, 5, 6, 7, 8}), false},
      {"tga mapped", MakeTga(1, 8, 2, 1, 0x20, {0, 1}, Rgb(6), 0, 24), false},
      {"dds", MakeDds(2, 2, 0, 0, 0x40, 0, 32, masks, Rgb(16)), false},
      {"bgra", MakeBgra("\x08\x08\x08\x08", 1, 2, Rgb(8)), false},
      {"bgra16", MakeBgra("\x10\x10\x10\x10", 1, 1, Rgb(8)), false},
      {"png", MakePng(2, 2, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}, {1, 0}}, pal), false},
      {"jpeg", MakeJpeg(8, 8, 3, Rgb(192)), true},
  };
  for (const Sample &s : samples) {
    SUBCASE(s.name) {
      GraphImage im;
      // The whole sample has to decode first; otherwise the refused cuts would prove nothing about
      // truncation.
      REQUIRE(DecodeBytes(Str(s.bytes), &im) == 0);
      ReleaseGraphImage(&im);
      // Taken after the release, so it is the count that each cut must return to; a decoder that
      // forgets a block on an error path raises it.
      int32_t blocks = TrackedMemory.blockCount;
      for (size_t n = 0; n < s.bytes.size(); n++) {
        /* A private copy of exactly n bytes, so ASan sees any read past it. */
        std::string cut(s.bytes.begin(), s.bytes.begin() + n);
        int r = DecodeBytes(cut, &im);
        INFO(s.name, " cut to ", n, " bytes");
        if (!s.mayDecode) CHECK(r == -1);
        if (r == -1) CHECK(im.Pixels == nullptr);
        // Runs after failed decodes too, when Pixels is null, so both outcomes meet the same block
        // count.
        ReleaseGraphImage(&im);
        CHECK(TrackedMemory.blockCount == blocks);
      }
    }
  }
}

TEST_CASE("broken files give -1 and a log line") {
  const uint32_t zeroRed[4] = {0, 0xFF00, 0xFF, 0};
  const uint32_t rgb32[4] = {0xFF0000, 0xFF00, 0xFF, 0};
  Bytes hugeBmp = MakeBmp({0x7FFFFFFF, 0x7FFFFFFF, 24, 0, {}, Rgb(12)});
  // 30000 x 30000 x 3 is 2,700,000,000 bytes, above the largest signed 32-bit number,
  // 2,147,483,647.
  Bytes bigBmp = MakeBmp({30000, -30000, 24, 0, {}, Rgb(12)});
  // Starts as a valid 1 x 1 file. The width field is at byte 16, after the 8-byte signature and
  // the chunk's 4-byte length and 4-byte type.
  Bytes bigPng = MakePng(1, 1, PNG_COLOR_TYPE_GRAY, 8, {{1}});
  /* IHDR width 0x7FFFFFFF: libpng refuses it before our own limit does */
  bigPng[16] = 0x7F, bigPng[17] = bigPng[18] = bigPng[19] = 0xFF;
  struct Bad {
    const char *name;
    Bytes bytes;
    const char *logged; /* part of the expected log line */
  };
  const std::vector<uint32_t> two = {0x112233, 0x445566};
  // Each case breaks one rule of its format. The RLE8 run asks for 9 pixels in a row of 5, the
  // delta moves 5 rows down in an image of 2, and two line ends leave no row for the run after
  // them. The RLE4 literal of 7 needs 4 bytes and has 1. The TGA packet 0x85 repeats 6 times in 2
  // pixels. The large DDS needs 0x7FFF x 0x7FFF x 4 = 4,294,705,156 bytes, beyond a signed 32-bit
  // size.
  const Bad cases[] = {
      {"bmp size product overflows", hugeBmp, "大きさが不正"},
      {"bmp larger than any block we make", bigBmp, "大きさが不正"},
      {"bmp rle8 run past the row", MakeBmp({5, 2, 8, 1, two, {9, 1, 0, 1}}), "画像の外"},
      {"bmp rle8 delta past the image", MakeBmp({5, 2, 8, 1, two, {0, 2, 0, 5, 1, 1, 0, 1}}),
       "画像の外"},
      {"bmp rle8 lines past the image", MakeBmp({5, 2, 8, 1, two, {0, 0, 0, 0, 1, 1, 0, 1}}),
       "画像の外"},
      {"bmp rle4 literal past the data", MakeBmp({5, 2, 4, 2, kPalette4, {0, 7, 0x12}}),
       "途中で終わって"},
      {"bmp without end of bitmap", MakeBmp({5, 2, 8, 1, two, {2, 1, 0, 0}}), "途中で終わって"},
      {"bmp bit fields with a zero mask", MakeBmp({1, 1, 32, 3, {0, 0xFF00, 0xFF}, Rgb(4)}),
       "マスクが0"},
      {"bmp 8-bit rows missing", MakeBmp({4, 4, 8, 0, two, Rgb(8)}), "データが足りません"},
      {"dds zero mask", MakeDds(1, 1, 0, 0, 0x40, 0, 32, zeroRed, Rgb(4)), "マスクが0"},
      {"dds pitch shorter than a row", MakeDds(4, 1, 0x8, 2, 0x40, 0, 32, rgb32, Rgb(16)),
       "ピッチ"},
      {"dds height larger than the data", MakeDds(1, 1000, 0, 0, 0x40, 0, 32, rgb32, Rgb(8)),
       "データが足りません"},
      {"dds size product overflows", MakeDds(0x7FFF, 0x7FFF, 0, 0, 0x40, 0, 32, rgb32, Rgb(8)),
       "ピッチ"},
      {"tga run past the image", MakeTga(10, 24, 2, 1, 0x20, {0x85, 1, 2, 3}), "画像の外"},
      {"bgra size overflows", MakeBgra("\x08\x08\x08\x08", 0xFFFF, 0xFFFF, Rgb(8)), "大きさが不正"},
      {"png too wide", bigPng, "ＰＮＧデコーダ"},
  };
  std::string logPath = StartTestLog("decode-bad");
  for (const Bad &c : cases) {
    SUBCASE(c.name) {
      // The log may already hold lines, so only the text added after this point is searched; an
      // earlier message cannot satisfy the check.
      std::string before = ReadFileBytes(logPath);
      GraphImage im;
      CHECK(DecodeBytes(Str(c.bytes), &im) == -1);
      CHECK(im.Pixels == nullptr);
      std::string added = ReadFileBytes(logPath).substr(before.size());
      INFO("log: ", added);
      CHECK(added.find(c.logged) != std::string::npos);
    }
  }
  Log.disabled = 1;
}

TEST_CASE("palette indices past the file's colour table read black entries") {
  /* two entries in the file; index 250 names a zeroed entry of the 256 */
  GraphImage im;
  REQUIRE(DecodeBytes(Str(MakeBmp({1, 1, 8, 0, {0x112233, 0x445566}, {250, 0, 0, 0}})), &im,
                      DecodeBmp) == 0);
  // The index is kept as stored and not clamped to the two colours of the file; the full 256-entry
  // table makes the lookup valid.
  CHECK(RawPixel(im, 0, 0) == 250);
  CHECK(Img32(im.Format.ColorTable[250]) == 0);
  CHECK(Img32(im.Format.ColorTable[1]) == 0x445566);
  ReleaseGraphImage(&im);
}

TEST_CASE("a JPEG cut short after its header still decodes, with the library's warning logged") {
  Bytes rgb(32 * 32 * 3);
  // Varied pixels give the scan enough data for a cut at two thirds to remove some of it.
  for (size_t i = 0; i < rgb.size(); i++) rgb[i] = (unsigned char)(i * 7);
  Bytes jpeg = MakeJpeg(32, 32, 3, rgb);
  std::string logPath = StartTestLog("jpeg-cut");
  GraphImage im;
  std::string cut(jpeg.begin(), jpeg.begin() + jpeg.size() * 2 / 3);
  // Success is expected here: the library treats missing scan data as a warning and fills in the
  // rest, so the image keeps its full size.
  CHECK(DecodeBytes(cut, &im) == 0);
  CHECK(im.Width == 32);
  ReleaseGraphImage(&im);
  CHECK(ReadFileBytes(logPath).find("Premature end of JPEG file") != std::string::npos);
  /* a file of the start marker alone never reaches any image data */
  CHECK(DecodeBytes(std::string(jpeg.begin(), jpeg.begin() + 2), &im) == -1);
  // Logging goes off only after the log has been read, since the checks above depend on it.
  Log.disabled = 1;
}
