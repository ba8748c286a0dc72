/*
 * image_decode.cpp - the decoder chain (formats with the strongest magic
 * numbers first, TGA with none next to last) and the alpha companion name.
 */
#include <string.h>

#include "image.h"

typedef int (*ImageDecoder)(const ByteSource *, GraphImage *);

/* The fixed order in which the decoders are tried. */
static const ImageDecoder sDecoders[IMAGE_KIND_COUNT] = {DecodeBmp,  DecodeJpeg, DecodePng,
                                                         DecodeBgra, DecodeTga,  DecodeDds};
// All three tables follow the order of ImageFileKind, because the chain's loop index is also the
// kind it reports and the index of the name.
static const ImageDecoder sInfoReaders[IMAGE_KIND_COUNT] = {InfoBmp,  InfoJpeg, InfoPng,
                                                            InfoBgra, InfoTga,  InfoDds};
static const char *const sKindNames[IMAGE_KIND_COUNT] = {"BMP",  "JPEG", "PNG",
                                                         "BGRA", "TGA",  "DDS"};

static int Img_RunChain(const ImageDecoder *chain, const ByteSource *source, GraphImage *image,
                        int *kind) {
  memset(image, 0, sizeof(*image));
  if (kind) *kind = IMAGE_KIND_NONE;
  for (int i = 0; i < IMAGE_KIND_COUNT; i++) {
    // The reader tried before has moved the position, so each one is put back to byte 0.
    source->ops->Seek(source->handle, 0, 0);
    if (chain[i](source, image) == 0) {
      if (kind) *kind = i;
      return 0;
    }
    // A reader that gave up may have filled in some fields; clearing them gives the next one a
    // zeroed image and leaves it empty when all fail. No pixel block is lost, since a failed
    // decoder leaves none.
    memset(image, 0, sizeof(*image));
  }
  return -1;
}

int DecodeImageSourceKind(const ByteSource *source, GraphImage *image, int *kind) {
  return Img_RunChain(sDecoders, source, image, kind);
}

int DecodeImageSource(const ByteSource *source, GraphImage *image) {
  return Img_RunChain(sDecoders, source, image, NULL);
}

int ReadImageSourceInfo(const ByteSource *source, GraphImage *image, int *kind) {
  return Img_RunChain(sInfoReaders, source, image, kind);
}

const char *GetImageKindName(int kind) {
  // The lower bound also catches IMAGE_KIND_NONE, which is -1.
  return kind >= 0 && kind < IMAGE_KIND_COUNT ? sKindNames[kind] : "unknown";
}

int MakeAlphaCompanionName(const char *fileName, char *out) {
  const char *dot = strrchr(fileName, '.');
  size_t stem = dot ? (size_t)(dot - fileName) : strlen(fileName);
  size_t total = strlen(fileName) + 2;
  // total leaves out the terminator: a name of 257 characters needs exactly 260 bytes and fits,
  // while 258 is refused before out is touched.
  if (total + 1 > ALPHA_NAME_SIZE) return -1;
  memcpy(out, fileName, stem);
  memcpy(out + stem, "_a", 2);
  // Copies the extension with its terminator, or the terminator alone when there is no dot: "back"
  // becomes "back_a".
  strcpy(out + stem + 2, fileName + stem);
  return 0;
}
