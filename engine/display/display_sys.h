/*
 * display_sys.h - what the portable display code asks of the platform.
 *
 * display_win32.cpp implements these with DirectDraw 7 and GDI;
 * display_posix.cpp stands in on a headless machine, where there is no
 * window: presenting and reading the window do nothing and the vertical
 * blank never comes, so pacing falls to the clock.
 */
#ifndef ZEMLO_DISPLAY_DISPLAY_SYS_H
#define ZEMLO_DISPLAY_DISPLAY_SYS_H

#include <stdint.h>

#include "../render/memimg.h"

/* The DirectDraw object (software mode keeps it only for the vertical
 * blank). 0, or -1 after logging the failure text. */
int DispSys_CreateObject(void);
void DispSys_ReleaseObject(void);
int DispSys_HasObject(void);

/* Hardware screens: primary and back surfaces with a Z buffer. No platform
 * file makes them (DispSys_HardwareScreensBuilt is 0), so start-up always
 * falls back to software mode. */
int DispSys_HardwareScreensBuilt(void);
int DispSys_CreateHardwareScreens(void);

/* Vertical blank. InBlank: 1 in the blank, 0 outside, -1 unknown. */
int DispSys_InVerticalBlank(void);
int DispSys_WaitVerticalBlank(void);

/* Desktop facts: PLANES x BITSPIXEL of the desktop and its refresh rate
 * (VREFRESH of the window's DC; 0 or 1 mean the default). */
int DispSys_DesktopColorBits(void);
int DispSys_RefreshRate(void);

/* Full-screen mode in software mode (ChangeDisplaySettingsA); width 0
 * restores the desktop mode. 0, or -1 when refused. */
int DispSys_ChangeDisplaySettings(int width, int height, int bits, int refresh, int fullscreen);

/* GDI: shows w x h pixels of an image at (srcX, srcY) in the main window's
 * client area at (x, y), stretched to destW x destH. */
int DispSys_ShowImage(const MEMIMG *image, int x, int y, int destW, int destH, int srcX, int srcY,
                      int w, int h);
/* Reads the window's client area (image size) into the image. */
int DispSys_ReadWindow(MEMIMG *image);

/* Headless build only: how many times an image was shown, and the display
 * modes full screen offers (width, height, bits; null: every mode). */
int DispSys_ShownCount(void);
void DispSys_SetHeadlessModes(const int (*modes)[3], int count);

#endif
