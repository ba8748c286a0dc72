/*
 * Direct3D drawing over the headless stand-in device, which records what
 * it is told (states, textures, batches) but rasterises nothing: the stage
 * setups and render states chosen for the draw state, the batching of
 * draws into one DrawPrimitive, the flushes before reads and target
 * changes, clamping at the draw area, and the texture pieces (cutting,
 * deriving, loading, rebuilding). Pixels drawn by a real device are checked
 * under Wine.
 */
#include <doctest/doctest.h>

#include <string.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/memory.h"
#include "core/sys.h"
#include "display/d3d_sys.h"
#include "display/direct3d.h"
#include "display/display.h"
#include "display/display_surface.h"
#include "display/display_sys.h"
#include "graphics/draw.h"
#include "graphics/draw_state.h"
#include "graphics/graph.h"
#include "graphics/texture_piece.h"
#include "render/spans.h"
#include "standin_d3d.h"
#include "test_picture.h"
#include "test_support.h"
#include "window/window.h"
#include "zemlo.h"

#ifndef ZEMLO_PRODUCT

namespace {

/* The stand-in engine, in a folder of this test's own. */
struct D3DEngine : EngineFixture {
  explicit D3DEngine(uint32_t maxTexture = 0, uint32_t caps = 0)
      : EngineFixture(StandInD3D("d3d-batch", maxTexture, caps)) {}
};

/* A w x h picture: colour from position, alpha (when asked for) rising
 * left to right. */
TestPicture Pattern(int w, int h, bool alpha) {
  TestPicture p(w, h, alpha);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      p.At(x, y) = (alpha ? (uint32_t)(x * 255 / (w > 1 ? w - 1 : 1)) << 24 : 0) |
                   (uint32_t)(x & 0xFF) << 16 | (uint32_t)(y & 0xFF) << 8 | 0x40;
  return p;
}

int32_t MakeGraph(TestPicture &t) {
  EnterApiLock();
  int32_t h = BuildGraphFromImage(&t.image, nullptr, 1);
  LeaveApiLock();
  return h;
}

HeadlessD3DRecord *Rec(void) { return DispSys_HeadlessD3D(); }

/* Internal drawing calls, entered as the public ones are (the draw state's
 * public calls come from zemlo.h). */
int SetDrawMode(int mode) {
  Locked l;
  return SetFilterMode(mode);
}
int DrawExtendGraph(int x1, int y1, int x2, int y2, int32_t g, int trans) {
  Locked l;
  return DrawImageStretched(x1, y1, x2, y2, g, trans);
}
const D3DTexturedVertex *LastTextured(void) {
  return (const D3DTexturedVertex *)Rec()->LastVertices;
}

}  // namespace

TEST_CASE("stage setups: one stage without a blend graph, the listed stages with one") {
  struct Row {
    int index, count;
    int colourOp0, alphaOp0, alphaArg1_0;
  } rows[] = {
      /* opaque, white, no blending: texture colour, vertex alpha */
      {0, 1, D3DSYS_TOP_SELECTARG1, D3DSYS_TOP_SELECTARG2, -1},
      /* alpha channel without blending: texture alpha */
      {1, 1, D3DSYS_TOP_SELECTARG1, D3DSYS_TOP_SELECTARG1, D3DSYS_TA_TEXTURE},
      /* alpha channel, blending, tinted: both modulated */
      {10, 1, D3DSYS_TOP_MODULATE, D3DSYS_TOP_MODULATE, D3DSYS_TA_TEXTURE},
      /* blend graph: the factor shifts the blend graph's alpha */
      {12, 2, D3DSYS_TOP_SELECTARG2, D3DSYS_TOP_ADD, D3DSYS_TA_TEXTURE},
      {16, 4, D3DSYS_TOP_SELECTARG2, D3DSYS_TOP_ADD, D3DSYS_TA_TEXTURE},
      {22, 4, D3DSYS_TOP_SELECTARG2, D3DSYS_TOP_ADD, D3DSYS_TA_TEXTURE},
      /* untextured box: the vertex colour */
      {D3D_SETUP_BOX_SUBTRACT, 1, D3DSYS_TOP_SELECTARG1, D3DSYS_TOP_SELECTARG2, -1},
  };
  for (const Row &r : rows) {
    CAPTURE(r.index);
    const D3DStageSetup *s = GetStageSetup(r.index);
    REQUIRE(s != nullptr);
    CHECK(s->Count == r.count);
    CHECK(s->Stages[0].ColorOp == r.colourOp0);
    CHECK(s->Stages[0].AlphaOp == r.alphaOp0);
    CHECK(s->Stages[0].AlphaArg1 == r.alphaArg1_0);
    /* The stage after the last used one is disabled. */
    if (r.count < D3D_STAGES) CHECK(s->Stages[r.count].ColorOp == D3DSYS_TOP_DISABLE);
  }
  /* Entry 22: tinted, blending, alpha channel: the image in stage 2. */
  const D3DStageSetup *s = GetStageSetup(22);
  CHECK(s->Stages[1].AlphaArg1 == D3DSYS_TA_SPECULAR);
  CHECK(s->Stages[2].ColorOp == D3DSYS_TOP_MODULATE);
  CHECK(s->Stages[2].ColorArg1 == D3DSYS_TA_TEXTURE);
  CHECK(s->Stages[3].AlphaArg1 == D3DSYS_TA_DIFFUSE);
  CHECK(GetStageSetup(25) == nullptr);
}

