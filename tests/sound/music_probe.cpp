/*
 * music_probe.cpp - starts the engine and plays one file so that a script
 * can record what reaches the sound device:
 *   music_probe whole FILE                  loaded whole (LoadSoundFile), to its end
 *   music_probe stream FILE MS [LOOPSTART]  streamed (LoadMusicFile) for MS
 *                                           milliseconds or to its end; looped
 *                                           from LOOPSTART when given
 * Exit code 0 when it played (a stream also without the cursor ever
 * overtaking the writing), 1 when not.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/sys.h"
#include "sound/music.h"
#include "zemlo.h"

int main(int argc, char **argv) {
  int whole = argc == 3 && strcmp(argv[1], "whole") == 0;
  int stream = (argc == 4 || argc == 5) && strcmp(argv[1], "stream") == 0;
  if (!whole && !stream) {
    fprintf(stderr, "usage: music_probe whole FILE | stream FILE MS [LOOPSTART]\n");
    return 2;
  }
  SetLogOutputEnabled(0);
  ChangeWindowMode(1);
  if (InitializeEngine() != 0) return 3;
  /* The device's output lags behind the buffers: let it settle first. */
  Sys_Sleep(500);
  int ok = 0;
  if (whole) {
    int h = LoadSoundFile(argv[2], 1, 0);
    ok = h >= 0 && PlaySoundHandle(h, ZEMLO_PLAY_WAIT, 1) == 0;
  } else {
    int h = LoadMusicFile(argv[2]);
    const int ms = atoi(argv[3]);
    const int looping = argc == 5;
    if (h >= 0 && PlayMusic(h, looping ? ZEMLO_PLAY_LOOP : ZEMLO_PLAY_BACKGROUND,
                            looping ? atoi(argv[4]) : 0) == 0) {
      const uint32_t start = Sys_Milliseconds();
      while (Sys_Milliseconds() - start < (uint32_t)ms && ProcessMessage() == 0 &&
             CheckMusicPlaying(h) == 1)
        Sys_Sleep(16);
      const int underruns = Music_Record(h)->Underruns;
      StopMusic(h);
      if (underruns)
        fprintf(stderr, "music_probe: the cursor overtook the writing %d times\n", underruns);
      ok = underruns == 0;
    }
  }
  Sys_Sleep(500);
  ShutdownEngine();
  if (!ok) fprintf(stderr, "music_probe: could not play %s\n", argv[2]);
  return ok ? 0 : 1;
}
