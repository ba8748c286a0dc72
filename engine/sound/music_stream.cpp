/*
 * music_stream.cpp - a track decoded piece by piece, joined end to loop
 * start without a gap.
 *
 * The seam is made here, in the samples themselves: when the decoder runs
 * out inside a fill, it is moved back to the loop start and the same fill
 * goes on, so the frame after the track's last one is the loop start's
 * frame, in the same piece of the same buffer. A track that ends at damage
 * instead of at its end does not loop: it plays what was read and stops,
 * with one log line.
 */
#include "music_stream.h"

#include <string.h>

#include "../core/log.h"

int MusicStream_Open(MusicStream *s, const ByteSource *source) {
  memset(s, 0, sizeof(*s));
  s->Frames = -1;
  return OpenStreamedSoundDecoder(source, &s->Decoder);
}

int MusicStream_Start(MusicStream *s, int looping, int32_t loopStart) {
  s->Looping = looping != 0;
  s->LoopStart = loopStart > 0 ? loopStart : 0;
  s->FramesOut = 0;
  s->Ended = 0;
  s->Damaged = 0;
  if (RewindSoundDecoder(&s->Decoder, 0) != 0) {
    s->Ended = 1;
    return -1;
  }
  return 0;
}

/* The decoder ran out: ends the stream or moves it back to the loop start.
 * 1 when more samples can come. */
static int Music_Seam(MusicStream *s) {
  SoundDecoder *d = &s->Decoder;
  if (s->Frames < 0) s->Frames = d->OutputPosition / d->Output.nBlockAlign;
  if (d->Damaged) {
    s->Damaged = 1;
    s->Ended = 1;
    WriteLog("音楽ファイルのデータが途中で壊れているため再生を終了します\n");
    return 0;
  }
  if (!s->Looping || s->Frames == 0) {
    s->Ended = 1;
    return 0;
  }
  int32_t start = s->LoopStart < s->Frames ? s->LoopStart : 0;
  if (RewindSoundDecoder(d, start) != 0) {
    s->Damaged = 1;
    s->Ended = 1;
    WriteLog("音楽ファイルのループ位置に戻れないため再生を終了します\n");
    return 0;
  }
  return 1;
}

int32_t MusicStream_Fill(MusicStream *s, void *to, int32_t bytes) {
  SoundDecoder *d = &s->Decoder;
  const int32_t align = d->Output.nBlockAlign;
  bytes -= bytes % align;
  int32_t got = 0;
  /* Two seams in a row without a sample between them: a loop that gives
   * nothing, which must not spin. */
  int emptySeams = 0;
  while (got < bytes && !s->Ended) {
    int32_t n = ReadDecodedSound(d, (unsigned char *)to + got, bytes - got);
    if (n > 0) {
      got += n;
      emptySeams = 0;
      continue;
    }
    if (n < 0 || ++emptySeams > 1 || !Music_Seam(s)) s->Ended = 1;
  }
  got -= got % align;
  s->FramesOut += got / align;
  return got;
}

int32_t MusicStream_TrackFrame(const MusicStream *s, int64_t played) {
  if (played <= 0) return 0;
  if (s->Frames < 0 || played < s->Frames) return (int32_t)played;
  if (!s->Looping || s->Damaged) return s->Frames;
  int32_t start = s->LoopStart < s->Frames ? s->LoopStart : 0;
  return start + (int32_t)((played - s->Frames) % (s->Frames - start));
}

void MusicStream_Close(MusicStream *s) { CloseSoundDecoder(&s->Decoder); }
