/*
 * main.cpp - make-game-data FOLDER: writes the game's DATA/ and MUSIC/
 * files into FOLDER (the folder beside the game's program).
 */
#include <stdio.h>
#include <string.h>

#include "game_data.h"

int main(int argc, char **argv) {
  if (argc != 2 || strcmp(argv[1], "--help") == 0) {
    fputs("usage: make-game-data FOLDER   write the game's DATA/ and MUSIC/ into FOLDER\n",
          argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 2;
  }
  std::string error;
  if (WriteGameData(argv[1], &error) != 0) {
    fprintf(stderr, "make-game-data: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
