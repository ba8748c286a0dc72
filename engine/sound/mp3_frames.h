/*
 * mp3_frames.h - MPEG audio frame headers and the frame scan that finds
 * where the audio of an MP3 file starts and ends.
 */
#ifndef ZEMLO_SOUND_MP3_FRAMES_H
#define ZEMLO_SOUND_MP3_FRAMES_H

#include <stdint.h>

#include "../file/byte_source.h"

struct Mp3FrameInfo {
  int32_t mpeg1;   /* 1 MPEG-1, 0 MPEG-2 (half rates) */
  int32_t layer;   /* 1, 2 or 3 */
  int32_t bitrate; /* bit/s */
  int32_t sampleRate;
  int32_t padding;
  int32_t channels;
  int32_t frameLength; /* bytes, header included */
  int32_t samplesPerFrame;
};

/* Decodes a 4-byte frame header; 0, or -1 for anything invalid (reserved
 * layer, bitrate or rate index, free-format bitrate). */
int Mp3_DecodeHeader(const unsigned char header[4], Mp3FrameInfo *out);

struct Mp3Stream {
  Mp3FrameInfo first;
  int32_t audioStart, audioSize;
  int32_t totalSamples;
  int32_t cutShort; /* the last frame runs past the end of the audio */
};

/* Skips the ID3 tags and walks the frames of a source; 0, or -1 when the
 * source holds no decodable frame. The source position is left anywhere. */
int Mp3_ScanStream(const ByteSource *source, Mp3Stream *out);

#endif
