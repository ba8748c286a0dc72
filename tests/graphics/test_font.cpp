/*
 * Exercises fonts from creation to drawing: splitting text into character codes, filling and
 * replacing glyph cache slots, edge shapes, texture cache geometry and the work image glyphs are
 * composed in. A FontScope comes before any font is made, because it sets the colour depth and,
 * when given, the number of cache slots. PrepareGlyphs both splits text and caches its glyphs, so
 * the Split helper serves to check codes and also to fill a cache before its slots are inspected.
 * Expected sizes rest on fixed metrics for a size 16 font, not on an installed typeface.
 */
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "core/memory.h"
#include "font_test_util.h"
#include "graphics/text.h"
#include "test_support.h"

namespace {

// The buffer is large enough because each code uses up at least one byte of text. The count starts
// at -1, so if PrepareGlyphs left it unwritten, resize would throw instead of returning leftover
// zeros.
std::vector<int32_t> Split(int32_t font, const char *text, int32_t limit = -1) {
  std::vector<int32_t> codes(strlen(text) + 1);
  int32_t n = -1;
  REQUIRE(PrepareGlyphs(font, text, limit, codes.data(), &n) == 0);
  codes.resize(n);
  return codes;
}

// The -1 defaults let the font code choose: edge size 1 and character set index 1, as the creation
// test below confirms.
int32_t MakeFont(int32_t type = 0, int32_t edge = -1, int32_t set = -1) {
  int32_t h = CreateFontToHandle("", 16, 6, type, set, edge, 0, -1, -1);
  REQUIRE(h != -1);
  return h;
}

// Cached has to stay 0 or 1 for this sum to be a count of glyphs.
int32_t CachedCount(const FontRecord *f) {
  int32_t n = 0;
  for (const GlyphCodeEntry &e : f->CodeTable) n += e.Cached;
  return n;
}

}  // namespace

// The rows sit on the range limits. Set 1 has lead bytes 0x81 to 0x9F and 0xE0 to 0xFC, with 0x80,
// 0xA0 and 0xFD just outside, while set 2 starts at 0x80 and still includes 0xFF.
TEST_CASE("lead bytes by character set") {
  struct Case {
    uint8_t byte;
    int32_t set;
    int lead;
  } cases[] = {{0x82, 1, 1}, {0x81, 1, 1}, {0x9F, 1, 1}, {0xE0, 1, 1}, {0xFC, 1, 1},
               {0xA0, 1, 0}, {0x80, 1, 0}, {0xFD, 1, 0}, {0x41, 1, 0}, {0xA0, 0, 0},
               {0x82, 0, 1}, {0xA0, 2, 1}, {0x80, 2, 1}, {0x7F, 2, 0}, {0xFF, 2, 1}};
  for (const Case &c : cases) {
    CAPTURE(c.byte);
    CAPTURE(c.set);
    CHECK(IsLeadByte(&c.byte, c.set) == c.lead);
  }
}

TEST_CASE("text splits into character codes") {
  FontScope scope(16);
  // Byte 0xA0 is a character of its own in the first font but a lead byte in the second, so the
  // same text "\xA0\x41" gives two codes or one.
  int32_t sjis = MakeFont(), hangul = MakeFont(0, -1, 2);
  struct Case {
    int32_t font;
    const char *text;
    int32_t limit;
    // A double-byte code holds the first byte in its low eight bits and the second above it, so
    // 0x82 0xA0 becomes 0xA082. The literal written in kana and kanji matches its codes only when
    // the compiler stores strings as Shift_JIS.
    std::vector<int32_t> codes;
  } cases[] = {
      {sjis, "\x82\xA0", -1, {0xA082}},
      {sjis, "\xA0", -1, {0xA0}},
      {sjis, "\xA0\x41", -1, {0xA0, 0x41}},
      {hangul, "\xA0\x41", -1, {0x41A0}},
      {sjis, "ソ表", -1, {0x5C83, 0x5C95}}, /* trail byte 0x5C is not a separator */
      {sjis,
       "a\x83\x5C"
       "b",
       -1,
       {0x61, 0x5C83, 0x62}},
      {sjis, "A\x82", -1, {0x41, 0x82}}, /* a lead byte never takes the terminator */
      {sjis,
       "ab\x82\xA0"
       "c",
       3,
       {0x61, 0x62, 0xA082}},
      {sjis,
       "ab\x82\xA0"
       "c",
       2,
       {0x61, 0x62}},
      {sjis, "ab", 0, {}},
      {sjis, "\r\n\t", -1, {0x0D, 0x0A, 0x09}},
  };
  for (const Case &c : cases) {
    CAPTURE(c.text);
    CHECK(Split(c.font, c.text, c.limit) == c.codes);
  }
}

