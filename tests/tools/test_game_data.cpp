/*
 * test_game_data.cpp - the game's generated data files: the same bytes on
 * every run, every file readable by the engine's own decoders, and the
 * images lined up with the places the game clicks and draws.
 */
#include <doctest/doctest.h>

#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "../file/file_test_support.h"
#include "core/memory.h"
#include "game_data.h"
#include "graphics/image.h"
#include "layout.h"
#include "lzs.h"
#include "sound/sound_decoder.h"

namespace {

// The result starts at -1, so a sound that cannot even be opened reads as a failed decode.
struct Pcm {
  int result = -1;
  WaveFormat format = {};
  int32_t bytes = 0;
};

// Decodes a whole sound held in memory and keeps only its result, format and length in bytes. The
// decoder reads through the memory source, so it is closed before the source is.
Pcm DecodeSound(const unsigned char *image, size_t size) {
  Pcm out;
  MemorySource *m = OpenMemorySource(image, (int32_t)size);
  ByteSource source = {GetMemoryByteSourceOps(), m};
  SoundDecoder d;
  if (OpenSoundDecoder(&source, &d) == 0) {
    unsigned char *block = nullptr;
    out.result = DecodeAllToPcm(&d, &out.format, &block, &out.bytes);
    TrackedFree(block);
    CloseSoundDecoder(&d);
  }
  CloseMemorySource(m);
  return out;
}

/* Red, green, blue of one pixel of a decoded 24- or 32-bit image. */
void PixelAt(const GraphImage &im, int x, int y, int rgb[3]) {
  // Rows are found by Pitch rather than by width times pixel size, since a row may be padded.
  const unsigned char *p =
      (const unsigned char *)im.Pixels + (size_t)y * im.Pitch + (size_t)x * im.Format.BytesPerPixel;
  uint32_t v = 0;
  // Joins the bytes lowest first, so the same masks serve 24- and 32-bit pixels: bytes 10 20 30
  // (hex) become 0x302010 before the masks pick out the colours.
  for (int i = 0; i < im.Format.BytesPerPixel; i++) v |= (uint32_t)p[i] << (8 * i);
  rgb[0] = (int)((v & im.Format.RedBitmask) >> im.Format.RedShift);
  rgb[1] = (int)((v & im.Format.GreenBitmask) >> im.Format.GreenShift);
  rgb[2] = (int)((v & im.Format.BlueBitmask) >> im.Format.BlueShift);
}

// Black stands for transparent here: all three colours must be 0, and an alpha channel is not
// looked at.
bool Transparent(const GraphImage &im, int x, int y) {
  int c[3];
  PixelAt(im, x, y, c);
  return c[0] == 0 && c[1] == 0 && c[2] == 0;
}

}  // namespace

TEST_CASE("the data files are the same bytes on every run and written where the game reads") {
  // Two builds in one process must agree in order, names and bytes, so neither state left by the
  // first nor unset memory may reach the output.
  std::vector<NamedFile> first = MakeGameData(), second = MakeGameData();
  REQUIRE(first.size() == second.size());
  for (size_t i = 0; i < first.size(); i++) {
    CHECK(first[i].name == second[i].name);
    CHECK_MESSAGE(first[i].bytes == second[i].bytes, first[i].name);
  }

  FileLayerFixture fx("game-data");
  std::string error;
  REQUIRE(WriteGameData(fx.folder, &error) == 0);
  const char *const kExpected[] = {
      "DATA/back.png",   "DATA/table.bmp",     "DATA/botan.bmp",          "DATA/waku.bmp",
      "DATA/maru.bmp",   "DATA/batu.bmp",      "DATA/pimoraku-taitl.png", "DATA/start1.png",
      "DATA/start2.png", "DATA/end1.png",      "DATA/end2.png",           "DATA/chime2.wav",
      "MUSIC/botan.wav", "MUSIC/BFI00002.lzs", "MUSIC/Z02BFI0008.lzs",    "MUSIC/AYK00005.lzs"};
  // The count and the search by name work together: the count rules out extra files, and the loop
  // below finds each expected one.
  CHECK(first.size() == sizeof(kExpected) / sizeof(kExpected[0]));
  for (const char *name : kExpected) {
    std::string bytes = ReadFileBytes(fx.Path(name));
    // Stays false when the generated set has no file of this name, so a missing file fails the
    // check just as differing bytes do.
    bool same = false;
    for (const NamedFile &f : first)
      if (f.name == name) same = bytes == std::string(f.bytes.begin(), f.bytes.end());
    CHECK_MESSAGE(same, name);
  }

  // back.png is a file by now, so no folder can be made under that path; the writer must return -1
  // and say why.
  CHECK(WriteGameData(fx.Path("DATA/back.png/below"), &error) == -1);
  CHECK(!error.empty());
}

