/*
 * fuzz_music.cpp - reaches the music stream's piecewise readers over a
 * memory source: the streamed decoder's readers (PCM WAV, compressed WAV
 * and MP3 read a piece at a time through the converter, Ogg Vorbis through
 * ov_read), the Ogg tail check, rewinding to a loop start, and the seam.
 *
 * The input is a 4-byte loop start (little-endian, taken modulo the
 * track's length) and a sound file. The native build has no system
 * converter, so this target links a stand-in (SndConv_* wrapped at link
 * time, see CMakeLists.txt) that turns every compressed byte into one PCM
 * frame, consumes its input in uneven steps and carries a running state
 * from step to step, as a real decoder carries its bit reservoir: a rewind
 * that did not start it afresh would show.
 *
 * What it checks: a fill gives whole frames and all that was asked for
 * unless the stream ended; and, for every kind but Ogg Vorbis (whose seeks
 * over a damaged stream are the library's affair), the looped output is
 * the track followed by the track from the loop start, frame for frame.
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "file/byte_source.h"
#include "sound/music_stream.h"
#include "sound/sound_convert.h"

/* --- the stand-in converter ------------------------------------------------ */

struct SoundConverter {
  uint32_t state;
  int channels;
};

extern "C" {
int __wrap__Z18SndConv_SuggestPcmPKvP10WaveFormat(const void *sourceFormat, WaveFormat *pcm) {
  WaveFormat f;
  memcpy(&f, sourceFormat, sizeof(f));
  if (f.nChannels < 1 || f.nChannels > 2 || f.nSamplesPerSec < 1000 || f.nSamplesPerSec > 96000)
    return -1;
  memset(pcm, 0, sizeof(*pcm));
  pcm->wFormatTag = WAVE_FORMAT_TAG_PCM;
  pcm->nChannels = f.nChannels;
  pcm->nSamplesPerSec = f.nSamplesPerSec;
  pcm->wBitsPerSample = 16;
  pcm->nBlockAlign = (uint16_t)(2 * f.nChannels);
  pcm->nAvgBytesPerSec = pcm->nBlockAlign * pcm->nSamplesPerSec;
  return 0;
}
SoundConverter *__wrap__Z12SndConv_OpenPKvPK10WaveFormat(const void *, const WaveFormat *pcm) {
  SoundConverter *c = (SoundConverter *)malloc(sizeof(SoundConverter));
  c->state = 0x9E3779B9u;
  c->channels = pcm->nChannels;
  return c;
}
int32_t __wrap__Z18SndConv_OutputSizeP14SoundConverteri(SoundConverter *, int32_t bytes) {
  return bytes * 4;
}
int __wrap__Z15SndConv_ConvertP14SoundConverterPKhiPhiPiS4_(
    SoundConverter *c, const unsigned char *source, int32_t sourceBytes, unsigned char *destination,
    int32_t destinationBytes, int32_t *sourceUsed, int32_t *destinationUsed) {
  const int32_t frame = 2 * c->channels;
  int32_t n = 1 + (int32_t)((c->state >> 7) % 700); /* uneven steps */
  if (n > sourceBytes) n = sourceBytes;
  if (n > destinationBytes / frame) n = destinationBytes / frame;
  for (int32_t i = 0; i < n; i++) {
    c->state = c->state * 1664525u + 1013904223u + source[i];
    for (int32_t b = 0; b < frame; b++)
      destination[i * frame + b] = (unsigned char)(c->state >> (8 + b));
  }
  *sourceUsed = n;
  *destinationUsed = n * frame;
  return 0;
}
void __wrap__Z13SndConv_CloseP14SoundConverter(SoundConverter *c) { free(c); }
}

/* --- the target -------------------------------------------------------------- */

enum { FUZZ_MAX_TRACK = 1 << 18 }; /* bytes of PCM followed through a loop */

/* Fills in uneven pieces; aborts when a fill breaks its promise. */
static std::string Fuzz_Read(MusicStream *s, size_t bytes) {
  static const int32_t pieces[] = {4096, 333, 17, 8192, 1000};
  const int32_t align = s->Decoder.Output.nBlockAlign;
  std::string out;
  std::vector<char> buf(8192);
  for (int i = 0; out.size() < bytes; i++) {
    int32_t want = pieces[i % 5];
    if ((size_t)want > bytes - out.size()) want = (int32_t)(bytes - out.size());
    int32_t got = MusicStream_Fill(s, buf.data(), want);
    if (got < 0 || got > want || got % align != 0) abort();
    if (got < want - want % align && !s->Ended) abort(); /* short only at the end */
    out.append(buf.data(), (size_t)got);
    if (got == 0 && want >= align) break;
  }
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4 || size > (1u << 20)) return 0;
  uint32_t loopStart;
  memcpy(&loopStart, data, 4);
  MemorySource *m = OpenMemorySource(data + 4, (int32_t)(size - 4));
  ByteSource source = {GetMemoryByteSourceOps(), m};
  MusicStream s;
  if (MusicStream_Open(&s, &source) == 0) {
    const int32_t align = s.Decoder.Output.nBlockAlign;
    if (align <= 0) abort();
    if (MusicStream_Start(&s, 0, 0) == 0) {
      std::string once = Fuzz_Read(&s, FUZZ_MAX_TRACK + 1);
      size_t frames = once.size() / align;
      if (frames > 0 && once.size() <= FUZZ_MAX_TRACK) {
        int32_t from = (int32_t)(loopStart % frames);
        if (MusicStream_Start(&s, 1, from) == 0) {
          std::string tail = once.substr((size_t)from * align);
          std::string looped = Fuzz_Read(&s, once.size() + 2 * tail.size());
          if (s.Decoder.Kind != SOUND_KIND_VORBIS && !s.Damaged && looped != once + tail + tail)
            abort(); /* the seam joins the end to the loop start */
          const int32_t at = MusicStream_TrackFrame(&s, (int64_t)frames + 3);
          if (!s.Damaged && (at < 0 || at >= (int32_t)frames)) abort();
        }
      }
    }
    MusicStream_Close(&s);
  }
  CloseMemorySource(m);
  return 0;
}
