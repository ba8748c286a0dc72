/*
 * memimg_paint_vector.h - the vector row loops of the drawing family,
 * written once over a register type V and built twice: by
 * memimg_paint_sse2.cpp with 128-bit registers (-msse2) and by
 * memimg_paint_avx2.cpp with 256-bit registers (-mavx2). Everything here
 * has internal linkage, so the two builds never share a function compiled
 * for the other instruction set.
 *
 * A row is cut into blocks of one register of destination pixels (SSE2: 4
 * pixels of 32 bits or 8 of 16; AVX2: 8 or 16); the last, partial block is
 * copied into a scratch block, drawn there and copied back, so no loop reads
 * or writes past the row. Each block gives exactly the pixels of the
 * portable row in memimg_paint.cpp, through these equalities:
 *
 * - one weight W (0-256):  d + floor(W (s - d) / 256) = (W s + (256 - W) d) >> 8,
 *   both products and their sum below 65536;
 * - two weights (W = W1 W2 < 65536): d + floor(W (s - d) / 65536) is
 *   d + hi16(W |s - d|) when s >= d, else d - ceil(W |d - s| / 65536), the
 *   ceiling being hi16 plus 1 when lo16 of the product is not zero;
 * - x / 255 for x <= 65025 (tint, ScaleTable) is (x + 1 + (x >> 8)) >> 8;
 * - x / 63 for x <= 3969 (Mix64Table) is (x + (x >> 6) + 1) >> 6;
 * - (p a) >> (k + 8) for a product p of channels (multiply with alpha) is
 *   hi16((p << (8 - k)) a).
 *
 * Channels live in 16-bit lanes: a 32-bit pixel unpacks to four lanes (blue,
 * green, red, spare) in two registers; 16-bit pixels split into three
 * registers of red, green and blue. Add and subtract keep the portable
 * loops' whole-pixel carry masks; the 16-bit red carry, which falls out of a
 * 16-bit lane, is taken from the operands' top bits instead.
 */
#ifndef ZEMLO_RENDER_MEMIMG_PAINT_VECTOR_H
#define ZEMLO_RENDER_MEMIMG_PAINT_VECTOR_H

#include <immintrin.h>
#include <string.h>

#include "memimg.h"
#include "memimg_paint.h"

