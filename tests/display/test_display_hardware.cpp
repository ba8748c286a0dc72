/*
 * Hardware mode on a headless machine, over the display's stand-in device
 * (memory surfaces in a chosen display format, a fixed Direct3D device):
 * start-up and its log lines, the fall-back without Direct3D, the test
 * picture against software mode, every blend mode drawn through the
 * locked-surface bracket against the software renderer for each screen
 * layout class, and the rebuild keeping the graphs' pixels.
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
#include "display/display_state.h"
#include "display/display_sys.h"
#include "engine_fixture.h"
#include "graphics/draw.h"
#include "graphics/draw_state.h"
#include "graphics/graph.h"
#include "graphics/surface2d.h"
#include "picture_script.h"
#include "render/transfer.h"
#include "window/window.h"
#include "test_support.h"
#include "zemlo.h"

#ifndef ZEMLO_PRODUCT

namespace {

/* The engine started headless over the stand-in device with this display
 * format; start-up chooses the mode afresh (software mode without
 * Direct3D). */
EngineOptions Hardware(const ColorFormat &f, int direct3d = 1, int window = 1, int bits = 16) {
  EngineOptions o;
  o.Tag = "display-hw";
  o.Display = ENGINE_DISPLAY_CHOOSE;
  o.StandIn = f;
  o.StandInDirect3D = direct3d;
  o.Window = window;
  o.Bits = bits;
  return o;
}

/* The engine started headless in software mode (no stand-in device). */
EngineOptions Software(const char *tag, int bits) {
  EngineOptions o;
  o.Tag = tag;
  o.Display = ENGINE_DISPLAY_SOFTWARE;
  o.Bits = bits;
  return o;
}

/* The back surface read as 0x00RRGGBB values (channels widened by
 * shifting, as WriteBackScreenPpm does). */
std::vector<uint32_t> ReadSurface(void *surface, int x0 = 0, int y0 = 0) {
  const DisplayStateRecord *d = &DisplayState;
  const ColorFormat *f = &d->ScreenFormat;
  std::vector<uint32_t> out(256 * 160);
  void *pixels;
  int32_t pitch;
  REQUIRE(DispSurf_Lock(surface, nullptr, 0, &pixels, &pitch) == 0);
  for (int y = 0; y < 160; y++)
    for (int x = 0; x < 256; x++) {
      uint32_t v = 0;
      memcpy(&v, (uint8_t *)pixels + (y + y0) * pitch + (x + x0) * f->BytesPerPixel,
             f->BytesPerPixel);
      uint32_t r = ((v & f->RedBitmask) >> f->RedShift) << (8 - f->RedBits);
      uint32_t g = ((v & f->GreenBitmask) >> f->GreenShift) << (8 - f->GreenBits);
      uint32_t b = ((v & f->BlueBitmask) >> f->BlueShift) << (8 - f->BlueBits);
      out[y * 256 + x] = r << 16 | g << 8 | b;
    }
  DispSurf_Unlock(surface, nullptr);
  (void)d;
  return out;
}

std::vector<uint32_t> ReadBackSurface(void) { return ReadSurface(DisplayState.BackSurface); }

/* The software-mode back screen as 0x00RRGGBB values. */
std::vector<uint32_t> ReadBackMemImg(void) {
  const MEMIMG *m = &DisplayState.BackMemImg;
  const ColorFormat *f = m->Format;
  std::vector<uint32_t> out(256 * 160);
  for (int y = 0; y < 160; y++)
    for (int x = 0; x < 256; x++) {
      uint32_t v = 0;
      memcpy(&v, (uint8_t *)m->Pixels + y * m->Pitch + x * f->BytesPerPixel, f->BytesPerPixel);
      uint32_t r = ((v & f->RedBitmask) >> f->RedShift) << (8 - f->RedBits);
      uint32_t g = ((v & f->GreenBitmask) >> f->GreenShift) << (8 - f->GreenBits);
      uint32_t b = ((v & f->BlueBitmask) >> f->BlueShift) << (8 - f->BlueBits);
      out[y * 256 + x] = r << 16 | g << 8 | b;
    }
  return out;
}

}  // namespace

const ColorFormat kRgb565 = DisplayFormat(16, 0xF800, 0x07E0, 0x001F);
const ColorFormat kRgb555 = DisplayFormat(16, 0x7C00, 0x03E0, 0x001F);
const ColorFormat kXrgb8888 = DisplayFormat(32, 0xFF0000, 0xFF00, 0xFF);
const ColorFormat kXbgr8888 = DisplayFormat(32, 0xFF, 0xFF00, 0xFF0000);

TEST_CASE("screen layouts fall into their classes") {
  CHECK(ScreenFormatClass(&kRgb565) == SCREEN_CLASS_RGB565);
  CHECK(ScreenFormatClass(&kRgb555) == SCREEN_CLASS_RGB555);
  CHECK(ScreenFormatClass(&kXrgb8888) == SCREEN_CLASS_XRGB8888);
  CHECK(ScreenFormatClass(&kXbgr8888) == SCREEN_CLASS_OTHER);
}

