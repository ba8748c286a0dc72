/*
 * fuzz_zpk_block.cpp - reaches the archive reader's block expander
 * (DecompressArchiveBlock in engine/file/zpk_format.cpp) over arbitrary
 * blocks, the output sized as the block's header asks (capped to keep runs
 * fast).
 */
#include <stdint.h>
#include <stdlib.h>

#include "file/zpk_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < ZPK_BLOCK_HEADER_SIZE) {
    DecompressArchiveBlock(data, (uint32_t)size, NULL, 0);
    return 0;
  }
  uint32_t outSize = ZpkU32(data);
  if (outSize > (1u << 20)) return 0;
  unsigned char *out = (unsigned char *)malloc(outSize ? outSize : 1);
  DecompressArchiveBlock(data, (uint32_t)size, out, outSize);
  free(out);
  return 0;
}
