/*
 * sound_convert.h - the system's sound format converter, as the sound
 * readers use it: suggest a PCM output for a compressed format, then
 * convert block by block. Win32 uses the audio compression manager; the
 * native build has no converter, so compressed WAV and MP3 are not read
 * there.
 */
#ifndef ZEMLO_SOUND_SOUND_CONVERT_H
#define ZEMLO_SOUND_SOUND_CONVERT_H

#include <stdint.h>

#include "wave_format.h"

struct SoundConverter;

/* Largest format block any installed converter uses (30 when unknown). */
int32_t SndConv_MaxFormatSize(void);
/* Fills *pcm with the PCM format the converter offers for the source
 * format; 0, or -1 when no converter takes it. */
int SndConv_SuggestPcm(const void *sourceFormat, WaveFormat *pcm);
SoundConverter *SndConv_Open(const void *sourceFormat, const WaveFormat *pcm);
/* Output bytes the converter expects for sourceBytes of input; -1 unknown. */
int32_t SndConv_OutputSize(SoundConverter *c, int32_t sourceBytes);
/* Converts one block; 0, or -1 on failure. */
int SndConv_Convert(SoundConverter *c, const unsigned char *source, int32_t sourceBytes,
                    unsigned char *destination, int32_t destinationBytes, int32_t *sourceUsed,
                    int32_t *destinationUsed);
void SndConv_Close(SoundConverter *c);

#endif
