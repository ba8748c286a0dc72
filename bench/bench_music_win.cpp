/*
 * bench_music_win.cpp - the Windows build under Wine with a sound device
 * (scripts/bench starts a PulseAudio null sink): from the call that asks
 * for a track to the moment the device has begun to play it (its play
 * cursor has moved), streamed (LoadMusicFile, PlayMusic) against loaded
 * whole (LoadSoundFile, PlaySoundHandle). Both tracks start with sound, so
 * this is the time to the first sample heard but for the device's own
 * latency, which is the same for both. The track is the benchmarks' 30 s
 * Ogg Vorbis file, named by ZEMLO_BENCH_MUSIC.
 */
#include <stdio.h>
#include <stdlib.h>

#include "bench_common.h"
#include "core/sys.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "sound/sound_device.h"
#include "zemlo.h"

enum { ROUNDS = 3, WAIT_MS = 3000 };

/* Seconds from the call to a moving play cursor, or a negative value. */
static double StreamedStart(const char *path) {
  double start = BenchSeconds();
  int h = LoadMusicFile(path);
  if (h < 0 || PlayMusic(h, ZEMLO_PLAY_BACKGROUND, 0) != 0) return -1;
  double moved = -1;
  while (BenchSeconds() - start < WAIT_MS / 1000.0) {
    if (GetMusicPosition(h) > 0) {
      moved = BenchSeconds() - start;
      break;
    }
    Sys_Sleep(0);
  }
  DeleteMusic(h);
  return moved;
}

static double WholeStart(const char *path) {
  double start = BenchSeconds();
  int h = LoadSoundFile(path, 1, 0);
  if (h < 0 || PlaySoundHandle(h, ZEMLO_PLAY_BACKGROUND, 1) != 0) return -1;
  SoundRecord *r = (SoundRecord *)HandleTable_Get(&Sound.Handles, h);
  double moved = -1;
  while (BenchSeconds() - start < WAIT_MS / 1000.0) {
    if (SndDev_GetPlayCursor(r->Buffers[0].Buffer) > 0) {
      moved = BenchSeconds() - start;
      break;
    }
    Sys_Sleep(0);
  }
  DeleteSound(h);
  return moved;
}

int main(void) {
  const char *path = getenv("ZEMLO_BENCH_MUSIC");
  if (!path) {
    fprintf(stderr, "bench_music_win: ZEMLO_BENCH_MUSIC names no file\n");
    return 1;
  }
  SetLogOutputEnabled(0);
  ChangeWindowMode(1);
  if (InitializeEngine() != 0 || !SoundDeviceReady()) {
    fprintf(stderr, "bench_music_win: no sound device\n");
    ShutdownEngine();
    return 1;
  }
  Sys_Sleep(300);
  double streamed = -1, whole = -1;
  for (int i = 0; i < ROUNDS; i++) {
    double s = StreamedStart(path), w = WholeStart(path);
    if (s < 0 || w < 0) {
      fprintf(stderr, "bench_music_win: a track did not start\n");
      ShutdownEngine();
      return 1;
    }
    if (streamed < 0 || s < streamed) streamed = s;
    if (whole < 0 || w < whole) whole = w;
  }
  ShutdownEngine();
  PrintComparison("music_first_sound_30s", streamed, "whole-decode", whole);
  return 0;
}
