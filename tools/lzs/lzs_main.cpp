/*
 * lzs_main.cpp - the lzs command: pack a file into the game's LZS music
 * format, or unpack one.
 */
#include <stdio.h>
#include <string.h>

#include <string>

#include "lzs_pack.h"

// Checks the command line, runs one pack or unpack command and turns its result into the exit
// code: 0 for success or help, 1 for a failed command, 2 for bad arguments.
static const char *const kUsage =
    "usage: lzs pack IN OUT      compress IN into the LZS file OUT\n"
    "       lzs unpack IN OUT    expand the LZS file IN into OUT\n"
    "       lzs --help           show this text\n";

int main(int argc, char **argv) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    fputs(kUsage, stdout);
    return 0;
  }
  std::string error;
  int r;
  if (argc == 4 && strcmp(argv[1], "pack") == 0) {
    r = LzsPackFile(argv[2], argv[3], &error);
  } else if (argc == 4 && strcmp(argv[1], "unpack") == 0) {
    r = LzsUnpackFile(argv[2], argv[3], &error);
  } else {
    fprintf(stderr, "lzs: bad arguments (lzs --help shows the usage)\n");
    return 2;
  }
  // Both commands set error only when they fail, so it is printed only for a nonzero result.
  if (r != 0) {
    fprintf(stderr, "lzs: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
