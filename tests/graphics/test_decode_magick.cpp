/*
 * test_decode_magick.cpp - every decoder variant ImageMagick can write,
 * generated at test time and compared pixel by pixel with what ImageMagick
 * itself reads back from the same file. Native only (needs `convert`).
 */
#include <doctest/doctest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "image_test_util.h"
#include "image_tool.h"
#include "test_support.h"

// Drives the shell's convert to write small images into one temporary folder, then checks the
// decoder and the zemlo-image tool functions against them. A table row supplies the convert
// arguments and the expected result; the file goes through DecodeBytes, and CompareWithMagick
// counts how its pixels differ from the bytes MagickRgba collects. The tool tests reuse the same
// helpers but compare a printed line or a converted PNG. The folder name below is shared state: it
// stays empty until the first Magick call, which also creates the source images that the later
// commands start from.
static std::string sFolder;

// Runs one convert command inside the shared folder and returns that folder, which is the same on
// every call. The arguments reach the shell unquoted, so a caller can chain further commands with
// &&, and those also run in the folder.
static std::string Magick(const std::string &args) {
  if (sFolder.empty()) {
    sFolder = MakeTempFolder("magick");
    // The fixed seed keeps the plasma picture repeatable. src_alpha.png gets an alpha ramp by
    // column, from 0 at the left to 12/13 at the right, and src_hole.png is fully transparent only
    // in its top left 4x3 pixels, so it needs palette transparency.
    std::string make =
        "cd '" + sFolder +
        "' && convert -size 13x7 -seed 7 plasma:fractal src.png && "
        "convert src.png \\( +clone -channel A -fx 'i/w' \\) -compose copy-opacity "
        "-composite src_alpha.png && "
        "convert src.png -alpha set -channel A -fx 'i<4&&j<3?0:1' +channel src_hole.png";
    REQUIRE(system(make.c_str()) == 0);
  }
  std::string cmd = "cd '" + sFolder + "' && convert " + args;
  // doctest prints this only when an assertion in the same scope fails, so a broken command can be
  // rerun by hand.
  INFO(cmd);
  REQUIRE(system(cmd.c_str()) == 0);
  return sFolder;
}

/* ImageMagick's own reading of a file: 16-bit RGBA (little-endian), row by
 * row, turned upright (it keeps TGA rows in stored order otherwise), so that both rounding to fewer
 * bits and PNG's stripping can be told. */
static std::vector<unsigned char> MagickRgba(const std::string &path) {
  // The raw output has no header, so the caller must know the dimensions. A convert that fails
  // shows up as missing bytes, which the size check in CompareWithMagick catches.
  std::string cmd = "convert '" + path + "' -auto-orient -depth 16 -endian LSB rgba:-";
  FILE *p = popen(cmd.c_str(), "r");
  std::vector<unsigned char> out;
  unsigned char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.insert(out.end(), buf, buf + n);
  pclose(p);
  return out;
}

/* Compares at the decoded image's channel precision: ImageMagick's 16-bit
 * value is brought to n bits with rounding, or, for 16-bit PNG channels
 * that libpng strips, by dropping the low byte. Returns the number of
 * differing values. */
