/*
 * test_image_load.cpp - loading images by file name through the file layer,
 * with and without an alpha companion; PNG files written by the encoder.
 */
#include <doctest/doctest.h>

#include <string.h>

#include <string>
#include <vector>

#include "../file/file_test_support.h"
#include "core/memory.h"
#include "file/byte_source.h"
#include "graphics/image.h"

/* A 2 x 1 "BGRA" file: the smallest format to write by hand. */
static std::string Bgra(unsigned char first, unsigned char second) {
  // The length is passed because the header contains zero bytes, at which the constructor would
  // otherwise stop. After the four letters come four depths of 8 bits, then width 2 and height 1
  // as little-endian 32-bit numbers.
  std::string b("BGRA\x08\x08\x08\x08\x02\0\0\0\x01\0\0\0", 16);
  // All four bytes of a pixel are equal, so the checks do not depend on the order of the channels.
  b += std::string(4, (char)first) + std::string(4, (char)second);
  return b;
}

TEST_CASE("images load by name, and the alpha companion is found next to them") {
  FileLayerFixture fx("image-load");
  WriteFileBytes(fx.Path("back.bgra"), Bgra(0x10, 0x20));
  WriteFileBytes(fx.Path("back_a.bgra"), Bgra(0x80, 0xFF));
  WriteFileBytes(fx.Path("lone.bgra"), Bgra(1, 2));
  WriteFileBytes(fx.Path("odd.bgra"), Bgra(3, 4));
  WriteFileBytes(fx.Path("odd_a.bgra"), "not an image");
  // Taken before any image is loaded. The comparison at the end shows that failed loads free what
  // they allocated, too.
  int32_t blocks = TrackedMemory.blockCount;
  GraphImage image, alpha;

  REQUIRE(LoadGraphImageFile("back.bgra", &image) == 0);
  CHECK(image.Width == 2);
  // Byte 4 is the first byte of the second pixel.
  CHECK(((unsigned char *)image.Pixels)[4] == 0x20);
  ReleaseGraphImage(&image);

  REQUIRE(LoadGraphImageWithAlpha("back.bgra", &image, &alpha) == 0);
  CHECK(((unsigned char *)alpha.Pixels)[0] == 0x80);
  ReleaseGraphImage(&image);
  ReleaseGraphImage(&alpha);

  // 1 means the image loaded but there is no alpha. Pixels is then null, so only image needs
  // releasing.
  CHECK(LoadGraphImageWithAlpha("lone.bgra", &image, &alpha) == 1);
  CHECK(image.Pixels != nullptr);
  CHECK(alpha.Pixels == nullptr);
  ReleaseGraphImage(&image);

  // A companion that exists but cannot be decoded counts as none; the main image is still
  // delivered.
  CHECK(LoadGraphImageWithAlpha("odd.bgra", &image, &alpha) == 1);
  CHECK(alpha.Pixels == nullptr);
  ReleaseGraphImage(&image);

  // Only the main image decides about failure.
  CHECK(LoadGraphImageWithAlpha("missing.bgra", &image, &alpha) == -1);
  CHECK(LoadGraphImageFile("odd_a.bgra", &image) == -1);
  CHECK(image.Pixels == nullptr);
  CHECK(CountOpenInputFiles() == 0);
  CHECK(TrackedMemory.blockCount == blocks);
}

