/*
 * font.cpp - the font table: creating and removing font handles, the
 * default font and its settings, and the module's start, end and rebuild.
 *
 * A font is created in one place (CreateFontToHandle): platform font with
 * its face and character-set fall-backs, metrics, cache geometry, cache
 * memory and the text screen; any failure removes the half-built entry.
 * Rebuilding after the display lost its surfaces re-creates every font in
 * its old slot with its old check number, so handles stay valid. Glyph
 * caching lives in font_cache.cpp.
 */
#include "font.h"

#include <stdint.h>
#include <string.h>

#include "../core/handle_table.h"
#include "../core/log.h"
#include "../core/memory.h"
#include "../display/display.h"
#include "surface2d.h"
#include "draw_state.h"
#include "font_sys.h"
#include "graph.h"

/* ---- state ---------------------------------------------------------------- */

FontTableRecord FontTable;
// Owns the font records. Slots stays null until Font_TableReady first needs the table.
static HandleTable FontHandles;

enum {
  FONT_DEFAULT_SIZE = 16,
  FONT_DEFAULT_THICKNESS = 6,
  FONT_WEIGHT_STEP = 100, /* platform weight = thickness x 100 */
  KOREAN_OEM_CODE_PAGE = 949,
};

#define DEFAULT_FONT_FACE "ＭＳ ゴシック"

/* ---- helpers -------------------------------------------------------------- */

/* Surfaces can be made: software mode, or a DirectDraw object exists. */
int Font_DisplayReady(void) { return Display_Ready(); }

/* The type a font asked for gets: an 8-bit screen has no antialiasing. */
static int32_t Font_TypeMade(int32_t type) {
  // Only the antialias bit is dropped; an edge bit stays.
  return DisplayView.TargetColorBits == 8 ? type & ~FONT_TYPE_ANTIALIAS : type;
}

// Makes the table on first use, so creating a font works even before StartFonts. Returns 0 when
// the table already exists.
static int Font_TableReady(void) {
  if (FontHandles.Slots) return 0;
  if (FontTable.DefaultSize == 0) ResetFontSettings(); /* settings were never made */
  return HandleTable_Init(&FontHandles, 4 /* font type code */, FONT_TABLE_SIZE);
}

static int32_t Font_PlatformCharset(int32_t index) {
  if (index == FONT_SET_HANGUL) return FONTSYS_HANGUL_CHARSET;
  if (index == FONT_SET_SHIFTJIS) return FONTSYS_SHIFTJIS_CHARSET;
  return FONTSYS_DEFAULT_CHARSET;
}

static void Font_CopyFace(char *dest, const char *face) {
  // A null face becomes the empty name, which selects the default face. strncpy leaves a name that
  // fills the buffer unterminated, so the last byte is set by hand.
  strncpy(dest, face ? face : "", FONT_FACE_SIZE - 1);
  dest[FONT_FACE_SIZE - 1] = 0;
}

// Decides how many glyphs the memory cache holds. A positive setting is taken as it is; otherwise
// the count is the cache area divided by one cell's area, raised to the minimum for large cells.
// Both ways end at FONT_GLYPH_SLOTS. The 64-bit product keeps the square of a large cell from
// overflowing.
static int32_t Font_MemorySlotCount(int32_t cellSize) {
  int32_t n = FontTable.CacheSizeSetting;
  if (n <= 0) {
    n = (int32_t)(FONT_MEMORY_CACHE_AREA / ((int64_t)cellSize * cellSize));
    if (n < FONT_MIN_MEMORY_SLOTS) n = FONT_MIN_MEMORY_SLOTS;
  }
  return n > FONT_GLYPH_SLOTS ? FONT_GLYPH_SLOTS : n;
}

