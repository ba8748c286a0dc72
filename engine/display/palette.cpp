/*
 * palette.cpp - the display's palette in 8-bit modes: the engine's built-in
 * 256 colours, the DirectDraw palette made from them and put on the screen
 * surfaces, and the colour lookups (MakeColor's nearest entry,
 * GetColorComponents' entry) that replace pixel formats at 8 bits.
 *
 * The entries live in DisplayState, so a rebuild makes the palette again
 * with the colours it had; a new start-up begins from the built-in table.
 */
#include <string.h>

#include "../core/engine.h"
#include "display.h"
#include "display_state.h"
#include "display_sys.h"

/* Dark to light with the hue turning on every entry, so that the 256
 * colours cover more than a grey ramp; 0 is black, 160 mid grey (128),
 * 255 white. */
static const uint8_t kBuiltInPalette[256][3] = {
    {0, 0, 0},       {0, 2, 1},       {2, 0, 4},       {5, 4, 0},       {0, 5, 7},
    {10, 0, 4},      {3, 13, 0},      {1, 0, 15},      {17, 5, 0},      {0, 17, 9},
    {14, 0, 16},     {13, 19, 0},     {0, 10, 24},     {28, 0, 5},      {0, 30, 3},
    {9, 0, 31},      {29, 17, 0},     {0, 26, 24},     {32, 0, 21},     {14, 38, 0},
    {0, 7, 42},      {45, 6, 0},      {0, 44, 15},     {25, 0, 41},     {35, 35, 0},
    {0, 27, 44},     {52, 0, 18},     {8, 57, 0},      {10, 0, 58},     {57, 22, 0},
    {0, 51, 34},     {46, 0, 43},     {33, 57, 0},     {0, 21, 66},     {70, 3, 9},
    {0, 71, 15},     {29, 0, 68},     {61, 44, 0},     {0, 50, 58},     {70, 0, 37},
    {23, 79, 0},     {6, 9, 83},      {83, 21, 0},     {0, 78, 37},     {54, 0, 69},
    {56, 69, 0},     {0, 41, 82},     {91, 0, 25},     {10, 95, 10},    {27, 0, 94},
    {87, 45, 0},     {0, 76, 64},     {80, 0, 62},     {45, 94, 0},     {0, 27, 102},
    {106, 16, 10},   {0, 103, 34},    {54, 0, 95},     {82, 74, 0},     {0, 66, 91},
    {104, 0, 47},    {29, 113, 5},    {22, 11, 115},   {111, 42, 0},    {0, 102, 63},
    {83, 0, 88},     {70, 101, 0},    {0, 50, 114},    {122, 11, 31},   {13, 123, 30},
    {51, 0, 118},    {107, 72, 0},    {0, 92, 93},     {110, 0, 73},    {52, 122, 3},
    {18, 33, 129},   {129, 38, 15},   {2, 123, 59},    {81, 0, 111},    {95, 101, 0},
    {0, 75, 118},    {130, 10, 55},   {35, 135, 26},   {46, 19, 134},   {127, 68, 6},
    {0, 114, 90},    {109, 0, 97},    {78, 125, 6},    {18, 58, 136},   {140, 35, 39},
    {23, 138, 55},   {77, 12, 130},   {117, 98, 6},    {7, 100, 116},   {131, 14, 80},
    {61, 140, 27},   {44, 43, 143},   {140, 64, 28},   {19, 132, 85},   {105, 14, 118},
    {101, 122, 16},  {24, 83, 135},   {143, 37, 64},   {48, 145, 54},   {73, 35, 142},
    {132, 93, 27},   {24, 119, 111},  {127, 27, 103},  {86, 139, 35},   {48, 69, 145},
    {146, 64, 54},   {43, 142, 82},   {100, 36, 132},  {120, 117, 35},  {38, 105, 131},
    {140, 47, 89},   {74, 145, 59},   {74, 61, 145},   {141, 91, 52},   {47, 132, 107},
    {121, 47, 120},  {107, 133, 51},  {59, 93, 141},   {145, 71, 80},   {69, 144, 84},
    {99, 62, 139},   {131, 113, 59},  {59, 120, 125},  {134, 64, 109},  {97, 140, 72},
    {82, 87, 143},   {141, 94, 79},   {74, 137, 106},  {118, 72, 130},  {121, 127, 73},
    {78, 112, 135},  {139, 85, 103},  {95, 140, 94},   {103, 89, 139},  {135, 113, 86},
    {86, 129, 122},  {129, 88, 122},  {115, 134, 92},  {98, 109, 136},  {137, 105, 104},
    {101, 135, 112}, {119, 99, 132},  {128, 125, 100}, {102, 124, 129}, {132, 106, 120},
    {116, 133, 111}, {115, 114, 133}, {132, 120, 113}, {113, 130, 124}, {127, 115, 128},
    {126, 129, 117}, {120, 125, 130}, {130, 123, 124}, {125, 129, 125}, {127, 126, 128},
    {128, 128, 128}, {127, 131, 130}, {134, 126, 132}, {132, 138, 126}, {128, 130, 142},
    {146, 131, 127}, {125, 148, 135}, {141, 122, 149}, {147, 148, 120}, {121, 144, 155},
    {162, 123, 139}, {133, 167, 128}, {135, 126, 171}, {171, 145, 120}, {116, 168, 155},
    {167, 115, 163}, {155, 177, 116}, {122, 145, 186}, {191, 130, 135}, {125, 193, 142},
    {156, 117, 191}, {186, 171, 112}, {111, 176, 185}, {198, 115, 164}, {150, 207, 123},
    {135, 137, 213}, {214, 150, 124}, {115, 209, 168}, {186, 110, 200}, {187, 203, 110},
    {116, 172, 217}, {227, 126, 155}, {139, 232, 142}, {160, 125, 231}, {224, 181, 116},
    {111, 212, 201}, {219, 112, 197}, {179, 234, 120}, {133, 160, 244}, {247, 151, 143},
    {128, 245, 171}, {194, 119, 236}, {222, 215, 115}, {118, 205, 234}, {248, 128, 185},
    {165, 255, 142}, {162, 148, 255}, {255, 184, 134}, {126, 245, 206}, {227, 124, 229},
    {211, 246, 128}, {139, 191, 255}, {255, 155, 172}, {155, 255, 174}, {196, 143, 255},
    {250, 218, 136}, {136, 235, 238}, {255, 141, 217}, {198, 255, 153}, {169, 180, 255},
    {255, 188, 166}, {155, 255, 209}, {229, 150, 253}, {239, 247, 151}, {158, 222, 255},
    {255, 169, 206}, {190, 255, 185}, {202, 179, 255}, {255, 221, 171}, {168, 255, 238},
    {252, 170, 242}, {228, 255, 177}, {188, 214, 255}, {255, 202, 203}, {194, 255, 217},
    {231, 190, 255}, {255, 245, 189}, {192, 245, 255}, {255, 199, 234}, {225, 255, 208},
    {219, 217, 255}, {255, 230, 213}, {211, 255, 241}, {250, 212, 255}, {248, 255, 216},
    {222, 242, 255}, {255, 229, 237}, {234, 255, 236}, {243, 233, 255}, {255, 249, 234},
    {237, 255, 254}, {255, 241, 252}, {251, 255, 245}, {249, 251, 255}, {255, 253, 252},
    {255, 255, 255},
};

