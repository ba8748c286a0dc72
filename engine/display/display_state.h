/*
 * display_state.h - the display's own record, writable. Only the display
 * writes it; the layers above read it through DisplayView (display.h).
 */
#ifndef ZEMLO_DISPLAY_DISPLAY_STATE_H
#define ZEMLO_DISPLAY_DISPLAY_STATE_H

#include "display.h"

extern DisplayStateRecord DisplayState;

#endif