// Picks texture sides and the number of whole cells that fit. A positive cacheSize gives a square
// power-of-two texture; otherwise the start size grows until it has enough cells. cellSize must be
// above 0, as it is a divisor.
void GetTextureCacheGeometry(int32_t cellSize, int32_t cacheSize, int32_t *width, int32_t *height,
                             int32_t *slotCount) {
  int32_t w = FONT_TEXTURE_START_SIDE, h = FONT_TEXTURE_START_SIDE;
  if (cacheSize > 0) {
    int32_t root = 0;
    while ((root + 1) * (root + 1) <= cacheSize) root++;
    // One more than the whole root guarantees room when cacheSize is no perfect square. For 100
    // glyphs of cell 24, root is 10, need is 264 and side becomes 512, which holds 21 x 21 = 441
    // cells before the cap.
    int32_t need = (root + 1) * cellSize, side = 8;
    while (side < need) side *= 2;
    w = h = side;
  } else {
    // Width doubles first and height catches up, so the texture is either square or twice as wide
    // as high.
    while ((w / cellSize) * (h / cellSize) < FONT_TEXTURE_MIN_CELLS) {
      if (h < w)
        h *= 2;
      else
        w *= 2;
    }
  }
  int32_t n = (w / cellSize) * (h / cellSize);
  *width = w;
  *height = h;
  *slotCount = n > FONT_GLYPH_SLOTS ? FONT_GLYPH_SLOTS : n;
}

// A null format counts as no match, so a device lacking one of the formats gets the memory cache.
static int Font_FormatIs(const ColorFormat *f, int alpha, int colour) {
  return f && f->ColorBitDepth == 16 && f->AlphaBits == alpha && f->RedBits == colour &&
         f->GreenBits == colour && f->BlueBits == colour;
}

int TextureFormatsFitFontCache(const ColorFormat *alphaChannel, const ColorFormat *alphaTest) {
  // Alpha-channel textures must be 4 bits for each of the four channels, alpha-test ones 1 bit of
  // alpha and 5 per colour.
  return Font_FormatIs(alphaChannel, 4, 4) && Font_FormatIs(alphaTest, 1, 5);
}

/* The texture cache needs Direct3D with textures wanted, and the device's
 * 16-bit formats for alpha-channel and alpha-test textures must be exactly
 * the two glyph formats. */
static int Font_WantsTextureCache(void) {
  if (FontTable.NoTextureCache || DisplayView.SoftwareRenderMode) return 0;
  if (!DrawHooks.Direct3DAvailable || !DrawHooks.Direct3DAvailable()) return 0;
  return TextureFormatsFitFontCache(GetTextureFormatSlot(TEXSLOT_ALPHA16),
                                    GetTextureFormatSlot(TEXSLOT_ALPHATEST16));
}

/* Tries the face and character-set fall-backs in their order. */
static void *Font_CreatePlatformFont(FontRecord *f, const char *face) {
  // Thickness 6, the default, becomes platform weight 600.
  int32_t weight = f->Thickness * FONT_WEIGHT_STEP, set = Font_PlatformCharset(f->CharsetIndex);
  void *font;
  // A named face never falls back to the default face: if all three character sets fail, null is
  // returned and CreateFontToHandle gives up.
  if (face && face[0]) {
    font = FontSys_Create(face, f->Size, weight, f->Italic, set);
    if (!font) font = FontSys_Create(face, f->Size, weight, f->Italic, FONTSYS_DEFAULT_CHARSET);
    if (!font) font = FontSys_Create(face, f->Size, weight, f->Italic, FONTSYS_SHIFTJIS_CHARSET);
    if (!font) WriteLog("指定のフォントの作成に失敗しました\n");
    return font;
  }
  font = FontSys_Create(DEFAULT_FONT_FACE, f->Size, weight, f->Italic, set);
  if (!font) font = FontSys_Create(DEFAULT_FONT_FACE, f->Size, weight, 0, FONTSYS_DEFAULT_CHARSET);
  if (!font) font = FontSys_Create("", f->Size, weight, f->Italic, FONTSYS_DEFAULT_CHARSET);
  if (!font) WriteLog("フォントの作成に失敗しました\n");
  return font;
}

