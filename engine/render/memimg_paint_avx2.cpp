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

/* The gather plan: per block of 16 output bytes, the byte offset of 16
 * source bytes that hold all its pixels (or -1: the block's columns spread
 * wider, or the 16 bytes would reach past the row) and the byte shuffle
 * that picks them. A row is then one load, shuffle and store a block. */
enum { GATHER_BLOCK = 16 };

static int64_t Avx2_PlanBytes(int32_t w, int32_t sBytes) {
  return (int64_t)w * sBytes / GATHER_BLOCK * (GATHER_BLOCK + 4);
}

static void Avx2_Plan(uint8_t *plan, const int32_t *cols, int32_t w, int32_t sBytes,
                      int32_t sWidth) {
  const int32_t per = GATHER_BLOCK / sBytes, blocks = w / per;
  uint8_t *masks = plan;
  int32_t *bases = (int32_t *)(plan + (intptr_t)blocks * GATHER_BLOCK);
  for (int32_t b = 0; b < blocks; b++) {
    const int32_t *c = cols + (intptr_t)b * per;
    int32_t lo = c[0], hi = c[0];
    for (int32_t k = 1; k < per; k++) lo = c[k] < lo ? c[k] : lo, hi = c[k] > hi ? c[k] : hi;
    int32_t base = -1;
    if ((hi - lo + 1) * sBytes <= GATHER_BLOCK &&
        (int64_t)lo * sBytes + GATHER_BLOCK <= (int64_t)sWidth * sBytes) {
      base = lo * sBytes;
      for (int32_t k = 0; k < per; k++)
        for (int32_t j = 0; j < sBytes; j++)
          masks[b * GATHER_BLOCK + k * sBytes + j] = (uint8_t)((c[k] - lo) * sBytes + j);
    }
    memcpy(bases + b, &base, sizeof(base));
  }
}

static void Avx2_GatherRow(uint8_t *out, const uint8_t *sRow, const int32_t *cols, int32_t w,
                           int32_t sBytes, const uint8_t *plan) {
  const int32_t per = GATHER_BLOCK / sBytes, blocks = w / per;
  const uint8_t *bases = plan + (intptr_t)blocks * GATHER_BLOCK;
  for (int32_t b = 0; b < blocks; b++) {
    int32_t base;
    memcpy(&base, bases + (intptr_t)b * 4, sizeof(base));
    uint8_t *o = out + (intptr_t)b * GATHER_BLOCK;
    if (base < 0) {
      MemPaint_GatherPortable(o, sRow, cols + (intptr_t)b * per, per, sBytes);
      continue;
    }
    __m128i mask = _mm_loadu_si128((const __m128i *)(plan + (intptr_t)b * GATHER_BLOCK));
    _mm_storeu_si128((__m128i *)o,
                     _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(sRow + base)), mask));
  }
  const int32_t done = blocks * per;
  MemPaint_GatherPortable(out + (intptr_t)done * sBytes, sRow, cols + done, w - done, sBytes);
}

PaintGather MemPaintAvx2_Gather(void) {
  PaintGather g = {Avx2_PlanBytes, Avx2_Plan, Avx2_GatherRow};
  return g;
}
#else
void MemPaintAvx2_Fill(PaintRowFn *) {}
PaintGather MemPaintAvx2_Gather(void) {
  PaintGather g = {nullptr, nullptr, nullptr};
  return g;
}
#endif