static int CompareWithMagick(const GraphImage &im, const std::vector<unsigned char> &ref,
                             bool alpha, bool stripped) {
  // Eight bytes a pixel, four channels of two bytes: 13x7 needs 728. This must hold before the
  // loop, which indexes ref without further checks.
  REQUIRE(ref.size() == (size_t)im.Width * im.Height * 8);
  int bad = 0;
  for (int y = 0; y < im.Height; y++)
    for (int x = 0; x < im.Width; x++) {
      TestPixel p = ReadPixel(im, x, y);
      // The reference has four channels even when alpha is not compared, so the index below still
      // steps by four.
      for (int i = 0; i < (alpha ? 4 : 3); i++) {
        int bits = ChannelBits(im.Format, i);
        uint32_t max = (1u << bits) - 1;
        // For pixel (2,1) of a 13 wide image, channel 1 starts at ((13 + 2) * 4 + 1) * 2 = 122.
        size_t at = (((size_t)y * im.Width + x) * 4 + i) * 2;
        uint32_t v16 = ref[at] | ref[at + 1] << 8;
        // The two ways can differ: 0x00FF stripped to 8 bits is 0, but rounded it is (255 * 255 +
        // 32767) / 65535 = 1. Using the wrong one would report false mismatches. The product fits
        // 32 bits for channels of up to 16 bits.
        uint32_t want = stripped ? v16 >> 8 : (v16 * max + 32767) / 65535;
        if (p.c[i] != want) {
          // Only the first five differences are printed, but all are counted.
          if (bad < 5) MESSAGE("pixel ", x, ",", y, " channel ", i, ": ", p.c[i], " want ", want);
          bad++;
        }
      }
    }
  return bad;
}

struct MagickCase {
  const char *file;
  // Must name the same output as the file member, since the test opens that name afterwards.
  const char *args; /* ImageMagick arguments that write `file` */
  int kind;
  // This is the depth after decoding, not the one stored: b4.bmp is expected as 8 and b1.bmp as
  // 24.
  int depth; /* ColorBitDepth of the decoded image */
  // When false, only the first three channels are compared, whatever the file holds in its fourth.
  bool alpha;
  bool stripped; /* 16-bit PNG channels */
};

/* Shell text that overwrites one byte of a file. */
#define PATCH_BYTE(file, offset, byte) \
  "printf '" byte "' | dd of=" file " bs=1 seek=" #offset " conv=notrunc 2>/dev/null"

