/*
 * graph_exit_probe.cpp - starts the engine and the graphics module in the
 * folder given as its argument and adds graphs until the table is full; the
 * one beyond the table's size ends the process through ExitWithError.
 */
#include "core/engine.h"
#include "core/sys.h"
#include "display/display.h"
#include "graphics/graph.h"
#include "zemlo.h"

int main(int argc, char **argv) {
  if (argc < 2 || Sys_SetWorkingFolder(argv[1]) != 0) return 2;
  SetLogOutputEnabled(1);
  if (InitializeEngine() != 0) return 3;
  DisplayState.SoftwareRenderMode = 1;
  if (StartGraphics() != 0) return 4;
  for (int i = 0; i < GRAPH_TABLE_SIZE; i++)
    if (AddGraphEntry(1, 1, 0, nullptr, 0, 0) < 0) return 5;
  AddGraphEntry(1, 1, 0, nullptr, 0, 0);
  return 6;
}