/* The surface of a graph's first texture piece. */
static void *PieceSurface(int32_t graph) {
  const GraphRecord *g = GetGraphRecord(graph);
  const TexturePiece *p = g && g->PieceCount > 0 ? GetTexturePiece(g->PieceHandles[0]) : nullptr;
  const SurfaceImage *s = p ? GetSurfaceImage(p->SurfaceImage) : nullptr;
  return s ? s->Surface : nullptr;
}

TEST_CASE("a blend graph reaches the device as its values' texture; deleted, it takes that along") {
  D3DEngine e;
  std::vector<unsigned char> values(40 * 24);
  for (size_t i = 0; i < values.size(); i++) values[i] = (unsigned char)(i * 7);
  const int blend = MakeBlendGraphFromPixels(40, 24, values.data());
  REQUIRE(blend >= 0);
  const GraphRecord *b = GetGraphRecord(blend);
  CHECK(b->Kind.MonoFlag == 1);
  CHECK(b->Kind.TexturedFlag == 0);
  const int32_t copy = b->BlendTexture;
  const GraphRecord *c = GetGraphRecord(copy);
  REQUIRE(c != nullptr);
  CHECK((c->Kind.TexturedFlag == 1 && c->Kind.AlphaChFlag == 1));
  /* The texture holds the values as its alpha, over white. */
  {
    Locked l;
    const TexturePiece *p = GetTexturePiece(c->PieceHandles[0]);
    int32_t pitch;
    void *pixels;
    const ColorFormat *f = nullptr;
    const RectInt rect = {p->TextureX, p->TextureY, p->TextureX + 40, p->TextureY + 24};
    REQUIRE(LockSurfaceImage(p->SurfaceImage, &pitch, &pixels, 0, &rect, &f) == 0);
    REQUIRE(f->AlphaBits == 8);
    int wrong = 0;
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 40; x++) {
        uint32_t v = 0;
        memcpy(&v, (const uint8_t *)pixels + y * pitch + x * f->BytesPerPixel, f->BytesPerPixel);
        wrong += (v & f->AlphaBitmask) >> f->AlphaShift != values[(size_t)y * 40 + x] ||
                 (v & f->RedBitmask) != f->RedBitmask;
      }
    UnlockSurfaceImage(p->SurfaceImage, &rect);
    CHECK(wrong == 0);
  }
  /* Drawn with it: the values' texture in stage 0, the image's in stage 1. */
  TestPicture picture = Pattern(32, 16, false);
  const int32_t image = MakeGraph(picture);
  REQUIRE(SetDrawBlendGraph(blend, 64, 255) == 0);
  CHECK(DrawImage(4, 4, image, 0) == 0);
  {
    Locked l;
    FlushVertexBatch();
  }
  CHECK(Rec()->Textures[0] == PieceSurface(copy));
  CHECK(Rec()->Textures[1] == PieceSurface(image));
  CHECK(D3D_CurrentRecord()->BlendTexture == PieceSurface(copy));
  /* Deleted while set: no blend texture is left, and its copy is gone. */
  CHECK(DeleteGraph(blend) == 0);
  CHECK(GetGraphRecord(copy) == nullptr);
  CHECK(D3D_CurrentRecord()->BlendTexture == nullptr);
  CHECK(DrawImage(4, 4, image, 0) == 0);
}

TEST_CASE("a blend graph larger than one texture is refused where Direct3D draws") {
  D3DEngine e(64);
  std::vector<unsigned char> values(100 * 40, 128);
  CHECK(MakeBlendGraphFromPixels(100, 40, values.data()) == -1);
  CHECK(MakeBlendGraphFromPixels(64, 40, values.data()) >= 0);
}

