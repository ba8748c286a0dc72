/*
 * Text through the texture glyph cache over the headless stand-in Direct3D
 * device, which keeps texture pixels and records the batches sent but
 * rasterises nothing: which fonts get the cache and in which format, the
 * glyph pixels loaded into the cache graph, slots filled once per
 * character, the cache made again after a rebuild or the loss of its
 * graph, strings longer than the cache, and the quads drawn for a glyph.
 * The pixels a real device draws are compared with the software text under
 * Wine (test_d3d_text_live).
 */
#include <doctest/doctest.h>

#include <string.h>

#include <string>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/sys.h"
#include "display/direct3d.h"
#include "display/display.h"
#include "display/display_surface.h"
#include "display/display_sys.h"
#include "font_test_util.h"
#include "graphics/draw.h"
#include "graphics/graph.h"
#include "graphics/text.h"
#include "graphics/texture_piece.h"
#include "standin_d3d.h"
#include "test_support.h"
#include "window/window.h"
#include "zemlo.h"

#ifndef ZEMLO_PRODUCT

namespace {

/* The stand-in engine; cacheSize: the fonts' cache size setting. */
struct D3DText : EngineFixture {
  explicit D3DText(int32_t cacheSize = 0) : EngineFixture(StandInD3D("d3d-text")) {
    Locked l;
    SetFontCacheSize(cacheSize);
  }
  ~D3DText() {
    Locked l;
    SetFontCacheSize(0);
    SetNoTextureCache(0);
  }
};

HeadlessD3DRecord *Rec(void) { return DispSys_HeadlessD3D(); }

FontRecord *Font(int32_t handle) {
  EnterApiLock();
  FontRecord *f = GetFontRecord(handle);
  LeaveApiLock();
  return f;
}

/* The cache graph's texture pixel (x, y) of the graph, through the piece
 * that holds it. */
uint16_t CachePixel(int32_t graph, int32_t x, int32_t y) {
  GraphRecord *g = GetGraphRecord(graph);
  REQUIRE(g != nullptr);
  for (int32_t i = 0; i < g->PieceCount; i++) {
    const TexturePiece *p = GetTexturePiece(g->PieceHandles[i]);
    REQUIRE(p != nullptr);
    if (x < p->DrawOffsetX || y < p->DrawOffsetY || x >= p->DrawOffsetX + p->Width ||
        y >= p->DrawOffsetY + p->Height)
      continue;
    SurfaceImage *s = GetSurfaceImage(p->SurfaceImage);
    void *pixels;
    int32_t pitch;
    REQUIRE(DispSurf_Lock(s->Surface, nullptr, 0, &pixels, &pitch) == 0);
    uint16_t v;
    memcpy(&v,
           (uint8_t *)pixels + (y - p->DrawOffsetY + p->TextureY) * pitch +
               (x - p->DrawOffsetX + p->TextureX) * 2,
           2);
    DispSurf_Unlock(s->Surface, nullptr);
    return v;
  }
  FAIL("no piece holds the pixel");
  return 0;
}

/* The cell of the slot a character is cached in: its top-left in the
 * cache graph, or (-1, -1) when it is not cached. */
void CellOf(const FontRecord *f, int32_t code, int32_t *x, int32_t *y) {
  const GlyphCodeEntry *e = &f->CodeTable[code];
  if (!e->Cached) {
    *x = *y = -1;
    return;
  }
  *x = (e->Slot->SlotNumber / f->CacheRows) * f->CellSize;
  *y = (e->Slot->SlotNumber % f->CacheRows) * f->CellSize;
}

/* Glyph pixels of a plain font in the cache: white with the alpha bit
 * where the glyph has a pixel, white without it elsewhere in its box. */
void CheckPlainGlyph(int32_t font, int32_t code) {
  const FontRecord *f = Font(font);
  int32_t cx, cy;
  CellOf(f, code, &cx, &cy);
  REQUIRE(cx >= 0);
  const TestGlyph g = FetchGlyph(font, code);
  REQUIRE(g.Width > 0);
  int wrong = 0;
  for (int32_t y = 0; y < g.Height; y++)
    for (int32_t x = 0; x < g.Width; x++) {
      const uint16_t want = g.At(x, y) ? 0xFFFF : 0x7FFF;
      wrong += CachePixel(f->CacheGraph, cx + x, cy + y) != want;
    }
  CHECK(wrong == 0);
  /* Right of the box, the cell stays transparent. */
  CHECK((CachePixel(f->CacheGraph, cx + g.Width, cy) & 0x8000) == 0);
}

int DrawText(int x, int y, const char *text, int32_t font) {
  return DrawFontTextAt(x, y, text, 0xFFFFFF, font, 0);
}

}  // namespace

