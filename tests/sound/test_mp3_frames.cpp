/*
 * Checks that Mp3_DecodeHeader turns four header bytes into the frame's properties and sizes, and
 * that it returns -1 for headers it cannot use.
 */
#include <doctest/doctest.h>

#include "sound/mp3_frames.h"

// For layers 2 and 3 the length is samples / 8 * bitrate / rate, cut to whole bytes, plus padding:
// 144 * 128000 / 44100 gives 417, or 418 when padded.
TEST_CASE("MPEG audio frame headers decode to the standard's sizes") {
  struct Case {
    unsigned char h[4];
    int mpeg1, layer, bitrate, rate, padding, channels, length, samples;
  } cases[] = {
      {{0xFF, 0xFB, 0x90, 0x44}, 1, 3, 128000, 44100, 0, 2, 417, 1152},
      {{0xFF, 0xFB, 0x92, 0xC4}, 1, 3, 128000, 44100, 1, 1, 418, 1152},
      {{0xFF, 0xFB, 0xE4, 0x00}, 1, 3, 320000, 48000, 0, 2, 960, 1152},
      {{0xFF, 0xF3, 0x84, 0xC0}, 0, 3, 64000, 24000, 0, 1, 192, 576},
      {{0xFF, 0xF3, 0x18, 0x00}, 0, 3, 8000, 16000, 0, 2, 36, 576},
      {{0xFF, 0xFD, 0x40, 0x00}, 1, 2, 64000, 44100, 0, 2, 208, 1152},
      {{0xFF, 0xFF, 0x48, 0x00}, 1, 1, 128000, 32000, 0, 2, 192, 384},
  };
  for (const Case &c : cases) {
    CAPTURE(c.length);
    Mp3FrameInfo f;
    REQUIRE(Mp3_DecodeHeader(c.h, &f) == 0);
    CHECK(f.mpeg1 == c.mpeg1);
    CHECK(f.layer == c.layer);
    CHECK(f.bitrate == c.bitrate);
    CHECK(f.sampleRate == c.rate);
    CHECK(f.padding == c.padding);
    CHECK(f.channels == c.channels);
    CHECK(f.frameLength == c.length);
    CHECK(f.samplesPerFrame == c.samples);
  }
  // Each entry differs from the valid FF FB 90 00 in one byte, so a wrongly accepted header points
  // to the check that failed.
  const unsigned char invalid[][4] = {
      {0xFF, 0xF9, 0x90, 0x00}, /* layer 0 */
      {0xFF, 0xFB, 0xF0, 0x00}, /* bitrate index 15 */
      {0xFF, 0xFB, 0x00, 0x00}, /* free format */
      {0xFF, 0xFB, 0x9C, 0x00}, /* rate index 3 */
      {0xFF, 0xEB, 0x90, 0x00}, /* no sync */
  };
  for (const auto &h : invalid) {
    Mp3FrameInfo f;
    CHECK(Mp3_DecodeHeader(h, &f) == -1);
  }
}