TEST_CASE("render states follow the draw state and the image's alpha") {
  D3DEngine e;
  TestPicture opaque = Pattern(32, 32, false), alpha = Pattern(32, 32, true);
  const int32_t plain = MakeGraph(opaque), withAlpha = MakeGraph(alpha);
  REQUIRE(plain >= 0);
  REQUIRE(withAlpha >= 0);
  REQUIRE(GetGraphRecord(plain)->Kind.TexturedFlag == 1);
  uint32_t *rs = Rec()->RenderStates;
  struct Case {
    const char *what;
    int32_t graph;
    int trans, mode, value, filter;
    bool stretched;
    uint32_t alphaTest, alphaRef, alphaBlend, src, dest;
  } cases[] = {
      {"opaque, mode 0, untransparent", plain, 0, 0, 0, 0, false, 0, 0, 0, 0, 0},
      {"alpha test kept at whole pixels", plain, 1, 0, 0, 0, false, 1, 16, 0, 0, 0},
      {"alpha test turns to blending when filtered", plain, 1, 0, 0, 1, true, 0, 0, 1,
       D3DSYS_BLEND_SRCALPHA, D3DSYS_BLEND_INVSRCALPHA},
      {"alpha test turns to blending in mode 1", plain, 1, BLEND_ALPHA, 128, 0, false, 0, 0, 1,
       D3DSYS_BLEND_SRCALPHA, D3DSYS_BLEND_INVSRCALPHA},
      {"alpha channel blends in mode 0", withAlpha, 1, 0, 0, 0, false, 0, 0, 1,
       D3DSYS_BLEND_SRCALPHA, D3DSYS_BLEND_INVSRCALPHA},
      {"add", plain, 0, BLEND_ADD, 200, 0, false, 0, 0, 1, D3DSYS_BLEND_SRCALPHA, D3DSYS_BLEND_ONE},
      {"multiply", plain, 0, BLEND_MULTIPLY, 255, 0, false, 0, 0, 1, D3DSYS_BLEND_ZERO,
       D3DSYS_BLEND_SRCCOLOR},
      {"invert", plain, 0, BLEND_INVERT, 255, 0, false, 0, 0, 1, D3DSYS_BLEND_INVDESTCOLOR,
       D3DSYS_BLEND_ZERO},
      {"target unchanged", plain, 0, BLEND_KEEP_TARGET, 255, 0, false, 0, 0, 1, D3DSYS_BLEND_ZERO,
       D3DSYS_BLEND_ONE},
  };
  for (const Case &c : cases) {
    CAPTURE(c.what);
    SetDrawBlendMode(c.mode, c.value);
    SetDrawMode(c.filter);
    if (c.stretched)
      DrawExtendGraph(0, 0, 64, 64, c.graph, c.trans);
    else
      DrawImage(0, 0, c.graph, c.trans);
    CHECK(rs[D3DSYS_RS_ALPHATESTENABLE] == c.alphaTest);
    if (c.alphaTest) CHECK(rs[D3DSYS_RS_ALPHAREF] == c.alphaRef);
    if (c.alphaTest) CHECK(rs[D3DSYS_RS_ALPHAFUNC] == D3DSYS_CMP_GREATER);
    CHECK(rs[D3DSYS_RS_ALPHABLENDENABLE] == c.alphaBlend);
    if (c.src) CHECK(rs[D3DSYS_RS_SRCBLEND] == c.src);
    if (c.dest) CHECK(rs[D3DSYS_RS_DESTBLEND] == c.dest);
    CHECK(rs[D3DSYS_RS_ZENABLE] == 0);
    CHECK(Rec()->Textures[0] != nullptr);
    /* The vertex alpha carries the blend value (255 in mode 0). */
    PresentScreen();
    const uint32_t alphaByte = LastTextured()[0].Diffuse >> 24;
    CHECK(alphaByte == (uint32_t)(c.mode ? c.value : 255));
  }
  SetDrawBlendMode(0, 0);
  SetDrawMode(0);
  /* A tint modulates the texture by the vertex colour. */
  SetDrawBright(255, 128, 0);
  DrawImage(0, 0, plain, 0);
  PresentScreen();
  CHECK(Rec()->StageStates[0][D3DSYS_TSS_COLOROP] == D3DSYS_TOP_MODULATE);
  CHECK((LastTextured()[0].Diffuse & 0xFFFFFF) == 0xFF8000u);
}

TEST_CASE("draws that share a texture and states go to the device as one batch") {
  D3DEngine e;
  TestPicture a = Pattern(32, 32, true), b = Pattern(32, 32, true);
  const int32_t ga = MakeGraph(a), gb = MakeGraph(b);
  /* Warm up the states. */
  DrawImage(0, 0, ga, 1);
  PresentScreen();
  DispSys_ResetHeadlessD3DCounts();
  const int renderStates = Rec()->RenderStateCalls;
  for (int i = 0; i < 100; i++) DrawImage(i, i, ga, 1);
  CHECK(Rec()->DrawPrimitiveCalls == 0); /* still pending */
  PresentScreen();
  CHECK(Rec()->DrawPrimitiveCalls == 1);
  CHECK(Rec()->VerticesDrawn == 600);
  CHECK(Rec()->LastPrimitive == D3DSYS_PT_TRIANGLELIST);
  CHECK(Rec()->LastFormat == D3DSYS_FVF_TEXTURED);
  CHECK(Rec()->EndScenes == 1);
  /* Equal states were not sent again. */
  CHECK(Rec()->RenderStateCalls == renderStates);

  /* Alternating textures: one call per change. */
  DispSys_ResetHeadlessD3DCounts();
  for (int i = 0; i < 10; i++) DrawImage(i, i, i % 2 ? gb : ga, 1);
  PresentScreen();
  CHECK(Rec()->DrawPrimitiveCalls == 10);

  /* A full batch (390 quads) is sent and a new one started. */
  DispSys_ResetHeadlessD3DCounts();
  for (int i = 0; i < 400; i++) DrawImage(i % 200, 0, ga, 1);
  PresentScreen();
  CHECK(Rec()->DrawPrimitiveCalls == 2);
  CHECK(Rec()->VerticesDrawn == 2400);
}