TEST_CASE("alpha companion names put _a before the last point of the whole name") {
  struct Case {
    const char *name, *want;
  };
  // The point is searched for in the whole path, so in a.b\c the folder name is the part that
  // changes. A name without a point gets _a at its end.
  const Case cases[] = {{"DATA\\back.png", "DATA\\back_a.png"},
                        {"DATA\\table.bmp", "DATA\\table_a.bmp"},
                        {"DATA\\logo", "DATA\\logo_a"},
                        {"a.b\\c", "a_a.b\\c"},
                        {"x.tar.gz", "x.tar_a.gz"}};
  for (const Case &c : cases) {
    char out[ALPHA_NAME_SIZE];
    REQUIRE(MakeAlphaCompanionName(c.name, out) == 0);
    CHECK(std::string(out) == c.want);
  }
  // _a and the terminating zero take three places, so a name of ALPHA_NAME_SIZE - 3 characters
  // just fits, and one more is refused rather than cut.
  std::string fits(ALPHA_NAME_SIZE - 3, 'x'), tooLong(ALPHA_NAME_SIZE - 2, 'x');
  char out[ALPHA_NAME_SIZE];
  CHECK(MakeAlphaCompanionName(fits.c_str(), out) == 0);
  CHECK(strlen(out) == ALPHA_NAME_SIZE - 1);
  CHECK(MakeAlphaCompanionName(tooLong.c_str(), out) == -1);
}

TEST_CASE("PNG files written by the encoder decode to the pixels given") {
  const struct {
    int width, height, alpha;
  } cases[] = {{1, 1, 0}, {3, 5, 0}, {7, 2, 1}, {300, 4, 1}};
  for (const auto &c : cases) {
    CAPTURE(c.width);
    CAPTURE(c.height);
    CAPTURE(c.alpha);
    std::vector<uint32_t> pixels((size_t)c.width * c.height);
    // The large factor spreads i over all four bytes, so swapped channels or shifted pixels do not
    // go unnoticed.
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (uint32_t)(i * 2654435761u);
    unsigned char *bytes = nullptr;
    int32_t size = 0;
    REQUIRE(EncodePng(pixels.data(), c.width, c.height, c.alpha, &bytes, &size) == 0);
    REQUIRE(bytes != nullptr);
    MemorySource *m = OpenMemorySource(bytes, size);
    ByteSource s = {GetMemoryByteSourceOps(), m};
    GraphImage image;
    memset(&image, 0, sizeof(image));
    REQUIRE(DecodePng(&s, &image) == 0);
    // The source reads from bytes, so it is closed before the block is freed. The decoded image is
    // used after that and must own its pixels.
    CloseMemorySource(m);
    TrackedFree(bytes);
    CHECK((image.Width == c.width && image.Height == c.height));
    CHECK(image.Format.AlphaBits == (c.alpha ? 8 : 0));
    CHECK(image.Format.BytesPerPixel == (c.alpha ? 4 : 3));
    int wrong = 0;
    for (int y = 0; y < c.height; y++)
      for (int x = 0; x < c.width; x++) {
        const unsigned char *p =
            (const unsigned char *)image.Pixels + y * image.Pitch + x * image.Format.BytesPerPixel;
        // Decoded pixels lie in memory as blue, green, red and, with alpha, a fourth byte.
        uint32_t got = (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
        if (c.alpha) got |= (uint32_t)p[3] << 24;
        // Without alpha the encoder drops the top byte of the pixels given, so it is left out
        // here.
        const uint32_t want = pixels[(size_t)y * c.width + x] & (c.alpha ? 0xFFFFFFFFu : 0xFFFFFFu);
        // Counted and checked once, instead of one check for each of up to 1200 pixels.
        wrong += got != want;
      }
    CHECK(wrong == 0);
    ReleaseGraphImage(&image);
  }
}

TEST_CASE("the PNG encoder refuses sizes it cannot write, leaving no block") {
  const uint32_t pixel = 0;
  const int sizes[][2] = {{0, 1}, {1, 0}, {-3, 2}, {IMAGE_MAX_SIDE + 1, 1}};
  for (const auto &s : sizes) {
    CAPTURE(s[0]);
    CAPTURE(s[1]);
    // Both outputs start with values that are not the expected ones, so the checks prove that the
    // encoder resets them. There is just one source pixel, so a size has to be refused before the
    // pixels are read.
    unsigned char *bytes = (unsigned char *)&pixel;
    int32_t size = 5;
    CHECK(EncodePng(&pixel, s[0], s[1], 0, &bytes, &size) == -1);
    CHECK(bytes == nullptr);
    CHECK(size == 0);
  }
}
