/*
 * sound.h - sound handles, their records and playback, inside the engine.
 */
#ifndef ZEMLO_SOUND_SOUND_H
#define ZEMLO_SOUND_SOUND_H

#include <stdint.h>

#include "../core/handle_table.h"
#include "wave_format.h"

enum { SOUND_HANDLE_SLOTS = 4096, SOUND_MAX_BUFFERS = 10 };
enum { PLAY_TYPE_WAIT = 0, PLAY_TYPE_BACKGROUND = 1, PLAY_TYPE_LOOP = 3 };

struct SoundBuffer; /* a device buffer holding one whole sound */

struct SoundBufferSlot {
  int32_t Valid;
  SoundBuffer *Buffer;
};

struct SoundRecord {
  HandleRecordHead Head; /* the id part of the handle */
  SoundBufferSlot Buffers[SOUND_MAX_BUFFERS];
  WaveFormat PcmFormat;
  uint32_t PlayStartTime;
  int32_t PcmSize;
  unsigned char *PcmData;
  int32_t BufferCount;
  int32_t CurrentBuffer;
};

struct SoundState {
  HandleTable Handles;
  int32_t FileSoundHandle; /* last sound of PlaySoundFromFile, or -1 */
};

extern SoundState Sound;

int StartSound(void);
int EndSound(void);
int SoundDeviceReady(void);
int32_t AddSoundData(int32_t reserved);
int32_t CreateSoundFromImage(const void *image, int32_t size, int32_t bufferCount);
int DeleteSoundHandle(int32_t handle);
int DeleteAllSoundHandles(void);
int IsSoundHandlePlaying(int32_t handle);
/* A sound from a whole file (buffers for overlapping plays, at most
 * SOUND_MAX_BUFFERS); its handle, or -1. */
int32_t Snd_LoadFile(const char *path, int32_t bufferCount);
/* Plays the handle's next buffer (PLAY_TYPE_ of zemlo.h; the waiting type
 * serves the window until the end); fromTop 1 starts over a playing one. */
int Snd_Play(int32_t handle, int playType, int fromTop);
int Snd_Stop(int32_t handle);
/* Loads the file in place of the last one it played and plays it. */
int Snd_PlayFile(const char *path, int playType);
/* Volume 0 (silent) to 255 (as recorded) on every buffer of the handle;
 * 0, or -1 for an invalid handle, a volume outside 0-255 or a failed call. */
int SetSoundHandleVolume(int32_t handle, int32_t volume);
/* The attenuation in hundredths of a decibel for a volume 0-255: 0 for 255,
 * -10000 (silent) for 0, 20 log10(volume / 255) dB between. */
int32_t Snd_VolumeToHundredthsDb(int32_t volume);

#endif