TEST_CASE("fonts take the texture cache in hardware mode, in the glyph format of their type") {
  D3DText e;
  struct Case {
    int type;
    int alphaChannel;
    uint32_t alphaMask;
    int edgeGraph;
  } cases[] = {
      {ZEMLO_FONT_NORMAL, 0, 0x8000, 0},
      {ZEMLO_FONT_EDGE, 0, 0x8000, 1},
      {ZEMLO_FONT_ANTIALIAS, 1, 0xF000, 0},
      {ZEMLO_FONT_ANTIALIAS | ZEMLO_FONT_EDGE, 1, 0xF000, 1},
  };
  for (const Case &c : cases) {
    CAPTURE(c.type);
    const int32_t font = CreateFontHandle("", 16, 6, c.type);
    REQUIRE(font >= 0);
    const FontRecord *f = Font(font);
    REQUIRE(f->TextureCache == 1);
    CHECK(f->MemCache == nullptr);
    CHECK(f->GlyphFormat.ColorBitDepth == 16);
    CHECK(f->GlyphFormat.AlphaBitmask == c.alphaMask);
    const GraphRecord *g = GetGraphRecord(f->CacheGraph);
    REQUIRE(g != nullptr);
    CHECK(g->Kind.TexturedFlag == 1);
    CHECK(g->Kind.ColorBitDepth == 16);
    CHECK(g->Kind.AlphaChFlag == c.alphaChannel);
    CHECK(g->Kind.AlphaTestFlag == !c.alphaChannel);
    CHECK(g->Width == f->CacheWidth * (c.edgeGraph ? 2 : 1));
    CHECK((f->EdgeGraph != -1) == (c.edgeGraph == 1));
    if (c.edgeGraph) CHECK(GetGraphRecord(f->EdgeGraph)->Width == f->CacheWidth);
    /* The graph's texture has the glyph format. */
    const TexturePiece *p = GetTexturePiece(g->PieceHandles[0]);
    CHECK(GetTextureFormatSlot(GetSurfaceImage(p->SurfaceImage)->FormatIndex)->AlphaBitmask ==
          c.alphaMask);
    /* The creation settings are back as they were. */
    EnterApiLock();
    const int32_t plain = CreateGraph(8, 8, 1, 0, 0);
    LeaveApiLock();
    REQUIRE(plain >= 0);
    CHECK(GetGraphRecord(plain)->Kind.ColorBitDepth == 32);
    CHECK(GetGraphRecord(plain)->Kind.AlphaTestFlag == 1);
    DeleteFontHandle(font);
  }
  /* Forbidden: the memory cache, drawn by software. */
  EnterApiLock();
  SetNoTextureCache(1);
  LeaveApiLock();
  const int32_t font = CreateFontHandle("", 16, 6, ZEMLO_FONT_NORMAL);
  CHECK(Font(font)->TextureCache == 0);
  CHECK(Font(font)->CacheGraph == -1);
  CHECK(Font(font)->MemCache != nullptr);
}