TEST_CASE("every image decodes with the engine's decoders at the size the game draws it") {
  FileLayerFixture fx("game-images");
  std::string error;
  REQUIRE(WriteGameData(fx.folder, &error) == 0);
  struct Size {
    const char *name;
    int width, height;
  };
  // These names reach the engine with backslashes, while the generated names use forward slashes.
  const Size kSizes[] = {
      {"DATA\\back.png", SCREEN_W, SCREEN_H},   {"DATA\\table.bmp", SCREEN_W, SCREEN_H},
      {"DATA\\waku.bmp", SCREEN_W, SCREEN_H},   {"DATA\\pimoraku-taitl.png", SCREEN_W, SCREEN_H},
      {"DATA\\maru.bmp", MARK_SIZE, MARK_SIZE}, {"DATA\\batu.bmp", MARK_SIZE, MARK_SIZE},
      {"DATA\\botan.bmp", BUTTON_W, BUTTON_H},  {"DATA\\start1.png", SCREEN_W, 33},
      {"DATA\\start2.png", SCREEN_W, 33},       {"DATA\\end1.png", SCREEN_W, 34},
      {"DATA\\end2.png", SCREEN_W, 34}};
  for (const Size &s : kSizes) {
    GraphImage im;
    REQUIRE_MESSAGE(LoadGraphImageFile(s.name, &im) == 0, s.name);
    CHECK_MESSAGE(im.Width == s.width, s.name);
    CHECK_MESSAGE(im.Height == s.height, s.name);
    ReleaseGraphImage(&im);
  }
}