TEST_CASE("a title frame is one scene with no viewport set and one batch per texture") {
  D3DEngine e;
  /* The game's title frame: the picture, the version text, two buttons. */
  TestPicture title = Pattern(256, 160, true), end = Pattern(256, 40, true),
              start = Pattern(256, 40, true);
  const int32_t gt = MakeGraph(title), ge = MakeGraph(end), gs = MakeGraph(start);
  const uint32_t black = MakeColor(1, 1, 1);
  auto frame = [&]() {
    CHECK(DrawImage(0, 0, gt, 1) == 0);
    CHECK(DrawTextAt(170, 144, "Vre 1.0.0", black, 0) == 0);
    CHECK(DrawImage(0, 100, ge, 1) == 0);
    CHECK(DrawImage(0, 82, gs, 1) == 0);
    CHECK(PresentScreen() == 0);
  };
  frame(); /* glyphs cached, states set */
  DispSys_ResetHeadlessD3DCounts();
  frame();
  CHECK(Rec()->BeginScenes == 1);
  CHECK(Rec()->EndScenes == 1);
  CHECK(Rec()->ViewportCalls == 0);
  /* The picture, the eight glyphs together, the two buttons. */
  CHECK(Rec()->DrawPrimitiveCalls == 4);
  CHECK(Rec()->VerticesDrawn == 6 * (3 + 8));
  /* Lost surfaces: the screens are asked once a frame, not every store. */
  CHECK(Rec()->IsLostCalls <= 2);
  /* The glyphs were cut by their vertices; the draw area is the screen. */
  CHECK(DrawState.DrawArea.Right == 256);
  CHECK(DrawState.DrawArea.Bottom == 160);
}

TEST_CASE("parts drawn from one piece of a graph of several share a batch and the viewport") {
  D3DEngine e(64); /* a 128 x 64 graph is two pieces side by side */
  TestPicture a = Pattern(128, 64, true);
  const int32_t g = MakeGraph(a);
  REQUIRE(GetGraphRecord(g)->PieceCount == 2);
  DrawPartialImage(0, 0, 70, 0, 8, 8, g, 1);
  PresentScreen();
  DispSys_ResetHeadlessD3DCounts();
  /* Cells of the right-hand piece, as a font cache's glyphs are drawn. */
  for (int i = 0; i < 5; i++) CHECK(DrawPartialImage(10 * i, 20, 70 + 8 * i, 8, 8, 8, g, 1) == 0);
  CHECK(Rec()->ViewportCalls == 0);
  PresentScreen();
  CHECK(Rec()->DrawPrimitiveCalls == 1);
  CHECK(Rec()->VerticesDrawn == 6 * 5);
  /* Each quad is its cell alone. */
  const D3DTexturedVertex *v = LastTextured() + 6 * 4;
  CHECK(v[0].X == doctest::Approx(40.0f));
  CHECK(v[1].X == doctest::Approx(48.0f));
  CHECK(DrawState.DrawArea.Right == 256);
}

TEST_CASE("pending drawing is finished before reads, other paths and target changes") {
  D3DEngine e;
  TestPicture a = Pattern(32, 32, false);
  const int32_t ga = MakeGraph(a);
  const int32_t flat = LoadImageFile("missing.bmp", 0);
  CHECK(flat == -1);
  struct Step {
    const char *what;
    void (*run)(int32_t graph);
  } steps[] = {
      {"clearing the target", [](int32_t) { ClearDrawTarget(); }},
      {"presenting", [](int32_t) { PresentScreen(); }},
      {"changing the target", [](int32_t) { SetDrawTarget(ZEMLO_FRONT_SCREEN); }},
      {"changing the draw area", [](int32_t) { SetDrawArea(1, 1, 100, 100); }},
      {"deleting the graph drawn", [](int32_t g) { DeleteGraph(g); }},
  };
  for (const Step &s : steps) {
    CAPTURE(s.what);
    SetDrawTarget(ZEMLO_BACK_SCREEN);
    SetDrawArea(0, 0, 256, 160);
    TestPicture t = Pattern(32, 32, false);
    const int32_t g = MakeGraph(t);
    DrawImage(5, 5, g, 0);
    DispSys_ResetHeadlessD3DCounts();
    s.run(g);
    CHECK(Rec()->DrawPrimitiveCalls == 1);
  }
  (void)ga;
  /* On the front screen every draw ends its scene at once. */
  SetDrawTarget(ZEMLO_FRONT_SCREEN);
  DispSys_ResetHeadlessD3DCounts();
  DrawImage(0, 0, ga, 0);
  DrawImage(0, 0, ga, 0);
  CHECK(Rec()->EndScenes == 2);
  CHECK(Rec()->DrawPrimitiveCalls == 2);
}

