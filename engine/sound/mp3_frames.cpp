/*
 * mp3_frames.cpp - MPEG audio frame headers (ISO/IEC 11172-3 and the half
 * rates of 13818-3) and the scan over an MP3 file between its ID3 tags.
 */
#include "mp3_frames.h"

#include <string.h>

/* kbit/s by [mpeg1][layer - 1][index]; index 0 is free format, 15 invalid. */
static const uint16_t kBitrates[2][3][15] = {
    {/* MPEG-2 */
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    {/* MPEG-1 */
     {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
};
static const int32_t kSampleRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};

int Mp3_DecodeHeader(const unsigned char h[4], Mp3FrameInfo *out) {
  // Twelve set bits are required, so the next bit alone tells MPEG-1 from MPEG-2. MPEG-2.5
  // headers, which clear the twelfth bit, are refused.
  if (h[0] != 0xFF || (h[1] & 0xF0) != 0xF0) return -1;
  int mpeg1 = (h[1] >> 3) & 1;
  int layerBits = (h[1] >> 1) & 3;
  int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3;
  // These refusals also keep the table lookups below in range: 15 bitrate columns, 3 sample rates
  // and layers 1 to 3.
  if (layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return -1;
  Mp3FrameInfo f;
  f.mpeg1 = mpeg1;
  // The layer bits count backwards: 3 is layer 1, 1 is layer 3.
  f.layer = 4 - layerBits;
  f.bitrate = kBitrates[mpeg1][f.layer - 1][bitrateIndex] * 1000;
  f.sampleRate = kSampleRates[mpeg1][rateIndex];
  f.padding = (h[2] >> 1) & 1;
  f.channels = (h[3] >> 6) == 3 ? 1 : 2;
  if (f.layer == 1) {
    // Layer 1 is measured in 4-byte slots, so the division must truncate before the
    // multiplication: 384000 bit/s at 44100 Hz gives 104 slots, 416 bytes, or 420 with padding.
    f.frameLength = 4 * (12 * f.bitrate / f.sampleRate + f.padding);
    f.samplesPerFrame = 384;
  } else if (f.layer == 3 && !mpeg1) {
    f.frameLength = 72 * f.bitrate / f.sampleRate + f.padding;
    f.samplesPerFrame = 576;
  } else {
    // 128000 bit/s at 44100 Hz gives 417 bytes, 418 with padding.
    f.frameLength = 144 * f.bitrate / f.sampleRate + f.padding;
    f.samplesPerFrame = 1152;
  }
  *out = f;
  return 0;
}

/* All n bytes or -1 (n one-byte elements: a source counts a cut last
 * element as whole). */
static int Mp3_Read(const ByteSource *s, void *to, int32_t n) {
  return s->ops->Read(to, 1, n, s->handle) == n ? 0 : -1;
}

enum { ID3V1_SIZE = 128, ID3V2_HEADER = 10 };

int Mp3_ScanStream(const ByteSource *s, Mp3Stream *out) {
  const ByteSourceOps *ops = s->ops;
  ops->Seek(s->handle, 0, 2);
  int32_t size = ops->Tell(s->handle);
  ops->Seek(s->handle, 0, 0);
  // Keeps the later seek to the last 128 bytes from going before the start.
  if (size <= ID3V1_SIZE) return -1;

  /* ID3 version 2 tag: sizes carry 7 bits a byte. */
  int64_t start = 0;
  unsigned char tag[ID3V2_HEADER];
  if (Mp3_Read(s, tag, 3) == 0 && memcmp(tag, "ID3", 3) == 0 && Mp3_Read(s, tag + 3, 7) == 0) {
    // Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257.
    int64_t body = (int64_t)(tag[6] & 0x7F) << 21 | (tag[7] & 0x7F) << 14 | (tag[8] & 0x7F) << 7 |
                   (tag[9] & 0x7F);
    start = ID3V2_HEADER + body;
    // The tag's size field leaves out the footer, which is as long as the header.
    if (tag[3] == 4 && (tag[5] & 0x10)) start += ID3V2_HEADER; /* footer */
  }

  /* ID3 version 1 tag: the last 128 bytes. */
  int64_t end = size;
  ops->Seek(s->handle, size - ID3V1_SIZE, 0);
  if (Mp3_Read(s, tag, 3) == 0 && memcmp(tag, "TAG", 3) == 0) end = size - ID3V1_SIZE;
  if (start >= end) return -1;

  int found = 0;
  out->cutShort = 0;
  int64_t position = start, lastEnd = start;
  int32_t totalSamples = 0;
  ops->Seek(s->handle, (int32_t)position, 0);
  unsigned char h[4];
  while (position < end && Mp3_Read(s, h, 1) == 0) {
    // position follows the source by hand, except for the last two header bytes, which are read
    // without being counted.
    position++;
    if (h[0] != 0xFF) continue;
    if (Mp3_Read(s, h + 1, 1) != 0) break;
    position++;
    if ((h[1] & 0xF0) != 0xF0) {
      /* Not a header; the second byte may itself start one. */
      ops->Seek(s->handle, (int32_t)--position, 0);
      continue;
    }
    if (Mp3_Read(s, h + 2, 2) != 0) break;
    Mp3FrameInfo f;
    if (Mp3_DecodeHeader(h, &f) != 0) return -1;
    // Only the two sync bytes have been counted in position here, though four were read.
    int64_t frameStart = position - 2;
    if (!found) {
      out->first = f;
      out->audioStart = (int32_t)frameStart;
      found = 1;
    }
    totalSamples += f.samplesPerFrame;
    int64_t frameEnd = frameStart + f.frameLength;
    lastEnd = frameEnd;
    // A frame ending exactly at the end is whole. One running past it still counts its samples,
    // but the audio size stops at the end.
    if (frameEnd >= end) {
      out->cutShort = frameEnd > end;
      lastEnd = end;
      break;
    }
    // Jumping over the frame body keeps sync-like bytes in the audio data from being taken for
    // headers.
    position = frameEnd;
    ops->Seek(s->handle, (int32_t)position, 0);
  }
  if (!found) return -1;
  // Bytes skipped between frames are included, those after the last frame are not.
  out->audioSize = (int32_t)(lastEnd - out->audioStart);
  out->totalSamples = totalSamples;
  return 0;
}
