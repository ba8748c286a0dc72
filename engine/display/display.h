/*
 * display.h - the display state: screen mode and presentation flags.
 */
#ifndef ZEMLO_DISPLAY_DISPLAY_H
#define ZEMLO_DISPLAY_DISPLAY_H

struct DisplayStateRecord {
  int ScreenWidth, ScreenHeight, ScreenColorBits, RefreshRate; /* 0: not set */
  int TargetColorBits;
  int Started;            /* the display devices exist */
  int SoftwareRenderMode; /* once set, never cleared */
  int UseTempPrimary;
  int WaitVSync;
};

extern DisplayStateRecord DisplayState;

/* The colour depth start-up will ask for: 16 when none was requested. */
int Display_RequestedColorBits(void);
int SetTempPrimaryFlag(int flag);
int SetWaitVSync(int flag);

#endif
