/*
 * title_frame.h - the draws of one frame of pimorakuDX's title screen, as
 * the game makes them: the title picture, the version text and the two
 * buttons, all with the transparency flag, on the game's 256 x 160 x 16
 * screen. Public calls only, so that the same frame also builds against the
 * engine as it was before the vector rows (title_frame_before.cpp).
 */
#ifndef ZEMLO_BENCH_TITLE_FRAME_H
#define ZEMLO_BENCH_TITLE_FRAME_H

#include <stdio.h>
#include <unistd.h>

#include "zemlo.h"

enum { TITLE_START_Y = 82, TITLE_END_Y = 100 };

struct TitleFrame {
  int title, start1, end2;
  unsigned int black;
};

/* Starts the engine headless in `folder` (which holds the game's DATA
 * images) and loads the frame's images: 0, or -1 with a message. */
static inline int TitleFrame_Start(TitleFrame *t, const char *folder) {
  if (chdir(folder) != 0) return -1;
  SetLogOutputEnabled(0);
  SetScreenMode(256, 160, 16, 60);
  if (InitializeEngine() != 0) {
    fprintf(stderr, "title frame: the engine did not start\n");
    return -1;
  }
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  t->title = LoadImageFile("DATA/pimoraku-taitl.png", 0);
  t->start1 = LoadImageFile("DATA/start1.png", 0);
  t->end2 = LoadImageFile("DATA/end2.png", 0);
  t->black = MakeColor(1, 1, 1);
  if (t->title < 0 || t->start1 < 0 || t->end2 < 0) {
    fprintf(stderr, "title frame: the title images did not load\n");
    return -1;
  }
  return 0;
}

static inline void TitleFrame_Draw(const TitleFrame *t) {
  DrawImage(0, 0, t->title, 1);
  DrawTextAt(170, 144, "Vre 1.0.0", t->black, 0);
  DrawImage(0, TITLE_END_Y, t->end2, 1);
  DrawImage(0, TITLE_START_Y, t->start1, 1);
}

#endif