namespace {

/* ---- the register type ----------------------------------------------------- */

#if MEMPAINT_AVX2
typedef __m256i V;
enum { VB = 32 };
inline V VLoad(const void *p) { return _mm256_loadu_si256((const __m256i *)p); }
inline void VStore(void *p, V v) { _mm256_storeu_si256((__m256i *)p, v); }
inline V VZero() { return _mm256_setzero_si256(); }
inline V VSet16(int x) { return _mm256_set1_epi16((short)x); }
inline V VSet32(uint32_t x) { return _mm256_set1_epi32((int)x); }
inline V VSet64(uint64_t x) { return _mm256_set1_epi64x((long long)x); }
inline V VAnd(V a, V b) { return _mm256_and_si256(a, b); }
inline V VOr(V a, V b) { return _mm256_or_si256(a, b); }
inline V VAndNot(V a, V b) { return _mm256_andnot_si256(a, b); } /* ~a & b */
inline V VAdd16(V a, V b) { return _mm256_add_epi16(a, b); }
inline V VSub16(V a, V b) { return _mm256_sub_epi16(a, b); }
inline V VAdd32(V a, V b) { return _mm256_add_epi32(a, b); }
inline V VSub32(V a, V b) { return _mm256_sub_epi32(a, b); }
inline V VMulLo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
inline V VMulHiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
inline V VSubsU16(V a, V b) { return _mm256_subs_epu16(a, b); }
inline V VAddsU8(V a, V b) { return _mm256_adds_epu8(a, b); }
inline V VSubsU8(V a, V b) { return _mm256_subs_epu8(a, b); }
inline V VEq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
inline V VEq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
inline V VSrl16(V a, int n) { return _mm256_srli_epi16(a, n); }
inline V VSll16(V a, int n) { return _mm256_slli_epi16(a, n); }
inline V VSra16(V a, int n) { return _mm256_srai_epi16(a, n); }
inline V VSrl32(V a, int n) { return _mm256_srli_epi32(a, n); }
inline V VSll32(V a, int n) { return _mm256_slli_epi32(a, n); }
inline V VSra32(V a, int n) { return _mm256_srai_epi32(a, n); }
inline V VUnpackLo8(V a) { return _mm256_unpacklo_epi8(a, _mm256_setzero_si256()); }
inline V VUnpackHi8(V a) { return _mm256_unpackhi_epi8(a, _mm256_setzero_si256()); }
inline V VUnpackLo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
inline V VUnpackHi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
inline V VPackUs16(V a, V b) { return _mm256_packus_epi16(a, b); }
/* 32-bit lanes of a, then of b, to 16-bit lanes in pixel order (values
 * already in the signed 16-bit range). */
inline V VPack32To16(V a, V b) { return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8); }
inline bool VAll(V m) { return _mm256_movemask_epi8(m) == -1; }
inline bool VNone(V m) { return _mm256_movemask_epi8(m) == 0; }
inline V VSpread3(V a) { /* lane 3 of each 4-lane group to all four */
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xFF), 0xFF);
}
#else
typedef __m128i V;
enum { VB = 16 };
inline V VLoad(const void *p) { return _mm_loadu_si128((const __m128i *)p); }
inline void VStore(void *p, V v) { _mm_storeu_si128((__m128i *)p, v); }
inline V VZero() { return _mm_setzero_si128(); }
inline V VSet16(int x) { return _mm_set1_epi16((short)x); }
inline V VSet32(uint32_t x) { return _mm_set1_epi32((int)x); }
inline V VSet64(uint64_t x) {
  return _mm_set_epi32((int)(x >> 32), (int)(uint32_t)x, (int)(x >> 32), (int)(uint32_t)x);
}
inline V VAnd(V a, V b) { return _mm_and_si128(a, b); }
inline V VOr(V a, V b) { return _mm_or_si128(a, b); }
inline V VAndNot(V a, V b) { return _mm_andnot_si128(a, b); }
inline V VAdd16(V a, V b) { return _mm_add_epi16(a, b); }
inline V VSub16(V a, V b) { return _mm_sub_epi16(a, b); }
inline V VAdd32(V a, V b) { return _mm_add_epi32(a, b); }
inline V VSub32(V a, V b) { return _mm_sub_epi32(a, b); }
inline V VMulLo16(V a, V b) { return _mm_mullo_epi16(a, b); }
inline V VMulHiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
inline V VSubsU16(V a, V b) { return _mm_subs_epu16(a, b); }
inline V VAddsU8(V a, V b) { return _mm_adds_epu8(a, b); }
inline V VSubsU8(V a, V b) { return _mm_subs_epu8(a, b); }
inline V VEq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
inline V VEq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
inline V VSrl16(V a, int n) { return _mm_srli_epi16(a, n); }
inline V VSll16(V a, int n) { return _mm_slli_epi16(a, n); }
inline V VSra16(V a, int n) { return _mm_srai_epi16(a, n); }
inline V VSrl32(V a, int n) { return _mm_srli_epi32(a, n); }
inline V VSll32(V a, int n) { return _mm_slli_epi32(a, n); }
inline V VSra32(V a, int n) { return _mm_srai_epi32(a, n); }
inline V VUnpackLo8(V a) { return _mm_unpacklo_epi8(a, _mm_setzero_si128()); }
inline V VUnpackHi8(V a) { return _mm_unpackhi_epi8(a, _mm_setzero_si128()); }
inline V VUnpackLo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
inline V VUnpackHi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
inline V VPackUs16(V a, V b) { return _mm_packus_epi16(a, b); }
inline V VPack32To16(V a, V b) { return _mm_packs_epi32(a, b); }
inline V VSpread3(V a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF); }
inline bool VAll(V m) { return _mm_movemask_epi8(m) == 0xFFFF; }
inline bool VNone(V m) { return _mm_movemask_epi8(m) == 0; }
#endif

inline V VSelect(V mask, V a, V b) { return VOr(VAnd(mask, a), VAndNot(mask, b)); }
inline V VOnes() { return VEq32(VZero(), VZero()); }

/* ---- pixel layouts --------------------------------------------------------- */