/* Memory cache: one cell wide, a cell per slot down the image. */
static int Font_CreateMemoryCache(FontRecord *f) {
  // Plain fonts store one bit per pixel, every other type a byte.
  f->MemCacheBits = f->Type == 0 ? 1 : 8;
  f->SlotCount = Font_MemorySlotCount(f->CellSize);
  f->CacheWidth = f->CellSize;
  // The clamp only keeps the multiplication from overflowing. A height that large also pushes the
  // byte count below past INT32_MAX, since the pitch is at least 1, so the font is refused.
  f->CacheHeight =
      (int32_t)((int64_t)f->CellSize * f->SlotCount > INT32_MAX ? INT32_MAX
                                                                : f->CellSize * f->SlotCount);
  f->CacheRows = f->SlotCount;
  // Rounded up to whole bytes, because a cell that takes its size from the text height need not be
  // a multiple of 8: 30 one-bit pixels need 4 bytes.
  f->MemCachePitch = (f->MemCacheBits * f->CellSize + 7) / 8;
  /* Huge sizes or edges must fail here, not wrap. */
  int64_t bytes = (int64_t)f->MemCachePitch * f->CellSize * f->SlotCount;
  // TrackedAllocZeroed takes a 32-bit size, so a larger total is treated as a failed allocation.
  f->MemCache = bytes > INT32_MAX
                    ? nullptr
                    : (uint8_t *)TrackedAllocZeroed((int32_t)bytes, __FILE__, __LINE__);
  if (!f->MemCache)
    return WriteLog("フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle");
  return 0;
}

/* Texture cache: 0, or -1 when the cache graph could not be made (the font
 * then falls back to the memory cache). */
static int Font_CreateTextureCache(FontRecord *f, int32_t handle) {
  // If this path fails, Font_CreateMemoryCache overwrites the width, height, rows and slot count
  // set here.
  GetTextureCacheGeometry(f->CellSize, FontTable.CacheSizeSetting, &f->CacheWidth, &f->CacheHeight,
                          &f->SlotCount);
  f->CacheRows = f->CacheHeight / f->CellSize;
  f->CacheGraphLost = 1;
  // CreateFontCaches gets only the handle, so the record must describe the cache before the call.
  // On failure the flag is cleared again and the font continues as a memory-cache font.
  f->TextureCache = 1;
  if (CreateFontCaches(handle) != 0) {
    f->TextureCache = 0;
    return WriteLog("テクスチャ文字キャッシュの作成に失敗しました\n");
  }
  return 0;
}

/* ---- handles ---------------------------------------------------------------- */

FontRecord *GetFontRecord(int32_t handle) {
  return (FontRecord *)HandleTable_Get(&FontHandles, handle);
}

int IsValidFont(int32_t handle) { return GetFontRecord(handle) != nullptr; }

