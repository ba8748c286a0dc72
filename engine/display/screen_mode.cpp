/*
 * screen_mode.cpp - the screen-mode settings and colour values.
 *
 * Before start-up SetScreenMode only records the mode; afterwards it goes
 * through ChangeScreenMode, which rebuilds everything that depends on the
 * display. MakeColor composes in the layout drawing uses: the MEMIMG
 * standard format of the target depth in software mode, the screen's own
 * format otherwise.
 */
#include <stddef.h>

#include "../core/log.h"
#include "display.h"
#include "display_state.h"
#include "display_sys.h"

// Keeps the single display state record and answers questions about screen size, depth and colour
// layout from it. A zero size or depth in the record means not set, and the getters replace it
// with the defaults. Colour packing and unpacking first ask whether a palette is in use, and
// otherwise take masks and shifts from a ColorFormat. Mode changes are checked here, handed to
// ChangeScreenMode, and then judged by comparing the record before and after.
DisplayStateRecord DisplayState;
const DisplayStateRecord &DisplayView = DisplayState;

// Any of the pointers may be null, so a caller can ask for a single value, as
// Display_RequestedColorBits does.
void Display_RequestedMode(int *width, int *height, int *bits) {
  const DisplayStateRecord *d = &DisplayState;
  if (width) *width = d->ScreenWidth ? d->ScreenWidth : DEFAULT_SCREEN_WIDTH;
  if (height) *height = d->ScreenHeight ? d->ScreenHeight : DEFAULT_SCREEN_HEIGHT;
  if (bits) *bits = d->ScreenColorBits ? d->ScreenColorBits : DEFAULT_SCREEN_BITS;
}

int Display_Ready(void) { return DisplayState.SoftwareRenderMode || DispSys_HasObject(); }

