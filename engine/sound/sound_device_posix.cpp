/*
 * sound_device_posix.cpp - the native build has no sound output: the device
 * never starts, so every sound operation answers -1 as it does on a Windows
 * machine without a sound device.
 */
#include "../core/log.h"
#include "sound_device.h"

int SndDev_Start(void) {
  WriteLog("DirectSound の初期化を行います\n");
  WriteLog("DirectSound インターフェースの取得を行います....  ");
  return WriteLog("DirectSoundインターフェースの作成に失敗しました\n");
}
void SndDev_End(void) {}
int SndDev_Present(void) { return 0; }
SoundBuffer *SndDev_CreateBuffer(const WaveFormat *, int32_t) { return nullptr; }
int SndDev_MakesBuffers(void) { return 0; }
SoundBuffer *SndDev_DuplicateBuffer(SoundBuffer *) { return nullptr; }
int SndDev_FillBuffer(SoundBuffer *, const void *, int32_t) { return -1; }
void SndDev_ReleaseBuffer(SoundBuffer *) {}
int SndDev_IsPlaying(SoundBuffer *) { return -1; }
int SndDev_Play(SoundBuffer *, int) { return -1; }
int SndDev_Stop(SoundBuffer *) { return -1; }
int32_t SndDev_GetPlayCursor(SoundBuffer *) { return 0; }
int SndDev_SetPosition(SoundBuffer *, int32_t) { return -1; }
int SndDev_SetVolume(SoundBuffer *, int32_t) { return -1; }
SoundBuffer *SndDev_CreateStreamBuffer(const WaveFormat *, int32_t) { return nullptr; }
int SndDev_Lock(SoundBuffer *, int32_t, int32_t, void **, int32_t *, void **, int32_t *) {
  return -1;
}
int SndDev_Unlock(SoundBuffer *, void *, int32_t, void *, int32_t) { return -1; }
