/*
 * api.h - what the public layer of zemlo.h shares inside the engine.
 *
 * The public functions of this folder are thin: each takes the API lock,
 * refuses to run while the engine is not started, checks its arguments,
 * calls the subsystem's own operation and ends with Api_Leave, which keeps
 * the reason of a failure for GetLastErrorText. The subsystems below never
 * call up into this folder; the engine's shut-down calls Api_End.
 */
#ifndef ZEMLO_API_API_H
#define ZEMLO_API_API_H

#include <stdint.h>

enum {
  API_GRAPH_SIDE_MAX = 4096, /* widths and heights of graphs made from code */
  API_COORD_MAX = 1 << 24,   /* drawing coordinates beyond +-this are refused */
  API_FONT_SIZE_MAX = 256,
  API_FONT_THICKNESS_MAX = 9,
  API_FILE_SLOTS = 512, /* as many as the file layer can have open */
  API_FILE_TYPE_CODE = 3,
};

/* Releases the API lock and returns result. A result of -1 from the
 * outermost public call (call: its name) makes the thread's error text the
 * last line the call wrote to the log, or, when it wrote none, a short text
 * that names the call. */
int Api_Leave(int result, const char *call);
/* 1 between the end of InitializeEngine and the start of ShutdownEngine. */
int Api_EngineRunning(void);
/* 1 when every one of the count drawing coordinates lies within
 * +-API_COORD_MAX, so that no sum or difference of two of them (nor of one
 * and a graph's or text's size) can overflow; every drawing call asks it. */
int Api_CoordsOk(int count, const int *values);
static inline int Api_PointOk(int x, int y) {
  const int v[2] = {x, y};
  return Api_CoordsOk(2, v);
}
static inline int Api_CornersOk(int a, int b, int c, int d) {
  const int v[4] = {a, b, c, d};
  return Api_CoordsOk(4, v);
}
/* Closes every file the game left open; shut-down calls it. */
void Api_End(void);
/* Number of files open through OpenFileToRead. */
int32_t Api_OpenFileCount(void);

#endif
