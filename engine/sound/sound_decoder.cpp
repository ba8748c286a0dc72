/*
 * sound_decoder.cpp - the sound readers and block-wise decoding to PCM.
 *
 * Each reader starts from the beginning of the source and either takes the
 * data (setting the output format, where the data lies and how large a
 * decode block is) or leaves the decoder as it found it. Every size read
 * from a file is checked against what the source really holds before it is
 * trusted with an allocation or a loop.
 *
 * A streamed decoder (music) keeps its source open and reads it piece by
 * piece: compressed data goes to the converter SND_CONVERT_CHUNK bytes at a
 * time instead of being read whole, and PCM comes out in blocks of at most
 * SND_STREAM_BLOCK bytes, so what it holds does not grow with the length of
 * the sound. It also tells an end from a cut: a file that stops before the
 * data it announces, or data the Ogg library cannot read, sets Damaged.
 */
#include "sound_decoder.h"

#include <string.h>
#include <vorbis/vorbisfile.h>

#include "../core/memory.h"
#include "mp3_frames.h"
#include "sound_convert.h"

enum {
  SND_VORBIS_BLOCK = 4096,
  SND_CONVERT_CHUNK = 2048,
  SND_MAX_HOLES = 64,    /* gaps in a row before a damaged Ogg stream is given up */
  SND_MAX_PCM = 1 << 30, /* no sound is decoded into more than 1 GiB */
  SND_STREAM_BLOCK = 16384,
  SND_OGG_PAGE_MAX = 27 + 255 + 255 * 255 /* header, segment table, body */
};

/* --- helpers over the byte source ---------------------------------------- */

/* All n bytes or -1: read as n one-byte elements, since a source counts a
 * cut last element as whole and would leave the rest of `to` unwritten. */
static int Snd_Read(SoundDecoder *d, void *to, int32_t n) {
  return d->Source.ops->Read(to, 1, n, d->Source.handle) == n ? 0 : -1;
}
static int32_t Snd_Tell(SoundDecoder *d) { return d->Source.ops->Tell(d->Source.handle); }
static void Snd_Seek(SoundDecoder *d, int32_t offset, int32_t origin) {
  d->Source.ops->Seek(d->Source.handle, offset, origin);
}
static int32_t Snd_SourceSize(SoundDecoder *d) {
  int32_t here = Snd_Tell(d);
  Snd_Seek(d, 0, 2);
  int32_t size = Snd_Tell(d);
  Snd_Seek(d, here, 0);
  return size;
}

/* A PCM format whose figures agree: a frame is a whole sample for every
 * channel and the byte rate is that many frames a second. A header that
 * lies here would have the data read in the wrong steps, and a sound
 * device refuses it. */
static int Snd_FormatUsable(const WaveFormat *f) {
  if (f->nChannels == 0 || f->nSamplesPerSec == 0 || f->wBitsPerSample == 0) return 0;
  uint32_t frame = (uint32_t)f->nChannels * ((f->wBitsPerSample + 7u) / 8u);
  return f->nBlockAlign == frame &&
         (uint64_t)f->nAvgBytesPerSec == (uint64_t)f->nSamplesPerSec * frame;
}

/* --- RIFF WAVE ------------------------------------------------------------ */

struct RiffWave {
  unsigned char *format; /* the whole format chunk, at least 18 bytes */
  int32_t formatSize;
  int32_t dataStart, dataSize;
  int32_t cutShort; /* the data chunk claims more than the file holds */
};

/* Reads the header, the format chunk (which must come first) and walks to
 * the data chunk. The caller frees w->format. */
