/*
 * main.cpp - zemlo-image: inspect and convert images with the engine's
 * decoders.
 *   zemlo-image info FILE           format, size and pixel layout
 *   zemlo-image convert FILE OUT.png  decoded pixels (alpha companion
 *                                     included) as an 8-bit RGBA PNG
 */
#include <stdio.h>
#include <string.h>

#include "image_tool.h"

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "info") == 0)
    return ImageToolInfo(argv[2], stdout, stderr) == 0 ? 0 : 1;
  if (argc == 4 && strcmp(argv[1], "convert") == 0)
    return ImageToolConvert(argv[2], argv[3], stderr) == 0 ? 0 : 1;
  fprintf(stderr, "usage: zemlo-image info FILE | zemlo-image convert FILE OUT.png\n");
  return 2;
}