TEST_CASE("a graph reaching out of the draw area is clamped to it, texture coordinates moved") {
  D3DEngine e;
  TestPicture a = Pattern(64, 64, false);
  const int32_t g = MakeGraph(a);
  SetDrawArea(10, 20, 100, 100);
  DrawImage(0, 0, g, 0); /* 10 pixels left of the area, 20 above */
  PresentScreen();
  const D3DTexturedVertex *v = LastTextured();
  /* Top-left corner: on the area's edge, u and v moved by 10.5 and 20.5
   * texels (the quad starts half a pixel left of and above x = 0). */
  CHECK(v[0].X == doctest::Approx(10.0f));
  CHECK(v[0].Y == doctest::Approx(20.0f));
  CHECK(v[0].U == doctest::Approx(10.5f / 64));
  CHECK(v[0].V == doctest::Approx(20.5f / 64));
  /* Top-right corner stays where it was. */
  CHECK(v[1].X == doctest::Approx(63.5f));
  CHECK(v[1].U == doctest::Approx(1.0f));
  /* Entirely outside: nothing is batched. */
  DispSys_ResetHeadlessD3DCounts();
  DrawImage(200, 0, g, 0);
  PresentScreen();
  CHECK(Rec()->DrawPrimitiveCalls == 0);
  /* Stretched over x1 = x2: refused. */
  CHECK(DrawExtendGraph(50, 50, 50, 90, g, 0) == -1);
}

TEST_CASE("splitting a dimension into texture sizes") {
  D3DEngine e;
  int32_t sizes[64];
  struct Case {
    int32_t n, minSize, limit;
    std::vector<int32_t> want;
  } cases[] = {
      {256, 1, 0, {256}},
      {160, 1, 0, {256}},
      {40, 16, 0, {64}},
      {20, 16, 0, {32}},
      {1000, 1, 256, {256, 256, 256, 256}},
      {300, 1, 256, {256, 64}},
  };
  for (const Case &c : cases) {
    CAPTURE(c.n);
    Direct3DState.MinTextureSize = (uint32_t)c.minSize;
    SetTextureSizeLimit((uint32_t)c.limit);
    const int32_t count = SplitTextureSizes(c.n, 0, sizes, 64);
    CHECK(std::vector<int32_t>(sizes, sizes + (count > 0 ? count : 0)) == c.want);
    int32_t sum = 0;
    for (int32_t i = 0; i < count; i++) sum += sizes[i];
    CHECK(sum >= c.n);
  }
  Direct3DState.MinTextureSize = 1;
}

TEST_CASE("texture pieces: the game's picture, too many pieces, square-only devices") {
  {
    D3DEngine e;
    TestPicture title = Pattern(256, 160, false);
    const int32_t g = MakeGraph(title);
    GraphRecord *r = GetGraphRecord(g);
    REQUIRE(r->PieceCount == 1);
    const TexturePiece *p = GetTexturePiece(r->PieceHandles[0]);
    CHECK(p->Draw.TextureWidth == 256);
    CHECK(p->Draw.TextureHeight == 256);
    CHECK(p->Draw.Corners[3].U == doctest::Approx(1.0f));
    CHECK(p->Draw.Corners[3].V == doctest::Approx(0.625f));
    /* 9 columns x 8 rows of 32 is more than 64 pieces. */
    SetTextureSizeLimit(32);
    TestPicture big = Pattern(9 * 32, 8 * 32, false);
    const int32_t before = TexturePieceCount();
    CHECK(MakeGraph(big) == -1);
    CHECK(TexturePieceCount() == before);
    CHECK(HasLine(LogLines(e.folder), "エラー：画像の分割数が最大数の 64 を超えました"));
  }
  {
    D3DEngine e(0, D3DSYS_TEXTURECAPS_SQUAREONLY);
    SetTextureSizeLimit(256);
    TestPicture wide = Pattern(256, 128, false);
    const int32_t g = MakeGraph(wide);
    GraphRecord *r = GetGraphRecord(g);
    REQUIRE(r->PieceCount == 2);
    for (int i = 0; i < 2; i++) {
      const TexturePiece *p = GetTexturePiece(r->PieceHandles[i]);
      CHECK(p->Draw.TextureWidth == 128);
      CHECK(p->Draw.TextureHeight == 128);
      CHECK(p->DrawOffsetX == 128 * i);
      CHECK(p->DrawOffsetY == 0);
    }
  }
}

