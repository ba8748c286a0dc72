/*
 * graph_test_util.h - a running graphics module in software render mode
 * with a MEMIMG screen as draw target, and small image files written by
 * hand, shared by the graph and 2D-surface tests.
 */
#ifndef ZEMLO_TEST_GRAPH_TEST_UTIL_H
#define ZEMLO_TEST_GRAPH_TEST_UTIL_H

#include <doctest/doctest.h>

#include <setjmp.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <png.h>

#include "core/memory.h"
#include "display/display.h"
#include "display/display_state.h"
#include "render/memimg.h"
#include "graphics/surface2d.h"
#include "graphics/draw_state.h"
#include "graphics/graph.h"
#include "test_support.h"

enum { TEST_SCREEN_SIZE = 16 };

/* StartTestLog, answering the folder that LogLines reads. */
inline std::string StartGraphTestLog(const char *tag) {
  std::string path = StartTestLog(tag);
  return path.substr(0, path.size() - strlen("/Log.txt"));
}

/* Software render mode at the given target depth, graphics started, a
 * cleared 16 x 16 screen as draw target and draw area. */
struct GraphFixture {
  MEMIMG screen;
  std::string logFolder;
  GraphFixture(int bits, const char *tag) {
    logFolder = StartGraphTestLog(tag);
    memset(&DisplayState, 0, sizeof(DisplayState));
    DisplayState.SoftwareRenderMode = 1;
    DisplayState.TargetColorBits = bits;
    DisplayState.ScreenColorBits = bits;
    if (!BlendTables.Built) BuildBlendTables(0);
    REQUIRE(StartGraphics() == 0);
    memset(&screen, 0, sizeof(screen));
    REQUIRE(CreateScreenMemImg(&screen, TEST_SCREEN_SIZE, TEST_SCREEN_SIZE, bits == 32) == 0);
    FillMemImg(&screen, NULL, 0);
    DisplayState.TargetMemImg = &screen;
    DrawState.DrawArea = {0, 0, TEST_SCREEN_SIZE, TEST_SCREEN_SIZE};
    DrawState.TargetWidth = DrawState.TargetHeight = TEST_SCREEN_SIZE;
  }
  ~GraphFixture() {
    EndGraphics();
    ReleaseMemImg(&screen);
    memset(&DisplayState, 0, sizeof(DisplayState));
  }
};

/* One pixel of a MEMIMG as stored (1, 2 or 4 bytes). */
inline uint32_t MemImgPixel(const MEMIMG *m, int x, int y) {
  int bytes = GetMemImgBytesPerPixel(m);
  const uint8_t *p = (const uint8_t *)m->Pixels + (intptr_t)y * m->Pitch + (intptr_t)x * bytes;
  uint32_t v = 0;
  memcpy(&v, p, (size_t)bytes);
  return v;
}

/* The first piece's store of a graph (a view for derived graphs). */
inline const MEMIMG *GraphMemImg(int32_t handle, MEMIMG *view) {
  GraphRecord *g = GetGraphRecord(handle);
  return g && g->PieceCount > 0 ? GetSurface2DMemImg(g->PieceHandles[0], view) : NULL;
}

inline SurfaceImage *GraphSurfaceImage(int32_t handle) {
  GraphRecord *g = GetGraphRecord(handle);
  Surface2D *e = g && g->PieceCount > 0 ? GetSurface2D(g->PieceHandles[0]) : NULL;
  return e ? GetSurfaceImage(e->SurfaceImage) : NULL;
}

/* ---- image files ----------------------------------------------------------- */

typedef std::vector<unsigned char> TestBytes;

inline void TestPut32(TestBytes &b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back((unsigned char)(v >> (8 * i)));
}

/* A BMP, 24-bit from 0x00RRGGBB pixels or 8-bit from indices with a colour
 * table; pixels are given top row first. */
inline std::string MakeTestBmp(int w, int h, const std::vector<uint32_t> &pixels,
                               const std::vector<uint32_t> &table = {}) {
  int bits = table.empty() ? 24 : 8;
  int rowBytes = ((w * bits / 8) + 3) & ~3;
  TestBytes data;
  for (int y = h - 1; y >= 0; y--) {
    size_t start = data.size();
    for (int x = 0; x < w; x++) {
      uint32_t v = pixels[(size_t)y * w + x];
      if (bits == 8) {
        data.push_back((unsigned char)v);
      } else {
        data.push_back((unsigned char)v), data.push_back((unsigned char)(v >> 8));
        data.push_back((unsigned char)(v >> 16));
      }
    }
    while (data.size() - start < (size_t)rowBytes) data.push_back(0);
  }
  uint32_t offset = 14 + 40 + 4 * (uint32_t)table.size();
  TestBytes b = {'B', 'M'};
  TestPut32(b, offset + (uint32_t)data.size());
  TestPut32(b, 0);
  TestPut32(b, offset);
  TestPut32(b, 40);
  TestPut32(b, (uint32_t)w);
  TestPut32(b, (uint32_t)h);
  b.push_back(1), b.push_back(0), b.push_back((unsigned char)bits), b.push_back(0);
  TestPut32(b, 0);
  TestPut32(b, (uint32_t)data.size());
  TestPut32(b, 0), TestPut32(b, 0);
  TestPut32(b, (uint32_t)table.size());
  TestPut32(b, 0);
  for (uint32_t e : table) TestPut32(b, e);
  b.insert(b.end(), data.begin(), data.end());
  return std::string(b.begin(), b.end());
}

inline void TestPng_Append(png_structp png, png_bytep data, png_size_t n) {
  TestBytes *out = (TestBytes *)png_get_io_ptr(png);
  out->insert(out->end(), data, data + n);
}
inline void TestPng_Flush(png_structp) {}

/* An 8-bit RGB (or RGBA when withAlpha) PNG from 0xAARRGGBB pixels. */
inline std::string MakeTestPng(int w, int h, const std::vector<uint32_t> &pixels,
                               bool withAlpha = false) {
  TestBytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    FAIL("libpng could not write the sample");
    return std::string();
  }
  png_set_write_fn(png, &out, TestPng_Append, TestPng_Flush);
  png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8,
               withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; y++) {
    TestBytes row;
    for (int x = 0; x < w; x++) {
      uint32_t v = pixels[(size_t)y * w + x];
      row.push_back((unsigned char)(v >> 16)), row.push_back((unsigned char)(v >> 8));
      row.push_back((unsigned char)v);
      if (withAlpha) row.push_back((unsigned char)(v >> 24));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::string(out.begin(), out.end());
}

/* 4 x 3 distinct colours, black at (1, 0). */
inline std::vector<uint32_t> SamplePixels(void) {
  return {0xFF0000, 0x000000, 0x00FF00, 0x0000FF, 0x102030, 0x405060,
          0x708090, 0xA0B0C0, 0xFFFFFF, 0x123456, 0x654321, 0x808080};
}

#endif
