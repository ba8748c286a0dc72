/*
 * music.h - music handles: tracks played from their file (or a file image
 * the caller keeps) through a small streaming buffer, decoded a piece at a
 * time as the device plays, once or looped from a loop start.
 */
#ifndef ZEMLO_SOUND_MUSIC_H
#define ZEMLO_SOUND_MUSIC_H

#include <stdint.h>

#include "../core/handle_table.h"
#include "../file/byte_source.h"
#include "music_stream.h"

enum {
  MUSIC_HANDLE_SLOTS = 256,
  MUSIC_BUFFER_PIECES = 4, /* the streaming buffer holds this many pieces */
  MUSIC_PIECES_PER_SECOND = 4,
  MUSIC_STAGE_BYTES = 8192 /* decoded before the buffer is locked for it */
};

struct SoundBuffer;

struct MusicRecord {
  HandleRecordHead Head;
  MusicStream Stream;
  uint32_t File;        /* the input file the track is read from, or 0 */
  MemorySource *Memory; /* or a view of the caller's image */
  SoundBuffer *Buffer;
  int32_t BufferBytes, Align;
  int32_t Playing, Paused;
  int32_t Volume;     /* 0-255 */
  int32_t LastCursor; /* the play cursor at the last look */
  int32_t WriteOffset;
  int64_t PlayedBytes, WrittenBytes;
  int64_t EndBytes;  /* written bytes at the end of the track, -1 before it */
  int32_t Underruns; /* times the cursor overtook the writing */
  unsigned char Stage[MUSIC_STAGE_BYTES];
};

struct MusicState {
  HandleTable Handles;
};

extern MusicState Music;

/* Table start and end, with sound start and end. */
int StartMusic(void);
void EndMusic(void);

/* Music handle, or -1 (with a log line). */
int32_t LoadMusicFromFile(const char *path);
/* The image must stay as it is until the handle is deleted. */
int32_t LoadMusicFromImage(const void *image, int32_t size);
/* playType PLAY_TYPE_BACKGROUND or PLAY_TYPE_LOOP, from the top; 0 or -1. */
int PlayMusicHandle(int32_t handle, int32_t playType, int32_t loopStart);
int StopMusicHandle(int32_t handle);
int PauseMusicHandle(int32_t handle);
int ResumeMusicHandle(int32_t handle);
int SetMusicHandleVolume(int32_t handle, int32_t volume);
/* The frame of the track now heard, or -1. */
int32_t GetMusicHandlePosition(int32_t handle);
/* 1 while it plays (not paused), 0, or -1 for an invalid handle. */
int IsMusicHandlePlaying(int32_t handle);
int DeleteMusicHandle(int32_t handle);
int DeleteAllMusicHandles(void);
/* Tops up every playing stream behind its play cursor; the pump's periodic
 * work. */
void ServiceMusic(void);
/* Puts ServiceMusic into the window's periodic work. */
void InstallSoundHooks(void);
/* The record of a valid handle, or null. */
MusicRecord *Music_Record(int32_t handle);

#endif
