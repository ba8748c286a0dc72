/*
 * window_settings.cpp - main-window values that exist before the window.
 */
#include "window.h"

int WindowModeFlag;
