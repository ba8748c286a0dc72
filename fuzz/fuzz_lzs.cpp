/*
 * fuzz_lzs.cpp - reaches the game's music-file expander (game/lzs.cpp):
 * ReadLzsHeader and ExpandLzs over arbitrary file images, the output block
 * sized exactly as the header asks (capped to keep runs fast).
 */
#include <stdint.h>
#include <stdlib.h>

#include "lzs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LzsHeader h;
  if (ReadLzsHeader(data, size, &h) < 0 || h.expandedSize > (1u << 20)) return 0;
  unsigned char *out = (unsigned char *)malloc(h.expandedSize ? h.expandedSize : 1);
  ExpandLzs(data, size, out, h.expandedSize);
  free(out);
  return 0;
}