// Overwrites all 256 entries of the display's record with the built-in colours, whatever was there
// before. Pal_Entries is the caller and runs it only while PaletteEntriesSet is 0, so colours kept
// across a rebuild are not replaced.
static void Pal_FillEntries(DisplayStateRecord *d) {
  for (int i = 0; i < 256; i++) {
    // A table row has three bytes (red, green, blue) but an entry has four, so the copy goes row
    // by row. One memcpy of the whole table would shift every colour after the first, and four
    // bytes per row would read past the end at row 255.
    memcpy(d->PaletteEntries[i], kBuiltInPalette[i], 3);
    d->PaletteEntries[i][3] = 0; /* flags */
  }
  // Without this mark each lookup would fill the entries again and lose the colours that
  // Display_ReleasePalette read back.
  d->PaletteEntriesSet = 1;
}

/* The entries in use: the display's, or the built-in ones before any. */
static const uint8_t (*Pal_Entries(void))[4] {
  DisplayStateRecord *d = &DisplayState;
  // Filling on first use lets the colour lookups work before a palette object exists. The caller
  // gets a pointer into DisplayState, not a copy, so a later refill or read-back shows through it.
  if (!d->PaletteEntriesSet) Pal_FillEntries(d);
  return d->PaletteEntries;
}

// The result is 0 both when a palette was made and when none was needed, so it does not tell
// which. The screen surfaces must exist before the call: a second call returns early while
// d->Palette is set and attaches nothing to surfaces made since.
int Display_CreatePalette(void) {
  DisplayStateRecord *d = &DisplayState;
  if (!DispSys_HasObject() || d->Palette || d->ScreenColorBits != 8 || d->SoftwareRenderMode)
    return 0;
  // After a release that kept the entries, these are the earlier palette's colours; otherwise they
  // are the built-in ones.
  d->Palette = DispSys_CreatePalette(Pal_Entries());
  if (!d->Palette) ExitWithError("パレットの作成に失敗しました");
  /* In full screen the back surface is the chain's attached buffer. */
  if (d->PrimarySurface) DispSys_SetSurfacePalette(d->PrimarySurface, d->Palette);
  if (d->BackSurface) DispSys_SetSurfacePalette(d->BackSurface, d->Palette);
  return 0;
}

