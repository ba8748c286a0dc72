/*
 * api.h - the argument checks every public function of zemlo.h shares.
 *
 * Every public function lives in this folder, one file per group of the
 * header, and has one shape: take the API lock, refuse to run while the
 * engine is not started (where the call needs it), check its arguments
 * with the checks below, call the subsystem's own operation, and leave
 * through Api_Leave, which gives back the result and keeps the reason of a
 * failure for GetLastErrorText. The work itself lives in the layers below,
 * which never call up into this folder; the engine's shut-down reaches
 * Api_End through EngineHooks.
 */
#ifndef ZEMLO_API_API_H
#define ZEMLO_API_API_H

#include <stdint.h>

enum {
  API_GRAPH_SIDE_MAX = 4096, /* widths and heights of graphs made from code */
  API_COORD_MAX = 1 << 24,   /* drawing coordinates beyond +-this are refused */
  API_RADIUS_MAX = 1 << 24,  /* radii of circles and ovals: 0 to this */
  API_FONT_SIZE_MAX = 256,
  API_FONT_THICKNESS_MAX = 9,
  API_FILE_SLOTS = 512, /* as many as the file layer can have open */
  API_FILE_TYPE_CODE = 3,
  API_WAIT_STEP_MS = 1, /* the waits' sleep between two message pumps */
};

/* Releases the API lock and returns result. A result of -1 from the
 * outermost public call (call: its name) makes the thread's error text the
 * last line the call wrote to the log, or, when it wrote none, a short text
 * that names the call. Functions whose -1 is an answer rather than a
 * failure (CheckAnyInput's button, ProcessMessage's closed window, a
 * wheel turned back) and the input queries leave through LeaveApiLock. */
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
/* A radius of a circle or oval: 0 to API_RADIUS_MAX. */
static inline int Api_RadiusOk(int radius) { return radius >= 0 && radius <= API_RADIUS_MAX; }
/* A graph side made from code: 1 to API_GRAPH_SIDE_MAX. */
static inline int Api_GraphSideOk(int width, int height) {
  return width > 0 && height > 0 && width <= API_GRAPH_SIDE_MAX && height <= API_GRAPH_SIDE_MAX;
}
/* A colour channel, 0 to 255. */
static inline int Api_ChannelOk(int value) { return value >= 0 && value <= 255; }
/* A caller's block of bytes: a pointer and a size above 0. */
static inline int Api_BytesOk(const void *bytes, int size) { return bytes && size > 0; }

/* Closes every file the game left open; the shut-down calls it. */
void Api_End(void);
/* Number of files open through OpenFileToRead. */
int32_t Api_OpenFileCount(void);

#endif
