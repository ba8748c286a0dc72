/*
 * rebuild_probe.cpp - starts the engine headless in hardware mode over the
 * stand-in device in the folder given as its argument, takes Direct3D away
 * and rebuilds the display, so a test can check from outside that the
 * program ends with -1 and says why in the log.
 */
#include <string.h>

#include "core/apilock.h"
#include "core/sys.h"
#include "display/display.h"
#include "display/display_sys.h"
#include "render/color_format.h"
#include "zemlo.h"

int main(int argc, char **argv) {
  if (argc < 2 || Sys_SetWorkingFolder(argv[1]) != 0) return 2;
  ColorFormat format;
  memset(&format, 0, sizeof(format));
  SetFormatFromMasks(&format, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  DispSys_SetHeadlessDevice(&format, 1);
  SetLogOutputEnabled(1);
  ChangeWindowMode(1);
  SetScreenMode(256, 160, 32, 60);
  if (InitializeEngine() != 0 || !Direct3DStarted()) return 3;
  DispSys_RefuseHeadlessDirect3D(1);
  EnterApiLock();
  RebuildDisplay();
  LeaveApiLock();
  ShutdownEngine();
  return 4; /* the rebuild went on without Direct3D */
}
