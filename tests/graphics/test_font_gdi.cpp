/*
 * The real GDI fonts under Wine: the default face resolves to IPAGothic
 * (the prefix replaces "ＭＳ ゴシック"), its glyphs land in the memory cache
 * inside their black boxes, and text advances by the font's own widths.
 */
#include <doctest/doctest.h>
#include <windows.h>
/* winuser.h makes DrawState a macro; here the name is the engine's record. */
#undef DrawState

#include <string>
#include <vector>

#include "font_test_util.h"
#include "graphics/text.h"

namespace {

int32_t Measure(int32_t font, const char *text) {
  return RenderText(0, 0, 0, 0, 1, 1, text, 0, nullptr, nullptr, 0, font, 0, -1, 0, nullptr);
}

/* What GDI itself says the text is wide. */
int32_t GdiWidth(int32_t font, const char *text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, (HFONT)GetFontRecord(font)->PlatformFont);
  SIZE size = {0, 0};
  GetTextExtentPoint32A(dc, text, (int)strlen(text), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

std::wstring FaceOf(int32_t font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, (HFONT)GetFontRecord(font)->PlatformFont);
  wchar_t face[64] = {};
  GetTextFaceW(dc, 64, face);
  SelectObject(dc, old);
  DeleteDC(dc);
  return face;
}

/* Cache values of a slot's cell, one per pixel. */
int CellAt(const FontRecord *f, const GlyphSlot *s, int32_t x, int32_t y) {
  const uint8_t *row =
      f->MemCache + ((s->SlotNumber % f->CacheRows) * f->CellSize + y) * f->MemCachePitch;
  return f->MemCacheBits == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
}

}  // namespace

TEST_CASE("the default face is IPAGothic with plausible size-16 metrics") {
  FontScope scope(16);
  int32_t font = CreateFontToHandle("", 16, 6, 0, -1, -1, 0, -1, -1);
  REQUIRE(font != -1);
  FontRecord *f = GetFontRecord(font);
  std::wstring face = FaceOf(font);
  MESSAGE("cell height " << f->CellHeight << ", ascent " << f->Ascent << ", cell size "
                         << f->CellSize);
  CHECK((face == L"IPAGothic" || face == L"IPAゴシック"));
  CHECK(f->CharsetIndex == 1);
  CHECK(f->CellHeight >= 16);
  CHECK(f->CellHeight <= 18);
  CHECK(f->Ascent >= 12);
  CHECK(f->Ascent <= 16);
  CHECK(f->CellSize % 8 == 0);
  CHECK(f->CellSize >= 16);
  CHECK(f->CellSize <= 40);
  /* The face asked for by name resolves the same way. */
  int32_t named = CreateFontToHandle("ＭＳ ゴシック", 16, 6, 0, -1, -1, 0, -1, -1);
  REQUIRE(named != -1);
  CHECK(FaceOf(named) == face);
}

TEST_CASE("ASCII, kana and kanji glyphs land in the memory cache inside their black boxes") {
  for (int32_t type : {0, 1, 2, 3}) {
    CAPTURE(type);
    FontScope scope(16);
    int32_t font = CreateFontToHandle("", 16, 6, type, -1, -1, 0, -1, -1);
    REQUIRE(font != -1);
    FontRecord *f = GetFontRecord(font);
    const char *text = "A\x82\xA0\x8A\xBF"; /* A あ 漢 */
    CHECK(Measure(font, text) > 0);
    for (int32_t code : {0x41, 0xA082, 0xBF8A}) {
      CAPTURE(code);
      GlyphSlot *s = f->CodeTable[code].Slot;
      REQUIRE(s);
      CHECK(s->Width > 2);
      CHECK(s->Height > 4);
      CHECK(s->Width <= f->CellSize);
      CHECK(s->Height <= f->CellSize);
      int inside = 0, outside = 0;
      for (int32_t y = 0; y < f->CellSize; y++)
        for (int32_t x = 0; x < f->CellSize; x++) {
          int v = CellAt(f, s, x, y);
          bool in = x < s->Width && y < s->Height;
          (in ? inside : outside) += v != 0;
        }
      CHECK(inside > 4);
      CHECK(outside == 0);
    }
  }
}

TEST_CASE("text advances by the font's widths; ソ and 表 are one glyph each") {
  FontScope scope(16);
  int32_t font = CreateFontToHandle("", 16, 6, 0, -1, -1, 0, -1, -1);
  REQUIRE(font != -1);
  for (const char *text : {"A", "Vre 1.0.0", "A\x82\xA0\x8A\xBF", "Now Loading...",
                           "\x83\x5C\x95\x5C", "\x81\x40 a"}) {
    CAPTURE(text);
    CHECK(Measure(font, text) == GdiWidth(font, text));
  }
  std::vector<int32_t> codes(8);
  int32_t n = 0;
  PrepareGlyphs(font, "\x83\x5C\x95\x5C", -1, codes.data(), &n);
  CHECK(n == 2);
  CHECK(Measure(font, "\x83\x5C") == Measure(font, "\x82\xA0")); /* full width, not two */

  /* Drawn, ソ is one glyph: its ink lies inside one full-width advance. */
  MEMIMG img;
  memset(&img, 0, sizeof(img));
  REQUIRE(SetUpMemImg(&img, 64, 24, -1, 0, MEMIMG_RGB16, 0, 0, 0) == 0);
  RectInt all = {0, 0, 64, 24};
  FillMemImg(&img, &all, 0);
  int32_t advance = Measure(font, "\x82\xA0");
  CHECK(RenderText(1, 0, 0, 0, 1, 1, "\x83\x5C", 0xFFFF, &img, nullptr, 1, font, 0, -1, 0,
                   nullptr) == advance);
  int ink = 0, beyond = 0;
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 64; x++) {
      uint16_t v = ((uint16_t *)((uint8_t *)img.Pixels + y * img.Pitch))[x];
      (x < advance ? ink : beyond) += v != 0;
    }
  CHECK(ink > 5);
  CHECK(beyond == 0);
  ReleaseMemImg(&img);
}

TEST_CASE("control characters and unassigned double-byte codes still measure") {
  for (int32_t type : {0, 2}) {
    FontScope scope(16);
    int32_t font = CreateFontToHandle("", 16, 6, type, -1, -1, 0, -1, -1);
    REQUIRE(font != -1);
    for (const char *text :
         {"\x01\t\r\n", "\x82\x20", "\xFC\xFC", "\x85\x40", "\xEF\x40", "\x7F"}) {
      CAPTURE(text);
      CHECK(Measure(font, text) >= 0);
    }
  }
}
