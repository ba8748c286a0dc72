/*
 * api_sound.cpp - public sound handles: loading, playing, status, volume
 * and deletion.
 *
 * Loading and playing work without a sound device (they answer -1), so they
 * do not ask whether the engine runs: the sound layer knows whether it has
 * a device.
 */
#include "../core/apilock.h"
#include "../sound/sound.h"
#include "api.h"
#include "zemlo.h"

int LoadSoundFile(const char *path, int bufferCount, int) {
  EnterApiLock();
  int r = path ? Snd_LoadFile(path, bufferCount) : -1;
  LeaveApiLock();
  return r;
}

int LoadSoundFromMemory(const void *fileImage, int size, int) {
  EnterApiLock();
  int r = Api_BytesOk(fileImage, size) ? CreateSoundFromImage(fileImage, size, 1) : -1;
  LeaveApiLock();
  return r;
}

int PlaySoundHandle(int soundHandle, int playType, int fromTop) {
  EnterApiLock();
  int r = Snd_Play(soundHandle, playType, fromTop);
  LeaveApiLock();
  return r;
}

int StopSoundHandle(int soundHandle) {
  EnterApiLock();
  int r = Snd_Stop(soundHandle);
  LeaveApiLock();
  return r;
}

int PlaySoundFromFile(const char *path, int playType) {
  EnterApiLock();
  int r = path ? Snd_PlayFile(path, playType) : -1;
  LeaveApiLock();
  return r;
}

int CheckSoundPlaying(int soundHandle) {
  EnterApiLock();
  int r = Api_EngineRunning() ? IsSoundHandlePlaying(soundHandle) : -1;
  LeaveApiLock();
  return r;
}

int SetSoundVolume(int soundHandle, int volume) {
  EnterApiLock();
  int r = Api_EngineRunning() ? SetSoundHandleVolume(soundHandle, volume) : -1;
  LeaveApiLock();
  return r;
}

int DeleteSound(int soundHandle) {
  EnterApiLock();
  int r = -1;
  /* PlaySoundFromFile keeps its last sound to itself. */
  if (Api_EngineRunning() && soundHandle != Sound.FileSoundHandle)
    r = DeleteSoundHandle(soundHandle);
  LeaveApiLock();
  return r;
}
