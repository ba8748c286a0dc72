/*
 * sound_decoder.h - turns a sound file read through a ByteSource into PCM:
 * PCM WAV, WAV in a format the system converter understands, Ogg Vorbis and
 * MP3, tried in that order.
 */
#ifndef ZEMLO_SOUND_SOUND_DECODER_H
#define ZEMLO_SOUND_SOUND_DECODER_H

#include <stdint.h>

#include "../file/byte_source.h"
#include "wave_format.h"

enum { SOUND_KIND_PCM_WAV = 0, SOUND_KIND_CONVERTED = 1, SOUND_KIND_VORBIS = 2 };

struct SoundConverter;
struct OggVorbis_File;

struct SoundDecoder {
  int32_t Open;
  int32_t EndFlag;
  int32_t Kind;
  ByteSource Source;
  int32_t DataStart, DataSize;
  WaveFormat Output; /* always PCM */
  unsigned char *Block;
  int32_t BlockSize, BlockValid, BlockOffset;
  int32_t OutputPosition;
  int32_t Streamed; /* compressed data read piece by piece, not held whole */
  int32_t Damaged;  /* decoding stopped at damage or a cut, not at the end */
  int32_t CutShort; /* the file ends before the data it announces */
  /* converted kinds */
  unsigned char *SourceFormat;
  unsigned char *Compressed; /* the whole data, or the pieces not yet converted */
  int32_t CompressedSize, Consumed;
  int32_t PieceValid; /* streamed: bytes waiting in Compressed */
  SoundConverter *Converter;
  int32_t TotalSamples; /* -1 when unknown */
  /* Ogg Vorbis */
  OggVorbis_File *Vorbis;
  int32_t DataLeft; /* PCM WAV bytes not read yet */
};

/* 0, or -1 when no reader takes the data; writes no log lines. */
int OpenSoundDecoder(const ByteSource *source, SoundDecoder *d);
/* The same for a decoder that reads its source piece by piece for as long
 * as it is open, so that its memory does not grow with the sound's length;
 * the source must stay open until the decoder is closed. */
int OpenStreamedSoundDecoder(const ByteSource *source, SoundDecoder *d);
/* Moves the decoder to the sample frame `frame` (0 the start); the next
 * read continues from there with the samples a decoding from the start
 * would give. 0, or -1 (then the decoder is at its end). */
int RewindSoundDecoder(SoundDecoder *d, int32_t frame);
/* Sample frames in the sound, or -1 when only decoding to the end tells. */
int32_t SoundDecoderFrames(const SoundDecoder *d);
/* Bytes copied (0 at the end), -1 when the decoder is not open. */
int32_t ReadDecodedSound(SoundDecoder *d, void *destination, int32_t n);
/* Decodes everything into a tracked block; 0 or -1. */
int DecodeAllToPcm(SoundDecoder *d, WaveFormat *format, unsigned char **block, int32_t *size);
void CloseSoundDecoder(SoundDecoder *d);

#endif