TEST_CASE("each character is rendered into the cache graph once, then drawn from it") {
  D3DText e;
  const int32_t font = CreateFontHandle("", 16, 6, ZEMLO_FONT_NORMAL);
  REQUIRE(font >= 0);
  const FontRecord *f = Font(font);
  CHECK(DrawText(10, 20, "AB", font) == 0);
  CHECK(f->NextSlot == 2);
  CheckPlainGlyph(font, 'A');
  CheckPlainGlyph(font, 'B');
  /* Again, and with a new character among them: only that one is added. */
  CHECK(DrawText(10, 20, "ABAB", font) == 0);
  CHECK(f->NextSlot == 2);
  CHECK(DrawText(10, 20, "BAC", font) == 0);
  CHECK(f->NextSlot == 3);
  CheckPlainGlyph(font, 'C');
  /* The last glyph drawn is C's cell at C's place on the screen: x after
   * the advances of B and A, plus the glyph offsets. The quad is the cache
   * graph cut to the glyph's rectangle, so its texture coordinates start
   * half a texel into C's cell (texel centres on pixel centres). The
   * glyphs of the strings went out together: C's quad ends the batch. */
  PresentScreen();
  REQUIRE(Rec()->LastCount >= 6);
  const D3DTexturedVertex *v =
      (const D3DTexturedVertex *)Rec()->LastVertices + (Rec()->LastCount - 6);
  const GlyphSlot *a = f->CodeTable['A'].Slot, *b = f->CodeTable['B'].Slot;
  const GlyphSlot *c = f->CodeTable['C'].Slot;
  const float left = (float)(10 + b->Advance + a->Advance + c->OffsetX);
  const float top = (float)(20 + c->OffsetY);
  CHECK(v[0].X == doctest::Approx(left));
  CHECK(v[0].Y == doctest::Approx(top));
  CHECK(v[1].X == doctest::Approx(left + c->Width)); /* top-right corner */
  CHECK(v[2].Y == doctest::Approx(top + c->Height)); /* bottom-left corner */
  int32_t cx, cy;
  CellOf(f, 'C', &cx, &cy);
  const TexturePiece *p = GetTexturePiece(GetGraphRecord(f->CacheGraph)->PieceHandles[0]);
  CHECK(v[0].U == doctest::Approx((cx + 0.5f) / p->Draw.TextureWidth));
  CHECK(v[0].V == doctest::Approx((cy + 0.5f) / p->Draw.TextureHeight));
  /* White glyphs take the text colour from the vertex colour. */
  CHECK((v[0].Diffuse & 0xFFFFFF) == 0xFFFFFFu);
  /* The draw state is as it was. */
  CHECK(DrawState.BrightColor == 0xFFFFFFu);
  CHECK(DrawState.DrawArea.Right == 256);
  CHECK(DrawState.DrawArea.Left == 0);
}

TEST_CASE("edge fonts draw the edge graph in the edge colour, then the body in the text colour") {
  D3DText e;
  const int32_t font = CreateFontHandle("", 16, 6, ZEMLO_FONT_EDGE);
  REQUIRE(font >= 0);
  const FontRecord *f = Font(font);
  SetDrawBright(255, 255, 128);
  DispSys_ResetHeadlessD3DCounts();
  CHECK(DrawFontTextAt(30, 40, "A", 0xFF0000, font, 0x00FF00) == 0);
  PresentScreen();
  /* Edge then body: two quads of different colours. */
  CHECK(Rec()->DrawPrimitiveCalls == 2);
  const D3DTexturedVertex *v = (const D3DTexturedVertex *)Rec()->LastVertices;
  CHECK((v[0].Diffuse & 0xFFFFFF) == 0xFF0000u); /* the body, tinted: (255, 0, 0) */
  CHECK(DrawState.BrightColor == 0xFFFF80u);
  /* Edge pixels lie in the right half, around the body. */
  int32_t cx, cy;
  CellOf(f, 'A', &cx, &cy);
  const TestGlyph g = FetchGlyph(font, 'A');
  const int32_t edge = f->EdgeSize;
  int body = 0, around = 0;
  for (int32_t y = 0; y < g.Height + 2 * edge; y++)
    for (int32_t x = 0; x < g.Width + 2 * edge; x++) {
      const int inGlyph = x >= edge && y >= edge && x - edge < g.Width && y - edge < g.Height &&
                          g.At(x - edge, y - edge);
      body += ((CachePixel(f->CacheGraph, cx + x, cy + y) & 0x8000) != 0) == inGlyph;
      around += (CachePixel(f->CacheGraph, f->CacheWidth + cx + x, cy + y) & 0x8000) != 0;
    }
  CHECK(body == (g.Width + 2 * edge) * (g.Height + 2 * edge));
  CHECK(around > 0);
}

TEST_CASE("the cache is made again after a rebuild and after its graph was deleted") {
  D3DText e;
  const int32_t font = CreateFontHandle("", 16, 6, ZEMLO_FONT_NORMAL);
  REQUIRE(font >= 0);
  CHECK(DrawText(0, 0, "AB", font) == 0);
  EnterApiLock();
  RebuildDisplay();
  LeaveApiLock();
  /* The same handle, an empty cache in a new graph. */
  const FontRecord *f = Font(font);
  REQUIRE(f != nullptr);
  CHECK(f->TextureCache == 1);
  CHECK(f->NextSlot == 0);
  CHECK(f->CodeTable['A'].Cached == 0);
  CHECK(DrawText(0, 0, "AB", font) == 0);
  CHECK(f->NextSlot == 2);
  CheckPlainGlyph(font, 'A');
  CheckPlainGlyph(font, 'B');

  /* The graph deleted behind the font's back: its lost flag is set, and
   * the next text makes it again and fills it anew. */
  const int32_t old = f->CacheGraph;
  EnterApiLock();
  RemoveGraph(old, 0);
  LeaveApiLock();
  CHECK(f->CacheGraphLost == 1);
  CHECK(DrawText(0, 0, "B", font) == 0);
  CHECK(f->CacheGraphLost == 0);
  CHECK(GetGraphRecord(f->CacheGraph) != nullptr);
  CHECK(f->NextSlot == 1);
  CheckPlainGlyph(font, 'B');
}