static int Wav_ReadRiff(SoundDecoder *d, RiffWave *w) {
  unsigned char b[12];
  int32_t size = Snd_SourceSize(d);
  if (Snd_Read(d, b, 12) != 0 || memcmp(b, "RIFF", 4) != 0 || memcmp(b + 8, "WAVE", 4) != 0)
    return -1;
  if (Snd_Read(d, b, 8) != 0 || memcmp(b, "fmt ", 4) != 0) return -1;
  uint32_t chunk = Snd_ReadU32(b + 4);
  if (chunk < 16 || chunk > (uint32_t)(size - Snd_Tell(d))) return -1;
  WaveFormat *f;
  int32_t keep = chunk < sizeof(WaveFormat) ? (int32_t)sizeof(WaveFormat) : (int32_t)chunk;
  w->format = (unsigned char *)TrackedAllocZeroed(keep, "", 0);
  if (!w->format) return -1;
  w->formatSize = keep;
  if (Snd_Read(d, w->format, (int32_t)chunk) != 0) goto fail;
  if (chunk & 1) Snd_Seek(d, 1, 1);
  f = (WaveFormat *)w->format;
  if (chunk == 16) {
    /* The short PCM form has no cbSize and may leave the sample size out. */
    f->cbSize = 0;
    if (f->nChannels) f->wBitsPerSample = (uint16_t)(f->nBlockAlign / f->nChannels * 8);
  } else if (18u + f->cbSize > chunk) {
    /* The extra bytes must lie inside the chunk: the converter reads
     * 18 + cbSize bytes of the block it is given. */
    goto fail;
  }
  for (;;) {
    if (Snd_Read(d, b, 8) != 0) goto fail;
    uint32_t n = Snd_ReadU32(b + 4);
    int32_t left = size - Snd_Tell(d);
    if (memcmp(b, "data", 4) == 0) {
      /* A data chunk cut short by the end of the file holds what is there,
       * in whole blocks. */
      w->cutShort = n > (uint32_t)left;
      if (n > (uint32_t)left) n = (uint32_t)(f->nBlockAlign ? left - left % f->nBlockAlign : left);
      w->dataStart = Snd_Tell(d);
      w->dataSize = (int32_t)n;
      return 0;
    }
    uint64_t skip = (uint64_t)n + (n & 1);
    if (skip >= (uint64_t)left) goto fail;
    Snd_Seek(d, (int32_t)skip, 1);
  }
fail:
  TrackedFree(w->format);
  w->format = nullptr;
  return -1;
}

static int Reader_PcmWav(SoundDecoder *d) {
  RiffWave w;
  if (Wav_ReadRiff(d, &w) != 0) return -1;
  WaveFormat f;
  memcpy(&f, w.format, sizeof(f));
  TrackedFree(w.format);
  if (f.wFormatTag != WAVE_FORMAT_TAG_PCM || !Snd_FormatUsable(&f)) return -1;
  f.cbSize = 0; /* the output is the 18-byte record alone */
  d->Kind = SOUND_KIND_PCM_WAV;
  d->Output = f;
  d->DataStart = w.dataStart;
  d->DataSize = w.dataSize;
  d->DataLeft = w.dataSize;
  d->CutShort = w.cutShort;
  if (d->Streamed) {
    /* Bytes behind the last whole frame are no sample; a stream that
     * handed them out would put its loop's seam off by those bytes. */
    d->DataSize -= d->DataSize % f.nBlockAlign;
    d->DataLeft = d->DataSize;
  }
  /* One second a block, but never more than the data: a lying rate must not
   * buy a huge allocation. A stream reads smaller blocks, in whole frames. */
  d->BlockSize = f.nAvgBytesPerSec < (uint32_t)w.dataSize ? (int32_t)f.nAvgBytesPerSec : w.dataSize;
  if (d->Streamed && d->BlockSize > SND_STREAM_BLOCK)
    d->BlockSize = SND_STREAM_BLOCK - SND_STREAM_BLOCK % f.nBlockAlign;
  Snd_Seek(d, w.dataStart, 0);
  return 0;
}

/* Reads the compressed data (a stream: makes room for one piece of it) and
 * opens the converter; the source format block becomes the decoder's. */
