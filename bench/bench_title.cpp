/*
 * bench_title.cpp - one frame of pimorakuDX's title screen in software mode
 * (title_frame.h: every draw of the frame, through the engine's public
 * calls; presentation is not part of it). Two comparisons in one run:
 *  - the fastest row path this processor has against the portable rows;
 *  - this engine against the engine as it was before the vector rows, when
 *    scripts/bench has built that one (ZEMLO_TITLE_BEFORE names its
 *    title_frame_before program, which draws the same frame from the same
 *    files in a process of its own, run in turn with ours).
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
#include "game_data.h"
#include "render/memimg.h"
#include "title_frame.h"

enum { FRAMES = 2000, ROUNDS = 7, TURNS = 3 };

static int WriteFile(const std::string &path, const Bytes &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return -1;
  size_t n = fwrite(bytes.data(), 1, bytes.size(), f);
  return fclose(f) == 0 && n == bytes.size() ? 0 : -1;
}

/* The earlier engine's best frame time from one run of its program, or a
 * negative value when it did not run. */
static double FrameBefore(const char *program, const char *folder) {
  std::string command = std::string("'") + program + "' '" + folder + "' " +
                        std::to_string(FRAMES) + " " + std::to_string(ROUNDS);
  FILE *p = popen(command.c_str(), "r");
  if (!p) return -1.0;
  double seconds = -1.0;
  if (fscanf(p, "%lf", &seconds) != 1) seconds = -1.0;
  return pclose(p) == 0 ? seconds : -1.0;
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
  if (!getcwd(previous, sizeof(previous))) return 1;
  TitleFrame t;
  if (TitleFrame_Start(&t, folder) != 0) return 1;
  auto frames = [&] {
    for (int i = 0; i < FRAMES; i++) TitleFrame_Draw(&t);
  };
  SetMemImgPath(MEMIMG_PATH_PORTABLE);
  double portable = BestSeconds(ROUNDS, frames) / FRAMES;
  SetMemImgPath(MEMIMG_PATH_BEST);
  double best = BestSeconds(ROUNDS, frames) / FRAMES;
  static const char *names[] = {"portable", "SSE2", "AVX2"};
  char name[64];
  snprintf(name, sizeof(name), "title_frame_software_%s", names[GetMemImgPath()]);
  PrintComparison(name, best, "portable-path", portable);

  const char *before = getenv("ZEMLO_TITLE_BEFORE");
  if (before && *before) {
    double ours = 1e30, theirs = 1e30;
    for (int turn = 0; turn < TURNS && theirs > 0; turn++) {
      double s = FrameBefore(before, folder);
      if (s <= 0)
        theirs = -1.0;
      else if (s < theirs)
        theirs = s;
      s = BestSeconds(ROUNDS, frames) / FRAMES;
      if (s < ours) ours = s;
    }
    if (theirs > 0)
      PrintComparison("title_frame_software_vs_before", ours, "before-vector-rows", theirs);
    else
      printf("title_frame_software_vs_before: the earlier engine's program did not run\n");
  } else {
    printf(
        "title_frame_software_vs_before: no earlier engine built (scripts/bench builds it "
        "from the git history)\n");
  }
  ShutdownEngine();
  if (chdir(previous) != 0) return 1;
  for (const NamedFile &f : files) remove((std::string(folder) + "/" + f.name).c_str());
  rmdir(data.c_str());
  rmdir(folder);
  return 0;
}
