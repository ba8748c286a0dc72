/*
 * memimg.cpp - MEMIMG housekeeping: standard formats, set-up, views,
 * release, plain fills, loading from decoded images (with the transparency
 * run table) and copies through TransferPixels; and the arithmetic tables
 * the blend loops read.
 *
 * A record is "set up" while InitMark holds MEMIMG_INIT_MARK. Pixel memory
 * supplied by the caller (a locked surface) is marked external and never
 * freed here; views share another image's pixels and palette and are never
 * released.
 */
#include <string.h>

#include "../core/memory.h"
#include "transfer.h"
#include "memimg.h"

// Built tells only that BuildBlendTables has run; BlendImageRamp is refilled separately by each
// BuildBlendImageRamp call.
BlendTablesRecord BlendTables;

/* ---- standard formats ---------------------------------------------------- */

enum { MEMIMG_FORMAT_SLOTS = 2 * 2 * 2 + 2 };

// Slots 0-7 are indexed by type * 4 + alpha * 2 + palette; 8 and 9 hold the 8-bit and 16-bit
// single-channel formats. Images keep pointers into this array, so its entries must not change or
// move once handed out.
static struct {
  ColorFormat Formats[MEMIMG_FORMAT_SLOTS];
  int Built;
} MemImgFormats;

static void MemImg_SetSingleChannel(ColorFormat *f, int bits) {
  uint32_t mask = bits == 8 ? 0xFFu : 0xFFFFu;
  memset(f, 0, sizeof(*f));
  f->ColorBitDepth = (uint16_t)bits;
  f->BytesPerPixel = (uint16_t)(bits / 8);
  // All four channels cover the same bits at shift 0, so reading any one of them yields the whole
  // pixel value.
  f->RedBits = f->GreenBits = f->BlueBits = f->AlphaBits = (uint8_t)bits;
  f->RedBitmask = f->GreenBitmask = f->BlueBitmask = f->AlphaBitmask = mask;
}

// The loop's type doubles as the pixel type in GetMemImgFormat, so MEMIMG_RGB16 and MEMIMG_RGB32
// must be numbered 0 and 1. Palette outranks both other choices. A 16-bit type with alpha takes 32
// bits: 5-6-5 colour in the low two bytes and alpha in the third.
static void MemImg_BuildFormats(void) {
  for (int type = 0; type < 2; type++)
    for (int alpha = 0; alpha < 2; alpha++)
      for (int palette = 0; palette < 2; palette++) {
        ColorFormat *f = &MemImgFormats.Formats[type * 4 + alpha * 2 + palette];
        memset(f, 0, sizeof(*f));
        if (palette)
          SetPalette8Format(f);
        else if (type == MEMIMG_RGB16)
          SetFormatFromMasks(f, alpha ? 32 : 16, 0xF800, 0x07E0, 0x001F, alpha ? 0xFF0000 : 0);
        else
          SetFormatFromMasks(f, 32, 0xFF0000, 0xFF00, 0xFF, alpha ? 0xFF000000 : 0);
      }
  MemImg_SetSingleChannel(&MemImgFormats.Formats[8], 8);
  MemImg_SetSingleChannel(&MemImgFormats.Formats[9], 16);
  MemImgFormats.Built = 1;
}

const ColorFormat *GetMemImgFormat(int32_t pixelType, int alpha, int palette) {
  if (!MemImgFormats.Built) MemImg_BuildFormats();
  if (pixelType == MEMIMG_MONO8) return &MemImgFormats.Formats[8];
  if (pixelType == MEMIMG_MONO16) return &MemImgFormats.Formats[9];
  // An unknown type falls back to 32-bit colour, which also keeps the index inside the table.
  if (pixelType != MEMIMG_RGB16) pixelType = MEMIMG_RGB32;
  return &MemImgFormats.Formats[pixelType * 4 + (alpha ? 2 : 0) + (palette ? 1 : 0)];
}

// These sizes must agree with the formats built above, because SetUpMemImg computes the pitch from
// here while FillMemImg steps by the format's own size.
static int32_t MemImg_BytesPerPixel(int32_t type, int palette, int alpha) {
  if (palette) return 1;
  switch (type) {
    case MEMIMG_RGB16:
      return alpha ? 4 : 2;
    case MEMIMG_MONO8:
      return 1;
    case MEMIMG_MONO16:
      return 2;
    default:
      return 4;
  }
}

int32_t GetMemImgBytesPerPixel(const MEMIMG *image) {
  return MemImg_BytesPerPixel(image->PixelType, image->UsePalette, image->UseAlpha);
}