TEST_CASE("a graph split by a small maximum tiles its area without gaps") {
  D3DEngine e;
  SetTextureSizeLimit(64);
  Direct3DState.MinTextureSize = 1;
  TestPicture big = Pattern(200, 100, false);
  const int32_t g = MakeGraph(big);
  REQUIRE(g >= 0);
  GraphRecord *r = GetGraphRecord(g);
  REQUIRE(r->PieceCount > 1);
  std::vector<int> covered(200 * 100, 0);
  for (int32_t i = 0; i < r->PieceCount; i++) {
    const TexturePiece *p = GetTexturePiece(r->PieceHandles[i]);
    REQUIRE(p != nullptr);
    CHECK(p->Draw.TextureWidth <= 64);
    CHECK(p->Draw.TextureHeight <= 64);
    for (int y = p->DrawOffsetY; y < p->DrawOffsetY + p->Height; y++)
      for (int x = p->DrawOffsetX; x < p->DrawOffsetX + p->Width; x++) covered[y * 200 + x]++;
    /* Each piece's texture holds its part of the image. */
    SurfaceImage *s = GetSurfaceImage(p->SurfaceImage);
    void *pixels;
    int32_t pitch;
    REQUIRE(DispSurf_Lock(s->Surface, nullptr, 0, &pixels, &pitch) == 0);
    for (int y = 0; y < p->Height; y++)
      for (int x = 0; x < p->Width; x++) {
        uint32_t v;
        memcpy(&v, (uint8_t *)pixels + y * pitch + x * 4, 4);
        const uint32_t want = big.pixels[(size_t)(y + p->DrawOffsetY) * 200 + x + p->DrawOffsetX];
        if ((v & 0xFFFFFF) != (want & 0xFFFFFF)) {
          CAPTURE(x);
          CAPTURE(y);
          CHECK((v & 0xFFFFFF) == (want & 0xFFFFFF));
          y = p->Height;
          break;
        }
      }
    DispSurf_Unlock(s->Surface, nullptr);
  }
  int gaps = 0, overlaps = 0;
  for (int c : covered) gaps += c == 0, overlaps += c > 1;
  CHECK(gaps == 0);
  CHECK(overlaps == 0);
  /* Drawn: one quad per piece, each piece its own texture. */
  PresentScreen();
  DispSys_ResetHeadlessD3DCounts();
  DrawImage(0, 0, g, 0);
  PresentScreen();
  const uint32_t wantVertices = 6u * (uint32_t)r->PieceCount;
  CHECK(Rec()->VerticesDrawn == wantVertices);
  CHECK(Rec()->DrawPrimitiveCalls == r->PieceCount);
}

TEST_CASE("a derived graph shares its parent's texture; the key colour becomes alpha 0") {
  D3DEngine e;
  TestPicture t = Pattern(64, 32, false);
  t.pixels[0] = 0x000000; /* the transparent colour (black) */
  const int32_t parent = MakeGraph(t);
  const int32_t child = DeriveGraph(16, 8, 20, 10, parent);
  REQUIRE(child >= 0);
  const TexturePiece *pp = GetTexturePiece(GetGraphRecord(parent)->PieceHandles[0]);
  const TexturePiece *cp = GetTexturePiece(GetGraphRecord(child)->PieceHandles[0]);
  CHECK(cp->SurfaceImage == pp->SurfaceImage);
  CHECK(cp->Draw.Corners[0].U == doctest::Approx(16.0f / 64));
  CHECK(cp->Draw.Corners[0].V == doctest::Approx(8.0f / 32));
  CHECK(cp->Draw.Corners[3].U == doctest::Approx(36.0f / 64));
  /* The parent gone, the child still holds the texture. */
  DeleteGraph(parent);
  CHECK(GetSurfaceImage(cp->SurfaceImage) != nullptr);
  /* The default graph kind tests alpha: an A8R8G8B8 texture with the key
   * pixel's alpha 0 and the others' 255. */
  TestPicture u = Pattern(32, 32, false);
  u.pixels[0] = 0x000000;
  const int32_t keyed = MakeGraph(u);
  const TexturePiece *kp = GetTexturePiece(GetGraphRecord(keyed)->PieceHandles[0]);
  SurfaceImage *s = GetSurfaceImage(kp->SurfaceImage);
  REQUIRE(s->Kind.AlphaTestFlag == 1);
  void *pixels;
  int32_t pitch;
  REQUIRE(DispSurf_Lock(s->Surface, nullptr, 0, &pixels, &pitch) == 0);
  uint32_t first, second;
  memcpy(&first, pixels, 4);
  memcpy(&second, (uint8_t *)pixels + 4, 4);
  DispSurf_Unlock(s->Surface, nullptr);
  CHECK((first >> 24) == 0u);
  CHECK((second >> 24) == 255u);
}

