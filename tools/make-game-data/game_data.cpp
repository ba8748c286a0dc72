/*
 * game_data.cpp - the complete set of the game's data files, and writing
 * them into a folder. The music is packed into the game's LZS format with
 * the lzs tool's packer.
 */
#include "game_data.h"

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include "lzs/lzs_pack.h"

std::vector<NamedFile> MakeGameData(void) {
  std::vector<NamedFile> files;
  MakeGameImages(&files);
  std::vector<NamedFile> sounds;
  MakeGameSounds(&sounds);
  for (NamedFile &f : sounds) {
    size_t dot = f.name.rfind(".ogg");
    if (dot != std::string::npos && !f.bytes.empty()) {
      f.name = f.name.substr(0, dot) + ".lzs";
      f.bytes = PackLzs(f.bytes.data(), f.bytes.size());
    }
    files.push_back(f);
  }
  return files;
}

static int Data_MakeFolder(const std::string &path) {
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST ? 0 : -1;
}

int WriteGameData(const std::string &folder, std::string *error) {
  if (Data_MakeFolder(folder) != 0 || Data_MakeFolder(folder + "/DATA") != 0 ||
      Data_MakeFolder(folder + "/MUSIC") != 0) {
    *error = "cannot make the folders below " + folder;
    return -1;
  }
  for (const NamedFile &f : MakeGameData()) {
    if (f.bytes.empty()) {
      *error = "could not make " + f.name;
      return -1;
    }
    std::string path = folder + "/" + f.name;
    FILE *out = fopen(path.c_str(), "wb");
    bool ok = out && fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size();
    if (out && fclose(out) != 0) ok = false;
    if (!ok) {
      *error = "cannot write " + path;
      return -1;
    }
  }
  return 0;
}