// A nonzero keepEntries prepares a rebuild with the same colours; zero makes the next use start
// from the built-in table. With no palette object and keepEntries set, the entries and their mark
// stay as they are.
void Display_ReleasePalette(int keepEntries) {
  DisplayStateRecord *d = &DisplayState;
  if (d->Palette) {
    // Has to come before the release, because the colours are read from the palette object itself.
    if (keepEntries) DispSys_GetPaletteEntries(d->Palette, d->PaletteEntries);
    DispSys_ReleasePalette(d->Palette);
  }
  // Display_CreatePalette does nothing while this pointer is set, so clearing it is what allows a
  // rebuild. It also keeps a second call from releasing the same object twice.
  d->Palette = NULL;
  if (!keepEntries) d->PaletteEntriesSet = 0;
}

// Asks about the mode only, not whether a palette object exists, and goes by GetTargetColorBits,
// whereas Display_CreatePalette tests ScreenColorBits.
int Display_UsesPalette(void) {
  return !DisplayState.SoftwareRenderMode && GetTargetColorBits() == 8;
}

// Scans all 256 entries on each call and compares squared RGB distances. For (1, 1, 1), entry 0 is
// at distance 3, entry 1 (0, 2, 1) at 1 + 1 + 0 = 2 and entry 2 (2, 0, 4) at 11, so the result is
// 1.
uint32_t Display_NearestPaletteIndex(int red, int green, int blue) {
  const uint8_t(*e)[4] = Pal_Entries();
  // A distance of -1 means nothing has been compared yet, so entry 0 is taken first and the result
  // is a valid index for any input.
  int best = 0, bestDistance = -1;
  for (int i = 0; i < 256; i++) {
    // The bytes widen to int, so differences may be negative before squaring. Arguments are not
    // clamped: (300, 300, 300) still finds white, entry 255, at 3 * 45 * 45 = 6075.
    const int dr = e[i][0] - red, dg = e[i][1] - green, db = e[i][2] - blue;
    const int distance = dr * dr + dg * dg + db * db;
    /* Only a strictly nearer entry wins: ties keep the lowest index. */
    if (bestDistance < 0 || distance < bestDistance) best = i, bestDistance = distance;
  }
  return (uint32_t)best;
}

int Display_PaletteComponents(uint32_t index, int *red, int *green, int *blue) {
  // The index is unsigned, so a negative value passed in turns into a huge one and is refused here
  // too. The outputs are left untouched in that case.
  if (index > 255) return -1;
  const uint8_t(*e)[4] = Pal_Entries();
  // A null pointer skips that component, so a caller can ask for just the ones it needs.
  if (red) *red = e[index][0];
  if (green) *green = e[index][1];
  if (blue) *blue = e[index][2];
  return 0;
}