TEST_CASE("a rebuild re-makes the textures and reloads their pixels from the file") {
  D3DEngine e;
  /* A file to reload from. */
  TestPicture t = Pattern(48, 40, false);
  {
    std::string path = e.folder + "/picture.bmp";
    std::vector<uint8_t> bmp(54 + 48 * 40 * 4, 0);
    uint8_t *h = bmp.data();
    h[0] = 'B', h[1] = 'M';
    const uint32_t size = (uint32_t)bmp.size();
    memcpy(h + 2, &size, 4);
    const uint32_t offset = 54, header = 40, planesBits = 1 | 32 << 16;
    const int32_t w = 48, hh = -40;
    memcpy(h + 10, &offset, 4);
    memcpy(h + 14, &header, 4);
    memcpy(h + 18, &w, 4);
    memcpy(h + 22, &hh, 4);
    memcpy(h + 26, &planesBits, 4);
    memcpy(h + 54, t.pixels.data(), t.pixels.size() * 4);
    WriteFileBytes(path, std::string(bmp.begin(), bmp.end()));
  }
  const int32_t g = LoadImageFile("picture.bmp", 0);
  REQUIRE(g >= 0);
  auto texture = [&](std::vector<uint32_t> &out) {
    const TexturePiece *p = GetTexturePiece(GetGraphRecord(g)->PieceHandles[0]);
    SurfaceImage *s = GetSurfaceImage(p->SurfaceImage);
    void *pixels;
    int32_t pitch;
    REQUIRE(DispSurf_Lock(s->Surface, nullptr, 0, &pixels, &pitch) == 0);
    out.clear();
    for (int y = 0; y < 40; y++)
      for (int x = 0; x < 48; x++) {
        uint32_t v;
        memcpy(&v, (uint8_t *)pixels + y * pitch + x * 4, 4);
        out.push_back(v & 0xFFFFFF);
      }
    DispSurf_Unlock(s->Surface, nullptr);
  };
  std::vector<uint32_t> before, after;
  texture(before);
  CHECK(before[47] == (t.pixels[47] & 0xFFFFFF));
  EnterApiLock();
  RebuildDisplay();
  LeaveApiLock();
  texture(after);
  CHECK(after == before);
  CHECK(Direct3DStarted() == 1);
  /* The new device was given every cached state again. */
  CHECK(Rec()->RenderStates[D3DSYS_RS_ZENABLE] == 0);
  DispSys_ResetHeadlessD3DCounts();
  DrawImage(0, 0, g, 0);
  PresentScreen();
  CHECK(Rec()->DrawPrimitiveCalls == 1);
}

/* The pixels of a shape as the rasteriser gives them, cut to the draw area. */
static int AddSpans(void *context, const PixelSpan *spans, int32_t count) {
  std::set<std::pair<int, int>> *out = (std::set<std::pair<int, int>> *)context;
  for (int32_t i = 0; i < count; i++)
    for (int32_t x = spans[i].Left; x < spans[i].Right; x++) out->insert({spans[i].Y, x});
  return 0;
}