TEST_CASE("the 41st font is refused with its log line") {
  std::string logPath = StartTestLog("font41");
  FontScope scope(16);
  std::vector<int32_t> handles;
  for (int i = 0; i < FONT_TABLE_SIZE; i++) handles.push_back(MakeFont());
  // The table is full at this point, so creation has to fail without disturbing the fonts already
  // there.
  CHECK(CreateFontToHandle("", 16, 6, 0, -1, -1, 0, -1, -1) == -1);
  // The last eight characters are cut from the log path because LogLines takes the folder; a log
  // file name of another length would break this.
  std::vector<std::string> lines = LogLines(logPath.substr(0, logPath.size() - 8));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  REQUIRE(!lines.empty());
  CHECK(lines.back() == "T:作成できるフォントハンドル数 40 の限界を超えました");
  /* Handles carry type code 4 and stay valid; a removed one frees a slot. */
  for (int32_t h : handles) CHECK(((h >> 27) & 0xF) == 4);
  CHECK(RemoveFont(handles[7]) == 0);
  CHECK(IsValidFont(handles[7]) == 0);
  CHECK(RemoveFont(handles[7]) == -1);
  // Slot 7 is the only free one, so the new font must land there. The low 16 bits match while the
  // rest differs, which keeps the removed handle invalid.
  int32_t again = MakeFont();
  CHECK((again & 0xFFFF) == 7);
  CHECK(again != handles[7]);
  Log.disabled = 1;
}

TEST_CASE("type and edge settings at creation") {
  struct Case {
    int depth;
    int32_t type, edge;
    int32_t wantType, wantEdge;
  } cases[] = {
      {16, 0, 3, 1, 3}, /* an edge wider than 1 makes an edge font */
      {16, -1, -1, 0, 1}, {16, 1, -1, 1, 1}, {16, 2, 1, 2, 1},
      {16, 3, 2, 3, 2},   {8, 3, 2, 1, 2}, /* no antialiasing on 8-bit targets */
      {8, 2, -1, 0, 1},
  };
  for (const Case &c : cases) {
    CAPTURE(c.type);
    CAPTURE(c.edge);
    // The depth influences which type is made, so each row gets its own scope.
    FontScope scope(c.depth);
    int32_t h = CreateFontToHandle("", 16, 6, c.type, -1, c.edge, 0, -1, -1);
    REQUIRE(h != -1);
    FontRecord *f = GetFontRecord(h);
    CHECK(f->Type == c.wantType);
    CHECK(f->EdgeSize == c.wantEdge);
    CHECK(f->MemCacheBits == (c.wantType == 0 ? 1 : 8));
    // Type bit 0 marks an edge font, and only then does the edge widen the cell, once on each
    // side.
    int32_t edge = (c.wantType & 1) ? c.wantEdge : 0;
    /* Stand-in metrics: height 16, widest character 16. */
    CHECK(f->CellHeight == 16 + 2 * edge);
    // The side is rounded up to a multiple of 8. Edge 3 gives 18 + 6 + 7 = 31, which becomes 24;
    // the plain fonts give 25 and also 24. That leaves 0x50000 / 576 = 568 slots.
    CHECK(f->CellSize == (18 + 2 * edge + 7) / 8 * 8);
    CHECK(f->SlotCount == 0x50000 / (f->CellSize * f->CellSize));
    CHECK(f->CharsetIndex == 1);
  }
}

