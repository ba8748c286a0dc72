/*
 * title_frame_before.cpp - times the title frame (title_frame.h) on
 * whichever engine it is linked with, and prints the best time of one frame
 * in seconds. scripts/bench links it with the engine as it was before the
 * vector rows, and bench_title runs it beside its own frames.
 *
 *   title_frame_before FOLDER FRAMES ROUNDS
 */
#include <stdlib.h>

#include "bench_common.h"
#include "title_frame.h"

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: title_frame_before FOLDER FRAMES ROUNDS\n");
    return 2;
  }
  const int frames = atoi(argv[2]), rounds = atoi(argv[3]);
  if (frames <= 0 || rounds <= 0) return 2;
  TitleFrame t;
  if (TitleFrame_Start(&t, argv[1]) != 0) return 1;
  double best = BestSeconds(rounds, [&] {
    for (int i = 0; i < frames; i++) TitleFrame_Draw(&t);
  });
  printf("%.9f\n", best / frames);
  ShutdownEngine();
  return 0;
}