TEST_CASE("shapes go to Direct3D as untextured quads over exactly their pixels, one batch each") {
  EngineOptions o = StandInD3D("d3d-shapes");
  o.Width = 640, o.Height = 480;
  EngineFixture e(o);
  REQUIRE(DisplayView.SoftwareRenderMode == 0);
  REQUIRE(SetDrawArea(0, 0, 640, 470) == 0);
  const unsigned colour = MakeColor(200, 120, 60);
  typedef std::function<int(SpanSink *, const RectInt *)> Spans;
  const int32_t tx[3] = {20, 300, 150}, ty[3] = {10, 120, 230};
  struct Case {
    std::string what;
    std::function<int()> draw;
    Spans spans;
    int mode, value;
    uint32_t bright, diffuse; /* the drawn colour's vertex colour */
    int batches;              /* DrawPrimitive calls */
    uint32_t src, dest;
  } cases[] = {
      {"filled circle of radius 200, mode 0", [&] { return DrawCircle(320, 240, 200, colour, 1); },
       [](SpanSink *k, const RectInt *c) { return Span_Oval(k, c, 320, 240, 200, 200, 1); },
       BLEND_NONE, 0, 0xFFFFFF, 0xFFC8783C, 1, 0, 0},
      {"circle outline, alpha 128, tinted", [&] { return DrawCircle(100, 100, 90, colour, 0); },
       [](SpanSink *k, const RectInt *c) { return Span_Oval(k, c, 100, 100, 90, 90, 0); },
       BLEND_ALPHA, 128, 0x80C040, 0x80645A0F, 1, D3DSYS_BLEND_SRCALPHA, D3DSYS_BLEND_INVSRCALPHA},
      {"oval cut by the draw area, add", [&] { return DrawOval(600, 400, 150, 90, colour, 1); },
       [](SpanSink *k, const RectInt *c) { return Span_Oval(k, c, 600, 400, 150, 90, 1); },
       BLEND_ADD, 200, 0xFFFFFF, 0xC8C8783C, 1, D3DSYS_BLEND_SRCALPHA, D3DSYS_BLEND_ONE},
      {"triangle outline, multiply",
       [&] { return DrawTriangle(tx[0], ty[0], tx[1], ty[1], tx[2], ty[2], colour, 0); },
       [&](SpanSink *k, const RectInt *c) { return Span_Triangle(k, c, tx, ty, 0); },
       BLEND_MULTIPLY, 255, 0xFFFFFF, 0xFFC8783C, 1, D3DSYS_BLEND_ZERO, D3DSYS_BLEND_SRCCOLOR},
      {"filled triangle, mode 6 as mode 0",
       [&] { return DrawTriangle(tx[0], ty[0], tx[1], ty[1], tx[2], ty[2], colour, 1); },
       [&](SpanSink *k, const RectInt *c) { return Span_Triangle(k, c, tx, ty, 1); }, 6, 77,
       0xFFFFFF, 0xFFC8783C, 1, 0, 0},
      /* Subtraction: the rows inverted, added to, inverted back; the last
       * batch is the second inversion, in white. */
      {"line, subtract", [&] { return DrawLine(-50, 30, 700, 300, colour); },
       [](SpanSink *k, const RectInt *c) { return Span_Line(k, c, -50, 30, 700, 300); },
       BLEND_SUBTRACT, 160, 0xFFFFFF, 0xFFFFFFFF, 3, D3DSYS_BLEND_INVDESTCOLOR, D3DSYS_BLEND_ZERO},
      {"a radius of 1,000,000 covering the area: one quad",
       [&] { return DrawCircle(320, 240, 1000000, colour, 1); },
       [](SpanSink *k, const RectInt *c) { return Span_Oval(k, c, 320, 240, 1000000, 1000000, 1); },
       BLEND_INVERT, 255, 0xFFFFFF, 0xFFC8783C, 1, D3DSYS_BLEND_INVDESTCOLOR, D3DSYS_BLEND_ZERO},
      {"mode 8 draws nothing", [&] { return DrawCircle(320, 240, 50, colour, 1); }, nullptr,
       BLEND_KEEP_TARGET, 255, 0xFFFFFF, 0, 0, 0, 0},
      {"alpha 0 draws nothing", [&] { return DrawLine(0, 0, 100, 100, colour); }, nullptr,
       BLEND_ALPHA, 0, 0xFFFFFF, 0, 0, 0, 0},
  };
  uint32_t *rs = Rec()->RenderStates;
  for (const Case &c : cases) {
    CAPTURE(c.what);
    PresentScreen();
    REQUIRE(SetDrawBlendMode(c.mode, c.value) == 0);
    REQUIRE(SetDrawBright((int)(c.bright >> 16), (int)(c.bright >> 8 & 0xFF),
                          (int)(c.bright & 0xFF)) == 0);
    DispSys_ResetHeadlessD3DCounts();
    CHECK(c.draw() == 0);
    PresentScreen();
    CHECK(Rec()->DrawPrimitiveCalls == c.batches);
    if (!c.batches) continue;
    CHECK(Rec()->LastFormat == D3DSYS_FVF_BOX);
    CHECK(Rec()->Textures[0] == nullptr);
    CHECK(rs[D3DSYS_RS_ALPHABLENDENABLE] == (c.mode == BLEND_NONE || c.mode == 6 ? 0u : 1u));
    if (c.src) CHECK(rs[D3DSYS_RS_SRCBLEND] == c.src);
    if (c.dest) CHECK(rs[D3DSYS_RS_DESTBLEND] == c.dest);
    CHECK(Rec()->StageStates[0][D3DSYS_TSS_COLOROP] == D3DSYS_TOP_SELECTARG1);
    CHECK(Rec()->StageStates[0][D3DSYS_TSS_COLORARG1] == D3DSYS_TA_DIFFUSE);
    /* The last batch's quads cover the shape's pixels once each. */
    const D3DBoxVertex *v = (const D3DBoxVertex *)Rec()->LastVertices;
    const uint32_t count = Rec()->LastCount;
    REQUIRE(count % 6 == 0);
    std::set<std::pair<int, int>> drawn;
    int twice = 0, colours = 0;
    for (uint32_t q = 0; q < count; q += 6) {
      colours += v[q].Diffuse != c.diffuse || v[q + 3].Diffuse != c.diffuse;
      for (int y = (int)v[q].Y; y < (int)v[q + 3].Y; y++)
        for (int x = (int)v[q].X; x < (int)v[q + 3].X; x++) twice += !drawn.insert({y, x}).second;
    }
    CHECK(twice == 0);
    CHECK(colours == 0);
    std::set<std::pair<int, int>> want;
    SpanSink sink;
    sink.Flush = AddSpans, sink.Context = &want, sink.Count = 0;
    const RectInt area = {0, 0, 640, 470};
    REQUIRE(c.spans(&sink, &area) == 0);
    CHECK(!want.empty());
    CHECK(drawn == want);
  }
  /* Rows of equal columns are merged: the radius-200 circle took far fewer
   * quads than its 401 rows, in one batch. */
  SetDrawBlendMode(BLEND_NONE, 0);
  SetDrawBright(255, 255, 255);
  PresentScreen();
  DispSys_ResetHeadlessD3DCounts();
  DrawCircle(320, 240, 200, colour, 1);
  PresentScreen();
  CHECK(Rec()->DrawPrimitiveCalls == 1);
  CHECK(Rec()->VerticesDrawn < 6 * 401);
  /* A circle far larger than the draw area: every row is the area's width,
   * one quad. */
  DispSys_ResetHeadlessD3DCounts();
  DrawCircle(320, 240, 1000000, colour, 1);
  PresentScreen();
  CHECK(Rec()->VerticesDrawn == 6);
}

#endif