TEST_CASE("font info, size, spacing and the default font") {
  FontScope scope(16);
  CHECK(CreateFontToHandle("", 16, 6, 0, -1, -1, 0, -1, -1) != -1);
  // A zeroed display state counts as having no display, so creation is refused until the next
  // lines bring back software mode at 16 bits.
  memset(&DisplayState, 0, sizeof(DisplayState));
  CHECK(CreateFontToHandle("", 16, 6, 0, -1, -1, 0, -1, -1) == -1); /* no display */
  DisplayState.SoftwareRenderMode = 1;
  DisplayState.TargetColorBits = 16;

  int32_t h = CreateFontToHandle("Gothic", 24, 3, 0, 0, -1, 1, -1, -1);
  char face[FONT_FACE_SIZE];
  int32_t size = 0, thickness = 0;
  CHECK(GetFontInfo(face, &size, &thickness, h) == 0);
  CHECK(std::string(face) == "Gothic");
  CHECK(size == 24);
  CHECK(thickness == 3);
  CHECK(QueryFontSize(h) == 24);
  CHECK(QueryFontSize(h + 1) == -1);
  CHECK(SetFontSpacing(2, h + 1) == -1);

  // Starting the module drops the existing fonts and makes a default one, so h goes stale here and
  // must not be used below.
  CHECK(StartFonts() == 0);
  CHECK(IsValidFont(h) == 0); /* every font went */
  int32_t def = FontTable.DefaultFont;
  REQUIRE(IsValidFont(def));
  CHECK(QueryFontSize(def) == 16);
  CHECK(GetFontRecord(def)->Thickness == 6);
  UpdateDefaultFont();
  CHECK(FontTable.DefaultFont == def); /* up to date: kept */
  // The spacing is set first because changing the size replaces the default font, and the new one
  // picks up the spacing when it is made. The old handle becomes invalid.
  FontTable.DefaultSpacing = 3;
  CHECK(SetDefaultFontSize(20, -1) == 0);
  CHECK(IsValidFont(def) == 0);
  CHECK(QueryFontSize(FontTable.DefaultFont) == 20);
  CHECK(GetFontRecord(FontTable.DefaultFont)->Spacing == 3);
}

TEST_CASE("an antialiased default font on an 8-bit screen is made once, not on every use") {
  FontScope scope(8);
  // Type 3 is requested but the screen yields type 1. Comparing the request directly with the
  // record would find a difference on every call and replace the font each time, which the
  // unchanged handle below rules out.
  FontTable.DefaultType = FONT_TYPE_ANTIALIAS | FONT_TYPE_EDGE;
  CHECK(UpdateDefaultFont() == 0);
  int32_t def = FontTable.DefaultFont;
  REQUIRE(IsValidFont(def));
  CHECK(GetFontRecord(def)->Type == FONT_TYPE_EDGE); /* what an 8-bit screen makes */
  CHECK(UpdateDefaultFont() == 0);
  CHECK(FontTable.DefaultFont == def);
  CHECK(IsValidFont(def));
}

TEST_CASE("rebuilt fonts keep their handles and spacing; the cache starts empty") {
  FontScope scope(16);
  int32_t a = MakeFont(), b = MakeFont(3, 2);
  SetFontSpacing(4, b);
  int32_t notified = 0;
  // The flag is set to 1 by the rebuild even though the handle survives, so its owner learns that
  // the font was made anew. The variable must still exist when that happens.
  GetFontRecord(a)->NotifyFlag = &notified;
  Split(a, "abc");
  CHECK(CachedCount(GetFontRecord(a)) == 3);
  // The rebuild has to step over an empty slot without stopping or moving the fonts around it.
  RemoveFont(MakeFont()); /* a gap in the table */
  CHECK(RebuildFonts() == 0);
  CHECK(notified == 1);
  REQUIRE(IsValidFont(a));
  REQUIRE(IsValidFont(b));
  CHECK(CachedCount(GetFontRecord(a)) == 0);
  CHECK(GetFontRecord(b)->Spacing == 4);
  CHECK(GetFontRecord(b)->Type == 3);
  CHECK(GetFontRecord(b)->EdgeSize == 2);
}