/* Channels of one block: Vec32 uses c[0] and c[1] (two pixels' blue, green,
 * red, spare lanes each half), Vec16 c[0..2] (red, green, blue). */
struct Chans {
  V c[3];
};

struct Vec32 {
  enum { T32 = 1, BYTES = 4, PIX = VB / 4, K = 2 };
  static const uint32_t COLOR = 0xFFFFFF, CLEAR_LOW = 0xFEFEFF, CARRY = 0x1010100;
  static const uint32_t LOW_BITS = 0x010100, HALF_MASK = 0x7F7F7F;
  static Chans Split(V p) {
    Chans r;
    r.c[0] = VUnpackLo8(p);
    r.c[1] = VUnpackHi8(p);
    r.c[2] = r.c[1];
    return r;
  }
  static V Join(const Chans &k) { return VPackUs16(k.c[0], k.c[1]); }
  static int MulShift(int) { return 8; }
  static V Key(V raw, V trans) { return VEq32(raw, trans); }
  static V Keep(V out, V d) { /* colour of out, spare byte of d */
    return VOr(VAnd(out, VSet32(COLOR)), VAndNot(VSet32(COLOR), d));
  }
  /* A mask of pixel lanes to channel lanes. */
  static Chans Spread(V m) {
    Chans r;
    r.c[0] = VUnpackLo32(m, m);
    r.c[1] = VUnpackHi32(m, m);
    r.c[2] = r.c[1];
    return r;
  }
  /* Whole-pixel add with carry masks (MemPaint_AddCarry). */
  static V AddCarry(V t, V d, bool scaled) {
    V cl = VSet32(CLEAR_LOW);
    V sum = VAdd32(VAnd(t, cl), VAnd(d, cl));
    V cb = VAnd(sum, VSet32(CARRY));
    V mask = VSub32(cb, VSrl32(cb, 8));
    V r = VAnd(VOr(VAnd(sum, cl), mask), VSet32(COLOR));
    if (scaled) r = VOr(r, VAnd(VOr(t, d), VSet32(LOW_BITS)));
    return r;
  }
  static V SubBorrow(V t, V d, bool scaled) {
    V cl = VSet32(CLEAR_LOW);
    V diff = VSub32(VOr(VAnd(d, cl), VSet32(CARRY)), VAnd(t, cl));
    V cb = VAndNot(diff, VSet32(CARRY));
    V mask = VSub32(cb, VSrl32(cb, 8));
    V r = VAndNot(mask, VAnd(VAnd(diff, cl), VSet32(COLOR)));
    if (scaled) r = VOr(r, VAndNot(mask, VAnd(VOr(t, d), VSet32(LOW_BITS))));
    return r;
  }
};

struct Vec16 {
  enum { T32 = 0, BYTES = 2, PIX = VB / 2, K = 3 };
  static const uint32_t COLOR = 0xFFFF, CLEAR_LOW = 0xF7DF, LOW_BITS = 0x0820, HALF_MASK = 0x7BEF;
  static Chans Split(V p) {
    Chans r;
    r.c[0] = VSrl16(p, 11);
    r.c[1] = VAnd(VSrl16(p, 5), VSet16(63));
    r.c[2] = VAnd(p, VSet16(31));
    return r;
  }
  static V Join(const Chans &k) { return VOr(VOr(VSll16(k.c[0], 11), VSll16(k.c[1], 5)), k.c[2]); }
  static int MulShift(int ch) { return ch == 1 ? 6 : 5; }
  static V Key(V raw, V trans) { return VEq16(raw, trans); }
  static V Keep(V out, V) { return out; }
  static Chans Spread(V m) {
    Chans r = {{m, m, m}};
    return r;
  }
  /* Masks of the channels whose carry (borrow) bit is set in c (bits 5 and
   * 11), plus red's from its own flag lanes. */
  static V LowMask(V c) {
    V b5 = VAnd(c, VSet16(0x20)), b11 = VAnd(c, VSet16(0x800));
    return VOr(VSub16(b5, VSrl16(b5, 5)), VSub16(b11, VSrl16(b11, 6)));
  }
  static V AddCarry(V t, V d, bool scaled) {
    V cl = VSet16((int)CLEAR_LOW);
    V a = VAnd(t, cl), b = VAnd(d, cl);
    V sum = VAdd16(a, b);
    /* carry out of bit 15: (a & b) | ((a | b) & ~sum) */
    V red = VSra16(VOr(VAnd(a, b), VAndNot(sum, VOr(a, b))), 15);
    V mask = VOr(LowMask(sum), VAnd(red, VSet16((short)0xF800)));
    V r = VOr(VAnd(sum, cl), mask);
    if (scaled) r = VOr(r, VAnd(VOr(t, d), VSet16(LOW_BITS)));
    return r;
  }
  static V SubBorrow(V t, V d, bool scaled) {
    V cl = VSet16((int)CLEAR_LOW);
    V y = VOr(VAnd(d, cl), VSet16(LOW_BITS)), tt = VAnd(t, cl);
    V diff = VSub16(y, tt);
    /* red borrows when y < tt */
    V red = VAndNot(VEq16(VSubsU16(tt, y), VZero()), VSet16((short)0xF800));
    V mask = VOr(LowMask(VAndNot(diff, VSet16(LOW_BITS))), red);
    V r = VAndNot(mask, VAnd(diff, cl));
    if (scaled) r = VOr(r, VAndNot(mask, VAnd(VOr(t, d), VSet16(LOW_BITS))));
    return r;
  }
};

