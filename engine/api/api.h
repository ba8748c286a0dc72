/*
 * api.h - what the public layer of zemlo.h shares inside the engine.
 *
 * The public functions of this folder are thin: each takes the API lock,
 * refuses to run while the engine is not started, checks its arguments and
 * calls the subsystem's own operation. The subsystems below never call up
 * into this folder; the engine's shut-down calls Api_End.
 */
#ifndef ZEMLO_API_API_H
#define ZEMLO_API_API_H

#include <stdint.h>

enum {
  API_GRAPH_SIDE_MAX = 4096,
  API_COORD_MAX = 1 << 24,
  /* drawing coordinates beyond +-this are refused */ /* widths and heights of graphs made from code
                                                       */
  API_FONT_SIZE_MAX = 256,
  API_FONT_THICKNESS_MAX = 9,
  API_FILE_SLOTS = 512, /* as many as the file layer can have open */
  API_FILE_TYPE_CODE = 3,
};

/* 1 between the end of InitializeEngine and the start of ShutdownEngine. */
int Api_EngineRunning(void);
/* Closes every file the game left open; shut-down calls it. */
void Api_End(void);
/* Number of files open through OpenFileToRead. */
int32_t Api_OpenFileCount(void);

#endif