static int Snd_StartConversion(SoundDecoder *d, unsigned char *sourceFormat, int32_t start,
                               int32_t size) {
  WaveFormat pcm;
  if (SndConv_SuggestPcm(sourceFormat, &pcm) != 0 || !Snd_FormatUsable(&pcm)) goto fail;
  if (d->Streamed) {
    d->Compressed = (unsigned char *)TrackedAlloc(SND_CONVERT_CHUNK, "", 0);
    if (!d->Compressed) goto fail;
    d->PieceValid = 0;
  } else {
    d->Compressed = (unsigned char *)TrackedAlloc(size > 0 ? size : 1, "", 0);
    if (!d->Compressed) goto fail;
    Snd_Seek(d, start, 0);
    if (size > 0 && Snd_Read(d, d->Compressed, size) != 0) goto fail;
  }
  Snd_Seek(d, start, 0);
  d->Converter = SndConv_Open(sourceFormat, &pcm);
  if (!d->Converter) goto fail;
  d->Kind = SOUND_KIND_CONVERTED;
  d->SourceFormat = sourceFormat;
  d->CompressedSize = size;
  d->Consumed = 0;
  d->Output = pcm;
  d->DataStart = start;
  d->DataSize = size;
  return 0;
fail:
  TrackedFree(d->Compressed);
  d->Compressed = nullptr;
  TrackedFree(sourceFormat);
  return -1;
}

static int Reader_ConvertedWav(SoundDecoder *d) {
  RiffWave w;
  if (Wav_ReadRiff(d, &w) != 0) return -1;
  /* PCM is the PCM reader's; one it refused is not handed to the converter. */
  if (((WaveFormat *)w.format)->wFormatTag == WAVE_FORMAT_TAG_PCM) {
    TrackedFree(w.format);
    return -1;
  }
  if (Snd_StartConversion(d, w.format, w.dataStart, w.dataSize) != 0) return -1;
  d->TotalSamples = -1;
  d->BlockSize = (int32_t)d->Output.nAvgBytesPerSec;
  return 0;
}

/* --- Ogg Vorbis ----------------------------------------------------------- */

static size_t Ogg_Read(void *to, size_t size, size_t count, void *p) {
  const ByteSource *s = (const ByteSource *)p;
  int32_t n = s->ops->Read(to, (int32_t)size, (int32_t)count, s->handle);
  return n > 0 ? (size_t)n : 0;
}
static int Ogg_Seek(void *p, ogg_int64_t offset, int origin) {
  const ByteSource *s = (const ByteSource *)p;
  return s->ops->Seek(s->handle, (int32_t)offset, origin);
}
static int Ogg_Close(void *) { return 0; }
static long Ogg_Tell(void *p) {
  const ByteSource *s = (const ByteSource *)p;
  return s->ops->Tell(s->handle);
}

/* 1 when the source's last bytes are a whole Ogg page that ends the
 * stream: a file cut anywhere, or with bytes behind its last page, is not. */
static int Ogg_EndsWhole(SoundDecoder *d) {
  int32_t here = Snd_Tell(d), size = Snd_SourceSize(d);
  int32_t tail = size < SND_OGG_PAGE_MAX ? size : SND_OGG_PAGE_MAX;
  if (tail < 27) return 0;
  unsigned char *b = (unsigned char *)TrackedAlloc(tail, "", 0);
  if (!b) return 0;
  int whole = 0;
  Snd_Seek(d, size - tail, 0);
  if (Snd_Read(d, b, tail) == 0) {
    for (int32_t at = tail - 27; at >= 0 && !whole; at--) {
      if (memcmp(b + at, "OggS", 4) != 0) continue;
      int32_t segments = b[at + 26], length = 27 + segments;
      if (at + length > tail) continue;
      for (int32_t i = 0; i < segments; i++) length += b[at + 27 + i];
      whole = at + length == tail && (b[at + 5] & 4) != 0; /* end-of-stream page */
    }
  }
  TrackedFree(b);
  Snd_Seek(d, here, 0); /* the library reads on from where it left off */
  return whole;
}

