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

// PlayMusic passes playType on without translating it, so the two sets of numbers must stay equal;
// a mismatch stops the build here.
static_assert(ZEMLO_PLAY_BACKGROUND == PLAY_TYPE_BACKGROUND && ZEMLO_PLAY_LOOP == PLAY_TYPE_LOOP,
              "the public play types are the sound layer's");

int LoadMusicFile(const char *path) {
  EnterApiLock();
  // Both tests guard the load, since && binds tighter than ?:, so a null path gives -1 without
  // reaching the sound layer.
  int r = Api_EngineRunning() && path ? LoadMusicFromFile(path) : -1;
  LeaveApiLock();
  return r;
}

int LoadMusicFromMemory(const void *fileImage, int size) {
  EnterApiLock();
  int r = Api_EngineRunning() && Api_BytesOk(fileImage, size) ? LoadMusicFromImage(fileImage, size)
                                                              : -1;
  LeaveApiLock();
  return r;
}

int PlayMusic(int musicHandle, int playType, int loopStart) {
  EnterApiLock();
  int r = Api_EngineRunning() ? PlayMusicHandle(musicHandle, playType, loopStart) : -1;
  LeaveApiLock();
  return r;
}

/* The calls that take a handle alone. */
static int Api_MusicCall(int (*call)(int32_t), int musicHandle) {
  EnterApiLock();
  // The engine check and the call share one hold of the lock, so no other thread's public call can
  // run between them.
  int r = Api_EngineRunning() ? call(musicHandle) : -1;
  LeaveApiLock();
  return r;
}

int StopMusic(int musicHandle) { return Api_MusicCall(StopMusicHandle, musicHandle); }
int PauseMusic(int musicHandle) { return Api_MusicCall(PauseMusicHandle, musicHandle); }
int ResumeMusic(int musicHandle) { return Api_MusicCall(ResumeMusicHandle, musicHandle); }
// A stopped engine also answers -1, so a caller has to rule that out before using the result as a
// position.
int GetMusicPosition(int musicHandle) { return Api_MusicCall(GetMusicHandlePosition, musicHandle); }
// The -1 of a stopped engine is nonzero, so a plain truth test would take it for playing.
int CheckMusicPlaying(int musicHandle) { return Api_MusicCall(IsMusicHandlePlaying, musicHandle); }
int DeleteMusic(int musicHandle) { return Api_MusicCall(DeleteMusicHandle, musicHandle); }

int SetMusicVolume(int musicHandle, int volume) {
  EnterApiLock();
  int r = Api_EngineRunning() ? SetMusicHandleVolume(musicHandle, volume) : -1;
  LeaveApiLock();
  return r;
}
