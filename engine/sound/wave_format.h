/*
 * wave_format.h - the 18-byte sound format record (laid out like the
 * system's WAVEFORMATEX) and the RIFF helpers the sound readers share.
 */
#ifndef ZEMLO_SOUND_WAVE_FORMAT_H
#define ZEMLO_SOUND_WAVE_FORMAT_H

#include <stdint.h>

#pragma pack(push, 1)
struct WaveFormat {
  uint16_t wFormatTag;
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
  uint16_t cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18, "WaveFormat is the 18-byte system record");

enum { WAVE_FORMAT_TAG_PCM = 1, WAVE_FORMAT_TAG_MPEGLAYER3 = 0x55 };

static inline uint32_t Snd_ReadU32(const unsigned char *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

#endif