/* ---- channel arithmetic ---------------------------------------------------- */

inline V Div255(V x) { return VSrl16(VAdd16(VAdd16(x, VSet16(1)), VSrl16(x, 8)), 8); }

/* One weight W in 0-255 per lane. */
inline V Weigh1(V s, V d, V w) {
  return VSrl16(VAdd16(VMulLo16(w, s), VMulLo16(VSub16(VSet16(256), w), d)), 8);
}

/* One weight per 32-bit pixel, given in both 16-bit lanes of the pixel:
 * the pixel's bytes are weighed in place as blue/red and green/spare lane
 * pairs, which needs no unpacking (the spare byte comes out mixed too; the
 * callers keep the destination's). */
inline V Weigh1Packed32(V s, V d, V w) {
  const V even = VSet32(0x00FF00FF);
  V iw = VSub16(VSet16(256), w);
  V br = VSrl16(VAdd16(VMulLo16(VAnd(s, even), w), VMulLo16(VAnd(d, even), iw)), 8);
  V ga = VAdd16(VMulLo16(VSrl16(s, 8), w), VMulLo16(VSrl16(d, 8), iw));
  return VOr(br, VAndNot(even, ga));
}

/* A product of two weights (below 65536) per lane. */
inline V Weigh2(V s, V d, V w) {
  V up = VMulHiU16(w, VSubsU16(s, d));
  V neg = VSubsU16(d, s);
  V down = VMulHiU16(w, neg);
  V lo = VMulLo16(w, neg);
  down = VAdd16(down, VAndNot(VEq16(lo, VZero()), VSet16(1)));
  return VSub16(VAdd16(d, up), down);
}

/* ---- per-call constants ---------------------------------------------------- */

struct VecConsts {
  V trans, solid, value, mixK, mixJ;
  Chans bright;
  const uint32_t *palette;
  const uint8_t *ramp;
};

template <class X>
void Vec_MakeConsts(VecConsts *k, const PaintContext *c) {
  if (X::T32) {
    k->trans = VSet32(c->TransColor);
    k->solid = VSet32(c->Solid);
    V b = VSet64((uint64_t)(uint32_t)c->Bright[2] | (uint64_t)(uint32_t)c->Bright[1] << 16 |
                 (uint64_t)(uint32_t)c->Bright[0] << 32);
    k->bright.c[0] = k->bright.c[1] = k->bright.c[2] = b;
  } else {
    k->trans = VSet16((int)c->TransColor);
    k->solid = VSet16((int)c->Solid);
    for (int i = 0; i < 3; i++) k->bright.c[i] = VSet16(c->Bright[i]);
  }
  k->value = VSet16(c->Value < 0 ? 0 : c->Value);
  k->mixK = VSet16(c->Mix);
  k->mixJ = VSet16(63 - c->Mix);
  k->palette = c->Palette;
  k->ramp = BlendTables.BlendImageRamp;
}

