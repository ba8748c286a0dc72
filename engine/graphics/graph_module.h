/*
 * graph_module.h - the graphics module's one state record, shared by the
 * graph table (graph.cpp), loading and reloading (graph_load.cpp), graphs
 * made from code (graph_code.cpp) and the surface-image table
 * (surface_image.cpp). Nothing outside the graphics folder includes it.
 */
#ifndef ZEMLO_GRAPHICS_GRAPH_MODULE_H
#define ZEMLO_GRAPHICS_GRAPH_MODULE_H

#include <stdint.h>

#include "../core/handle_table.h"
#include "graph.h"

struct GraphModuleRecord {
  HandleTable Graphs;        /* GraphRecord, type 1 */
  HandleTable SurfaceImages; /* SurfaceImage, type 7 */
  int Started;
  int TexturesWanted;
  int Direct3DAvailable;
  int ForcedColorBits; /* 0: none */
  int DrawTargetMode;
  int SystemMemoryMode;
  int AlphaTestDefault;
  int AlphaDefault;
  uint32_t TransColor;              /* 0x00RRGGBB */
  GraphReloadHandler ReloadHandler; /* null: ReloadGraphsFromFiles */
  void (*RestoreCallback)(void);    /* the game's: graphs may have lost pixels */
};

extern GraphModuleRecord GraphModule;

/* Surface-image table start and end (inside StartGraphics / EndGraphics). */
int SurfImg_StartTable(void);
void SurfImg_EndTable(void);

#endif