TEST_CASE("the images line up with the board's click boxes and the title's choices") {
  FileLayerFixture fx("game-layout");
  std::string error;
  REQUIRE(WriteGameData(fx.folder, &error) == 0);
  // Holds the decoded images for the whole case; im[name] makes the entry that the loader fills,
  // and the loop at the end releases them.
  std::map<std::string, GraphImage> im;
  for (const char *name : {"table.bmp", "maru.bmp", "batu.bmp", "waku.bmp", "end1.png", "end2.png",
                           "start1.png", "start2.png"}) {
    REQUIRE(LoadGraphImageFile((std::string("DATA\\") + name).c_str(), &im[name]) == 0);
  }
  /* Board: paper inside every click box, grid ink in the middle of the gaps
   * between them, transparent outside. */
  const int kBoxX[3][2] = {{CELL_COL1_LEFT, CELL_COL1_RIGHT},
                           {CELL_COL2_LEFT, CELL_COL2_RIGHT},
                           {CELL_COL3_LEFT, CELL_COL3_RIGHT}};
  const int kBoxY[3][2] = {{CELL_ROW1_TOP, CELL_ROW1_BOTTOM},
                           {CELL_ROW2_TOP, CELL_ROW2_BOTTOM},
                           {CELL_ROW3_TOP, CELL_ROW3_BOTTOM}};
  int c[3];
  for (int row = 0; row < 3; row++)
    for (int col = 0; col < 3; col++) {
      for (int corner = 0; corner < 4; corner++) {
        // Bit 0 of corner picks left or right and bit 1 top or bottom, each moved 2 pixels inward:
        // corner 1 is right - 2, top + 2, and corner 2 is left + 2, bottom - 2.
        int x = kBoxX[col][corner & 1] + ((corner & 1) ? -2 : 2);
        int y = kBoxY[row][corner >> 1] + ((corner >> 1) ? -2 : 2);
        PixelAt(im["table.bmp"], x, y, c);
        // Paper must sum above 600 of 765 and ink below 480, so a middling shade passes as
        // neither.
        CHECK_MESSAGE(c[0] + c[1] + c[2] > 3 * 200, "paper at " << x << "," << y);
      }
    }
  // midX lies in the first column and midY in the second row, so each grid line is sampled beside
  // a box and not where two lines cross.
  const int midX = (kBoxX[0][0] + kBoxX[0][1]) / 2, midY = (kBoxY[1][0] + kBoxY[1][1]) / 2;
  for (int gap = 0; gap < 2; gap++) {
    // The middle is rounded down, so it is tested together with the next pixel: box edges at 89
    // and 92 give 90, and columns 90 and 91 must both be ink.
    int gx = (kBoxX[gap][1] + kBoxX[gap + 1][0]) / 2, gy = (kBoxY[gap][1] + kBoxY[gap + 1][0]) / 2;
    for (int x : {gx, gx + 1}) {
      PixelAt(im["table.bmp"], x, midY, c);
      CHECK_MESSAGE(c[0] + c[1] + c[2] < 3 * 160, "grid ink at " << x << "," << midY);
    }
    for (int y : {gy, gy + 1}) {
      PixelAt(im["table.bmp"], midX, y, c);
      CHECK_MESSAGE(c[0] + c[1] + c[2] < 3 * 160, "grid ink at " << midX << "," << y);
    }
  }
  CHECK(Transparent(im["table.bmp"], 10, midY));
  CHECK(Transparent(im["table.bmp"], 245, midY));

  /* Marks: opaque on their stroke, transparent in the corners; the circle
   * is open in the middle, the cross is not. */
  CHECK(!Transparent(im["maru.bmp"], 23, 8));
  CHECK(Transparent(im["maru.bmp"], 23, 23));
  CHECK(!Transparent(im["batu.bmp"], 23, 23));
  for (const char *m : {"maru.bmp", "batu.bmp"}) {
    CHECK(Transparent(im[m], 0, 0));
    CHECK(Transparent(im[m], 45, 45));
  }

  /* Frame: border and text box, the board visible through the whole
   * middle. The text box is opaque inside its light border, and dark
   * wherever the text lines reach, so no mark shows through a quip. */
  CHECK(!Transparent(im["waku.bmp"], 2, 80));
  CHECK(Transparent(im["waku.bmp"], 128, 100));
  int seeThrough = 0, lighter = 0;
  // Each see-through pixel adds 1, over 39 rows of 235 columns; the total is checked once after
  // the loops instead of making 9165 checks.
  for (int y = 12; y <= 50; y++)
    for (int x = 11; x <= 245; x++) seeThrough += Transparent(im["waku.bmp"], x, y);
  // The second line is taken to be as tall as the step between the lines: lines at rows 10 and 22
  // would end at 34, and the loop stops before that row.
  const int textBottom = TEXT_LINE2_Y + (TEXT_LINE2_Y - TEXT_LINE1_Y);
  for (int y = TEXT_LINE1_Y; y < textBottom; y++)
    for (int x = TEXT_LEFT; x < SCREEN_W - TEXT_LEFT; x++) {
      PixelAt(im["waku.bmp"], x, y, c);
      lighter += c[0] + c[1] + c[2] > 3 * 100; /* would mingle with the white text */
    }
  CHECK(seeThrough == 0);
  CHECK(lighter == 0);

  /* Start and End: in the image drawn at its row, the button covers exactly
   * its box on the screen: opaque just inside every edge, transparent just
   * outside. */
  struct Choice {
    const char *name;
    int imageY, top, bottom;
  };
  // Both pictures of a button are held to the same box, so showing one in place of the other does
  // not shift it on the screen.
  const Choice kChoices[] = {
      {"start1.png", TITLE_START_IMAGE_Y, TITLE_START_TOP, TITLE_START_BOTTOM},
      {"start2.png", TITLE_START_IMAGE_Y, TITLE_START_TOP, TITLE_START_BOTTOM},
      {"end1.png", TITLE_END_IMAGE_Y, TITLE_END_TOP, TITLE_END_BOTTOM},
      {"end2.png", TITLE_END_IMAGE_Y, TITLE_END_TOP, TITLE_END_BOTTOM}};
  for (const Choice &ch : kChoices) {
    CAPTURE(ch.name);
    const GraphImage &e = im[ch.name];
    int left = TITLE_BUTTON_LEFT, right = TITLE_BUTTON_RIGHT;
    // The boxes are given in screen rows; subtracting the row where the image is drawn gives image
    // rows. A box top at 105 in an image drawn at 100 is row 5. Columns need no such step.
    int top = ch.top - ch.imageY, bottom = ch.bottom - ch.imageY; /* rows in the image */
    int mx = (left + right) / 2, my = (top + bottom) / 2;
    // Opaque at left + 2 and transparent at left - 3 puts the button's first column between left -
    // 2 and left + 2. The rows are held more tightly: opaque at top + 1, transparent at top - 2.
    CHECK(!Transparent(e, left + 2, my));
    CHECK(!Transparent(e, right - 2, my));
    CHECK(!Transparent(e, mx, top + 1));
    CHECK(!Transparent(e, mx, bottom - 1));
    CHECK(Transparent(e, left - 3, my));
    CHECK(Transparent(e, right + 3, my));
    CHECK(Transparent(e, mx, top - 2));
    // The row below the button must exist in the image, or the next check would read past the last
    // row; hence REQUIRE, which stops the case.
    REQUIRE(bottom + 1 < (int)e.Height);
    CHECK(Transparent(e, mx, bottom + 1));
  }
  for (auto &kv : im) ReleaseGraphImage(&kv.second);
}