// File names must stay unique, because they also name the subcases. The patched TGA rows rewrite
// byte 17, the descriptor, where 0x20 means rows from the top and 0x10 pixels from the right; the
// pixel data stays put, so the decoder has to reorder it.
static const MagickCase sCases[] = {
    {"b24.bmp", "src.png -type TrueColor BMP3:b24.bmp", IMAGE_KIND_BMP, 24, false, false},
    {"b8.bmp", "src.png -colors 200 -type Palette BMP3:b8.bmp", IMAGE_KIND_BMP, 8, false, false},
    {"b8v5.bmp", "src.png -colors 200 -type Palette BMP:b8v5.bmp", IMAGE_KIND_BMP, 8, false, false},
    {"b4.bmp", "src.png -colors 16 -type Palette BMP3:b4.bmp", IMAGE_KIND_BMP, 8, false, false},
    {"b1.bmp", "src.png -monochrome BMP3:b1.bmp", IMAGE_KIND_BMP, 24, false, false},
    {"rle8.bmp", "src.png -colors 200 -type Palette -compress RLE BMP3:rle8.bmp", IMAGE_KIND_BMP, 8,
     false, false},
    {"b565.bmp", "src.png -define bmp:subtype=RGB565 BMP:b565.bmp", IMAGE_KIND_BMP, 24, false,
     false},
    {"b555.bmp", "src.png -define bmp:subtype=RGB555 BMP:b555.bmp", IMAGE_KIND_BMP, 24, false,
     false},
    {"b32.bmp", "src_alpha.png BMP:b32.bmp", IMAGE_KIND_BMP, 24, false, false},
    {"pal.png", "src.png -colors 200 PNG8:pal.png", IMAGE_KIND_PNG, 8, false, false},
    {"pal16.png", "src.png -colors 16 PNG8:pal16.png", IMAGE_KIND_PNG, 8, false, false},
    {"paltrns.png", "src_hole.png -colors 100 PNG8:paltrns.png", IMAGE_KIND_PNG, 32, true, false},
    {"grey8.png",
     "src.png -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 grey8.png",
     IMAGE_KIND_PNG, 8, false, false},
    {"grey2.png",
     "src.png -colorspace Gray -define png:color-type=0 -define png:bit-depth=2 grey2.png",
     IMAGE_KIND_PNG, 8, false, false},
    {"grey16.png",
     "src.png -colorspace Gray -define png:color-type=0 -define png:bit-depth=16 grey16.png",
     IMAGE_KIND_PNG, 8, false, true},
    {"greya.png",
     "src_alpha.png -colorspace Gray -define png:color-type=4 -define png:bit-depth=8 greya.png",
     IMAGE_KIND_PNG, 16, false, false},
    {"rgb.png", "src.png -define png:color-type=2 -define png:bit-depth=8 rgb.png", IMAGE_KIND_PNG,
     24, false, false},
    {"rgba.png", "src_alpha.png -define png:color-type=6 -define png:bit-depth=8 rgba.png",
     IMAGE_KIND_PNG, 32, true, false},
    {"interlaced.png", "src_alpha.png -interlace PNG -define png:bit-depth=8 interlaced.png",
     IMAGE_KIND_PNG, 32, true, false},
    {"rgb16.png", "src.png PNG48:rgb16.png", IMAGE_KIND_PNG, 24, false, true},
    {"rgba16.png", "src_alpha.png PNG64:rgba16.png", IMAGE_KIND_PNG, 32, true, true},
    {"c.jpg", "src.png -quality 90 c.jpg", IMAGE_KIND_JPEG, 24, false, false},
    {"progressive.jpg", "src.png -interlace JPEG -quality 90 progressive.jpg", IMAGE_KIND_JPEG, 24,
     false, false},
    {"g.jpg", "src.png -colorspace Gray -quality 90 g.jpg", IMAGE_KIND_JPEG, 8, false, false},
    {"t24.tga", "src.png -type TrueColor t24.tga", IMAGE_KIND_TGA, 24, false, false},
    {"t32.tga", "src_alpha.png t32.tga", IMAGE_KIND_TGA, 32, true, false},
    /* The same file with its descriptor set to each other pixel order. */
    {"ttop.tga", "src.png -type TrueColor ttop.tga && " PATCH_BYTE("ttop.tga", 17, "\\x20"),
     IMAGE_KIND_TGA, 24, false, false},
    {"tright.tga", "src.png -type TrueColor tright.tga && " PATCH_BYTE("tright.tga", 17, "\\x10"),
     IMAGE_KIND_TGA, 24, false, false},
    {"ttopright.tga",
     "src.png -type TrueColor ttopright.tga && " PATCH_BYTE("ttopright.tga", 17, "\\x30"),
     IMAGE_KIND_TGA, 24, false, false},
    {"trle.tga", "src.png -type TrueColor -compress RLE trle.tga", IMAGE_KIND_TGA, 24, false,
     false},
    {"tpal.tga", "src.png -colors 200 -type Palette tpal.tga", IMAGE_KIND_TGA, 24, false, false},
    {"tpalrle.tga", "src.png -colors 200 -type Palette -compress RLE tpalrle.tga", IMAGE_KIND_TGA,
     24, false, 0},
    {"d32.dds", "src_alpha.png -define dds:compression=none d32.dds", IMAGE_KIND_DDS, 32, true,
     false},
};

TEST_CASE("every variant decodes to the pixels ImageMagick reads from the same file") {
  for (const MagickCase &c : sCases) {
    // doctest runs the whole test case again for each subcase and enters one per pass, so a
    // failing variant does not hide the others. The source images survive these passes because
    // sFolder is static.
    SUBCASE(c.file) {
      std::string folder = Magick(c.args);
      std::string path = folder + "/" + c.file;
      GraphImage im;
      int kind = -1;
      // A failed decode ends this subcase here, as the checks below read the image.
      REQUIRE(DecodeBytes(ReadFileBytes(path), &im, nullptr, &kind) == 0);
      CHECK(kind == c.kind);
      CHECK(im.Format.ColorBitDepth == c.depth);
      CHECK(im.Width == 13);
      CHECK(im.Height == 7);
      CHECK(CompareWithMagick(im, MagickRgba(path), c.alpha, c.stripped) == 0);
      ReleaseGraphImage(&im);
    }
  }
}