TEST_CASE("a string with more characters than the cache has slots still draws every glyph") {
  D3DText e(1); /* a cache of 2 x 2 cells */
  const int32_t font = CreateFontHandle("", 16, 6, ZEMLO_FONT_NORMAL);
  REQUIRE(font >= 0);
  const FontRecord *f = Font(font);
  REQUIRE(f->SlotCount == 4);
  const char *text = "ABCDEFGHIJ";
  PresentScreen();
  DispSys_ResetHeadlessD3DCounts();
  CHECK(DrawText(0, 50, text, font) == 0);
  PresentScreen();
  /* Every glyph drawn, each sent before its slot was used again: the
   * glyphs cached before drawing (as many as the cache holds) in one batch,
   * then one batch for each glyph that took a slot while the string was
   * drawn. */
  CHECK(Rec()->VerticesDrawn == 6 * 10);
  CHECK(Rec()->DrawPrimitiveCalls == 1 + (10 - f->SlotCount));
  CHECK(f->NextSlot == 10 % 4);
  for (const char *p = text; *p; p++) {
    CAPTURE(*p);
    CHECK(f->CodeTable[(uint8_t)*p].Cached == (p - text >= 6));
  }
  CheckPlainGlyph(font, 'J');
  /* The last glyph sits where the advances put it. */
  int32_t width = GetTextWidth(text, -1, font);
  const GlyphSlot *j = f->CodeTable['J'].Slot;
  const D3DTexturedVertex *v = (const D3DTexturedVertex *)Rec()->LastVertices;
  CHECK(v[0].X == doctest::Approx((float)(width - j->Advance + j->OffsetX)));
}

TEST_CASE("textured text keeps to the draw area and subtracts in three steps") {
  D3DText e;
  const int32_t font = CreateFontHandle("", 16, 6, ZEMLO_FONT_NORMAL);
  REQUIRE(font >= 0);
  const FontRecord *f = Font(font);
  CHECK(DrawText(0, 0, "A", font) == 0);
  const GlyphSlot *a = f->CodeTable['A'].Slot;
  /* The area cuts the glyph in half: the quad ends at the area's edge. */
  const int32_t cut = 40 + a->OffsetX + a->Width / 2;
  SetDrawArea(0, 0, cut, 160);
  PresentScreen();
  CHECK(DrawText(40, 10, "A", font) == 0);
  PresentScreen();
  const D3DTexturedVertex *v = (const D3DTexturedVertex *)Rec()->LastVertices;
  float right = 0;
  for (int i = 0; i < 6; i++) right = v[i].X > right ? v[i].X : right;
  CHECK(right <= (float)cut);
  CHECK(DrawState.DrawArea.Right == cut);
  /* Entirely outside the area: nothing. */
  DispSys_ResetHeadlessD3DCounts();
  CHECK(DrawText(cut + 10, 10, "A", font) == 0);
  PresentScreen();
  CHECK(Rec()->DrawPrimitiveCalls == 0);
  /* An area asked for past the screen's edges is what stays asked for. */
  SetDrawArea(-10, 5, 300, 150);
  CHECK(DrawText(40, 10, "A", font) == 0);
  CHECK(DrawState.RequestedArea.Left == -10);
  CHECK(DrawState.RequestedArea.Right == 300);
  CHECK(DrawState.DrawArea.Left == 0);
  CHECK(DrawState.DrawArea.Right == 256);
  SetDrawArea(0, 0, 256, 160);

  /* Subtraction: white box, glyph added, white box (boxes are kind 0). */
  SetDrawBlendMode(BLEND_SUBTRACT, 200);
  PresentScreen();
  DispSys_ResetHeadlessD3DCounts();
  CHECK(DrawText(40, 10, "A", font) == 0);
  PresentScreen();
  CHECK(Rec()->DrawPrimitiveCalls == 3);
  CHECK(Rec()->LastFormat == D3DSYS_FVF_BOX);
  CHECK(DrawState.BlendMode == BLEND_SUBTRACT);
  CHECK(DrawState.BlendValue == 200);
}

#endif