TEST_CASE("every sound decodes, and the music expands to Ogg Vorbis the decoder takes") {
  std::vector<NamedFile> files = MakeGameData();
  int sounds = 0;
  for (const NamedFile &f : files) {
    const std::string &n = f.name;
    // The length is tested first because n.size() - 4 is unsigned and would wrap round for a
    // shorter name.
    bool wav = n.size() > 4 && n.compare(n.size() - 4, 4, ".wav") == 0;
    bool lzs = n.size() > 4 && n.compare(n.size() - 4, 4, ".lzs") == 0;
    if (!wav && !lzs) continue;
    sounds++;
    std::vector<unsigned char> image = f.bytes;
    // Music is expanded in memory first and then takes the same path as the plain sounds. The
    // header gives the size of the buffer, so it has to be read before ExpandLzs runs.
    if (lzs) {
      LzsHeader h;
      REQUIRE(ReadLzsHeader(f.bytes.data(), f.bytes.size(), &h) == 0);
      CHECK(h.fileSize == f.bytes.size());
      image.assign(h.expandedSize, 0);
      REQUIRE(ExpandLzs(f.bytes.data(), f.bytes.size(), image.data(), image.size()) == 0);
      // An Ogg stream begins with the page mark "OggS", so this tells a bad expansion from a
      // decoder failure.
      CHECK_MESSAGE(memcmp(image.data(), "OggS", 4) == 0, n);
    }
    Pcm pcm = DecodeSound(image.data(), image.size());
    REQUIRE_MESSAGE(pcm.result == 0, n);
    CHECK(pcm.format.nSamplesPerSec == GAME_SAMPLE_RATE);
    CHECK(pcm.format.wBitsPerSample == 16);
    // Length follows from the decoded format: 16-bit stereo at 22050 Hz is 88200 bytes a second,
    // so 882000 bytes last 10 seconds, which is just too short for music.
    double seconds = (double)pcm.bytes / pcm.format.nAvgBytesPerSec;
    if (lzs)
      CHECK_MESSAGE(seconds > 10, n << " lasts " << seconds << " s");
    else
      CHECK_MESSAGE((seconds > 0.05 && seconds < 1.5), n << " lasts " << seconds << " s");
  }
  // Two .wav and three .lzs files; without this count, a name with a changed ending would be
  // skipped unnoticed.
  CHECK(sounds == 5);
}