/* ---- one block ------------------------------------------------------------- */

/* UseValue: the blend value takes part (weight rows: value >= 0; add and
 * subtract rows: a scaled source). */
template <class X, int Src, int Op, int Tint, int BlendImg, int Trans, int UseValue>
inline void Vec_Block(uint8_t *dst, const uint8_t *src, const uint8_t *blend, const VecConsts &k) {
  const int K = X::K;
  V d = VLoad(dst);
  V raw, s, a = VZero(), key = VZero(); /* a: alpha in pixel lanes */
  if (Src == SRC_SOLID) {
    raw = s = k.solid;
  } else if (Src == SRC_PALETTE) {
    alignas(32) uint32_t idx32[X::PIX], val32[X::PIX];
    alignas(32) uint16_t idx16[X::PIX], val16[X::PIX];
    for (int i = 0; i < X::PIX; i++) {
      if (X::T32) {
        idx32[i] = src[i];
        val32[i] = k.palette[src[i]];
      } else {
        idx16[i] = src[i];
        val16[i] = (uint16_t)k.palette[src[i]];
      }
    }
    raw = X::T32 ? VLoad(idx32) : VLoad(idx16);
    s = X::T32 ? VLoad(val32) : VLoad(val16);
  } else if (Src == SRC_ALPHA) {
    if (X::T32) {
      raw = s = VLoad(src);
      a = VSrl32(raw, 24);
    } else {
      V lo = VLoad(src), hi = VLoad(src + VB);
      raw = s = VPack32To16(VSra32(VSll32(lo, 16), 16), VSra32(VSll32(hi, 16), 16));
      a = VPack32To16(VAnd(VSrl32(lo, 16), VSet32(255)), VAnd(VSrl32(hi, 16), VSet32(255)));
    }
  } else {
    raw = s = VLoad(src);
  }
  if (Trans) {
    if (Src == SRC_ALPHA)
      key = X::T32 ? VEq32(a, VZero()) : VEq16(a, VZero());
    else
      key = X::Key(raw, k.trans);
  }
  V opaque = VZero(); /* alpha sources: pixels with a = 255 */
  if (Src == SRC_ALPHA) opaque = X::T32 ? VEq32(a, VSet32(255)) : VEq16(a, VSet16(255));
  if (Trans && VAll(key)) return; /* nothing of the block is drawn */
  if (Src == SRC_ALPHA && Op == OP_WEIGHT && !Tint && !BlendImg && !UseValue && VAll(opaque)) {
    VStore(dst, X::Keep(s, d)); /* every pixel opaque: d' = s */
    return;
  }

  /* Source channels, tinted: s' */
  /* 32-bit rows with one weight weigh whole pixels (Weigh1Packed32). */
  const bool packed = X::T32 && Op == OP_WEIGHT && BlendImg + (Src == SRC_ALPHA) + UseValue == 1;
  const bool needChans = Tint || (Op == OP_WEIGHT && !packed) || Op == OP_MIX64 || Op == OP_MUL ||
                         ((Op == OP_ADD || Op == OP_SUB) && (UseValue || Src == SRC_ALPHA));
  Chans sc = {{s, s, s}};
  if (needChans) {
    sc = X::Split(s);
    if (Tint)
      for (int i = 0; i < K; i++) sc.c[i] = Div255(VMulLo16(sc.c[i], k.bright.c[i]));
    if (Tint) s = X::Join(sc);
  }
  /* Alpha per channel lane. */
  Chans ac = {{a, a, a}};
  if (Src == SRC_ALPHA && !packed) {
    if (X::T32) {
      Chans rawc = X::Split(raw);
      for (int i = 0; i < K; i++) ac.c[i] = VSpread3(rawc.c[i]);
    }
  }

  V out;
  switch (Op) { /* resolved at compile time */
    case OP_COPY:
      out = s;
      break;
    case OP_SET:
      out = X::Keep(s, d);
      break;
    case OP_HALF:
      if (X::T32)
        out = VAdd32(VAnd(VSrl32(s, 1), VSet32(X::HALF_MASK)),
                     VAnd(VSrl32(d, 1), VSet32(X::HALF_MASK)));
      else
        out = VAdd16(VAnd(VSrl16(s, 1), VSet16(X::HALF_MASK)),
                     VAnd(VSrl16(d, 1), VSet16(X::HALF_MASK)));
      break;
    case OP_MIX64: {
      Chans dc = X::Split(d), r;
      for (int i = 0; i < K; i++) {
        V x = VAdd16(VMulLo16(k.mixK, sc.c[i]), VMulLo16(k.mixJ, dc.c[i]));
        r.c[i] = VSrl16(VAdd16(VAdd16(x, VSrl16(x, 6)), VSet16(1)), 6);
      }
      out = X::Join(r);
      break;
    }
    case OP_WEIGHT: {
      if (packed) {
        V w = k.value;
        if (BlendImg) {
          alignas(32) uint32_t b32[X::PIX];
          for (int i = 0; i < X::PIX; i++) b32[i] = (uint32_t)k.ramp[blend[i]] * 0x10001u;
          w = VLoad(b32);
        } else if (Src == SRC_ALPHA) {
          /* a = 255 weighs 256, which gives s itself; a = 0 gives d, so
           * keyed pixels need no select either. */
          V a256 = VSub32(a, opaque);
          w = VOr(a256, VSll32(a256, 16));
        }
        out = X::Keep(Weigh1Packed32(s, d, w), d);
        if (Src == SRC_ALPHA) {
          VStore(dst, out);
          return;
        }
        break;
      }
      Chans dc = X::Split(d), r, w = {{k.value, k.value, k.value}};
      const int factors = BlendImg + (Src == SRC_ALPHA) + UseValue;
      int n = 0;
      if (BlendImg) {
        Chans bw;
        if (X::T32) {
          alignas(32) uint32_t b32[X::PIX];
          for (int i = 0; i < X::PIX; i++) b32[i] = (uint32_t)k.ramp[blend[i]] * 0x10001u;
          V bv = VLoad(b32);
          bw.c[0] = VUnpackLo32(bv, bv);
          bw.c[1] = bw.c[2] = VUnpackHi32(bv, bv);
        } else {
          alignas(32) uint16_t b16[X::PIX];
          for (int i = 0; i < X::PIX; i++) b16[i] = k.ramp[blend[i]];
          bw.c[0] = bw.c[1] = bw.c[2] = VLoad(b16);
        }
        w = bw;
        n++;
      }
      if (Src == SRC_ALPHA) {
        for (int i = 0; i < K; i++) w.c[i] = n ? VMulLo16(w.c[i], ac.c[i]) : ac.c[i];
        n++;
      }
      if (UseValue) {
        for (int i = 0; i < K; i++) w.c[i] = n ? VMulLo16(w.c[i], k.value) : k.value;
        n++;
      }
      for (int i = 0; i < K; i++)
        r.c[i] = factors == 1 ? Weigh1(sc.c[i], dc.c[i], w.c[i]) : Weigh2(sc.c[i], dc.c[i], w.c[i]);
      out = X::Join(r);
      if (Src == SRC_ALPHA && !UseValue && !BlendImg) out = VSelect(opaque, s, out);
      out = X::Keep(out, d);
      break;
    }
    case OP_ADD:
    case OP_SUB: {
      V t = s;
      const bool scaled = UseValue || Src == SRC_ALPHA;
      if (scaled) {
        Chans tc;
        for (int i = 0; i < K; i++) tc.c[i] = Div255(VMulLo16(sc.c[i], k.value));
        V tv = X::Join(tc);
        if (Src == SRC_ALPHA) {
          for (int i = 0; i < K; i++) tc.c[i] = VMulHiU16(VMulLo16(k.value, ac.c[i]), sc.c[i]);
          t = VSelect(opaque, tv, X::Join(tc));
        } else {
          t = tv;
        }
      }
      out = Op == OP_ADD ? X::AddCarry(t, d, scaled) : X::SubBorrow(t, d, scaled);
      out = X::Keep(out, d);
      break;
    }
    case OP_ADD_SAT:
      out = VAddsU8(d, VAnd(s, VSet32(X::COLOR)));
      break;
    case OP_SUB_SAT:
      out = VSubsU8(d, VAnd(s, VSet32(X::COLOR)));
      break;
    default: { /* OP_MUL */
      Chans dc = X::Split(d), r, ra;
      for (int i = 0; i < K; i++) {
        int shift = X::MulShift(i);
        V prod = VMulLo16(sc.c[i], dc.c[i]);
        r.c[i] = VSrl16(prod, shift);
        if (Src == SRC_ALPHA) ra.c[i] = VMulHiU16(VSll16(prod, 8 - shift), ac.c[i]);
      }
      out = X::Join(r);
      if (Src == SRC_ALPHA) out = VSelect(opaque, out, X::Join(ra));
      out = X::Keep(out, d);
      break;
    }
  }
  if (Trans) out = VSelect(key, d, out);
  VStore(dst, out);
}

