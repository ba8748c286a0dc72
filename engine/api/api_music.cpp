/*
 * api_music.cpp - the public music functions: each takes the API lock,
 * refuses while the engine is not running, checks its arguments and calls
 * the music handles of the sound layer.
 */
#include "../core/apilock.h"
#include "../sound/music.h"
#include "../sound/sound.h"
#include "api.h"
#include "zemlo.h"

int LoadMusicFile(const char *path) {
  EnterApiLock();
  int r = Api_EngineRunning() && path ? LoadMusicFromFile(path) : -1;
  return Api_Leave(r, __func__);
}

int LoadMusicFromMemory(const void *fileImage, int size) {
  EnterApiLock();
  int r = Api_EngineRunning() && Api_BytesOk(fileImage, size) ? LoadMusicFromImage(fileImage, size)
                                                              : -1;
  return Api_Leave(r, __func__);
}

int PlayMusic(int musicHandle, int playType, int loopStart) {
  EnterApiLock();
  int r = Api_EngineRunning() ? PlayMusicHandle(musicHandle, playType, loopStart) : -1;
  return Api_Leave(r, __func__);
}

/* The calls that take a handle alone. */
static int Api_MusicCall(int (*call)(int32_t), int musicHandle, const char *name) {
  EnterApiLock();
  int r = Api_EngineRunning() ? call(musicHandle) : -1;
  return Api_Leave(r, name);
}

int StopMusic(int musicHandle) { return Api_MusicCall(StopMusicHandle, musicHandle, __func__); }
int PauseMusic(int musicHandle) { return Api_MusicCall(PauseMusicHandle, musicHandle, __func__); }
int ResumeMusic(int musicHandle) { return Api_MusicCall(ResumeMusicHandle, musicHandle, __func__); }
int GetMusicPosition(int musicHandle) {
  return Api_MusicCall(GetMusicHandlePosition, musicHandle, __func__);
}
int CheckMusicPlaying(int musicHandle) {
  return Api_MusicCall(IsMusicHandlePlaying, musicHandle, __func__);
}
int DeleteMusic(int musicHandle) { return Api_MusicCall(DeleteMusicHandle, musicHandle, __func__); }

int SetMusicVolume(int musicHandle, int volume) {
  EnterApiLock();
  int r = Api_EngineRunning() ? SetMusicHandleVolume(musicHandle, volume) : -1;
  return Api_Leave(r, __func__);
}
