/*
 * zpk_main.cpp - the zpk command: pack a folder into a ZPK archive, list an
 * archive, or extract one into a folder.
 */
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "zpk_pack.h"

// Matches the command word together with the argument count, calls ZpkPack, ZpkList or ZpkExtract,
// and turns the result into an exit code. Success gives 0, a failed command prints its reason to
// stderr and gives 1, and arguments that fit no command give 2.
static const char *const kUsage =
    "usage: zpk pack FOLDER ARCHIVE    pack FOLDER's contents into ARCHIVE (version 3)\n"
    "       zpk list ARCHIVE           list the files of ARCHIVE\n"
    "       zpk extract ARCHIVE FOLDER unpack ARCHIVE below FOLDER\n"
    "       zpk --help                 show this text\n";

int main(int argc, char **argv) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    fputs(kUsage, stdout);
    return 0;
  }
  std::string error;
  int r;
  if (argc == 4 && strcmp(argv[1], "pack") == 0) {
    r = ZpkPack(argv[2], argv[3], &error);
  } else if (argc == 3 && strcmp(argv[1], "list") == 0) {
    std::vector<std::string> lines;
    // The lines are collected first and printed only on success, so a damaged archive gives no
    // partial listing.
    r = ZpkList(argv[2], &lines, &error);
    if (r == 0)
      for (const std::string &line : lines) printf("%s\n", line.c_str());
  } else if (argc == 4 && strcmp(argv[1], "extract") == 0) {
    r = ZpkExtract(argv[2], argv[3], &error);
  } else {
    fprintf(stderr, "zpk: bad arguments (zpk --help shows the usage)\n");
    return 2;
  }
  if (r != 0) {
    fprintf(stderr, "zpk: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