/* ---- one row --------------------------------------------------------------- */

template <class X, int Src, int Op, int Tint, int BlendImg, int Trans, int UseValue>
void Vec_Loop(uint8_t *dst, const uint8_t *src, const uint8_t *blend, int32_t count,
              const PaintContext *c) {
  VecConsts k;
  Vec_MakeConsts<X>(&k, c);
  const int SB = Src == SRC_ALPHA ? 4 : Src == SRC_PALETTE ? 1 : Src == SRC_SOLID ? 0 : X::BYTES;
  int32_t i = 0;
  for (; i + X::PIX <= count; i += X::PIX)
    Vec_Block<X, Src, Op, Tint, BlendImg, Trans, UseValue>(
        dst + (intptr_t)i * X::BYTES, src + (intptr_t)i * SB, blend + (BlendImg ? i : 0), k);
  if (i < count) { /* the partial block, drawn in scratch */
    int32_t n = count - i;
    alignas(32) uint8_t db[VB], sb[X::PIX * 4 + 4], bb[X::PIX];
    memset(db, 0, sizeof(db));
    memset(sb, 0, sizeof(sb));
    memset(bb, 0, sizeof(bb));
    memcpy(db, dst + (intptr_t)i * X::BYTES, (size_t)n * X::BYTES);
    if (SB) memcpy(sb, src + (intptr_t)i * SB, (size_t)n * SB);
    if (BlendImg) memcpy(bb, blend + i, (size_t)n);
    Vec_Block<X, Src, Op, Tint, BlendImg, Trans, UseValue>(db, sb, bb, k);
    memcpy(dst + (intptr_t)i * X::BYTES, db, (size_t)n * X::BYTES);
  }
}