TEST_CASE("edge shapes by edge size") {
  struct Case {
    // Sizes 5 and 6 match full squares, 11 x 11 = 121 and 13 x 13 = 169. Size 2 has 21 of its 25
    // points, with the corner (2, 2) left out, and size 1 is the four neighbours without the
    // centre.
    int32_t edge, points;
  } cases[] = {{1, 4}, {2, 21}, {3, 29}, {4, 69}, {5, 121}, {6, 169}, {0, 0}};
  for (const Case &c : cases) {
    int32_t n = 0;
    // The scan reaches one step beyond the edge size on each side, so points wrongly accepted
    // outside the square would raise the count.
    for (int32_t dy = -c.edge - 1; dy <= c.edge + 1; dy++)
      for (int32_t dx = -c.edge - 1; dx <= c.edge + 1; dx++) n += IsEdgeShapePoint(c.edge, dx, dy);
    CAPTURE(c.edge);
    CHECK(n == c.points);
  }
  CHECK(IsEdgeShapePoint(1, 0, 0) == 0);
  CHECK(IsEdgeShapePoint(3, 0, -3) == 1);
  CHECK(IsEdgeShapePoint(3, 1, -3) == 0);
  CHECK(IsEdgeShapePoint(3, -3, 0) == 1);
  CHECK(IsEdgeShapePoint(3, -3, 1) == 0);
  CHECK(IsEdgeShapePoint(2, 2, 2) == 0);
  CHECK(IsEdgeShapePoint(4, -4, -2) == 1);
}

TEST_CASE("round-robin replacement with 20 slots") {
  FontScope scope(16, 20);
  int32_t h = MakeFont();
  FontRecord *f = GetFontRecord(h);
  REQUIRE(f->SlotCount == 20);
  std::string text;
  // The letters A to U are one more than the cache can hold. The last wraps round to slot 0 and
  // evicts A.
  for (int i = 0; i < 21; i++) text += (char)('A' + i);
  CHECK(RenderText(0, 0, 0, 0, 1, 1, text.c_str(), 0, nullptr, nullptr, 0, h, 0, -1, 0, nullptr) >
        0);
  CHECK(f->CodeTable['A'].Cached == 0);
  REQUIRE(f->CodeTable['U'].Cached); /* the 21st */
  CHECK(f->CodeTable['U'].Slot->SlotNumber == 0);
  CHECK(f->CodeTable['B'].Slot->SlotNumber == 1);
  CHECK(f->NextSlot == 1);

  // A was evicted, so it is cached again in the slot NextSlot points at. That is slot 1, which B
  // loses.
  Split(h, "A");
  REQUIRE(f->CodeTable['A'].Cached);
  CHECK(f->CodeTable['A'].Slot->SlotNumber == 1);
  CHECK(f->CodeTable['B'].Cached == 0);
  // Entry and slot point at each other. Both links must change together, or a later eviction would
  // clear the wrong entry.
  CHECK(f->Slots[1].CodeEntry == &f->CodeTable['A']);
  CHECK(CachedCount(f) == 20);

  CHECK(ResetGlyphCache(h) == 0);
  CHECK(CachedCount(f) == 0);
  CHECK(f->NextSlot == 0);
  // A reset empties the slots but keeps their numbers, from which their place in the cache is
  // worked out.
  CHECK(f->Slots[19].SlotNumber == 19);
}

