/*
 * transfer.h - TransferPixels, the one routine through which pixels move
 * between blocks of different layouts (decoded images, software images,
 * locked surfaces, DIBs), converting every pixel on the way.
 */
#ifndef ZEMLO_RENDER_TRANSFER_H
#define ZEMLO_RENDER_TRANSFER_H

#include <stdint.h>

#include "color_format.h"

enum { DITHER_NONE = 0, DITHER_ORDERED = 1, DITHER_CARRY = 2 };

/* One transfer request. The rectangle is in source pixels (right and bottom
 * exclusive); the alpha source is read at the same coordinates. Nothing is
 * clipped: callers keep the rectangle inside both blocks. */
struct PixelTransfer {
  void *Dest;
  int32_t DestPitch;
  const ColorFormat *DestFormat;
  const void *Src;
  int32_t SrcPitch;
  const ColorFormat *SrcFormat;
  const void *AlphaSrc; /* null: none; its red channel gives alpha */
  int32_t AlphaPitch;
  const ColorFormat *AlphaFormat;
  int32_t DestX, DestY;
  int32_t Left, Top, Right, Bottom;
  int Mirror;        /* the rectangle is written right to left */
  int KeyToAlpha;    /* pixels of KeyColor (0x00RRGGBB) get alpha 0, others full alpha */
  uint32_t KeyColor; /* with SkipKey: a raw source pixel value */
  int Dither;        /* DITHER_*; used only where channels lose bits */
  int ZeroColor;     /* red, green and blue are written as 0 */
  int RedAsAlpha;    /* the destination alpha takes the red value */
  int SkipKey;       /* source pixels equal to KeyColor are not written */
};

/* 0; -1 for an empty rectangle or an 8-bit destination given a source of
 * another depth; for the plain 8-bit copy the highest index copied. */
int TransferPixels(const PixelTransfer *transfer);

#endif
