/*
 * memimg.h - the software renderer: MEMIMG images in ordinary memory, the
 * arithmetic tables its blend loops read, and the drawing family.
 *
 * In software render mode the screens and every graph's pixels are MEMIMG
 * images; in hardware mode locked surfaces are wrapped in temporary views so
 * the same routines can blend into them. Everything here runs under the API
 * entry lock; the tables are written once at display start-up.
 */
#ifndef ZEMLO_RENDER_MEMIMG_H
#define ZEMLO_RENDER_MEMIMG_H

#include <stdint.h>

#include "color_format.h"
#include "draw_params.h"

enum {
  MEMIMG_INIT_MARK = 0x12345678,
  MEMIMG_PALETTE_BYTES = 1024, /* 256 entries of 4 bytes */
  MEMIMG_RUN_EXTRA = 5,        /* run table bytes per row beyond the width */
  MEMIMG_RUN_MAX = 64,         /* pixels in one run code */
  MEMIMG_RUN_END = 0xC0,       /* end-of-row byte */
};

/* Pixel types. */
enum {
  MEMIMG_RGB16 = 0,  /* 5:6:5 colour (with alpha: 32 bits per pixel) */
  MEMIMG_RGB32 = 1,  /* X8R8G8B8 / A8R8G8B8 */
  MEMIMG_MONO8 = 2,  /* one 8-bit channel: blend images and masks */
  MEMIMG_MONO16 = 3, /* one 16-bit channel: depth buffers */
  MEMIMG_TYPE_COUNT
};

/* Run kinds in the transparency run table. */
enum { RUN_TRANSPARENT = 0, RUN_OPAQUE = 1, RUN_PARTIAL = 2 };

struct MEMIMG {
  uint32_t InitMark;
  int32_t Width, Height;
  int32_t Pitch;
  int32_t PitchShift; /* n when Pitch = 2^n, else -1 */
  const ColorFormat *Format;
  uint32_t TransColor; /* pixel value or palette index */
  int32_t PixelType;
  int32_t UsePalette;
  int32_t PaletteCount;
  int32_t UseAlpha;
  int32_t Reserved1;
  int32_t RunsValid;
  int32_t ExternalPixels;
  void *Palette;
  void *PaletteCopy;
  uint8_t PaletteStore[MEMIMG_PALETTE_BYTES];
  uint8_t PaletteCopyStore[MEMIMG_PALETTE_BYTES];
  void *Pixels;
  void *Reserved2;
  uint8_t *RunTable;
};

/* Arithmetic tables shared by the blend loops. */
enum { DIFF_TABLE_COLUMNS = 512, MIX64_SIZE = 64, BLEND_RAMP_SIZE = 256 };

struct BlendTablesRecord {
  int32_t DiffTable[256][DIFF_TABLE_COLUMNS]; /* [a][j] = a * (j - 255) / 255 */
  int32_t ScaleTable[256][256];               /* [c][n] = n * c / 255 */
  uint8_t Mix64Table[MIX64_SIZE][MIX64_SIZE][MIX64_SIZE];
  uint8_t BlendImageRamp[BLEND_RAMP_SIZE];
  int UseMmx;
  int Built;
};

extern BlendTablesRecord BlendTables;

/* Housekeeping. */
const ColorFormat *GetMemImgFormat(int32_t pixelType, int alpha, int palette);
int32_t GetMemImgBytesPerPixel(const MEMIMG *image);
int SetUpMemImg(MEMIMG *image, int32_t width, int32_t height, int32_t pitch, uint32_t transColor,
                int32_t pixelType, int palette, int alpha, int makeRuns);
int CreateScreenMemImg(MEMIMG *image, int32_t width, int32_t height, int use32);
int CreateDepthMemImg(MEMIMG *image, int32_t width, int32_t height);
void ReleaseMemImg(MEMIMG *image);
MEMIMG *ViewMemImg(MEMIMG *view, const MEMIMG *image, int32_t x, int32_t y, int32_t width,
                   int32_t height);
void FillMemImg(MEMIMG *image, const RectInt *rect, uint32_t value);
int LoadMemImgFromImage(MEMIMG *image, const GraphImage *source, const GraphImage *alpha,
                        int32_t srcX, int32_t srcY, int32_t width, int32_t height, int32_t destX,
                        int32_t destY, int useTrans);
int CopyMemImgRect(MEMIMG *dest, const MEMIMG *source, const RectInt *rect, int32_t x, int32_t y);
void WriteMemImgToBuffer(const ColorFormat *destFormat, int32_t destPitch, void *destPixels,
                         const MEMIMG *source, int32_t x, int32_t y, int32_t width, int32_t height);
/* Rebuilds the run table over the whole image (types 0 and 1 with a table). */
void BuildMemImgRuns(MEMIMG *image);

/* Drawing, honouring the parameters (draw area, blend mode and value, bright
 * colour). Nothing is drawn for mismatched pixel types, a palette or alpha
 * destination, blend modes other than 0-4 or a zero blend value. */
void PaintMemImg(MEMIMG *dest, const MEMIMG *source, int32_t x, int32_t y, int trans,
                 const MEMIMG *blendImage, const DrawParams *params);
/* Into rect (x1, y1, x2, y2 as Left, Top, Right, Bottom); x2 < x1 or y2 < y1
 * mirrors. Nearest sample; the blend image is read at the source position. */
void PaintMemImgScaled(MEMIMG *dest, const MEMIMG *source, const RectInt *rect, int trans,
                       const MEMIMG *blendImage, const DrawParams *params);
struct MemImgVertex {
  int32_t x, y; /* destination pixel */
  int32_t u, v; /* source texel */
};
/* A triangle textured from source (colour when source is null); covers the
 * pixels whose centres lie inside; three points on a line draw nothing. */
void PaintMemImgTriangle(MEMIMG *dest, const MEMIMG *source, const MemImgVertex *vertices,
                         int trans, const MEMIMG *blendImage, uint32_t colour,
                         const DrawParams *params);
/* 1 (nothing drawn) for palette or alpha images, else 0. */
int FillMemImgBlended(MEMIMG *image, const RectInt *rect, uint32_t colour,
                      const DrawParams *params);
struct PixelSpan;
/* Rows of pixels (spans.h) in one colour, a pixel value of the image's
 * layout drawn as it is (the caller has applied the bright colour), each
 * pixel combined with it as FillMemImgBlended combines; every span is moved
 * by (-originX, -originY) and cut to the draw area. 1 (nothing drawn) for
 * palette or alpha images, else 0. */
int FillMemImgSpans(MEMIMG *image, const PixelSpan *spans, int32_t count, int32_t originX,
                    int32_t originY, uint32_t colour, const DrawParams *params);

/* Row-loop paths of the drawing family. Every path gives the same pixels;
 * the vector paths are used only where the processor (and for AVX2 the
 * system) supports them. Until a path is set, the fastest supported one is
 * used. */
enum {
  MEMIMG_PATH_BEST = -1, /* SetMemImgPath: back to the fastest supported */
  MEMIMG_PATH_PORTABLE = 0,
  MEMIMG_PATH_SSE2 = 1,
  MEMIMG_PATH_AVX2 = 2,
  MEMIMG_PATH_COUNT
};
int IsMemImgPathSupported(int path);
/* 0, or -1 (path unchanged) for a path the processor lacks. */
int SetMemImgPath(int path);
int GetMemImgPath(void);

/* Tables. */
void BuildBlendTables(int useMmx);
void BuildBlendImageRamp(int32_t value1, int32_t value2);

#endif