// Builds a font and returns its handle, or -1. With slot -1 it takes a new slot; with a given slot
// and check number it fills that slot again, as RebuildFonts needs. Once the record exists,
// failures go through RemoveFont so that nothing half-built stays in the table. A value of -1 for
// size, thickness, type or charsetIndex asks for the default.
int32_t CreateFontToHandle(const char *face, int32_t size, int32_t thickness, int32_t type,
                           int32_t charsetIndex, int32_t edgeSize, int32_t italic, int32_t slot,
                           int32_t check) {
  if (!Font_DisplayReady() || Font_TableReady() != 0) return -1;
  if (type == -1) type = 0;
  // An edge wider than 1 turns the edge type on even if the caller did not ask for it.
  if (edgeSize > 1) type |= FONT_TYPE_EDGE;
  if (edgeSize < 0) edgeSize = 1;
  if (charsetIndex == -1)
    charsetIndex =
        FontSys_OemCodePage() == KOREAN_OEM_CODE_PAGE ? FONT_SET_HANGUL : FONT_SET_SHIFTJIS;
  if (charsetIndex < 0 || charsetIndex > FONT_SET_HANGUL) charsetIndex = FONT_SET_DEFAULT;

  // Skipped for a given slot, which has its own check that it is free.
  if (slot == -1 && HandleTable_IsFull(&FontHandles))
    return WriteLogFormat("作成できるフォントハンドル数 %d の限界を超えました", FONT_TABLE_SIZE);
  FontRecord *f = nullptr;
  int32_t handle;
  if (slot == -1) {
    handle = HandleTable_Add(&FontHandles, (int32_t)sizeof(FontRecord), (void **)&f);
  } else {
    // The old font must be removed before its slot is filled again; an occupied or out-of-range
    // slot is refused.
    if (slot < 0 || slot >= FONT_TABLE_SIZE || FontHandles.Slots[slot]) return -1;
    handle = HandleTable_AddAt(&FontHandles, (int32_t)sizeof(FontRecord), slot, check, (void **)&f);
  }
  if (handle == -1) return WriteLog("フォント管理用メモリ領域の確保に失敗しました\n");

  // RemoveFont takes any value but -1 as something to delete, so these are set before the first
  // step that can fail.
  f->TextScreen = f->CacheGraph = f->EdgeGraph = -1;
  f->EdgeSize = edgeSize;
  // The type after the screen's limits is what gets stored; UpdateDefaultFont applies the same
  // limits before comparing.
  f->Type = Font_TypeMade(type);
  f->Size = size == -1 ? FONT_DEFAULT_SIZE : size;
  f->Thickness = thickness == -1 ? FONT_DEFAULT_THICKNESS : thickness;
  f->Italic = italic;
  f->CharsetIndex = charsetIndex;
  int useTexture = Font_WantsTextureCache();

  f->PlatformFont = Font_CreatePlatformFont(f, face);
  // The comma drops RemoveFont's result, so the caller gets -1 whatever the removal returned.
  if (!f->PlatformFont) return RemoveFont(handle), -1;
  Font_CopyFace(f->FaceName, face);

  FontSysMetrics m;
  if (FontSys_Measure(f->PlatformFont, &m) != 0) {
    WriteLog("ＤＣの取得に失敗しました\n");
    return RemoveFont(handle), -1;
  }
  int32_t edge = (type & FONT_TYPE_EDGE) ? edgeSize : 0;
  f->Ascent = m.Ascent;
  /* Glyph slots keep sizes in 16 bits: larger cells cannot be cached. */
  int64_t cellHeight = ((int64_t)m.Height + 2 * (int64_t)edge + 1) / 2 * 2;
  // Height is rounded up to even, width to a multiple of 8, and the larger one becomes the side of
  // a square cell. Height 17, width 16 and edge 1 give (17+2+1)/2*2 = 20 and (16+2+2+7)/8*8 = 24,
  // so the cell is 24.
  int64_t cellSize = ((int64_t)m.MaxCharWidth + 2 + 2 * (int64_t)edge + 7) / 8 * 8;
  if (cellSize < cellHeight) cellSize = cellHeight;
  if (cellSize > FONT_MAX_CELL || cellSize <= 0) {
    WriteLog("フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle");
    return RemoveFont(handle), -1;
  }
  f->CellHeight = (int32_t)cellHeight;
  f->CellSize = (int32_t)cellSize;

  // A failed texture cache is no error: the condition turns false and the memory branch runs
  // instead.
  if (useTexture && Font_CreateTextureCache(f, handle) == 0) {
    /* The cache graph's texture format: A4R4G4B4 or A1R5G5B5. */
    f->GlyphFormat =
        *GetTextureFormatSlot((type & FONT_TYPE_ANTIALIAS) ? TEXSLOT_ALPHA16 : TEXSLOT_ALPHATEST16);
    /* The glyph work image: a cell, two cells wide for edge fonts. */
    f->WorkWidth = f->CellSize * (edge ? 2 : 1);
    f->WorkHeight = f->CellSize;
    // Two bytes per pixel, matching the 16-bit glyph formats.
    f->WorkPitch = f->WorkWidth * 2;
    f->WorkImage = (uint8_t *)TrackedAllocZeroed(f->WorkPitch * f->WorkHeight, __FILE__, __LINE__);
    if (!f->WorkImage) {
      WriteLog("文字キャッシュ処理用メモリの確保に失敗しました\n");
      return RemoveFont(handle), -1;
    }
  } else {
    if (Font_CreateMemoryCache(f) != 0) return RemoveFont(handle), -1;
    f->TextScreenLost = 1;
    if (CreateFontCaches(handle) != 0) {
      WriteLog("フォント用描画スクリーンの作成に失敗しました\n");
      return RemoveFont(handle), -1;
    }
  }
  // Comes last, when the slot count and cache geometry are final.
  ResetGlyphCache(handle);
  // The slot goes into the low bits, the check number joined with FONT_HANDLE_BASE into the bits
  // from 16 up. Keeping both over a rebuild therefore gives the same handle.
  return HandleTable_Slot(handle) | ((f->CheckNumber | FONT_HANDLE_BASE) << 16);
}