/* ---- set-up and release -------------------------------------------------- */

/* n when the smallest power of two not below `need` equals `pitch`. */
static int32_t MemImg_PitchShift(int32_t need, int32_t pitch) {
  // Gives -1 when the pitch is no matching power of two, so a row offset must then be multiplied
  // instead of shifted. Need 4096 with pitch 4096 gives 12; need 2560 with pitch 2560 stops at
  // 4096 and gives -1. The bound of 30 keeps the shift within a signed int.
  int32_t n = 0;
  while (n < 30 && (1 << n) < need) n++;
  return (1 << n) == pitch ? n : -1;
}

// Rounds up to a multiple of 16: 100 bytes become 112.
static int32_t MemImg_AutoPitch(int32_t rowBytes) { return (rowBytes + 15) & ~15; }

int SetUpMemImg(MEMIMG *image, int32_t width, int32_t height, int32_t pitch, uint32_t transColor,
                int32_t pixelType, int palette, int alpha, int makeRuns) {
  // A live record is refused, since setting it up again would lose track of its memory. The fields
  // are read before they are written, so a new record must be zeroed first, apart from a Pixels
  // pointer the caller wants to supply.
  if (image->InitMark == MEMIMG_INIT_MARK) return -1;
  if (width < 0 || height < 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) return -1;
  // Palette and alpha are settled before anything is derived from them: single-channel images have
  // neither, and a palette rules out alpha. Pixel size, pitch and format below all depend on the
  // result.
  if (pixelType == MEMIMG_MONO8 || pixelType == MEMIMG_MONO16) palette = alpha = 0;
  if (palette) alpha = 0;
  image->Height = height;
  image->TransColor = transColor;
  image->UseAlpha = alpha ? 1 : 0;
  image->Width = width;
  image->PixelType = pixelType;
  image->UsePalette = palette ? 1 : 0;
  image->Reserved1 = 0;
  image->Reserved2 = NULL;
  image->RunsValid = 0;
  // These point into the record itself, so a plain struct copy would go on using the palette of
  // the record it was copied from.
  image->Palette = image->PaletteStore;
  image->PaletteCopy = image->PaletteCopyStore;
  int32_t rowBytes = width * MemImg_BytesPerPixel(pixelType, palette, alpha);
  image->Pitch = pitch == -1 ? MemImg_AutoPitch(rowBytes) : pitch;
  image->PitchShift = MemImg_PitchShift(pitch == -1 ? rowBytes : pitch, image->Pitch);
  image->Format = GetMemImgFormat(pixelType, alpha, palette);
  // A pointer already present means the caller owns the pixels; otherwise a block is allocated and
  // ReleaseMemImg will free it.
  if (image->Pixels) {
    image->ExternalPixels = 1;
  } else {
    int64_t bytes = (int64_t)image->Pitch * height;
    if (bytes > IMAGE_MAX_BYTES) return -1;
    image->Pixels = TrackedAlloc((int32_t)bytes, __FILE__, __LINE__);
    // An image with no rows or columns may have no pixel block and still count as set up.
    if (!image->Pixels && bytes > 0) return -1;
    image->ExternalPixels = 0;
  }
  if (makeRuns && pixelType != MEMIMG_MONO8 && !image->RunTable) {
    // A run covers at least one pixel, so a row needs at most one byte per pixel plus its end
    // mark; MEMIMG_RUN_EXTRA has to leave room for that mark.
    int64_t bytes = (int64_t)(width + MEMIMG_RUN_EXTRA) * height;
    image->RunTable = bytes > IMAGE_MAX_BYTES
                          ? NULL
                          : (uint8_t *)TrackedAlloc((int32_t)bytes, __FILE__, __LINE__);
    if (!image->RunTable) {
      /* Leave the record free, as if the call never happened. */
      if (!image->ExternalPixels) TrackedFree(image->Pixels);
      image->Pixels = NULL;
      return -1;
    }
  }
  // Set last, so a record whose set-up failed stays unmarked and ReleaseMemImg passes it by.
  image->InitMark = MEMIMG_INIT_MARK;
  return 0;
}

int CreateScreenMemImg(MEMIMG *image, int32_t width, int32_t height, int use32) {
  // Zeroing clears both the mark and Pixels, so the set-up is accepted and allocates its own
  // block. An image already in the record must be released beforehand.
  memset(image, 0, sizeof(*image));
  return SetUpMemImg(image, width, height, -1, 0, use32 ? MEMIMG_RGB32 : MEMIMG_RGB16, 0, 0, 0);
}