static int Reader_Vorbis(SoundDecoder *d) {
  OggVorbis_File *vf = (OggVorbis_File *)TrackedAllocZeroed(sizeof(OggVorbis_File), "", 0);
  if (!vf) return -1;
  ov_callbacks cb = {Ogg_Read, Ogg_Seek, Ogg_Close, Ogg_Tell};
  if (ov_open_callbacks(&d->Source, vf, nullptr, 0, cb) != 0) {
    TrackedFree(vf);
    return -1;
  }
  vorbis_info *info = ov_info(vf, -1);
  ogg_int64_t samples = ov_pcm_total(vf, -1);
  WaveFormat f = {};
  if (info) {
    f.wFormatTag = WAVE_FORMAT_TAG_PCM;
    f.nChannels = (uint16_t)info->channels;
    f.nSamplesPerSec = (uint32_t)info->rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = (uint16_t)(2 * info->channels);
    f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
  }
  if (!info || info->channels < 1 || info->channels > 255 || info->rate < 1 ||
      info->rate > 0x7FFFFFFF / 2 / info->channels || !Snd_FormatUsable(&f) || samples < 0 ||
      (samples + 44100) * f.nBlockAlign > SND_MAX_PCM) {
    ov_clear(vf);
    TrackedFree(vf);
    return -1;
  }
  if (d->Streamed) d->CutShort = !Ogg_EndsWhole(d);
  d->Kind = SOUND_KIND_VORBIS;
  d->Vorbis = vf;
  d->Output = f;
  d->DataSize = (int32_t)(samples * f.nBlockAlign);
  d->BlockSize = SND_VORBIS_BLOCK;
  return 0;
}

/* --- MP3 ------------------------------------------------------------------- */

static int Reader_Mp3(SoundDecoder *d) {
  Mp3Stream m;
  if (Mp3_ScanStream(&d->Source, &m) != 0) return -1;
  int32_t formatSize = SndConv_MaxFormatSize();
  if (formatSize < 30) formatSize = 30;
  unsigned char *format = (unsigned char *)TrackedAllocZeroed(formatSize, "", 0);
  if (!format) return -1;
  /* MPEGLAYER3WAVEFORMAT: the common part, then id, flags, block size,
   * frames per block and codec delay. */
  WaveFormat *f = (WaveFormat *)format;
  f->wFormatTag = WAVE_FORMAT_TAG_MPEGLAYER3;
  f->nChannels = (uint16_t)m.first.channels;
  f->nSamplesPerSec = (uint32_t)m.first.sampleRate;
  f->nAvgBytesPerSec = (uint32_t)(m.first.bitrate / 1000 * 1000 / 8);
  f->nBlockAlign = 1;
  f->wBitsPerSample = 0;
  f->cbSize = 12;
  uint16_t id = 1, perBlock = 1, delay = 700;
  uint32_t flags = (uint32_t)m.first.padding;
  uint16_t blockSize = (uint16_t)m.first.frameLength;
  memcpy(format + 18, &id, 2);
  memcpy(format + 20, &flags, 4);
  memcpy(format + 24, &blockSize, 2);
  memcpy(format + 26, &perBlock, 2);
  memcpy(format + 28, &delay, 2);
  if (Snd_StartConversion(d, format, m.audioStart, m.audioSize) != 0) return -1;
  d->TotalSamples = m.totalSamples;
  d->CutShort = m.cutShort;
  d->BlockSize = (int32_t)((int64_t)d->Output.nAvgBytesPerSec * 4 / 3);
  return 0;
}

/* --- the decoder ------------------------------------------------------------ */

typedef int (*SoundReader)(SoundDecoder *d);
static const SoundReader kReaders[] = {Reader_PcmWav, Reader_ConvertedWav, Reader_Vorbis,
                                       Reader_Mp3};

static int Snd_OpenDecoder(const ByteSource *source, SoundDecoder *d, int streamed) {
  memset(d, 0, sizeof(*d));
  d->Source = *source;
  d->Streamed = streamed;
  for (SoundReader reader : kReaders) {
    Snd_Seek(d, 0, 0);
    if (reader(d) != 0) continue;
    if (d->BlockSize < 1) d->BlockSize = 1;
    d->Block = (unsigned char *)TrackedAlloc(d->BlockSize, "", 0);
    d->Open = 1;
    if (!d->Block) {
      CloseSoundDecoder(d);
      return -1;
    }
    return 0;
  }
  return -1;
}

int OpenSoundDecoder(const ByteSource *source, SoundDecoder *d) {
  return Snd_OpenDecoder(source, d, 0);
}

int OpenStreamedSoundDecoder(const ByteSource *source, SoundDecoder *d) {
  return Snd_OpenDecoder(source, d, 1);
}

/* Streamed conversion: tops the piece up to n bytes from the source; 0, or
 * -1 when the source ends first. */
