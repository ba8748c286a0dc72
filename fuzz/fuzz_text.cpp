/*
 * fuzz_text.cpp - reaches text measuring and drawing on the software
 * renderer: RenderText over arbitrary bytes (Shift-JIS lead bytes at the
 * end of a string, empty and very long strings, byte limits), the glyph
 * caches of the four font types with edges (PrepareGlyphs, CacheGlyphs and
 * their slot reuse), horizontal and vertical text, scaling, clipping to a
 * rectangle and to the image, on the native stand-in glyphs. fuzz_text
 * draws at 16 bits per pixel (the game's depth), fuzz_text32 at 32: a
 * change of depth restarts the graphics module and every font, which would
 * cost more than the drawing.
 *
 * Input: a 12-byte control block (font, mode, direction, position, scale,
 * clip rectangle, byte limit, colour), then the text.
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/log.h"
#include "font_display.h"
#include "graphics/text.h"

enum { FUZZ_FONTS = 6, FUZZ_W = 64, FUZZ_H = 40, FUZZ_TEXT_MAX = 8192 };

#ifndef FUZZ_TEXT_DEPTH
#define FUZZ_TEXT_DEPTH 16
#endif

static int32_t sFonts[FUZZ_FONTS];
static MEMIMG sImages[2]; /* without and with alpha */

/* Software mode at a depth with the graphics module running, as the font
 * tests start it; fonts of every type, with and without edges. */
static void Fuzz_Start(void) {
  const int depth = FUZZ_TEXT_DEPTH;
  /* a small cache, so that long texts reuse slots */
  if (StartFontDisplay(depth, 24) != 0) abort();
  static const int32_t kTypes[FUZZ_FONTS][3] = {{0, -1, 16}, {1, 1, 16}, {2, -1, 12},
                                                {3, 2, 16},  {1, 3, 9},  {0, -1, 40}};
  for (int i = 0; i < FUZZ_FONTS; i++) {
    sFonts[i] =
        CreateFontToHandle("", kTypes[i][2], 6, kTypes[i][0], -1, kTypes[i][1], i == 5, -1, -1);
    if (sFonts[i] == -1) abort();
  }
  for (int alpha = 0; alpha < 2; alpha++)
    if (SetUpMemImg(&sImages[alpha], FUZZ_W, FUZZ_H, -1, 0,
                    depth == 16 ? MEMIMG_RGB16 : MEMIMG_RGB32, 0, alpha, 0) != 0)
      abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started;
  if (size < 12 || size > 12 + FUZZ_TEXT_MAX) return 0;
  Log.disabled = 1;
  if (!started) {
    Fuzz_Start();
    started = true;
  }
  int32_t font = sFonts[data[0] % FUZZ_FONTS];
  if (data[0] & 0x80) font += 1; /* now and then a handle that is not a font */
  int mode = (data[1] & 1) ? 1 : 0;
  int vertical = (data[1] >> 1) & 1;
  int skipEmpty = (data[1] >> 2) & 1;
  int scaled = (data[1] >> 3) & 1;
  int alpha = (data[1] >> 4) & 1;
  int32_t x = (int8_t)data[2], y = (int8_t)data[3];
  double xScale = (data[4] % 17) / 4.0, yScale = (data[5] % 17) / 4.0;
  RectInt clip = {(int8_t)data[6], (int8_t)data[7], (int8_t)data[6] + data[8] % 96,
                  (int8_t)data[7] + data[9] % 64};
  int32_t byteLimit = data[10] == 0xFF ? -1 : data[10];
  std::string text((const char *)data + 12, size - 12); /* cut at the first 0 */
  int32_t outSize[2] = {0, 0};
  MEMIMG *dest = &sImages[alpha];
  int32_t width = RenderText(mode, x, y, scaled, xScale, yScale, text.c_str(),
                             0x00FFFFFF ^ ((uint32_t)data[11] << 8 | data[4]), mode ? dest : NULL,
                             (data[1] & 0x20) ? &clip : NULL, skipEmpty, font,
                             0x000000FF | (uint32_t)data[5] << 16, byteLimit, vertical, outSize);
  if (width < -1) abort();
  return 0;
}
