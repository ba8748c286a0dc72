/*
 * font.h - font handles and their glyph caches.
 *
 * A font handle wraps a platform outline font and a cache of rendered
 * glyphs: every character is rendered once by the platform into a square
 * cell of the cache and string drawing then copies cells. Fonts come in four
 * types (bit 0 edge, bit 1 antialiased). The memory cache (1 bit per pixel
 * for plain fonts, 8 for the others) is drawn by software; the texture cache
 * (a 16-bit texture graph) is drawn as images once Direct3D is there.
 * Cells are fixed, so a slot's position follows from its number, and a
 * 65,536-entry code table maps a character code to its slot in one step.
 * Everything runs under the API entry lock.
 */
#ifndef ZEMLO_GRAPHICS_FONT_H
#define ZEMLO_GRAPHICS_FONT_H

#include <stdint.h>

#include "image.h"

enum {
  FONT_TABLE_SIZE = 40,
  FONT_HANDLE_BASE = 0x2000, /* (check | base) << 16 | slot: type code 4 */
  FONT_GLYPH_SLOTS = 2024,
  FONT_CODE_COUNT = 65536,
  FONT_FACE_SIZE = 32, /* bytes of a face name with its terminator */
  FONT_PREPARE_MAX = 256,
  FONT_MEMORY_CACHE_AREA = 0x50000, /* pixels a memory cache aims at */
  FONT_MIN_MEMORY_SLOTS = 20,
  FONT_TEXTURE_START_SIDE = 512,
  FONT_TEXTURE_MIN_CELLS = 10,
  FONT_MAX_CELL = 32767, /* glyph slots keep sizes in 16 bits */
};

/* Type bits. */
enum { FONT_TYPE_EDGE = 1, FONT_TYPE_ANTIALIAS = 2 };

/* Character set indexes. */
enum { FONT_SET_DEFAULT = 0, FONT_SET_SHIFTJIS = 1, FONT_SET_HANGUL = 2 };

struct GlyphCodeEntry;

struct GlyphSlot {
  uint16_t InUse;
  int16_t OffsetX; /* glyph origin x */
  int16_t OffsetY; /* text ascent - glyph origin y */
  int16_t Advance; /* cell increment + 2 x edge size */
  int32_t SlotNumber;
  int16_t Width, Height; /* black box + 2 x edge size */
  GlyphCodeEntry *CodeEntry;
};

struct GlyphCodeEntry {
  int32_t Cached;
  GlyphSlot *Slot;
};

struct FontRecord {
  int32_t CheckNumber;
  int32_t *NotifyFlag;
  GlyphSlot Slots[FONT_GLYPH_SLOTS];
  GlyphCodeEntry CodeTable[FONT_CODE_COUNT];
  int32_t NextSlot;
  int32_t SlotCount;
  uint8_t *MemCache;
  int32_t MemCachePitch;
  int32_t MemCacheBits; /* 1 plain fonts, 8 the others */
  int32_t Thickness;
  int32_t Size;
  int32_t CellHeight;
  int32_t Italic;
  int32_t Spacing;
  int32_t CellSize;
  void *PlatformFont;
  int32_t Type;
  int32_t CharsetIndex;
  int32_t EdgeSize;
  int32_t CacheWidth, CacheHeight;
  int32_t CacheRows;
  int32_t TextScreen; /* Surface2D handle, -1 none */
  int32_t TextScreenLost;
  int32_t CacheGraph; /* texture cache, -1 none */
  int32_t EdgeGraph;
  int32_t CacheGraphLost;
  ColorFormat GlyphFormat;
  int32_t WorkWidth, WorkHeight, WorkPitch;
  uint8_t *WorkImage;
  int32_t TextureCache;
  char FaceName[FONT_FACE_SIZE];
  int32_t Ascent; /* text ascent, for the glyphs' y offsets */
};

struct FontTableRecord {
  int32_t DefaultFont;
  /* Settings of the default font. */
  char DefaultFace[FONT_FACE_SIZE];
  int32_t DefaultSize, DefaultThickness, DefaultType, DefaultCharsetIndex;
  int32_t DefaultEdgeSize, DefaultItalic, DefaultSpacing;
  int32_t CacheSizeSetting; /* glyphs per cache, 0 automatic */
  int32_t NoTextureCache;
};

extern FontTableRecord FontTable;

/* Module. */
/* 1 when surfaces can be made: software mode, or a DirectDraw object. */
int Font_DisplayReady(void);
int StartFonts(void);
/* StartFonts, then the default font goes too and the table is freed. */
int EndFonts(void);
int RebuildFonts(void);
/* The default font's settings back to their start values (graphics start);
 * the fonts themselves are not touched. */
void ResetFontSettings(void);
int SetFontCacheSize(int32_t glyphs);
int SetNoTextureCache(int32_t flag);

/* Handles. */
int32_t CreateFontToHandle(const char *face, int32_t size, int32_t thickness, int32_t type,
                           int32_t charsetIndex, int32_t edgeSize, int32_t italic, int32_t slot,
                           int32_t check);
int RemoveFont(int32_t handle);
int RemoveAllFonts(void);
FontRecord *GetFontRecord(int32_t handle);
int IsValidFont(int32_t handle);
int SetFontSpacing(int32_t value, int32_t handle);
/* face, when given, receives up to FONT_FACE_SIZE bytes. */
int GetFontInfo(char *face, int32_t *size, int32_t *thickness, int32_t handle);
int32_t QueryFontSize(int32_t handle);
int UpdateDefaultFont(void);
int SetDefaultFontSize(int32_t size, int32_t thickness);

/* Caches. */
int IsLeadByte(const uint8_t *byte, int32_t charsetIndex);
/* Splits text (at most byteLimit bytes when that is not negative) into the
 * character codes of list (room for strlen(text) entries) and caches what is
 * missing. */
int PrepareGlyphs(int32_t handle, const char *text, int32_t byteLimit, int32_t *list,
                  int32_t *count);
int32_t CacheGlyphs(int32_t handle, int32_t count, const int32_t *codes);
int CreateFontCaches(int32_t handle);
int ResetGlyphCache(int32_t handle);
/* Renders a glyph bitmap (1-bit, or levels 0-16 when gray) into the work
 * image of a texture-cache font in its glyph format. */
void RenderGlyphToWorkImage(FontRecord *f, const uint8_t *rows, int32_t rowBytes, int32_t width,
                            int32_t height, int gray);
/* 1 when the offset (dx, dy) from a glyph pixel receives edge. */
int IsEdgeShapePoint(int32_t edgeSize, int32_t dx, int32_t dy);
/* Texture cache size for a cell size and cache-size setting. */
void GetTextureCacheGeometry(int32_t cellSize, int32_t cacheSize, int32_t *width, int32_t *height,
                             int32_t *slotCount);
/* The texture cache needs exactly A4R4G4B4 for the alpha-channel kind and
 * A1R5G5B5 for the alpha-test kind; null means the device has none. */
int TextureFormatsFitFontCache(const ColorFormat *alphaChannel, const ColorFormat *alphaTest);

#endif
