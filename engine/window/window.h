/*
 * window.h - main-window settings shared with the rest of the engine.
 */
#ifndef ZEMLO_WINDOW_WINDOW_H
#define ZEMLO_WINDOW_WINDOW_H

extern int WindowModeFlag; /* 1 window mode, 0 full screen */

#endif
