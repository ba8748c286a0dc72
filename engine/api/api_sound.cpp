/*
 * api_sound.cpp - public sound status, volume and deletion.
 */
#include "../core/apilock.h"
#include "../sound/sound.h"
#include "api.h"
#include "zemlo.h"

int CheckSoundPlaying(int soundHandle) {
  EnterApiLock();
  int r = Api_EngineRunning() ? IsSoundHandlePlaying(soundHandle) : -1;
  return Api_Leave(r, __func__);
}

int SetSoundVolume(int soundHandle, int volume) {
  EnterApiLock();
  int r = Api_EngineRunning() ? SetSoundHandleVolume(soundHandle, volume) : -1;
  return Api_Leave(r, __func__);
}

int DeleteSound(int soundHandle) {
  EnterApiLock();
  int r = -1;
  /* PlaySoundFromFile keeps its last sound to itself. */
  if (Api_EngineRunning() && soundHandle != Sound.FileSoundHandle)
    r = DeleteSoundHandle(soundHandle);
  return Api_Leave(r, __func__);
}
