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

#include "../render/memimg.h"

enum {
  DEFAULT_SCREEN_WIDTH = 640,  /* the mode a 0 setting stands for, and the */
  DEFAULT_SCREEN_HEIGHT = 480, /* last step of every mode-change fall-back */
  DEFAULT_SCREEN_BITS = 16,
  ASSUMED_REFRESH_HZ = 60,
};

/* Draw targets besides graph handles: the back screen and the window. */
enum { DRAW_TARGET_BACK = -2, DRAW_TARGET_FRONT = -4 };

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
  int32_t Target;      /* DRAW_TARGET_* or the graph handle last selected */
  void *TargetSurface; /* DirectDraw surface, or null */
  MEMIMG *TargetMemImg;
  MEMIMG *TargetZMemImg;
  int32_t TargetOffsetX, TargetOffsetY;
  int TargetInVideoMemory;

  DisplayDevices *Devices; /* DirectDraw object and surfaces; always null:
                            * only software mode runs */
};

extern DisplayStateRecord DisplayState;

/* What the display tells the graphics layer above it. The graphics layer
 * fills the table when the engine starts (InstallGraphicsHooks); an empty
 * entry means nothing above needs telling. */
struct DisplayHooksRecord {
  /* The screens are about to be released or re-made: every graph and font
   * ends. keepSettings: a running display changes mode, so module settings
   * such as the transparent colour survive into the next start. */
  void (*ScreensEnding)(int keepSettings);
  /* New screens exist: the graph and font tables start again. */
  void (*ScreensMade)(int keepSettings);
  /* Start-up has finished: the graphics module counts as started. */
  void (*StartupDone)(void);
  /* Software mode was chosen: graphs never become textures or targets. */
  void (*SoftwareModeChosen)(void);
  /* Makes target the draw target, with its draw area. */
  void (*ApplyDrawTarget)(int32_t target);
  /* New screens: the current draw target is selected into them again. */
  void (*ReselectTarget)(void);
  /* The draw target is cleared to the background colour. */
  void (*ClearTarget)(void);
  /* The devices lost their pixels: graphs reload from their files. */
  void (*PixelsLost)(void);
};

extern DisplayHooksRecord DisplayHooks;

/* Fills the window's hooks into the display (display_hooks.cpp). */
void InstallDisplayHooks(void);

/* Mode settings. The requested mode with 0 settings replaced by the
 * default mode: the one place that rule lives. Pointers may be null. */
void Display_RequestedMode(int *width, int *height, int *bits);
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
/* Makes target the devices' draw target. For a graph the caller resolves
 * its software store (image, with depth or null); for the screens both are
 * null. 0, or -1 when the target has nothing the devices can draw into. */
int SelectDisplayTarget(int32_t target, MEMIMG *image, MEMIMG *depth);
int ClearDisplayTarget(void);
int WaitVerticalBlanks(int count);
int ReadScreenToPrimaryMemImg(void);
int ShowPrimaryMemImgRect(const RectInt *rect);

#endif
