/*
 * image_load.cpp - decoding image files by name through the file layer
 * (which also finds files inside ZPK archives), and the "_a" alpha
 * companion next to an image.
 *
 * Failures are reported by the result only: the messages about missing or
 * undecodable files belong to the graphics handles that load them.
 */
#include <string.h>

#include "../file/input_file.h"
#include "image.h"

int LoadGraphImageFile(const char *fileName, GraphImage *image) {
  memset(image, 0, sizeof(*image));
  uint32_t file = OpenInputFile(fileName, 0, 0);
  if (file == 0) return -1;
  ByteSource source = {GetFileByteSourceOps(), InputFileByteSourceHandle(file)};
  int r = DecodeImageSource(&source, image);
  CloseInputFile(file);
  return r;
}

int LoadGraphImageWithAlpha(const char *fileName, GraphImage *image, GraphImage *alpha) {
  memset(alpha, 0, sizeof(*alpha));
  if (LoadGraphImageFile(fileName, image) < 0) return -1;
  char companion[ALPHA_NAME_SIZE];
  if (MakeAlphaCompanionName(fileName, companion) < 0) return 1;
  return LoadGraphImageFile(companion, alpha) == 0 ? 0 : 1;
}
