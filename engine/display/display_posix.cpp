/*
 * display_posix.cpp - the display platform on a headless machine.
 *
 * There is no window and no display device: the object stands in as
 * created and every display mode is taken, so the portable start-up runs
 * unchanged; the vertical blank is never reported (pacing falls to the clock), and showing or
 * reading the window does nothing. Tests count the presentations through DispSys_ShownCount.
 */
#include "display_sys.h"

static int sObject;
static int sShown;

int DispSys_CreateObject(void) {
  sObject = 1;
  return 0;
}
void DispSys_ReleaseObject(void) { sObject = 0; }
int DispSys_HasObject(void) { return sObject; }
int DispSys_HardwareScreensBuilt(void) { return 0; }
int DispSys_CreateHardwareScreens(void) { return -1; }
int DispSys_InVerticalBlank(void) { return -1; }
int DispSys_WaitVerticalBlank(void) { return 0; }
int DispSys_DesktopColorBits(void) { return 32; }
int DispSys_RefreshRate(void) { return 0; }
/* A headless display takes any mode unless a test gave it a list. */
static const int (*sModes)[3];
static int sModeCount;

void DispSys_SetHeadlessModes(const int (*modes)[3], int count) {
  sModes = modes;
  sModeCount = count;
}

int DispSys_ChangeDisplaySettings(int width, int height, int bits, int, int) {
  if (width == 0 || !sModes) return 0;
  for (int i = 0; i < sModeCount; i++)
    if (sModes[i][0] == width && sModes[i][1] == height && sModes[i][2] == bits) return 0;
  return -1;
}

int DispSys_ShowImage(const MEMIMG *, int, int, int, int, int, int, int, int) {
  sShown++;
  return 0;
}
int DispSys_ReadWindow(MEMIMG *) { return -1; }
int DispSys_ShownCount(void) { return sShown; }