TEST_CASE("300 distinct characters: 256 cached up front, the rest while drawing") {
  FontScope scope(16);
  int32_t h = MakeFont();
  FontRecord *f = GetFontRecord(h);
  std::string text;
  for (int i = 0; i < 300; i++) {
    // The second byte runs from 0x40 to 0xFB before the first byte steps up, so the codes are
    // distinct and no zero byte ends the string early.
    text += (char)(0x88 + i / 188);
    text += (char)(0x40 + i % 188);
  }
  std::vector<int32_t> codes = Split(h, text.c_str());
  REQUIRE(codes.size() == 300);
  // One PrepareGlyphs call caches no more than 256 of these glyphs; the codes are still all
  // returned.
  CHECK(CachedCount(f) == 256);
  CHECK(f->CodeTable[codes[255]].Cached == 1);
  CHECK(f->CodeTable[codes[256]].Cached == 0);
  int32_t width =
      RenderText(0, 0, 0, 0, 1, 1, text.c_str(), 0, nullptr, nullptr, 0, h, 0, -1, 0, nullptr);
  CHECK(width == 300 * 16);
  // The font has 568 slots, so caching the remaining 44 evicts nothing.
  CHECK(CachedCount(f) == 300);
}

TEST_CASE("texture cache geometry and the glyph formats it needs") {
  struct Case {
    // Slots are whole cells across times whole cells down: cell 200 gives 1024 / 200 = 5 by 512 /
    // 200 = 2, so 10. Cell 8 would fit 4096 but stops at 2024. A requested cache size is a
    // minimum: 20 leads to 64 slots.
    int32_t cell, cacheSize, width, height, slots;
  } cases[] = {
      {16, 0, 512, 512, 1024},  {24, 0, 512, 512, 441}, {200, 0, 1024, 512, 10},
      {300, 0, 2048, 1024, 18}, {16, 20, 128, 128, 64}, {8, 0, 512, 512, 2024},
      {32, 100, 512, 512, 256},
  };
  for (const Case &c : cases) {
    CAPTURE(c.cell);
    CAPTURE(c.cacheSize);
    int32_t w, h, n;
    GetTextureCacheGeometry(c.cell, c.cacheSize, &w, &h, &n);
    CHECK(w == c.width);
    CHECK(h == c.height);
    CHECK(n == c.slots);
  }
  ColorFormat a4444, a1555, x565;
  memset(&a4444, 0, sizeof(a4444));
  memset(&a1555, 0, sizeof(a1555));
  memset(&x565, 0, sizeof(x565));
  SetFormatFromMasks(&a4444, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
  SetFormatFromMasks(&a1555, 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
  SetFormatFromMasks(&x565, 16, 0xF800, 0x07E0, 0x001F, 0);
  // The order of arguments matters: the four-bit alpha format comes first and the one-bit alpha
  // format second. Swapped formats, one without alpha, or a null pointer are refused.
  CHECK(TextureFormatsFitFontCache(&a4444, &a1555) == 1);
  CHECK(TextureFormatsFitFontCache(&a1555, &a4444) == 0);
  CHECK(TextureFormatsFitFontCache(&a4444, &x565) == 0);
  CHECK(TextureFormatsFitFontCache(nullptr, &a1555) == 0);
  /* No Direct3D: every font takes the memory cache. */
  FontScope scope(16);
  CHECK(GetFontRecord(MakeFont(2))->TextureCache == 0);
}

TEST_CASE("glyphs in the texture cache's work image") {
  /* A 2 x 2 glyph: bits (0,0) and (1,1); levels 16, 0 / 8, 1. */
  const uint8_t bits[] = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
  const uint8_t levels[] = {16, 0, 0, 0, 8, 1, 0, 0};
  struct Pixel {
    int32_t x, y;
    // White stays in the colour bits while alpha varies: in the one-bit format 0xFFFF is opaque
    // and 0x7FFF clear. In the four-bit format, levels 16, 8 and 1 give alpha 15, 7 and 0. Pixels
    // outside the glyph's area stay 0.
    uint16_t value;
  };
  struct Case {
    int32_t type;
    std::vector<Pixel> pixels; /* x from 8 on is the edge half */
  } cases[] = {
      {0, {{0, 0, 0xFFFF}, {1, 0, 0x7FFF}, {0, 1, 0x7FFF}, {1, 1, 0xFFFF}, {2, 0, 0}}},
      {1,
       {{1, 1, 0xFFFF},
        {2, 2, 0xFFFF},
        {2, 1, 0},
        {9, 1, 0},
        {8, 1, 0xFFFF},
        {10, 1, 0xFFFF},
        {9, 0, 0xFFFF},
        {9, 2, 0xFFFF},
        {11, 2, 0xFFFF},
        {10, 3, 0xFFFF},
        {10, 2, 0},
        {11, 1, 0}}},
      {2, {{0, 0, 0xFFFF}, {1, 0, 0x0FFF}, {0, 1, 0x7FFF}, {1, 1, 0x0FFF}, {2, 0, 0}}},
      {3,
       {{1, 1, 0xFFFF},
        {1, 2, 0x7FFF},
        {2, 2, 0x0FFF},
        {0, 0, 0x0FFF},
        {3, 3, 0x0FFF},
        {4, 0, 0},
        {10, 1, 0xFFFF},
        {9, 2, 0xFFFF},
        {10, 2, 0x7FFF},
        {11, 2, 0x0FFF},
        {9, 1, 0x7FFF},
        {8, 2, 0x7FFF},
        {11, 3, 0x0FFF},
        {12, 0, 0}}},
  };
  for (const Case &c : cases) {
    CAPTURE(c.type);
    // The record is filled by hand because without Direct3D a created font has no texture cache.
    // Zeroed memory leaves the remaining fields empty.
    FontRecord *f = (FontRecord *)TrackedAllocZeroed(sizeof(FontRecord), "", 0);
    f->Type = c.type;
    f->EdgeSize = 1;
    f->CellSize = 8;
    // Edge fonts need double width: the glyph goes left and its outline right. Both are shifted by
    // EdgeSize, so glyph pixel (0, 0) lands at (1, 1) and its outline surrounds (9, 1).
    f->WorkWidth = (c.type & 1) ? 16 : 8;
    f->WorkHeight = 8;
    f->WorkPitch = f->WorkWidth * 2;
    f->WorkImage = (uint8_t *)TrackedAllocZeroed(f->WorkPitch * f->WorkHeight, "", 0);
    if (c.type & 2)
      SetFormatFromMasks(&f->GlyphFormat, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    else
      SetFormatFromMasks(&f->GlyphFormat, 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
    int gray = (c.type & 2) != 0;
    RenderGlyphToWorkImage(f, gray ? levels : bits, 4, 2, 2, gray);
    const uint16_t *work = (const uint16_t *)f->WorkImage;
    for (const Pixel &p : c.pixels) {
      CAPTURE(p.x);
      CAPTURE(p.y);
      CHECK(work[p.y * f->WorkWidth + p.x] == p.value);
    }
    // The image goes first, since its address is kept in the record.
    TrackedFree(f->WorkImage);
    TrackedFree(f);
  }
}

TEST_CASE("fonts too large to cache are refused, not wrapped") {
  FontScope scope(16);
  // Doubling this edge size gives 2^31, which no longer fits in 32 signed bits.
  CHECK(CreateFontToHandle("", 16, 6, 1, -1, 0x40000000, 0, -1, -1) == -1);
  // Here the cell's area still fits in 32 bits, about 1.6 thousand million, but 0x50000 divided by
  // it leaves no slot at all.
  CHECK(CreateFontToHandle("", 16, 6, 1, -1, 20000, 0, -1, -1) == -1);
  CHECK(CreateFontToHandle("", 0x7FFFFFF0, 6, 0, -1, -1, 0, -1, -1) == -1);
  // A negative edge size counts as the default of 1 and is not an error.
  int32_t h = CreateFontToHandle("", 16, 6, 1, -1, -7, 0, -1, -1);
  REQUIRE(h != -1);
  CHECK(GetFontRecord(h)->EdgeSize == 1);
}
