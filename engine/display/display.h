/*
 * display.h - the display: screen mode, screen images, presentation and the
 * current draw target as the devices see it.
 *
 * The display runs in one of two configurations for the life of the
 * process. Hardware mode keeps DirectDraw screen surfaces and draws through
 * Direct3D; software mode keeps the screens as MEMIMG images, draws
 * everything with the software renderer and shows the back screen with GDI.
 * Everything here runs under the API entry lock.
 */
#ifndef ZEMLO_DISPLAY_DISPLAY_H
#define ZEMLO_DISPLAY_DISPLAY_H

#include <stdint.h>

#include "../graphics/image.h"
#include "memimg.h"

enum {
  DEFAULT_SCREEN_WIDTH = 640, /* used wherever the screen size is still 0 */
  DEFAULT_SCREEN_HEIGHT = 480,
  ASSUMED_REFRESH_HZ = 60,
};

/* Screen layouts as the software drawing on surfaces tells them apart. */
enum {
  SCREEN_CLASS_RGB565 = 0,
  SCREEN_CLASS_RGB555 = 1,
  SCREEN_CLASS_XRGB8888 = 2,
  SCREEN_CLASS_OTHER = 3,
};

/* Device objects live behind the platform file; the portable code only
 * asks whether they exist. */
struct DisplayDevices;

struct DisplayStateRecord {
  int ScreenWidth, ScreenHeight; /* 0: not set (640 x 480 used) */
  int ScreenColorBits;           /* 8, 16 or 32; 0: not set (16 used) */
  int RefreshRate;               /* asked for full screen; 0: driver default */
  int TargetColorBits;           /* picks the pixel type of screens and graphs */
  int CooperativeFlags;
  int Started;            /* InitDisplay has run and ShutdownDisplay not yet */
  int SoftwareRenderMode; /* once set, never cleared */
  int NoDirect3D;
  int UseTempPrimary;
  int WaitVSync;
  int DisplayModeChanged;
  int UseGdiBitBlt;
  int GdiVisibleMode;
  int ScreenIsMemImg;
  ColorFormat ScreenFormat;
  int ScreenFormatClass;
  uint64_t FrameCounter;
  int FramePeriodMs;  /* -1: unknown */
  int RefreshHz;      /* -1: unknown */
  int MinVSyncWaitMs; /* -1: none */
  uint32_t LastVSyncTime;
  uint32_t LastModeChangeTime;
  int SoftwarePresentMs;
  int PrimaryStale; /* the window shows BackMemImg, not PrimaryMemImg */

  /* Software-mode screens. */
  MEMIMG PrimaryMemImg, BackMemImg, ZBufferMemImg;

  /* The current draw target in the devices. */
  void *TargetSurface; /* DirectDraw surface, or null */
  MEMIMG *TargetMemImg;
  MEMIMG *TargetZMemImg;
  int32_t TargetOffsetX, TargetOffsetY;
  int TargetInVideoMemory;

  DisplayDevices *Devices; /* DirectDraw object and surfaces; null in software mode
                            * until the hardware path exists */
};

extern DisplayStateRecord DisplayState;

/* Mode settings. */
int Display_RequestedColorBits(void);
int SetTempPrimaryFlag(int flag);
int SetWaitVSync(int flag);
int SetNoDirect3D(int flag);
int GetScreenSize(int32_t *width, int32_t *height);
int GetTargetColorBits(void);
/* The MEMIMG standard format for the target colour depth in software mode,
 * else the screen's format: the layout MakeColor composes in. */
const ColorFormat *Display_DrawingFormat(void);
uint32_t MakeColorInternal(int red, int green, int blue);
int GetColorComponents(uint32_t colour, int *red, int *green, int *blue);

/* Start-up and shut-down. */
int StartDisplayWithFallback(void *mainWindow);
int InitDisplay(void);
int ShutdownDisplay(void);
int SetSoftwareRenderMode(int unused);
int ChangeScreenMode(int width, int height, int bits, int force, int refresh);
int RebuildDisplay(void);
int RestoreLostScreenSurfaces(void);

/* Presentation and targets. */
int PresentScreenInternal(void);
int SelectDisplayTarget(int32_t newTarget, int32_t oldTarget);
int ClearDisplayTarget(void);
int WaitVerticalBlanks(int count);
int ReadScreenToPrimaryMemImg(void);
int ShowPrimaryMemImgRect(const RectInt *rect);

#endif
