/*
 * music_stream.h - one music track decoded piece by piece as it is asked
 * for: the decoder over a source that stays open, the loop, and the count
 * of sample frames handed out, which turns a play position back into a
 * position in the track. Knows no device: the music handles write what it
 * gives into their streaming buffers.
 */
#ifndef ZEMLO_SOUND_MUSIC_STREAM_H
#define ZEMLO_SOUND_MUSIC_STREAM_H

#include <stdint.h>

#include "sound_decoder.h"

struct MusicStream {
  SoundDecoder Decoder;
  int32_t Looping;
  int32_t LoopStart; /* frame the loop goes back to */
  int32_t Frames;    /* frames in the track, -1 until the first pass ended */
  int64_t FramesOut; /* frames handed out since the start */
  int32_t Ended;     /* nothing more comes: the end of a track that does not loop */
  int32_t Damaged;   /* it ended at damage (logged once) */
};

/* Opens a decoder over the source, which must stay open until the stream
 * is closed; 0, or -1 when no reader takes the data. */
int MusicStream_Open(MusicStream *s, const ByteSource *source);
/* Back to the start of the track; at its end it goes on at loopStart when
 * looping (a loop start at or past the end loops the whole track). 0/-1. */
int MusicStream_Start(MusicStream *s, int looping, int32_t loopStart);
/* The next samples into `to`, in whole frames: bytes written, fewer than
 * asked only when the stream has ended. */
int32_t MusicStream_Fill(MusicStream *s, void *to, int32_t bytes);
/* The frame of the track that the `played`-th frame handed out was. */
int32_t MusicStream_TrackFrame(const MusicStream *s, int64_t played);
void MusicStream_Close(MusicStream *s);

#endif