// Also used on half-built fonts, so each resource is released only if it was made. Returns -1 for
// an unknown handle.
int RemoveFont(int32_t handle) {
  FontRecord *f = GetFontRecord(handle);
  if (!f) return -1;
  if (f->PlatformFont) FontSys_Delete(f->PlatformFont);
  TrackedFree(f->MemCache);
  if (f->TextScreen != -1) DeleteSurface2D(f->TextScreen);
  if (f->EdgeGraph != -1) RemoveGraph(f->EdgeGraph, 0);
  if (f->CacheGraph != -1) RemoveGraph(f->CacheGraph, 0);
  TrackedFree(f->WorkImage);
  // Tells whoever registered the flag that the font is gone. This must happen before the record
  // leaves the table.
  if (f->NotifyFlag) *f->NotifyFlag = 1;
  return HandleTable_Remove(&FontHandles, handle);
}

int RemoveAllFonts(void) {
  for (int32_t slot = 0; slot < FontHandles.SlotsInUse; slot++) {
    // Removed fonts leave holes, so empty slots are skipped. RemoveFont wants a full handle, hence
    // the conversion from the slot.
    if (FontHandles.Slots[slot]) RemoveFont(HandleTable_Handle(&FontHandles, slot));
  }
  return 0;
}

int SetFontSpacing(int32_t value, int32_t handle) {
  FontRecord *f = GetFontRecord(handle);
  if (!f) return -1;
  f->Spacing = value;
  return 0;
}

int GetFontInfo(char *face, int32_t *size, int32_t *thickness, int32_t handle) {
  FontRecord *f = GetFontRecord(handle);
  if (!f) return -1;
  // Copies the whole field, so the caller's buffer must hold FONT_FACE_SIZE bytes however short
  // the name is. Null outputs are skipped.
  if (face) memcpy(face, f->FaceName, FONT_FACE_SIZE);
  if (size) *size = f->Size;
  if (thickness) *thickness = f->Thickness;
  return 0;
}

int32_t QueryFontSize(int32_t handle) {
  FontRecord *f = GetFontRecord(handle);
  return f ? f->Size : -1;
}

/* ---- the default font --------------------------------------------------------- */

void ResetFontSettings(void) {
  FontTableRecord *t = &FontTable;
  // Zero also means something for the cache settings: the glyph count is worked out from the cell
  // size, and texture caches are allowed.
  memset(t, 0, sizeof(*t));
  t->DefaultFont = -1;
  t->DefaultSize = FONT_DEFAULT_SIZE;
  t->DefaultThickness = FONT_DEFAULT_THICKNESS;
  t->DefaultCharsetIndex = FONT_SET_SHIFTJIS;
  t->DefaultEdgeSize = 1;
}

int SetFontCacheSize(int32_t glyphs) {
  // Read while a font is being created, so existing fonts keep their cache until they are made
  // again.
  FontTable.CacheSizeSetting = glyphs;
  return 0;
}

int SetNoTextureCache(int32_t flag) {
  FontTable.NoTextureCache = flag;
  return 0;
}

