/*
 * font_display.h - the software display that text is drawn on without a
 * window: software mode at a colour depth, as the display start leaves it,
 * with the graphics module running (text screens are 2D surfaces), no
 * fonts and default font settings. Shared by the font tests
 * (font_test_util.h) and the text fuzz targets, so both start the same way.
 */
#ifndef ZEMLO_TEST_FONT_DISPLAY_H
#define ZEMLO_TEST_FONT_DISPLAY_H

#include <stdint.h>
#include <string.h>

#include "display/display.h"
#include "display/display_state.h"
#include "graphics/draw_state.h"
#include "graphics/font.h"
#include "graphics/graph.h"
#include "render/memimg.h"

/* 0, or -1 when the graphics module did not start. */
inline int StartFontDisplay(int depth, int32_t cacheSize) {
  memset(&DisplayState, 0, sizeof(DisplayState));
  DisplayState.SoftwareRenderMode = 1;
  DisplayState.TargetColorBits = depth;
  DisplayState.ScreenColorBits = depth;
  DisplayState.ScreenWidth = 96;
  DisplayState.ScreenHeight = 48;
  /* The screen layouts of software mode, as the display start sets them. */
  if (depth == 32)
    SetFormatFromMasks(&DisplayState.ScreenFormat, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  else
    SetFormatFromMasks(&DisplayState.ScreenFormat, 16, 0xF800, 0x07E0, 0x001F, 0);
  if (!BlendTables.Built) BuildBlendTables(0);
  if (StartGraphics() != 0) return -1;
  RemoveAllFonts(); /* the default font the start made */
  ResetFontSettings();
  SetFontCacheSize(cacheSize);
  DisplayState.TargetMemImg = nullptr;
  return 0;
}

inline void EndFontDisplay(void) {
  DisplayState.TargetMemImg = nullptr;
  EndGraphics();
  memset(&DisplayState, 0, sizeof(DisplayState));
}

#endif
