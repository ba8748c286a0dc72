/*
 * bench_title.cpp - one frame of pimorakuDX's title screen in software mode:
 * every draw of the frame (the title picture, the version text, the two
 * buttons, all with the transparency flag, as the game draws them) on the
 * game's 256 x 160 x 16 screen, through the engine's public calls. The
 * frame is timed on the portable row loops and on the fastest path this
 * processor has, in one run. Presentation is not part of the draws.
 *
 * The game's images are made by make-game-data's own code into a temporary
 * folder; the engine starts headless.
 */
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_common.h"
#include "core/sys.h"
#include "game_data.h"
#include "render/memimg.h"
#include "zemlo.h"

enum { FRAMES = 200, ROUNDS = 7, START_Y = 82, END_Y = 100 };

static int WriteFile(const std::string &path, const Bytes &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return -1;
  size_t n = fwrite(bytes.data(), 1, bytes.size(), f);
  return fclose(f) == 0 && n == bytes.size() ? 0 : -1;
}

int main() {
  char folder[] = "/tmp/bench_title_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  std::string data = std::string(folder) + "/DATA";
  if (mkdir(data.c_str(), 0700) != 0) return 1;
  std::vector<NamedFile> files;
  MakeGameImages(&files);
  for (const NamedFile &f : files)
    if (WriteFile(std::string(folder) + "/" + f.name, f.bytes) != 0) return 1;

  char previous[1024];
  Sys_GetWorkingFolder(previous, sizeof(previous));
  Sys_SetWorkingFolder(folder);
  SetLogOutputEnabled(0);
  SetScreenMode(256, 160, 16, 60);
  if (InitializeEngine() != 0) {
    fprintf(stderr, "bench_title: the engine did not start\n");
    return 1;
  }
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  int title = LoadImageFile("DATA/pimoraku-taitl.png", 0);
  int start1 = LoadImageFile("DATA/start1.png", 0);
  int end2 = LoadImageFile("DATA/end2.png", 0);
  if (title < 0 || start1 < 0 || end2 < 0) {
    fprintf(stderr, "bench_title: the title images did not load\n");
    return 1;
  }
  unsigned int black = MakeColor(1, 1, 1);
  auto frame = [&] {
    for (int i = 0; i < FRAMES; i++) {
      DrawImage(0, 0, title, 1);
      DrawTextAt(170, 144, "Vre 1.0.0", black, 0);
      DrawImage(0, END_Y, end2, 1);
      DrawImage(0, START_Y, start1, 1);
    }
  };
  SetMemImgPath(MEMIMG_PATH_PORTABLE);
  double portable = BestSeconds(ROUNDS, frame) / FRAMES;
  SetMemImgPath(MEMIMG_PATH_BEST);
  double best = BestSeconds(ROUNDS, frame) / FRAMES;
  static const char *names[] = {"portable", "SSE2", "AVX2"};
  char name[64];
  snprintf(name, sizeof(name), "title_frame_software_%s", names[GetMemImgPath()]);
  PrintComparison(name, best, "portable-path", portable);
  ShutdownEngine();
  Sys_SetWorkingFolder(previous);
  for (const NamedFile &f : files) remove((std::string(folder) + "/" + f.name).c_str());
  rmdir(data.c_str());
  rmdir(folder);
  return 0;
}