int ScreenFormatClass(const ColorFormat *f) {
  const uint32_t r = f->RedBitmask, g = f->GreenBitmask, b = f->BlueBitmask;
  if (r == 0xF800 && g == 0x07E0 && b == 0x001F) return SCREEN_CLASS_RGB565;
  if (r == 0x7C00 && g == 0x03E0 && b == 0x001F) return SCREEN_CLASS_RGB555;
  if (r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return SCREEN_CLASS_XRGB8888;
  return SCREEN_CLASS_OTHER;
}

int Display_RequestedColorBits(void) {
  int bits;
  Display_RequestedMode(NULL, NULL, &bits);
  return bits;
}

int SetTempPrimaryFlag(int flag) {
  DisplayState.UseTempPrimary = flag;
  return 0;
}

int SetWaitVSync(int flag) {
  DisplayState.WaitVSync = flag;
  return 0;
}

int SetNoDirect3D(int flag) {
  // Software mode forces the flag to 1 whatever the caller passes, so the render mode has to be
  // set before this call to have that effect.
  DisplayState.NoDirect3D = DisplayState.SoftwareRenderMode ? 1 : flag;
  return 0;
}

int GetScreenSize(int32_t *width, int32_t *height) {
  int w, h;
  Display_RequestedMode(&w, &h, NULL);
  if (width) *width = w;
  if (height) *height = h;
  return 0;
}

int GetTargetColorBits(void) {
  return DisplayState.TargetColorBits ? DisplayState.TargetColorBits : DEFAULT_SCREEN_BITS;
}

// In software mode any depth other than 16, including 8, gets the 32-bit layout;
// Display_DrawingColorBits makes the same choice and must stay in step.
const ColorFormat *Display_DrawingFormat(void) {
  if (DisplayState.SoftwareRenderMode)
    return GetMemImgFormat(GetTargetColorBits() == 16 ? MEMIMG_RGB16 : MEMIMG_RGB32, 0, 0);
  return &DisplayState.ScreenFormat;
}

int Display_DrawingColorBits(void) {
  const int bits = GetTargetColorBits();
  if (DisplayState.SoftwareRenderMode) return bits == 16 ? 16 : 32;
  return bits;
}

uint32_t Display_MakeColor(int red, int green, int blue) {
  if (Display_UsesPalette())
    return Display_NearestPaletteIndex(red & 0xFF, green & 0xFF, blue & 0xFF);
  const ColorFormat *f = Display_DrawingFormat();
  // Each component drops its low bits and moves into place, so widths must not exceed 8. In 5-6-5,
  // (255, 128, 0) gives 31 << 11 plus 32 << 5, which is 0xFC00, before SpareBitmask is added.
  return ((uint32_t)(red & 0xFF) >> (8 - f->RedBits) << f->RedShift) +
         ((uint32_t)(green & 0xFF) >> (8 - f->GreenBits) << f->GreenShift) +
         ((uint32_t)(blue & 0xFF) >> (8 - f->BlueBits) << f->BlueShift) + f->SpareBitmask;
}

static int Disp_Component(uint32_t colour, uint32_t mask, int shift, int bits) {
  // A format without this component would otherwise divide by zero below.
  if (bits == 0) return 0;
  // Scaling by the largest field value maps a full field to exactly 255; a 5-bit 16 becomes 16 *
  // 255 / 31 = 131, rounded down.
  return (int)(((colour & mask) >> shift) * 255 / ((1u << bits) - 1));
}

int GetColorComponents(uint32_t colour, int *red, int *green, int *blue) {
  const DisplayStateRecord *d = &DisplayState;
  if (Display_UsesPalette()) return Display_PaletteComponents(colour, red, green, blue);
  const ColorFormat *f = &d->ScreenFormat;
  if (d->SoftwareRenderMode && d->ScreenColorBits != d->TargetColorBits)
    f = GetMemImgFormat(GetTargetColorBits() == 16 ? MEMIMG_RGB16 : MEMIMG_RGB32, 0, 0);
  if (red) *red = Disp_Component(colour, f->RedBitmask, f->RedShift, f->RedBits);
  if (green) *green = Disp_Component(colour, f->GreenBitmask, f->GreenShift, f->GreenBits);
  if (blue) *blue = Disp_Component(colour, f->BlueBitmask, f->BlueShift, f->BlueBits);
  return 0;
}

int Display_SetScreenMode(int width, int height, int bits, int refresh) {
  DisplayStateRecord *d = &DisplayState;
  // -1 keeps the recorded value. If nothing is recorded yet, the resulting 0 fails the size or
  // depth check below.
  if (width == -1) width = d->ScreenWidth;
  if (height == -1) height = d->ScreenHeight;
  if (bits == -1) bits = d->ScreenColorBits;
  if (refresh == -1) refresh = d->RefreshRate;
  /* A size no screen can have would end the program when the screens are
   * made again: refuse it here. */
  if (width <= 0 || height <= 0 || width > SCREEN_SIDE_MAX || height > SCREEN_SIDE_MAX) return -1;
  if (bits != 8 && bits != 16 && bits != 32) return -1;
  const int before[4] = {d->ScreenWidth, d->ScreenHeight, d->ScreenColorBits, d->RefreshRate};
  d->TargetColorBits = bits;
  d->AskedColorBits = bits;
  ChangeScreenMode(width, height, bits, 0, refresh);
  // The result comes from the record, not from a return value: 0 requires all four settings to
  // match the request.
  const int now[4] = {d->ScreenWidth, d->ScreenHeight, d->ScreenColorBits, d->RefreshRate};
  if (now[0] == width && now[1] == height && now[2] == bits && now[3] == refresh) return 0;
  const int changed =
      now[0] != before[0] || now[1] != before[1] || now[2] != before[2] || now[3] != before[3];
  // -2 reports a fall to the default mode. Without the changed test, a refused request made while
  // already in that mode would also give -2 instead of -1.
  if (changed && now[0] == DEFAULT_SCREEN_WIDTH && now[1] == DEFAULT_SCREEN_HEIGHT &&
      now[2] == DEFAULT_SCREEN_BITS && now[3] == 0)
    return -2;
  return -1;
}
