/*
 * memimg_paint_avx2.cpp - the drawing family's vector rows with 256-bit
 * registers. Built with -mavx2 (engine/CMakeLists.txt); the renderer calls
 * them only when the processor and the system report AVX2
 * (IsMemImgPathSupported).
 */
#include "memimg_paint.h"

#if defined(__AVX2__)
#include <type_traits>

#define MEMPAINT_AVX2 1
#include "memimg_paint_vector.h"

void MemPaintAvx2_Fill(PaintRowFn *table) { MemPaint_FillTable<Vec_Maker>(table); }
#else
void MemPaintAvx2_Fill(PaintRowFn *) {}
#endif