static int Snd_TopUpPiece(SoundDecoder *d, int32_t n) {
  while (d->PieceValid < n) {
    int32_t got =
        d->Source.ops->Read(d->Compressed + d->PieceValid, 1, n - d->PieceValid, d->Source.handle);
    if (got <= 0 || got > n - d->PieceValid) return -1;
    d->PieceValid += got;
  }
  return 0;
}

/* Fills the decode block with the next piece of PCM; 0 when none is left. */
static int32_t Snd_ProduceBlock(SoundDecoder *d) {
  switch (d->Kind) {
    case SOUND_KIND_PCM_WAV: {
      int32_t n = d->DataLeft < d->BlockSize ? d->DataLeft : d->BlockSize;
      if (n <= 0) {
        d->Damaged = d->CutShort;
        return 0;
      }
      int32_t got = d->Source.ops->Read(d->Block, 1, n, d->Source.handle);
      if (got <= 0 || got > n) {
        d->Damaged = 1;
        return 0;
      }
      d->DataLeft -= got;
      return got;
    }
    case SOUND_KIND_CONVERTED: {
      int32_t left = d->CompressedSize - d->Consumed;
      if (left <= 0) {
        d->Damaged = d->CutShort;
        return 0;
      }
      int32_t in = left < SND_CONVERT_CHUNK ? left : SND_CONVERT_CHUNK, used = 0, made = 0;
      if (d->Streamed && Snd_TopUpPiece(d, in) != 0) {
        d->Damaged = 1;
        return 0;
      }
      const unsigned char *piece = d->Streamed ? d->Compressed : d->Compressed + d->Consumed;
      if (SndConv_Convert(d->Converter, piece, in, d->Block, d->BlockSize, &used, &made) != 0)
        return 0;
      if (made <= 0 || made > d->BlockSize) {
        d->Consumed = d->CompressedSize; /* nothing more will come out */
        return 0;
      }
      if (used <= 0 || used > in) used = in;
      d->Consumed += used;
      if (d->Streamed) {
        memmove(d->Compressed, d->Compressed + used, (size_t)(d->PieceValid - used));
        d->PieceValid -= used;
      }
      return made;
    }
    case SOUND_KIND_VORBIS:
      /* A gap in the data (OV_HOLE) is skipped; 0 is the end, and any other
       * error ends the sound where it is. */
      for (int holes = 0; holes < SND_MAX_HOLES; holes++) {
        int section;
        long n = ov_read(d->Vorbis, (char *)d->Block, d->BlockSize, 0, 2, 1, &section);
        if (n == OV_HOLE) continue;
        if (n > 0) return (int32_t)n;
        d->Damaged = n < 0 || d->CutShort;
        return 0;
      }
      d->Damaged = 1;
      return 0;
  }
  return 0;
}

int32_t ReadDecodedSound(SoundDecoder *d, void *destination, int32_t n) {
  if (!d->Open) return -1;
  if (n <= 0 || d->EndFlag) return 0;
  unsigned char *to = (unsigned char *)destination;
  int32_t copied = 0;
  while (copied < n) {
    if (d->BlockOffset >= d->BlockValid) {
      d->BlockValid = Snd_ProduceBlock(d);
      d->BlockOffset = 0;
      if (d->BlockValid <= 0) {
        d->BlockValid = 0;
        d->EndFlag = 1;
        break;
      }
    }
    int32_t take = d->BlockValid - d->BlockOffset;
    if (take > n - copied) take = n - copied;
    memcpy(to + copied, d->Block + d->BlockOffset, (size_t)take);
    d->BlockOffset += take;
    copied += take;
  }
  d->OutputPosition += copied;
  return copied;
}

