/*
 * music.cpp - loading the game's LZS-packed music: the whole file into
 * memory, expanded in one pass into a block of the size its header gives,
 * then handed to the engine's sound loader, which keeps what it needs.
 */
#include "music.h"

#include <stdlib.h>

#include "lzs.h"
#include "zemlo.h"

/* Larger than any music file the game could hold in memory. */
enum { MUSIC_MAX_EXPANDED = 256 << 20 };

int LoadCompressedMusic(FILE *file) {
  fseek(file, 0, SEEK_END);
  long length = ftell(file);
  fseek(file, 0, SEEK_SET);
  unsigned char *packed = length > 0 ? (unsigned char *)malloc((size_t)length) : NULL;
  if (!packed) {
    printf("    Memory alloc Error!!\n");
    fclose(file);
    return -1;
  }
  size_t got = fread(packed, 1, (size_t)length, file);
  fclose(file);

  LzsHeader h;
  if (ReadLzsHeader(packed, got, &h) != 0 || h.expandedSize > MUSIC_MAX_EXPANDED) {
    free(packed);
    return -1;
  }
  /* Zeroed: a stream that ends before the size its header gives leaves the
   * rest of the block silent rather than whatever the memory held. */
  unsigned char *expanded = (unsigned char *)calloc(h.expandedSize ? h.expandedSize : 1, 1);
  if (!expanded) {
    printf("    Memory alloc Error!!\n");
    free(packed);
    return -1;
  }
  int ok = ExpandLzs(packed, got, expanded, h.expandedSize);
  free(packed);
  int handle = ok == 0 ? LoadSoundFromMemory(expanded, (int)h.expandedSize, -1) : -1;
  free(expanded);
  return handle;
}