// Brings the default font in line with the settings. A matching font is kept, with its handle and
// cached glyphs; otherwise it is removed and a new one made, so DefaultFont can change. The result
// is 0 either way, and a failed creation shows as DefaultFont being -1.
int UpdateDefaultFont(void) {
  FontTableRecord *t = &FontTable;
  FontRecord *f = GetFontRecord(t->DefaultFont);
  // Compared with the type as made: on an 8-bit screen an antialiased default would otherwise
  // differ every time and be rebuilt on each call.
  if (f && strcmp(f->FaceName, t->DefaultFace) == 0 && f->Type == Font_TypeMade(t->DefaultType) &&
      f->Size == t->DefaultSize && f->Thickness == t->DefaultThickness &&
      f->CharsetIndex == t->DefaultCharsetIndex && f->EdgeSize == t->DefaultEdgeSize &&
      f->Italic == t->DefaultItalic)
    return 0;
  if (f) RemoveFont(t->DefaultFont);
  t->DefaultFont = CreateFontToHandle(
      t->DefaultFace, t->DefaultSize, t->DefaultThickness, t->DefaultType, t->DefaultCharsetIndex,
      (t->DefaultType & FONT_TYPE_EDGE) ? t->DefaultEdgeSize : -1, t->DefaultItalic, -1, -1);
  // CreateFontToHandle takes no spacing, so it is set afterwards.
  SetFontSpacing(t->DefaultSpacing, t->DefaultFont);
  return 0;
}

int SetDefaultFontSize(int32_t size, int32_t thickness) {
  FontTable.DefaultSize = size == -1 ? FONT_DEFAULT_SIZE : size;
  FontTable.DefaultThickness = thickness == -1 ? FONT_DEFAULT_THICKNESS : thickness;
  return UpdateDefaultFont();
}

/* ---- module ------------------------------------------------------------------- */

/* What re-creating a font needs. */
struct FontSettings {
  char Face[FONT_FACE_SIZE];
  int32_t Size, Thickness, Type, CharsetIndex, EdgeSize, Italic, Spacing, Slot, Check;
};

// Copies by value, face name included, because the record is removed before the font is made
// again. Call it before RemoveFont.
static void Font_Remember(const FontRecord *f, int32_t slot, FontSettings *s) {
  memcpy(s->Face, f->FaceName, FONT_FACE_SIZE);
  s->Size = f->Size;
  s->Thickness = f->Thickness;
  s->Type = f->Type;
  s->CharsetIndex = f->CharsetIndex;
  s->EdgeSize = f->EdgeSize;
  s->Italic = f->Italic;
  s->Spacing = f->Spacing;
  s->Slot = slot;
  s->Check = f->CheckNumber;
}

static int32_t Font_Recreate(const FontSettings *s, int32_t slot, int32_t check) {
  return CreateFontToHandle(s->Face, s->Size, s->Thickness, s->Type, s->CharsetIndex, s->EdgeSize,
                            s->Italic, slot, check);
}

// Empties the table and leaves only the default font, made again from its own settings if there
// was one, else with size 16 and thickness 6.
int StartFonts(void) {
  if (!Font_DisplayReady() || Font_TableReady() != 0) return -1;
  WriteLog("フォントの初期化を行います\n");
  IndentLog();
  FontSettings saved;
  FontRecord *f = GetFontRecord(FontTable.DefaultFont);
  if (f) Font_Remember(f, 0, &saved);
  RemoveAllFonts();
  // The record is already removed here; f only tells whether there was a default font, and the
  // settings come from the copy.
  if (f)
    FontTable.DefaultFont = Font_Recreate(&saved, -1, -1);
  else
    FontTable.DefaultFont = CreateFontToHandle("", 16, 6, -1, -1, -1, 0, -1, -1);
  UnindentLog();
  WriteLog("フォントの初期化は正常に終了しました\n");
  return 0;
}

int EndFonts(void) {
  StartFonts();
  // The fonts go before the table, since they are found through its slots.
  RemoveAllFonts();
  FontTable.DefaultFont = -1;
  HandleTable_Free(&FontHandles);
  return 0;
}

// Handles one font at a time: remember, remove, then create in the slot just freed with the old
// check number. Handles held elsewhere, DefaultFont among them, keep working without an update.
int RebuildFonts(void) {
  for (int32_t slot = 0; slot < FontHandles.SlotsInUse; slot++) {
    FontRecord *f = (FontRecord *)FontHandles.Slots[slot];
    if (!f) continue;
    FontSettings s;
    Font_Remember(f, slot, &s);
    RemoveFont(HandleTable_Handle(&FontHandles, slot));
    int32_t handle = Font_Recreate(&s, s.Slot, s.Check);
    // Spacing is not among the creation arguments and would be lost without this.
    SetFontSpacing(s.Spacing, handle);
  }
  return 0;
}