int CreateDepthMemImg(MEMIMG *image, int32_t width, int32_t height) {
  memset(image, 0, sizeof(*image));
  // Depth values are 16-bit single-channel pixels, two bytes each.
  return SetUpMemImg(image, width, height, -1, 0, MEMIMG_MONO16, 0, 0, 0);
}

void ReleaseMemImg(MEMIMG *image) {
  // The mark makes a second release do nothing, and clearing it lets SetUpMemImg use the record
  // again.
  if (image->InitMark != MEMIMG_INIT_MARK) return;
  if (!image->ExternalPixels && image->Pixels) TrackedFree(image->Pixels);
  if (image->RunTable) TrackedFree(image->RunTable);
  image->Pixels = NULL;
  image->RunTable = NULL;
  image->InitMark = 0;
}

MEMIMG *ViewMemImg(MEMIMG *view, const MEMIMG *image, int32_t x, int32_t y, int32_t width,
                   int32_t height) {
  // Run table and ExternalPixels stay zero. With the mark set, ReleaseMemImg would therefore treat
  // the borrowed pixels as owned and free them, which is why a view is just dropped. The palette
  // pointers lead into the parent, so the parent must outlive the view.
  memset(view, 0, sizeof(*view));
  view->InitMark = MEMIMG_INIT_MARK;
  view->Width = width;
  view->Height = height;
  view->Pitch = image->Pitch;
  view->PitchShift = image->PitchShift;
  view->Format = image->Format;
  view->TransColor = image->TransColor;
  view->PixelType = image->PixelType;
  view->UsePalette = image->UsePalette;
  view->PaletteCount = image->PaletteCount;
  view->UseAlpha = image->UseAlpha;
  view->Palette = image->Palette;
  view->PaletteCopy = image->PaletteCopy;
  // The rectangle is not checked, so it must lie inside the parent. At x 10, y 2 with 4-byte
  // pixels and pitch 2560 the offset is 40 + 5120 = 5160. Keeping the parent's pitch makes row
  // steps land correctly.
  view->Pixels = (uint8_t *)image->Pixels + (intptr_t)x * GetMemImgBytesPerPixel(image) +
                 (intptr_t)y * image->Pitch;
  return view;
}

/* ---- plain fill ---------------------------------------------------------- */

void FillMemImg(MEMIMG *image, const RectInt *rect, uint32_t value) {
  // A null rectangle means the whole image; a given one is clipped to the image first, and nothing
  // is written if no area remains.
  RectInt r = {0, 0, image->Width, image->Height};
  if (rect) {
    RectInt bounds = r;
    r = *rect;
    ClipRectangle(&r, &bounds);
  }
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  // The value is a raw pixel in the image's own layout, not a general colour: red is 0xF800 in a
  // 5-6-5 image. The formats here have 1, 2 or 4 bytes, so the last branch handles 4.
  int32_t bytes = image->Format->BytesPerPixel;
  for (int32_t y = r.Top; y < r.Bottom; y++) {
    uint8_t *row = (uint8_t *)image->Pixels + (intptr_t)y * image->Pitch + (intptr_t)r.Left * bytes;
    int32_t count = r.Right - r.Left;
    if (bytes == 1) {
      memset(row, (int)(value & 0xFF), (size_t)count);
    } else if (bytes == 2) {
      uint16_t v = (uint16_t)value;
      for (int32_t i = 0; i < count; i++) memcpy(row + i * 2, &v, 2);
    } else {
      for (int32_t i = 0; i < count; i++) memcpy(row + i * 4, &value, 4);
    }
  }
}

/* ---- loading and run tables ---------------------------------------------- */

static int MemImg_RunKind(const MEMIMG *image, const uint8_t *p) {
  // For palette images only the low byte of TransColor counts, as the index to skip.
  if (image->UsePalette) return p[0] == (uint8_t)image->TransColor ? RUN_TRANSPARENT : RUN_OPAQUE;
  if (image->UseAlpha) {
    // Alpha is the top byte of a 32-bit colour pixel but the third byte of a 5-6-5 one, matching
    // the masks in MemImg_BuildFormats.
    uint8_t a = p[image->PixelType == MEMIMG_RGB32 ? 3 : 2];
    return a == 0 ? RUN_TRANSPARENT : a == 255 ? RUN_OPAQUE : RUN_PARTIAL;
  }
  uint32_t v;
  if (image->PixelType == MEMIMG_RGB16) {
    uint16_t v16;
    memcpy(&v16, p, 2);
    v = v16;
    return v == (image->TransColor & 0xFFFF) ? RUN_TRANSPARENT : RUN_OPAQUE;
  }
  // All 32 bits are compared, the top byte included.
  memcpy(&v, p, 4);
  return v == image->TransColor ? RUN_TRANSPARENT : RUN_OPAQUE;
}

