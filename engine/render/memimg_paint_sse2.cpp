/*
 * memimg_paint_sse2.cpp - the drawing family's vector rows with 128-bit
 * registers. Built with -msse2 (engine/CMakeLists.txt); the renderer calls
 * them only when the processor reports SSE2 (IsMemImgPathSupported).
 */
#include "memimg_paint.h"

#if defined(__SSE2__)
#include <type_traits>

#define MEMPAINT_AVX2 0
#include "memimg_paint_vector.h"

void MemPaintSse2_Fill(PaintRowFn *table) { MemPaint_FillTable<Vec_Maker>(table); }
#else
void MemPaintSse2_Fill(PaintRowFn *) {}
#endif