int DecodeAllToPcm(SoundDecoder *d, WaveFormat *format, unsigned char **block, int32_t *size) {
  if (!d->Open) return -1;
  int64_t expected;
  switch (d->Kind) {
    case SOUND_KIND_PCM_WAV:
      expected = d->DataSize;
      break;
    case SOUND_KIND_CONVERTED:
      expected = d->TotalSamples >= 0 ? (int64_t)d->TotalSamples * d->Output.nBlockAlign
                                      : SndConv_OutputSize(d->Converter, d->CompressedSize);
      break;
    default:
      expected = (ov_pcm_total(d->Vorbis, -1) + 44100) * d->Output.nBlockAlign;
      break;
  }
  if (expected < 0 || expected > SND_MAX_PCM) return -1;
  unsigned char *pcm = (unsigned char *)TrackedAlloc((int32_t)(expected > 0 ? expected : 1), "", 0);
  if (!pcm) return -1;
  int32_t made = ReadDecodedSound(d, pcm, (int32_t)expected);
  /* A PCM WAV always holds its whole data chunk; anything less is damage. */
  if (made < 0 || (d->Kind == SOUND_KIND_PCM_WAV && made != expected)) {
    TrackedFree(pcm);
    return -1;
  }
  *format = d->Output;
  *block = pcm;
  *size = made;
  return 0;
}

int32_t SoundDecoderFrames(const SoundDecoder *d) {
  if (!d->Open) return -1;
  switch (d->Kind) {
    case SOUND_KIND_PCM_WAV:
      return d->DataSize / d->Output.nBlockAlign;
    case SOUND_KIND_CONVERTED:
      return d->TotalSamples;
    default: {
      ogg_int64_t n = ov_pcm_total(d->Vorbis, -1);
      return n >= 0 && n <= 0x7FFFFFFF ? (int32_t)n : -1;
    }
  }
}

int RewindSoundDecoder(SoundDecoder *d, int32_t frame) {
  if (!d->Open) return -1;
  const int32_t align = d->Output.nBlockAlign;
  d->EndFlag = 0;
  d->Damaged = 0;
  d->BlockValid = d->BlockOffset = 0;
  d->OutputPosition = 0;
  int64_t skip = frame > 0 ? (int64_t)frame * align : 0; /* bytes to decode and drop */
  switch (d->Kind) {
    case SOUND_KIND_PCM_WAV:
      if (skip > d->DataSize) skip = d->DataSize;
      Snd_Seek(d, d->DataStart + (int32_t)skip, 0);
      d->DataLeft = d->DataSize - (int32_t)skip;
      d->OutputPosition = (int32_t)skip;
      skip = 0;
      break;
    case SOUND_KIND_VORBIS:
      /* The start by its byte position: a page search over a file cut at
       * its end can fail where the start is still there. */
      if ((skip == 0 ? ov_raw_seek(d->Vorbis, 0) : ov_pcm_seek(d->Vorbis, skip / align)) != 0) {
        d->EndFlag = 1;
        return -1;
      }
      d->OutputPosition = (int32_t)skip;
      skip = 0;
      break;
    default:
      /* The converter keeps what it has seen: start it afresh at the data
       * and decode up to the frame, so the samples there are the ones a
       * decoding from the start gives. */
      SndConv_Close(d->Converter);
      d->Converter = SndConv_Open(d->SourceFormat, &d->Output);
      d->Consumed = 0;
      d->PieceValid = 0;
      Snd_Seek(d, d->DataStart, 0);
      if (!d->Converter) {
        d->EndFlag = 1;
        return -1;
      }
      break;
  }
  while (skip > 0) {
    int32_t made = Snd_ProduceBlock(d);
    if (made <= 0) {
      d->EndFlag = 1;
      return -1;
    }
    d->OutputPosition += (int32_t)(skip < made ? skip : made);
    if (skip < made) {
      d->BlockValid = made;
      d->BlockOffset = (int32_t)skip;
    }
    skip -= made;
  }
  return 0;
}

void CloseSoundDecoder(SoundDecoder *d) {
  TrackedFree(d->Block);
  d->Block = nullptr;
  if (d->Kind == SOUND_KIND_CONVERTED) {
    TrackedFree(d->SourceFormat);
    TrackedFree(d->Compressed);
    SndConv_Close(d->Converter);
    d->SourceFormat = d->Compressed = nullptr;
    d->Converter = nullptr;
  }
  if (d->Kind == SOUND_KIND_VORBIS && d->Vorbis) {
    ov_clear(d->Vorbis);
    TrackedFree(d->Vorbis);
    d->Vorbis = nullptr;
  }
  d->Open = 0;
}
