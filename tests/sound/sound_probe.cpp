/*
 * sound_probe.cpp - starts the engine and plays one sound file to its end
 * (play type 0), so a script can record what the engine sends to the sound
 * device. Files ending in ".lzs" go through the game's music loader.
 */
#include <stdio.h>
#include <string.h>

#include "core/sys.h"
#include "music.h"
#include "zemlo.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: sound_probe FILE\n");
    return 2;
  }
  const char *path = argv[1];
  SetLogOutputEnabled(0);
  ChangeWindowMode(1);
  if (InitializeEngine() != 0) return 3;
  size_t n = strlen(path);
  int h;
  if (n > 4 && strcmp(path + n - 4, ".lzs") == 0) {
    FILE *f = fopen(path, "rb");
    h = f ? LoadCompressedMusic(f) : -1;
  } else {
    h = LoadSoundFile(path, 1, 0);
  }
  /* The device's output lags behind the buffers: give it time to settle
   * before the sound and to drain after it. */
  Sys_Sleep(500);
  int played = h >= 0 ? PlaySoundHandle(h, 0, 1) : -1;
  Sys_Sleep(500);
  ShutdownEngine();
  if (played != 0) fprintf(stderr, "sound_probe: could not play %s\n", path);
  return played == 0 ? 0 : 1;
}
