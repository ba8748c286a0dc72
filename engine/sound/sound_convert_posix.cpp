/*
 * sound_convert_posix.cpp - no system converter in the native build.
 */
#include "sound_convert.h"

// Refuses at the first step: SndConv_SuggestPcm returns -1, so Snd_StartConversion gives up before
// it opens a converter, and Reader_ConvertedWav and Reader_Mp3 decline the data.
int32_t SndConv_MaxFormatSize(void) { return 30; }
int SndConv_SuggestPcm(const void *, WaveFormat *) { return -1; }
SoundConverter *SndConv_Open(const void *, const WaveFormat *) { return nullptr; }
int32_t SndConv_OutputSize(SoundConverter *, int32_t) { return -1; }
int SndConv_Convert(SoundConverter *, const unsigned char *, int32_t, unsigned char *, int32_t,
                    int32_t *, int32_t *) {
  return -1;
}
void SndConv_Close(SoundConverter *) {}