/* ---- the zemlo-image tool ---------------------------------------------- */

static std::string ToolInfo(const std::string &path) {
  FILE *out = tmpfile();
  // The same temporary file serves as both streams, so the text is caught whichever one the tool
  // writes to.
  int r = ImageToolInfo(path.c_str(), out, out);
  // Reading must start from the beginning, not from where the tool stopped writing.
  rewind(out);
  char line[256] = {};
  // With no output at all the result is just the code and a space.
  if (!fgets(line, sizeof(line), out)) line[0] = 0;
  fclose(out);
  return std::to_string(r) + " " + line;
}

TEST_CASE("zemlo-image info names the format, size and layout, or fails in one line") {
  std::string folder =
      Magick("src_alpha.png -define png:color-type=6 -define png:bit-depth=8 i.png");
  Magick("src.png -colors 200 -type Palette BMP3:i.bmp");
  CHECK(ToolInfo(folder + "/i.png") ==
        "0 PNG 13x7 32-bit R 00FF0000 G 0000FF00 B 000000FF A FF000000\n");
  CHECK(ToolInfo(folder + "/i.bmp") == "0 BMP 13x7 8-bit palette\n");
  // Nothing creates this name, so it exercises the unreadable file message, as opposed to the
  // unknown format one below.
  CHECK(ToolInfo(folder + "/src.png.missing") ==
        "-1 zemlo-image: " + folder + "/src.png.missing: cannot read the file\n");
  // The text starts with the BMP signature, so the first two bytes alone must not be enough for
  // acceptance.
  WriteFileBytes(folder + "/junk.bmp", "BMnot really a bitmap");
  CHECK(ToolInfo(folder + "/junk.bmp") ==
        "-1 zemlo-image: " + folder + "/junk.bmp: not an image format the engine decodes\n");
}

TEST_CASE("zemlo-image convert takes alpha from the companion's red channel") {
  std::string folder = Magick("src.png -type TrueColor BMP3:c.bmp");
  // The tool is given only the path of c.bmp, so it has to find this companion by its _a suffix.
  // The gradient runs from white at the top to black at the bottom, so flipped rows would show up
  // in alpha.
  Magick("-size 13x7 gradient:white-black -type TrueColor BMP3:c_a.bmp");
  Magick("src.png -quality 95 n.jpg");
  std::string out = folder + "/c_out.png";
  REQUIRE(ImageToolConvert((folder + "/c.bmp").c_str(), out.c_str(), stderr) == 0);
  std::vector<unsigned char> got = MagickRgba(out), color = MagickRgba(folder + "/c.bmp"),
                             alpha = MagickRgba(folder + "/c_a.bmp");
  // Guards the loop, which uses offsets from got to index color.
  REQUIRE(got.size() == color.size());
  int bad = 0;
  for (size_t i = 0; i < got.size(); i += 8)
    for (int c = 0; c < 4; c++) {
      /* 16-bit readings of 8-bit data: compare the high bytes */
      unsigned want = c < 3 ? color[i + 2 * c + 1] : alpha[i + 1];
      if (got[i + 2 * c + 1] != want) bad++;
    }
  CHECK(bad == 0);

  /* without a companion every pixel is opaque */
  std::string outJpeg = folder + "/n_out.png";
  REQUIRE(ImageToolConvert((folder + "/n.jpg").c_str(), outJpeg.c_str(), stderr) == 0);
  got = MagickRgba(outJpeg);
  // Byte 7 of each pixel is the high byte of its alpha.
  for (size_t i = 0; i < got.size(); i += 8) CHECK(got[i + 7] == 0xFF);
}
