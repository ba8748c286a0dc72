/*
 * memimg_paint.h - what the drawing family's row loops share: the resolved
 * operations, the source kinds, the per-call constants and the index of the
 * row table. memimg_paint.cpp holds the portable rows and the table;
 * memimg_paint_sse2.cpp and memimg_paint_avx2.cpp (built with their
 * instruction sets enabled) replace the table entries they have vector rows
 * for. Internal to the renderer.
 */
#ifndef ZEMLO_RENDER_MEMIMG_PAINT_H
#define ZEMLO_RENDER_MEMIMG_PAINT_H

#include <stdint.h>
#include <string.h>

#include <utility>

/* ---- resolved operations and source kinds -------------------------------- */

enum {
  OP_COPY,    /* whole pixel stored unchanged */
  OP_SET,     /* d' = s' per channel (spare byte kept) */
  OP_WEIGHT,  /* weights from alpha, blend image and/or value */
  OP_MIX64,   /* 16-bit alpha blend through Mix64Table */
  OP_HALF,    /* value 128: shift-and-mask average */
  OP_ADD,     /* carry-mask add of t */
  OP_SUB,     /* borrow-mask subtract of t */
  OP_ADD_SAT, /* exact per-byte saturation (the MMX loops) */
  OP_SUB_SAT,
  OP_MUL,
  OP_COUNT
};

enum { SRC_PLAIN, SRC_ALPHA, SRC_PALETTE, SRC_SOLID, SRC_COUNT };

/* Per-call constants handed to every row. */
struct PaintContext {
  uint32_t TransColor;
  int32_t Value;           /* blend value, -1 when the mode has none */
  int32_t Mix;             /* Mix64 row: value / 4 */
  int32_t Bright[3];       /* red, green, blue of the bright colour */
  int32_t BlendStep;       /* 1, or 0 for a solid fill (no blend image) */
  int Scaled;              /* add / subtract of a scaled source: low bits ORed back */
  uint32_t Solid;          /* colour for SRC_SOLID */
  const uint32_t *Palette; /* SRC_PALETTE: 256 entries in the pixel format */
};

typedef void (*PaintRowFn)(uint8_t *dst, const uint8_t *src, const uint8_t *blend, int32_t count,
                           const PaintContext *c);

/* ---- the row table --------------------------------------------------------- */

enum { ROW_TABLE_SIZE = 2 * SRC_COUNT * OP_COUNT * 2 * 2 * 2 };

static inline int MemPaint_Index(int type32, int src, int op, int tint, int blend, int trans) {
  return ((((type32 * SRC_COUNT + src) * OP_COUNT + op) * 2 + tint) * 2 + blend) * 2 + trans;
}

/* The row kind at table index I, the inverse of MemPaint_Index. */
template <int I>
struct MemPaint_Key {
  enum {
    TRANS = I % 2,
    BLEND = I / 2 % 2,
    TINT = I / 4 % 2,
    OP = I / 8 % OP_COUNT,
    SRC = I / (8 * OP_COUNT) % SRC_COUNT,
    T32 = I / (8 * OP_COUNT * SRC_COUNT)
  };
};

/* Runs Maker<I>::Set(table) for every index of the row table; each path's
 * Maker decides which entries it has a row for. */
template <template <int> class Maker, int... I>
inline void MemPaint_FillEach(PaintRowFn *table, std::integer_sequence<int, I...>) {
  /* An array of setters rather than a fold: compilers limit fold depth. */
  typedef void (*Setter)(PaintRowFn *);
  static const Setter setters[] = {&Maker<I>::Set...};
  for (Setter set : setters) set(table);
}
template <template <int> class Maker>
inline void MemPaint_FillTable(PaintRowFn *table) {
  MemPaint_FillEach<Maker>(table, std::make_integer_sequence<int, ROW_TABLE_SIZE>());
}

/* Each overwrites the entries of `table` it has a vector row for and leaves
 * the others alone; both do nothing where the compiler cannot build them. */
void MemPaintSse2_Fill(PaintRowFn *table);
void MemPaintAvx2_Fill(PaintRowFn *table);

/* ---- source rows of scaled drawing ---------------------------------------- */

/* out[i] = the source pixel of column cols[i], for pixels of sBytes bytes. */
static inline void MemPaint_GatherPortable(uint8_t *out, const uint8_t *sRow, const int32_t *cols,
                                           int32_t w, int32_t sBytes) {
  if (sBytes == 4) {
    for (int32_t i = 0; i < w; i++) memcpy(out + (intptr_t)i * 4, sRow + (intptr_t)cols[i] * 4, 4);
  } else if (sBytes == 2) {
    for (int32_t i = 0; i < w; i++) memcpy(out + (intptr_t)i * 2, sRow + (intptr_t)cols[i] * 2, 2);
  } else {
    for (int32_t i = 0; i < w; i++) out[i] = sRow[cols[i]];
  }
}

/* Every row of a scaled draw reads the same columns, so a path may turn the
 * column map into a plan once per draw (PlanBytes(w) bytes, then Plan) and
 * gather each row by it (Row). A path without its own gather has none. */
struct PaintGather {
  int64_t (*PlanBytes)(int32_t w, int32_t sBytes);
  void (*Plan)(uint8_t *plan, const int32_t *cols, int32_t w, int32_t sBytes, int32_t sWidth);
  void (*Row)(uint8_t *out, const uint8_t *sRow, const int32_t *cols, int32_t w, int32_t sBytes,
              const uint8_t *plan);
};
/* The AVX2 build's gather; all members null where the compiler cannot
 * build it. */
PaintGather MemPaintAvx2_Gather(void);

#endif