// Each run byte holds the kind in its top two bits and the length minus one in the low six, so
// MEMIMG_RUN_MAX may not exceed 64. Ten pixels of a kind numbered 1 give 0x49. Longer stretches
// split into several bytes, and runs never cross a row. Rows take varying space and follow each
// other without gaps. The run table must already be allocated.
void BuildMemImgRuns(MEMIMG *image) {
  int32_t bytes = GetMemImgBytesPerPixel(image);
  uint8_t *out = image->RunTable;
  for (int32_t y = 0; y < image->Height; y++) {
    const uint8_t *row = (const uint8_t *)image->Pixels + (intptr_t)y * image->Pitch;
    int32_t x = 0;
    while (x < image->Width) {
      int kind = MemImg_RunKind(image, row + x * bytes);
      int32_t count = 1;
      while (x + count < image->Width && count < MEMIMG_RUN_MAX &&
             MemImg_RunKind(image, row + (x + count) * bytes) == kind)
        count++;
      *out++ = (uint8_t)(kind << 6 | (count - 1));
      x += count;
    }
    *out++ = MEMIMG_RUN_END;
  }
}

// Rewrites the source's blue, green, red entries as pixels of the image's colour type, so a
// palette lookup yields a value ready to store. In 5-6-5, red 255, green 128, blue 0 becomes
// 0xFC00.
static void MemImg_ConvertPalette(MEMIMG *image, const ColorFormat *from) {
  if (image->PixelType == MEMIMG_RGB32) {
    uint32_t *pal = (uint32_t *)image->PaletteStore;
    for (int i = 0; i < COLOR_TABLE_SIZE; i++) {
      const uint8_t *e = from->ColorTable[i];
      pal[i] = (uint32_t)e[2] << 16 | (uint32_t)e[1] << 8 | e[0];
    }
    memcpy(image->PaletteCopyStore, image->PaletteStore, 1024);
  } else {
    uint16_t *pal = (uint16_t *)image->PaletteStore;
    for (int i = 0; i < COLOR_TABLE_SIZE; i++) {
      const uint8_t *e = from->ColorTable[i];
      pal[i] = (uint16_t)((e[2] >> 3) << 11 | (e[1] >> 2) << 5 | e[0] >> 3);
    }
    // 256 entries of two bytes each; the 32-bit branch copies four bytes per entry.
    memcpy(image->PaletteCopyStore, image->PaletteStore, 512);
  }
}

int LoadMemImgFromImage(MEMIMG *image, const GraphImage *source, const GraphImage *alpha,
                        int32_t srcX, int32_t srcY, int32_t width, int32_t height, int32_t destX,
                        int32_t destY, int useTrans) {
  PixelTransfer t;
  memset(&t, 0, sizeof(t));
  t.Dest = image->Pixels;
  t.DestPitch = image->Pitch;
  t.DestFormat = image->Format;
  t.Src = source->Pixels;
  t.SrcPitch = source->Pitch;
  t.SrcFormat = &source->Format;
  t.DestX = destX;
  t.DestY = destY;
  t.Left = srcX;
  t.Top = srcY;
  t.Right = srcX + width;
  t.Bottom = srcY + height;
  if (image->PixelType == MEMIMG_MONO8 || image->PixelType == MEMIMG_MONO16) {
    /* Single channel: the red value of the source lands in the one channel. */
    return TransferPixels(&t) < 0 ? -1 : 0;
  }
  if (alpha) {
    t.AlphaSrc = alpha->Pixels;
    t.AlphaPitch = alpha->Pitch;
    t.AlphaFormat = &alpha->Format;
  }
  if (useTrans) {
    // Passes the image's transparent colour along as the key for the transfer.
    t.KeyToAlpha = 1;
    t.KeyColor = image->TransColor;
  }
  int result = TransferPixels(&t);
  if (result < 0) return result;
  if (image->UsePalette) {
    // The transfer result is taken as the highest index used, hence the plus one. With a separate
    // alpha image the count stays as it was.
    if (!alpha) image->PaletteCount = result + 1;
    // The whole palette is replaced even when only part of the image is loaded.
    MemImg_ConvertPalette(image, &source->Format);
  }
  // New pixels make the old runs stale. They are rebuilt only when the loaded size equals the
  // image size; after a smaller load the table stays marked invalid.
  image->RunsValid = 0;
  if (width == image->Width && height == image->Height && image->RunTable &&
      (image->PixelType == MEMIMG_RGB16 || image->PixelType == MEMIMG_RGB32)) {
    BuildMemImgRuns(image);
    image->RunsValid = 1;
  }
  return 0;
}