TEST_CASE("texture format slots: choice, replacement and fill-in order") {
  const D3DSysPixelFormat list[] = {
      {D3DSYS_PF_RGB, 0, 16, 0x7C00, 0x03E0, 0x001F, 0}, /* 16, first */
      {D3DSYS_PF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0}, /* screen's */
      {D3DSYS_PF_RGB, 0, 16, 0x0F00, 0x00F0, 0x000F, 0}, /* neither */
      {D3DSYS_PF_RGB | D3DSYS_PF_ALPHAPIXELS, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
      {D3DSYS_PF_RGB | D3DSYS_PF_ALPHAPIXELS, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
      {D3DSYS_PF_RGB | D3DSYS_PF_ALPHAPIXELS, 0, 16, 0xF00, 0xF0, 0xF, 0xC000}, /* skipped */
      {D3DSYS_PF_LUMINANCE, 0, 8, 0xFF, 0, 0, 0},
      {D3DSYS_PF_FOURCC, 0x31545844, 0, 0, 0, 0, 0},
  };
  const ColorFormat screen = DisplayFormat(16, 0xF800, 0x07E0, 0x001F);
  TextureFormatSlotRecord slots[TEXSLOT_COUNT];
  REQUIRE(ChooseTextureFormats(list, 8, &screen, slots) == 0);
  CHECK(slots[TEXSLOT_PLAIN16].Format.RedBitmask == 0xF800); /* the screen's layout won */
  CHECK(slots[TEXSLOT_ALPHA16].Format.AlphaBitmask == 0xF000);
  CHECK(slots[TEXSLOT_ALPHATEST16].Format.AlphaBitmask == 0x8000);
  /* No 32-bit formats: filled from their 16-bit neighbours in order. */
  CHECK(slots[TEXSLOT_PLAIN32].Format.RedBitmask == 0xF800);
  CHECK(slots[TEXSLOT_ALPHA32].Format.AlphaBitmask == 0xF000);
  CHECK(slots[TEXSLOT_ALPHATEST32].Format.AlphaBitmask == 0xF000);
  CHECK(slots[TEXSLOT_TARGET16].Format.RedBitmask == 0xF800);
  CHECK(slots[TEXSLOT_TARGET_ALPHA].Format.AlphaBitmask == 0xF000);
  /* Without a 16-bit format without alpha nothing is found. */
  CHECK(ChooseTextureFormats(list + 3, 5, &screen, slots) == -1);

  CHECK(TextureFormatSlot(1, 1, 0, 16) == TEXSLOT_TARGET_ALPHA);
  CHECK(TextureFormatSlot(1, 0, 0, 32) == TEXSLOT_TARGET32);
  CHECK(TextureFormatSlot(0, 1, 1, 32) == TEXSLOT_ALPHA32);
  CHECK(TextureFormatSlot(0, 0, 1, 16) == TEXSLOT_ALPHATEST16);
  CHECK(TextureFormatSlot(0, 0, 0, 32) == TEXSLOT_PLAIN32);
}

TEST_CASE("device choice prefers the TnL HAL device of the target depth") {
  D3DSysDevice d[3];
  memset(d, 0, sizeof(d));
  d[0].Type = D3DSYS_DEVICE_OTHER, d[0].RenderDepths = D3DSYS_DEPTH_16;
  d[1].Type = D3DSYS_DEVICE_HAL, d[1].RenderDepths = D3DSYS_DEPTH_16 | D3DSYS_DEPTH_32;
  d[2].Type = D3DSYS_DEVICE_TNLHAL, d[2].RenderDepths = D3DSYS_DEPTH_32;
  CHECK(ChooseDirect3DDevice(d, 3, 16) == 1);
  CHECK(ChooseDirect3DDevice(d, 3, 32) == 2);
  CHECK(ChooseDirect3DDevice(d, 3, 8) == -1);
  D3DSysPixelFormat z[3] = {{D3DSYS_PF_ZBUFFER, 0, 24, 0, 0, 0, 0},
                            {D3DSYS_PF_ZBUFFER | 0x4000, 0, 16, 0, 0, 0, 0},
                            {D3DSYS_PF_ZBUFFER, 0, 16, 0, 0, 0, 0}};
  CHECK(ChooseDepthFormat(z, 3) == 2);
  CHECK(ChooseDepthFormat(z, 2) == -1);
}

TEST_CASE("start-up in hardware mode with DirectDraw and Direct3D") {
  EngineFixture e(Hardware(kXrgb8888));
  const DisplayStateRecord *d = &DisplayState;
  CHECK(d->SoftwareRenderMode == 0);
  CHECK(d->PrimarySurface != nullptr);
  CHECK(d->BackSurface != nullptr);
  CHECK(d->ZBufferSurface != nullptr);
  CHECK(d->WorkSurface1 != nullptr);
  CHECK(d->ScreenFormatClass == SCREEN_CLASS_XRGB8888);
  CHECK(d->ScreenColorBits == 32);
  CHECK(MakeColor(255, 255, 255) == 0xFFFFFFFFu); /* the spare byte is set */
  CHECK(Direct3DStarted() == 1);
  std::vector<std::string> log = LogLines(e.folder);
  CHECK(HasLine(log, "カラー情報"));
  CHECK(HasLine(log, "Direct3D 関連の初期化は正常に終了しました"));
  CHECK(HasLine(log, "３Ｄデバイスの作成に成功しました"));
  CHECK(HasLine(log, "３Ｄグラフィック描画機能を使用します"));
  CHECK(HasLine(log, "サーフェス間転送には"));
  CHECK(!HasLine(log, "ソフトウエアレンダリングモードに変更します"));
}

TEST_CASE("without Direct3D start-up falls back to software mode") {
  EngineFixture e(Hardware(kRgb565, 0));
  CHECK(DisplayState.SoftwareRenderMode == 1);
  CHECK(DisplayState.PrimarySurface == nullptr);
  std::vector<std::string> log = LogLines(e.folder);
  CHECK(HasLine(log, "Direct3Dオブジェクトの作成に失敗しました"));
  CHECK(HasLine(log, "ソフトウエアレンダリングモードに変更します"));
}

TEST_CASE("a full screen without Direct3D goes to software mode before any mode change") {
  const int before = DispSys_HeadlessModeSets();
  EngineFixture e(Hardware(kRgb565, 0, 0));
  CHECK(DisplayState.SoftwareRenderMode == 1);
  CHECK(DispSys_HeadlessModeSets() == before); /* DirectDraw never set a mode */
  std::vector<std::string> log = LogLines(e.folder);
  CHECK(HasLine(log, "Direct3Dオブジェクトの作成に失敗しました"));
  CHECK(HasLine(log, "ソフトウエアレンダリングモードに変更します"));
  CHECK(!HasLine(log, "Direct3D 関連の初期化を行います"));
}

TEST_CASE("the test picture in hardware mode equals software mode") {
  std::vector<uint32_t> software;
  {
    EngineFixture e(Software("display-hw-soft", 16));
    REQUIRE(WritePictureFiles(e.folder.c_str()) == 0);
    REQUIRE(DrawTestPicture(e.folder.c_str()) == 0);
    software = ReadBackMemImg();
  }
  struct Run {
    ColorFormat format;
    int window;
  } runs[] = {{kRgb565, 1}, {kXrgb8888, 1}, {kRgb565, 0}};
  for (const Run &run : runs) {
    CAPTURE(run.format.ColorBitDepth);
    CAPTURE(run.window);
    EngineFixture e(Hardware(run.format, 1, run.window));
    REQUIRE(DisplayState.SoftwareRenderMode == 0);
    /* The stand-in device rasterises nothing: the picture's graphs stay 2D
     * here (the Wine tests draw it through Direct3D). */
    SetTexturesWanted(0);
    REQUIRE(WritePictureFiles(e.folder.c_str()) == 0);
    REQUIRE(DrawTestPicture(e.folder.c_str()) == 0);
    std::vector<uint32_t> drawn = ReadBackSurface();
    CHECK(PresentScreen() == 0);
    /* In a window the back surface stays; in full screen the chain flipped
     * it to the front. */
    const int *client = WindowState.ClientRect;
    std::vector<uint32_t> shown =
        run.window ? ReadSurface(DisplayState.PrimarySurface, client[0], client[1])
                   : ReadSurface(DisplayState.PrimarySurface);
    if (run.window) CHECK(ReadBackSurface() == drawn);
    for (const std::vector<uint32_t> *hardware : {&drawn, &shown}) {
      int differ = 0, first = -1;
      for (size_t i = 0; i < hardware->size(); i++)
        if (((*hardware)[i] ^ software[i]) & 0xF8FCF8 && differ++ == 0) first = (int)i;
      CAPTURE(first);
      CHECK(differ == 0);
    }
  }
}

/* Stretched, mirrored, turned and four-corner draws of graphs kept off
 * Direct3D: on DirectDraw surfaces in hardware mode, MEMIMGs in software
 * mode. The return codes, in order. */
static std::vector<int> DrawStretchScene(const std::string &folder) {
  const int ring = LoadImageFile((folder + "/ring.bmp").c_str(), 1);
  const int gradient = LoadImageFile((folder + "/gradient.bmp").c_str(), 1);
  REQUIRE(ring >= 0);
  REQUIRE(gradient >= 0);
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  ClearDrawTarget();
  std::vector<int> r;
  r.push_back(DrawStretchedImage(4, 4, 100, 70, gradient, 0));    /* enlarged */
  r.push_back(DrawStretchedImage(90, 10, 60, 40, ring, 1));       /* mirrored, keyed */
  r.push_back(DrawStretchedImage(120, 60, 140, 30, gradient, 0)); /* shrunk, upside down */
  r.push_back(DrawMirroredImage(230, 100, ring, 1));              /* cut by the right edge */
  r.push_back(DrawFourCornerImage(150, 90, 210, 100, 200, 150, 140, 140, gradient, 0));
  r.push_back(DrawRotatedImage(60, 120, 1.5, 0.6, ring, 1));
  SetDrawBlendMode(ZEMLO_BLEND_ALPHA, 128);
  r.push_back(DrawStretchedImage(-20, 100, 60, 170, gradient, 0)); /* cut left and below */
  r.push_back(DrawFourCornerImage(170, -10, 250, 0, 240, 60, 180, 50, ring, 1));
  SetDrawBlendMode(ZEMLO_BLEND_NONE, 255);
  return r;
}

TEST_CASE("stretched and four-corner draws of surface graphs equal software mode") {
  for (int bits : {16, 32}) {
    CAPTURE(bits);
    std::vector<uint32_t> software;
    std::vector<int> softwareCodes;
    {
      EngineFixture e(Software("display-hw-stretch", bits));
      REQUIRE(WritePictureFiles(e.folder.c_str()) == 0);
      softwareCodes = DrawStretchScene(e.folder);
      software = ReadBackMemImg();
    }
    CHECK(softwareCodes == std::vector<int>(softwareCodes.size(), 0));
    EngineFixture e(Hardware(bits == 16 ? kRgb565 : kXrgb8888, 1, 1, bits));
    REQUIRE(DisplayState.SoftwareRenderMode == 0);
    REQUIRE(WritePictureFiles(e.folder.c_str()) == 0);
    const std::vector<int> codes = DrawStretchScene(e.folder);
    CHECK(codes == softwareCodes);
    const std::vector<uint32_t> drawn = ReadBackSurface();
    int differ = 0, first = -1;
    for (size_t i = 0; i < drawn.size(); i++)
      if ((drawn[i] ^ software[i]) & 0xF8FCF8 && differ++ == 0) first = (int)i;
    CAPTURE(first);
    CHECK(differ == 0);
  }
}

/* Shapes drawn by software into a graph wider than the screen (kept in
 * system memory in hardware mode, where Direct3D cannot draw into it: the
 * locked-surface bracket draws them), then the graph shown on the back
 * screen. The return codes, in order. */
static std::vector<int> DrawShapeScene(void) {
  const int big = MakeBlankGraph(600, 300);
  REQUIRE(big >= 0);
  REQUIRE(SetDrawTarget(big) == 0);
  std::vector<int> r;
  r.push_back(DrawBox(0, 0, 600, 300, MakeColor(40, 90, 160), 1));
  r.push_back(DrawCircle(300, 120, 100, MakeColor(250, 200, 10), 1));
  SetDrawBlendMode(ZEMLO_BLEND_ALPHA, 128);
  r.push_back(DrawOval(330, 150, 120, 60, MakeColor(255, 255, 255), 1)); /* over the circle */
  r.push_back(DrawTriangle(250, 60, 560, 200, 280, 280, MakeColor(0, 255, 0), 0));
  SetDrawBlendMode(ZEMLO_BLEND_SUB, 200);
  r.push_back(DrawLine(200, 10, 590, 290, MakeColor(255, 128, 0)));
  SetDrawBlendMode(ZEMLO_BLEND_ADD, 255);
  SetDrawBright(128, 255, 64);
  r.push_back(DrawCircle(500, 40, 30, MakeColor(200, 100, 100), 0));
  SetDrawBlendMode(ZEMLO_BLEND_NONE, 0);
  SetDrawBright(255, 255, 255);
  r.push_back(SetDrawTarget(ZEMLO_BACK_SCREEN));
  ClearDrawTarget();
  r.push_back(DrawImage(-240, -30, big, 0));
  return r;
}

TEST_CASE("shapes drawn through the locked-surface bracket equal software mode") {
  for (int bits : {16, 32}) {
    CAPTURE(bits);
    std::vector<uint32_t> software;
    std::vector<int> softwareCodes;
    {
      EngineFixture e(Software("display-hw-shapes", bits));
      softwareCodes = DrawShapeScene();
      software = ReadBackMemImg();
    }
    CHECK(softwareCodes == std::vector<int>(softwareCodes.size(), 0));
    EngineFixture e(Hardware(bits == 16 ? kRgb565 : kXrgb8888, 1, 1, bits));
    REQUIRE(DisplayState.SoftwareRenderMode == 0);
    SetTexturesWanted(0);
    CHECK(DrawShapeScene() == softwareCodes);
    const std::vector<uint32_t> drawn = ReadBackSurface();
    int differ = 0, first = -1, lit = 0;
    for (size_t i = 0; i < drawn.size(); i++) {
      if ((drawn[i] ^ software[i]) & 0xF8FCF8 && differ++ == 0) first = (int)i;
      lit += (drawn[i] & 0xF8FCF8) != 0;
    }
    CAPTURE(first);
    CHECK(differ == 0);
    CHECK(lit > 256 * 100); /* the graph was drawn, not two empty screens */
  }
}

/* Converts w x h pixels between two blocks. */
static void Convert(void *dest, int32_t destPitch, const ColorFormat *to, const void *src,
                    int32_t srcPitch, const ColorFormat *from, int32_t w, int32_t h) {
  PixelTransfer t;
  memset(&t, 0, sizeof(t));
  t.Dest = dest, t.DestPitch = destPitch, t.DestFormat = to;
  t.Src = src, t.SrcPitch = srcPitch, t.SrcFormat = from;
  t.Right = w, t.Bottom = h;
  REQUIRE(TransferPixels(&t) == 0);
}

TEST_CASE("every blend mode through the locked-surface bracket equals the software renderer") {
  /* With a blend graph (border value and range; -1: none) as well. */
  struct Mode {
    int mode, value, border, range;
  } modes[] = {
      {BLEND_NONE, 255, -1, 0},      {BLEND_ALPHA, 128, -1, 0},       {BLEND_ALPHA, 255, -1, 0},
      {BLEND_ADD, 200, -1, 0},       {BLEND_SUBTRACT, 160, -1, 0},    {BLEND_MULTIPLY, 255, -1, 0},
      {BLEND_ADD_INNER, 100, -1, 0}, {BLEND_KEEP_TARGET, 255, -1, 0}, {BLEND_INVERT, 255, -1, 0},
      {BLEND_NONE, 255, 100, 0},     {BLEND_NONE, 255, 40, 255},      {BLEND_ALPHA, 128, 70, 63},
      {BLEND_ADD, 200, 128, 127},    {BLEND_SUBTRACT, 160, 20, 31}};
  const uint32_t brights[] = {0xFFFFFF, 0x80C040};
  for (const ColorFormat &screen : {kRgb565, kRgb555, kXrgb8888, kXbgr8888}) {
    CAPTURE(screen.RedBitmask);
    EngineFixture e(Hardware(screen));
    REQUIRE(DisplayState.SoftwareRenderMode == 0);
    REQUIRE(WritePictureFiles(e.folder.c_str()) == 0);
    /* The 2D path: the no-texture flag keeps the graph off Direct3D. */
    const int graph = LoadImageFile((e.folder + "/ring.bmp").c_str(), 1);
    REQUIRE(graph >= 0);
    REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
    const DisplayStateRecord *d = &DisplayState;
    const int32_t bpp = screen.BytesPerPixel;
    const ColorFormat *standard = GetMemImgFormat(bpp == 2 ? MEMIMG_RGB16 : MEMIMG_RGB32, 0, 0);
    /* The blend graph's values, and the same as the renderer's 8-bit image. */
    std::vector<unsigned char> values(40 * 40);
    for (int i = 0; i < 40 * 40; i++) values[i] = (unsigned char)((i % 40) * 5 + (i / 40) * 2);
    const int blend = MakeBlendGraphFromPixels(40, 40, values.data());
    REQUIRE(blend >= 0);
    MEMIMG mono;
    memset(&mono, 0, sizeof(mono));
    REQUIRE(SetUpMemImg(&mono, 40, 40, -1, 0, MEMIMG_MONO8, 0, 0, 0) == 0);
    for (int y = 0; y < 40; y++)
      memcpy((uint8_t *)mono.Pixels + y * mono.Pitch, &values[y * 40], 40);

    /* The graph's pixels in the standard format, as the renderer reads them. */
    GraphRecord *g = GetGraphRecord(graph);
    SurfaceImage *store = GetSurfaceImage(GetSurface2D(g->PieceHandles[0])->SurfaceImage);
    REQUIRE(store->Surface != nullptr);
    MEMIMG source;
    memset(&source, 0, sizeof(source));
    REQUIRE(SetUpMemImg(&source, 40, 40, -1, ComposePixel(standard, 0, 0, 0, 255),
                        bpp == 2 ? MEMIMG_RGB16 : MEMIMG_RGB32, 0, 0, 0) == 0);
    void *pixels;
    int32_t pitch;
    REQUIRE(DispSurf_Lock(store->Surface, nullptr, 0, &pixels, &pitch) == 0);
    Convert(source.Pixels, source.Pitch, standard, pixels, pitch, &screen, 40, 40);
    DispSurf_Unlock(store->Surface, nullptr);
    /* Graph surfaces keep the spare bits clear; the renderer's standard
     * pixels (and the key) have them set. */
    for (int y = 0; y < 40; y++)
      for (int x = 0; x < 40; x++) {
        uint8_t *p = (uint8_t *)source.Pixels + y * source.Pitch + x * bpp;
        uint32_t v = 0;
        memcpy(&v, p, bpp);
        v |= standard->SpareBitmask;
        memcpy(p, &v, bpp);
      }

    for (const Mode &m : modes)
      for (uint32_t bright : brights)
        for (int trans = 0; trans < 2; trans++) {
          CAPTURE(m.mode);
          CAPTURE(m.value);
          CAPTURE(m.border);
          CAPTURE(m.range);
          CAPTURE(bright);
          CAPTURE(trans);
          /* A pattern on the back surface, and the same in the reference. */
          REQUIRE(DispSurf_Lock(d->BackSurface, nullptr, 0, &pixels, &pitch) == 0);
          for (int y = 0; y < 160; y++)
            for (int x = 0; x < 256; x++) {
              uint32_t v = ComposePixel(&screen, x, (y * 3) & 255, (x + y) & 255, 255);
              memcpy((uint8_t *)pixels + y * pitch + x * bpp, &v, bpp);
            }
          MEMIMG reference;
          memset(&reference, 0, sizeof(reference));
          REQUIRE(CreateScreenMemImg(&reference, 256, 160, bpp == 4) == 0);
          Convert(reference.Pixels, reference.Pitch, standard, pixels, pitch, &screen, 256, 160);
          DispSurf_Unlock(d->BackSurface, nullptr);

          EnterApiLock();
          SetBlendState(m.mode, m.value);
          SetTintColorValue(bright);
          SetClipArea(0, 0, 256, 160);
          LeaveApiLock();
          if (m.border >= 0) REQUIRE(SetDrawBlendGraph(blend, m.border, m.range) == 0);
          /* Cut by the left edge, so the bracket's rectangle moves. */
          CHECK(DrawImage(-7, 50, graph, trans) == 0);
          CHECK(DrawImage(100, 60, graph, trans) == 0);
          DrawParams params;
          EnterApiLock();
          GetDrawParams(&params);
          SetBlendState(BLEND_NONE, 255);
          SetTintColorValue(0xFFFFFF);
          LeaveApiLock();
          /* The blend graph's ramp is in force for the reference too. */
          const MEMIMG *weights = m.border >= 0 ? &mono : nullptr;
          PaintMemImg(&reference, &source, -7, 50, trans, weights, &params);
          PaintMemImg(&reference, &source, 100, 60, trans, weights, &params);
          REQUIRE(SetDrawBlendGraph(-1, 0, 0) == 0);

          /* The reference in the screen's layout, compared raw. */
          std::vector<uint8_t> expected((size_t)256 * 160 * bpp);
          Convert(expected.data(), 256 * bpp, &screen, reference.Pixels, reference.Pitch, standard,
                  256, 160);
          REQUIRE(DispSurf_Lock(d->BackSurface, nullptr, 0, &pixels, &pitch) == 0);
          int differ = 0, firstX = -1, firstY = -1;
          uint32_t got = 0, want = 0;
          for (int y = 0; y < 160; y++)
            for (int x = 0; x < 256; x++) {
              uint32_t a = 0, b = 0;
              memcpy(&a, (uint8_t *)pixels + y * pitch + x * bpp, bpp);
              memcpy(&b, &expected[((size_t)y * 256 + x) * bpp], bpp);
              /* Spare bits carry no colour. */
              const uint32_t rgb = screen.RedBitmask | screen.GreenBitmask | screen.BlueBitmask;
              if ((a ^ b) & rgb && differ++ == 0) firstX = x, firstY = y, got = a, want = b;
            }
          DispSurf_Unlock(d->BackSurface, nullptr);
          CAPTURE(firstX);
          CAPTURE(firstY);
          CAPTURE(got);
          CAPTURE(want);
          CHECK(differ == 0);
          ReleaseMemImg(&reference);
        }
    ReleaseMemImg(&source);
    ReleaseMemImg(&mono);
  }
}

TEST_CASE("a rebuild re-makes the surfaces and the graphs keep their pixels") {
  EngineFixture e(Hardware(kRgb565));
  REQUIRE(WritePictureFiles(e.folder.c_str()) == 0);
  /* A 2D graph: the stand-in rasterises no textures (texture stores across
   * a rebuild are checked with the texture pieces). */
  const int graph = LoadImageFile((e.folder + "/gradient.bmp").c_str(), 1);
  REQUIRE(graph >= 0);
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  ClearDrawTarget();
  DrawImage(10, 10, graph, 0);
  std::vector<uint32_t> before = ReadBackSurface();
  EnterApiLock();
  RebuildDisplay();
  LeaveApiLock();
  CHECK(DisplayState.BackSurface != nullptr);
  CHECK(Direct3DStarted() == 1);
  ClearDrawTarget();
  DrawImage(10, 10, graph, 0);
  CHECK(ReadBackSurface() == before);
}

TEST_CASE("8-bit colours are palette entries: the nearest, the lowest of equals, its components") {
  DisplayStateRecord *d = &DisplayState;
  d->SoftwareRenderMode = 0;
  d->TargetColorBits = 8;
  d->PaletteEntriesSet = 0; /* the built-in table */
  CHECK(Display_MakeColor(0, 0, 0) == 0);
  CHECK(Display_MakeColor(255, 255, 255) == 255);
  CHECK(Display_MakeColor(128, 128, 128) == 160);
  int r, g, b;
  for (uint32_t i = 0; i < 256; i++) { /* each entry is found again, or an earlier equal one */
    REQUIRE(GetColorComponents(i, &r, &g, &b) == 0);
    const uint32_t found = Display_MakeColor(r, g, b);
    int r2, g2, b2;
    GetColorComponents(found, &r2, &g2, &b2);
    CHECK(found <= i);
    CHECK((r2 == r && g2 == g && b2 == b));
  }
  CHECK(GetColorComponents(256, &r, &g, &b) == -1);

  /* Equally near entries: the lowest index wins. */
  for (int i = 0; i < 256; i++) memset(d->PaletteEntries[i], 255, 3);
  const uint8_t lower[4] = {100, 0, 0, 0}, upper[4] = {102, 0, 0, 0};
  memcpy(d->PaletteEntries[20], lower, 4);
  memcpy(d->PaletteEntries[21], upper, 4);
  memcpy(d->PaletteEntries[200], lower, 4);
  d->PaletteEntriesSet = 1;
  CHECK(Display_MakeColor(101, 0, 0) == 20);
  CHECK(Display_MakeColor(102, 0, 0) == 21);
  CHECK(Display_MakeColor(100, 0, 0) == 20);
  REQUIRE(GetColorComponents(21, &r, &g, &b) == 0);
  CHECK((r == 102 && g == 0 && b == 0));

  d->PaletteEntriesSet = 0;
  d->TargetColorBits = 16;
  CHECK(Display_MakeColor(255, 255, 255) != 255); /* a pixel format again */
}

TEST_CASE("an 8-bit display: palette on the screens, kept through a rebuild, gone at the end") {
  DisplayStateRecord *d = &DisplayState;
  {
    /* No Direct3D device renders at 8 bits: start-up falls back to software
     * mode, where colours are pixel values again and no palette is left. */
    EngineFixture e(Hardware(DisplayFormat(8, 0, 0, 0), 1, 1, 8));
    CHECK(d->SoftwareRenderMode == 1);
    CHECK(d->Palette == nullptr);
    CHECK(MakeColor(255, 255, 255) == 0xFFFFFFFFu);
  }
  EngineFixture e(Hardware(kRgb565));
  CHECK(d->Palette == nullptr); /* 16 bits: none */
  /* The same screens taken as 8-bit ones, as a display of an old card that
   * renders at 8 bits would have them. */
  d->ScreenColorBits = d->TargetColorBits = 8;
  REQUIRE(Display_CreatePalette() == 0);
  REQUIRE(d->Palette != nullptr);
  uint8_t entries[256][4];
  REQUIRE(DispSys_GetPaletteEntries(d->Palette, entries) == 0);
  CHECK(memcmp(entries[0], "\x00\x00\x00\x00", 4) == 0);
  CHECK(memcmp(entries[160], "\x80\x80\x80\x00", 4) == 0);
  CHECK(memcmp(entries[255], "\xff\xff\xff\x00", 4) == 0);
  CHECK(MakeColor(128, 128, 128) == 160u);
  Display_ReleasePalette(1); /* a rebuild: the entries stay */
  CHECK(d->Palette == nullptr);
  CHECK(d->PaletteEntriesSet == 1);
  REQUIRE(Display_CreatePalette() == 0);
  uint8_t again[256][4];
  REQUIRE(DispSys_GetPaletteEntries(d->Palette, again) == 0);
  CHECK(memcmp(entries, again, sizeof(entries)) == 0);
  Display_ReleasePalette(0); /* shut-down: the next start takes the built-in table */
  CHECK(d->PaletteEntriesSet == 0);
  d->ScreenColorBits = d->TargetColorBits = 16;
}

TEST_CASE("the temporary primary: front drawing is shown by the 17 ms timer") {
  struct TempPrimaryOn { /* for this engine's whole run */
    TempPrimaryOn() { SetTempPrimaryFlag(1); }
    ~TempPrimaryOn() { SetTempPrimaryFlag(0); }
  } on;
  EngineFixture e(Hardware(kRgb565));
  DisplayStateRecord *d = &DisplayState;
  REQUIRE(d->TempPrimarySurface != nullptr);
  SetDrawTarget(ZEMLO_FRONT_SCREEN);
  REQUIRE(d->TargetSurface == d->TempPrimarySurface);
  CHECK(WindowTimerRunning(FRONT_SCREEN_TIMER_ID) == 1);
  CHECK(DispSys_ClipperOn(d->PrimarySurface) == 1);
  const int *c = WindowState.ClientRect;
  const uint32_t white = MakeColor(255, 255, 255);
  REQUIRE(DispSurf_Fill(d->TempPrimarySurface, nullptr, white, 1) == 0);
  CHECK(ReadSurface(d->PrimarySurface, c[0], c[1])[0] != 0xF8FCF8u); /* not shown yet */
  EnterApiLock();
  Win_HandleTimer(FRONT_SCREEN_TIMER_ID);
  LeaveApiLock();
  std::vector<uint32_t> shown = ReadSurface(d->PrimarySurface, c[0], c[1]);
  CHECK(shown[0] == 0xF8FCF8u);
  CHECK(shown[256 * 160 - 1] == 0xF8FCF8u);
  /* Leaving the front shows it once more and stops the timer. */
  REQUIRE(DispSurf_Fill(d->TempPrimarySurface, nullptr, 0, 1) == 0);
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  CHECK(WindowTimerRunning(FRONT_SCREEN_TIMER_ID) == 0);
  CHECK(ReadSurface(d->PrimarySurface, c[0], c[1])[0] == 0u);
}

TEST_CASE("a refused draw target leaves front-screen drawing where it was") {
  /* In a window the front screen is the desktop's primary surface: drawing
   * there is moved by the client area's place. A target that cannot be
   * selected must not lose that place. */
  EngineFixture e(Hardware(kRgb565));
  SetTexturesWanted(0);
  DisplayStateRecord *d = &DisplayState;
  EnterApiLock();
  Win_HandleMove(100, 50); /* the window away from the desktop's corner */
  LeaveApiLock();
  const int *c = WindowState.ClientRect;
  REQUIRE(c[0] == 100);
  REQUIRE(c[1] == 50);
  const unsigned white[16] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                              0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                              0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                              0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  const int g = MakeGraphFromPixels(4, 4, white, 0);
  const int gone = MakeGraphFromPixels(4, 4, white, 0);
  REQUIRE(g >= 0);
  REQUIRE(DeleteGraph(gone) == 0);
  REQUIRE(SetDrawTarget(ZEMLO_FRONT_SCREEN) == 0);
  REQUIRE(DispSurf_Fill(d->PrimarySurface, nullptr, 0, 1) == 0);
  CHECK(DrawImage(10, 10, g, 0) == 0);
  CHECK(SetDrawTarget(gone) == -1);
  CHECK(SetDrawTarget((1 << 27) | (5 << 16) | 77) == -1);
  CHECK(DrawImage(40, 20, g, 0) == 0);
  std::vector<uint32_t> shown = ReadSurface(d->PrimarySurface, c[0], c[1]);
  CHECK(shown[10 * 256 + 10] == 0xF8FCF8u);
  CHECK(shown[20 * 256 + 40] == 0xF8FCF8u);
  CHECK(shown[23 * 256 + 43] == 0xF8FCF8u);
  int lit = 0;
  for (uint32_t v : shown) lit += v != 0;
  CHECK(lit == 32);
  SetDrawTarget(ZEMLO_BACK_SCREEN);
}

TEST_CASE("a 2D graph's key leaves out its black however the black got there") {
  /* The stand-in compares whole pixel values with the key, as drivers that
   * look at the X byte of X8R8G8B8 do. Black written into a graph by a clear,
   * a capture, the locked-surface bracket or a fill must stay out of a keyed draw
   * like black loaded from pixels. */
  for (const ColorFormat &format : {kXrgb8888, kRgb565}) {
    CAPTURE(format.ColorBitDepth);
    EngineFixture e(Hardware(format, 1, 1, format.ColorBitDepth));
    SetTexturesWanted(0);
    const unsigned red = MakeColor(255, 0, 0), white = MakeColor(255, 255, 255);
    /* The back screen: black with a red square at (0, 0)-(4, 8). */
    REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
    REQUIRE(ClearDrawTarget() == 0);
    REQUIRE(DrawBox(0, 0, 4, 8, red, 1) == 0);
    const int cleared = MakeBlankGraph(8, 8); /* cleared to black when made */
    const int captured = MakeBlankGraph(8, 8);
    const int drawn = MakeBlankGraph(8, 8);
    const int filled = MakeBlankGraph(8, 8);
    REQUIRE(cleared >= 0);
    REQUIRE(captured >= 0);
    REQUIRE(drawn >= 0);
    REQUIRE(filled >= 0);
    CHECK(CaptureToGraph(0, 0, captured) == 0);
    /* The engine's own fill of a graph's surfaces (the font cache's), over
     * red. */
    REQUIRE(SetDrawTarget(filled) == 0);
    CHECK(DrawBox(0, 0, 8, 8, red, 1) == 0);
    REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
    EnterApiLock();
    CHECK(FillGraphColor(filled, 0, 0, 0, 255) == 0);
    LeaveApiLock();
    /* Into a graph through the bracket: a blended box, black and red. */
    REQUIRE(SetDrawTarget(drawn) == 0);
    CHECK(SetDrawBlendMode(ZEMLO_BLEND_ALPHA, 255) == 0);
    CHECK(DrawBox(0, 0, 8, 8, MakeColor(0, 0, 0), 1) == 0);
    CHECK(SetDrawBlendMode(ZEMLO_BLEND_ALPHA, 254) == 0);
    CHECK(DrawBox(0, 0, 4, 8, red, 1) == 0);
    CHECK(SetDrawBlendMode(ZEMLO_BLEND_NONE, 0) == 0);
    REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
    /* Each graph drawn keyed over white. */
    CHECK(DrawBox(0, 0, 256, 160, white, 1) == 0);
    struct Drawn {
      const char *how;
      int graph, x, redColumns;
    } graphs[] = {{"cleared", cleared, 20, 0},
                  {"captured", captured, 40, 4},
                  {"bracket", drawn, 60, 4},
                  {"filled", filled, 80, 0}};
    for (const Drawn &d : graphs) CHECK(DrawImage(d.x, 20, d.graph, 1) == 0);
    std::vector<uint32_t> back = ReadBackSurface();
    for (const Drawn &d : graphs) {
      const std::string how = d.how;
      CAPTURE(how);
      int reds = 0, whites = 0;
      for (int y = 20; y < 28; y++)
        for (int x = d.x; x < d.x + 8; x++) {
          const uint32_t v = back[y * 256 + x] & 0xF8FCF8;
          reds += v == 0xF80000;
          whites += v == 0xF8FCF8;
        }
      CHECK(reds == d.redColumns * 8);
      CHECK(whites == 64 - d.redColumns * 8);
    }
  }
}

TEST_CASE("graphs larger than the screen take blended drawing and give read-back") {
  /* The work surfaces start at the screen's size; a larger target or
   * source makes them grow instead of failing the call. */
  EngineFixture e(Hardware(kRgb565));
  SetTexturesWanted(0);
  const int big = MakeBlankGraph(600, 300);
  std::vector<unsigned> blue(400 * 280, 0xFF0000FF);
  const int copy = MakeGraphFromPixels(400, 280, blue.data(), 0); /* a software store */
  REQUIRE(big >= 0);
  REQUIRE(copy >= 0);
  REQUIRE(SetDrawTarget(big) == 0);
  CHECK(DrawBox(0, 0, 600, 300, MakeColor(255, 0, 0), 1) == 0);
  CHECK(SetDrawBlendMode(ZEMLO_BLEND_ALPHA, 128) == 0);
  CHECK(DrawBox(0, 0, 600, 300, MakeColor(0, 255, 0), 1) == 0); /* through the bracket */
  CHECK(SetDrawBlendMode(ZEMLO_BLEND_NONE, 0) == 0);
  CHECK(CaptureToGraph(150, 10, copy) == 0); /* read back through a work surface */
  REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
  CHECK(DrawImage(-500, -250, big, 0) == 0); /* the big graph's far corner at (0, 0) */
  CHECK(DrawImage(0, 60, copy, 0) == 0);
  std::vector<uint32_t> back = ReadBackSurface();
  /* The big graph covers (0, 0)-(100, 50), the copy (0, 60)-(256, 160). */
  const struct {
    int x, y;
  } mixed[] = {{0, 0}, {99, 49}, {50, 25}, {0, 60}, {200, 100}, {255, 159}};
  for (const auto &p : mixed) {
    CAPTURE(p.x);
    CAPTURE(p.y);
    const uint32_t v = back[p.y * 256 + p.x];
    CHECK((v >> 16 & 0xFF) > 96); /* red and green mixed, no blue */
    CHECK((v >> 8 & 0xFF) > 96);
    CHECK((v & 0xFF) == 0);
  }
}

TEST_CASE("GDI-visible mode in full screen flips to GDI's surface and keeps the clipper on") {
  EngineFixture e(Hardware(kRgb565, 1, 0));
  DisplayStateRecord *d = &DisplayState;
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  REQUIRE(d->PrimarySurface != nullptr);
  CHECK(DispSys_ClipperOn(d->PrimarySurface) == 0);
  const int flips = DispSys_GdiFlipCount();
  EnterApiLock();
  CHECK(SetGdiVisibleMode(1) == 0);
  LeaveApiLock();
  CHECK(d->GdiVisibleMode == 1);
  CHECK(DispSys_GdiFlipCount() == flips + 1);
  CHECK(DispSys_ClipperOn(d->PrimarySurface) == 1);
  CHECK(d->Target == DRAW_TARGET_BACK); /* the target is as it was */
  EnterApiLock();
  CHECK(SetGdiVisibleMode(1) == 0); /* already applied: nothing again */
  CHECK(DispSys_GdiFlipCount() == flips + 1);
  CHECK(SetGdiVisibleMode(0) == 0);
  LeaveApiLock();
  CHECK(d->GdiVisibleMode == 0);
  CHECK(DispSys_GdiFlipCount() == flips + 1);
}

#endif