template <class X, int Src, int Op, int Tint, int BlendImg, int Trans>
void Vec_Row(uint8_t *dst, const uint8_t *src, const uint8_t *blend, int32_t count,
             const PaintContext *c) {
  const bool useValue =
      Op == OP_WEIGHT ? c->Value >= 0 : (Op == OP_ADD || Op == OP_SUB) && c->Scaled;
  if (useValue)
    Vec_Loop<X, Src, Op, Tint, BlendImg, Trans, 1>(dst, src, blend, count, c);
  else
    Vec_Loop<X, Src, Op, Tint, BlendImg, Trans, 0>(dst, src, blend, count, c);
}

/* ---- which table entries get a vector row ---------------------------------- */

constexpr bool Vec_Handles(int t32, int src, int op, int blend, int trans) {
  return !(op == OP_COPY && src == SRC_PLAIN && !trans) &&    /* a plain copy is a move */
         !(op == OP_MIX64 && t32) &&                          /* Mix64 is 16-bit only */
         !((op == OP_ADD_SAT || op == OP_SUB_SAT) && !t32) && /* saturation: 32-bit only */
         !(op == OP_WEIGHT && src == SRC_ALPHA && blend);     /* up to three weights */
}

template <int I>
struct Vec_Maker {
  typedef MemPaint_Key<I> K;
  static void Set(PaintRowFn *table) {
    if constexpr (Vec_Handles(K::T32, K::SRC, K::OP, K::BLEND, K::TRANS)) {
      typedef typename std::conditional<K::T32 != 0, Vec32, Vec16>::type X;
      table[I] = Vec_Row<X, K::SRC, K::OP, K::TINT, K::BLEND, K::TRANS>;
    }
  }
};

}  // namespace

#endif