/* ---- copies -------------------------------------------------------------- */

int CopyMemImgRect(MEMIMG *dest, const MEMIMG *source, const RectInt *rect, int32_t x, int32_t y) {
  PixelTransfer t;
  memset(&t, 0, sizeof(t));
  t.Dest = dest->Pixels;
  t.DestPitch = dest->Pitch;
  t.DestFormat = dest->Format;
  t.Src = source->Pixels;
  t.SrcPitch = source->Pitch;
  t.SrcFormat = source->Format;
  t.DestX = x;
  t.DestY = y;
  // Without a rectangle the whole source is copied, Left and Top being zero from the memset. The
  // transfer's own result is returned, so success may be a positive number. The destination's
  // palette and run table are not touched.
  if (rect) {
    t.Left = rect->Left;
    t.Top = rect->Top;
    t.Right = rect->Right;
    t.Bottom = rect->Bottom;
  } else {
    t.Right = source->Width;
    t.Bottom = source->Height;
  }
  return TransferPixels(&t);
}

void WriteMemImgToBuffer(const ColorFormat *destFormat, int32_t destPitch, void *destPixels,
                         const MEMIMG *source, int32_t x, int32_t y, int32_t width,
                         int32_t height) {
  // Unsupported sources are skipped silently, as there is no result to report it. DestX and DestY
  // stay zero, so the block lands at the start of destPixels.
  if (source->UsePalette || source->UseAlpha) return;
  if (source->PixelType != MEMIMG_RGB16 && source->PixelType != MEMIMG_RGB32) return;
  PixelTransfer t;
  memset(&t, 0, sizeof(t));
  t.Dest = destPixels;
  t.DestPitch = destPitch;
  t.DestFormat = destFormat;
  t.Src = source->Pixels;
  t.SrcPitch = source->Pitch;
  t.SrcFormat = source->Format;
  t.Left = x;
  t.Top = y;
  t.Right = x + width;
  t.Bottom = y + height;
  TransferPixels(&t);
}

/* ---- arithmetic tables --------------------------------------------------- */

void BuildBlendTables(int useMmx) {
  // Column j stands for a difference of j - 255, so adding the entry to a target value moves it
  // a/255 of the way to the source. For source 100, target 200 and a 128, column 155 holds -50 and
  // the result is 150. ScaleTable is the plain product: 200 at 128 gives 100.
  for (int32_t a = 0; a < 256; a++) {
    for (int32_t j = 0; j < DIFF_TABLE_COLUMNS - 1; j++)
      BlendTables.DiffTable[a][j] = a * (j - 255) / 255; /* C division truncates toward zero */
    BlendTables.DiffTable[a][DIFF_TABLE_COLUMNS - 1] = 0;
    for (int32_t n = 0; n < 256; n++) BlendTables.ScaleTable[a][n] = n * a / 255;
  }
  // Weights k and 63 - k add up to 63, so k 63 gives the source, k 0 the target, and k 32 over
  // source 63 and target 0 gives 32.
  for (int32_t k = 0; k < MIX64_SIZE; k++)
    for (int32_t s = 0; s < MIX64_SIZE; s++)
      for (int32_t d = 0; d < MIX64_SIZE; d++)
        BlendTables.Mix64Table[k][s][d] = (uint8_t)((k * s + (63 - k) * d) / 63);
  BlendTables.UseMmx = useMmx;
  BlendTables.Built = 1;
}

void BuildBlendImageRamp(int32_t value1, int32_t value2) {
  // Adding one keeps a value2 of 0 from dividing by zero; a larger value2 makes the ramp less
  // steep.
  int32_t r = value2 + 1;
  // Sets where the ramp begins. With value1 128 and value2 63, r is 64 and a is 640, so each entry
  // is 4 * i - 384 clamped to a byte: 0 up to index 96, 128 at index 128, and 255 from index 160.
  // With value1 0 every entry is 255.
  int32_t a = value1 * (65536 / r + 256) / 256;
  for (int32_t i = 0; i < BLEND_RAMP_SIZE; i++) {
    int32_t e = i * 256 / r - a + 256;
    BlendTables.BlendImageRamp[i] = (uint8_t)(e < 0 ? 0 : e > 255 ? 255 : e);
  }
}
