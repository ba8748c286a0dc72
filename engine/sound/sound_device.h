/*
 * sound_device.h - the sound output device as playback uses it: whole-sound
 * static buffers that can be duplicated, played, stopped and positioned,
 * and streaming buffers that play round and round while music is written
 * into them ahead of the play cursor.
 * DirectSound on Win32; the native build has no device.
 */
#ifndef ZEMLO_SOUND_SOUND_DEVICE_H
#define ZEMLO_SOUND_SOUND_DEVICE_H

#include <stdint.h>

#include "wave_format.h"

struct SoundBuffer;

/* Creates the device, primary and silent buffers and logs the device's
 * capabilities; 0, or -1 (with its log line) when there is no device. */
int SndDev_Start(void);
void SndDev_End(void);
int SndDev_Present(void);

/* A static buffer for a whole sound, or null. */
SoundBuffer *SndDev_CreateBuffer(const WaveFormat *format, int32_t bytes);
/* 1 when the device makes a small buffer of a format every device plays
 * (16-bit stereo at 44.1 kHz), 0 when it makes none: tells a sound the
 * device refuses from a device that can play nothing. */
int SndDev_MakesBuffers(void);
/* A buffer that plays the same memory, or null. */
SoundBuffer *SndDev_DuplicateBuffer(SoundBuffer *original);
/* Copies the PCM into the buffer; 0, -1 when locking failed, -2 unlocking. */
int SndDev_FillBuffer(SoundBuffer *b, const void *pcm, int32_t bytes);
void SndDev_ReleaseBuffer(SoundBuffer *b);
/* 1 playing, 0 stopped, -1 when the status cannot be read. */
int SndDev_IsPlaying(SoundBuffer *b);
int SndDev_Play(SoundBuffer *b, int looping);
int SndDev_Stop(SoundBuffer *b);
int32_t SndDev_GetPlayCursor(SoundBuffer *b);
int SndDev_SetPosition(SoundBuffer *b, int32_t position);
/* Attenuation in hundredths of a decibel, -10000 (silent) to 0; 0 or -1. */
int SndDev_SetVolume(SoundBuffer *b, int32_t hundredthsDb);

/* A streaming buffer of `bytes` (not static, so the device mixes from it as
 * it is rewritten), or null. */
SoundBuffer *SndDev_CreateStreamBuffer(const WaveFormat *format, int32_t bytes);
/* Locks `bytes` from `offset`, wrapping at the buffer's end: the first
 * region, and the second one (null, 0 without a wrap). 0 or -1. */
int SndDev_Lock(SoundBuffer *b, int32_t offset, int32_t bytes, void **first, int32_t *firstBytes,
                void **second, int32_t *secondBytes);
int SndDev_Unlock(SoundBuffer *b, void *first, int32_t firstBytes, void *second,
                  int32_t secondBytes);

#endif
