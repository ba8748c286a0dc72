/*
 * music.cpp - music handles and their streaming buffers.
 *
 * A music handle keeps its file open and its decoder alive, and plays from
 * one device buffer of MUSIC_BUFFER_PIECES quarter seconds that loops for
 * as long as the music plays. Playing fills the whole buffer; after that
 * the pump's periodic work (ServiceMusic, run under the API lock by the
 * message thread every 17 ms and by every ProcessMessage of the game)
 * reads how far the play cursor has gone and writes the next samples over
 * what was played, at least an eighth of the buffer at a time. The loop's
 * seam is made by the stream (music_stream.cpp) inside such a write, so the
 * device never sees a gap. When the stream ends, silence follows it in the
 * buffer and the music stops once the cursor has played the last sample.
 *
 * The refill runs under the engine's one lock rather than on a thread of
 * its own: the decoder reads through the file layer, which has no lock of
 * its own (two streams from one archive share its file-access thread), and
 * a second of buffer covers the lock being held by a frame's work.
 */
#include "music.h"

#include <string.h>

#include "../core/log.h"
#include "../file/input_file.h"
#include "../window/window.h"
#include "sound.h"
#include "sound_device.h"

MusicState Music;

static int Music_Ready(void) { return SoundDeviceReady() && Music.Handles.Slots != nullptr; }

MusicRecord *Music_Record(int32_t handle) {
  if (!Music_Ready()) return nullptr;
  return (MusicRecord *)HandleTable_Get(&Music.Handles, handle);
}

/* --- the streaming buffer ------------------------------------------------------ */

/* Writes the next `bytes` of the track (silence after its end) at the
 * write offset; 0, or -1 when the buffer cannot be locked. Each piece is
 * decoded before the buffer is locked for it: the device's mixer waits for
 * a locked buffer, and must not wait for the decoder. */
static int Music_Write(MusicRecord *r, int32_t bytes) {
  const int32_t stage = MUSIC_STAGE_BYTES - MUSIC_STAGE_BYTES % r->Align;
  while (bytes > 0) {
    const int32_t n = bytes < stage ? bytes : stage;
    int32_t got = r->Stream.Ended ? 0 : MusicStream_Fill(&r->Stream, r->Stage, n);
    if (got < n) {
      memset(r->Stage + got, 0, (size_t)(n - got));
      if (r->EndBytes < 0 && r->Stream.Ended) r->EndBytes = r->WrittenBytes + got;
    }
    void *region[2];
    int32_t size[2];
    if (SndDev_Lock(r->Buffer, r->WriteOffset, n, &region[0], &size[0], &region[1], &size[1]) != 0)
      return -1;
    memcpy(region[0], r->Stage, (size_t)size[0]);
    if (region[1]) memcpy(region[1], r->Stage + size[0], (size_t)size[1]);
    SndDev_Unlock(r->Buffer, region[0], size[0], region[1], size[1]);
    r->WrittenBytes += n;
    r->WriteOffset = (r->WriteOffset + n) % r->BufferBytes;
    bytes -= n;
  }
  return 0;
}

/* Counts what the cursor played since the last look, stops a music that
 * has played its last sample, and writes over what was played. */
static void Music_TopUp(MusicRecord *r) {
  if (!r->Playing || r->Paused) return;
  int32_t cursor = SndDev_GetPlayCursor(r->Buffer);
  int32_t moved = cursor - r->LastCursor;
  if (moved < 0) moved += r->BufferBytes;
  r->LastCursor = cursor;
  r->PlayedBytes += moved;
  if (r->PlayedBytes > r->WrittenBytes) {
    /* The cursor went past the writing (the lock was held too long): go on
     * from where it is. */
    r->Underruns++;
    r->PlayedBytes = r->WrittenBytes;
    r->WriteOffset = cursor - cursor % r->Align;
  }
  if (r->EndBytes >= 0 && r->PlayedBytes >= r->EndBytes) {
    SndDev_Stop(r->Buffer);
    r->Playing = 0;
    return;
  }
  int32_t room = r->BufferBytes - (int32_t)(r->WrittenBytes - r->PlayedBytes);
  room -= room % r->Align;
  if (room < r->BufferBytes / 8) return;
  if (Music_Write(r, room) != 0) {
    SndDev_Stop(r->Buffer);
    r->Playing = 0;
    WriteLog("音楽のバッファに書き込めないため再生を終了します\n");
  }
}

void ServiceMusic(void) {
  if (!Music_Ready()) return;
  HandleTable *t = &Music.Handles;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++)
    if (t->Slots[slot]) Music_TopUp((MusicRecord *)t->Slots[slot]);
}

void InstallSoundHooks(void) { WindowHooks.PeriodicWork = ServiceMusic; }

/* --- the table ------------------------------------------------------------------ */

int StartMusic(void) {
  if (Music.Handles.Slots) return 0;
  return HandleTable_Init(&Music.Handles, HANDLE_TYPE_MUSIC, MUSIC_HANDLE_SLOTS);
}

void EndMusic(void) {
  if (!Music.Handles.Slots) return;
  DeleteAllMusicHandles();
  HandleTable_Free(&Music.Handles);
}

/* Makes the handle over an open source, which it then owns: the file or
 * memory view is closed on failure too. */
static int32_t Music_Create(const ByteSource *source, uint32_t file, MemorySource *memory) {
  int32_t h = -1;
  MusicRecord *r = nullptr;
  if (HandleTable_IsFull(&Music.Handles)) {
    WriteLog("音楽の数が許容量を越えました\n");
  } else if ((h = HandleTable_Add(&Music.Handles, sizeof(MusicRecord), (void **)&r)) < 0) {
    WriteLog("メモリ領域の確保に失敗しました in Music_Create\n");
  } else if (MusicStream_Open(&r->Stream, source) != 0) {
    WriteLog("音楽ファイルの形式を読み取れませんでした\n");
    HandleTable_Remove(&Music.Handles, h);
    h = -1;
  } else {
    const WaveFormat *f = &r->Stream.Decoder.Output;
    r->Align = f->nBlockAlign;
    r->BufferBytes =
        MUSIC_BUFFER_PIECES * (int32_t)(f->nSamplesPerSec / MUSIC_PIECES_PER_SECOND) * r->Align;
    r->Buffer = r->BufferBytes > 0 ? SndDev_CreateStreamBuffer(f, r->BufferBytes) : nullptr;
    if (!r->Buffer) {
      WriteLog("この音楽の形式では DirectSoundBuffer を作成できませんでした\n");
      MusicStream_Close(&r->Stream);
      HandleTable_Remove(&Music.Handles, h);
      h = -1;
    }
  }
  if (h < 0) {
    if (file) CloseInputFile(file);
    if (memory) CloseMemorySource(memory);
    return -1;
  }
  r->File = file;
  r->Memory = memory;
  r->Volume = 255;
  r->EndBytes = -1;
  return h;
}

int32_t LoadMusicFromFile(const char *path) {
  if (!Music_Ready()) return -1;
  uint32_t file = OpenInputFile(path, 0, 0);
  if (!file) return WriteLogFormat("右記の音楽ファイルのオープンに失敗しました：%s", path);
  ByteSource source = {GetFileByteSourceOps(), InputFileByteSourceHandle(file)};
  int32_t h = Music_Create(&source, file, nullptr);
  if (h < 0) return WriteLogFormat("右記の音楽ファイルのロードに失敗しました：%s", path);
  return h;
}

int32_t LoadMusicFromImage(const void *image, int32_t size) {
  if (!Music_Ready() || !image || size <= 0) return -1;
  MemorySource *m = OpenMemorySource(image, size);
  if (!m) return WriteLog("メモリ領域の確保に失敗しました in LoadMusicFromImage\n");
  ByteSource source = {GetMemoryByteSourceOps(), m};
  return Music_Create(&source, 0, m);
}

int DeleteMusicHandle(int32_t handle) {
  MusicRecord *r = Music_Record(handle);
  if (!r) return -1;
  SndDev_Stop(r->Buffer);
  SndDev_ReleaseBuffer(r->Buffer);
  MusicStream_Close(&r->Stream);
  if (r->File) CloseInputFile(r->File);
  if (r->Memory) CloseMemorySource(r->Memory);
  return HandleTable_Remove(&Music.Handles, handle);
}

int DeleteAllMusicHandles(void) {
  if (!Music.Handles.Slots) return -1;
  HandleTable *t = &Music.Handles;
  for (int32_t slot = t->SlotsInUse - 1; slot >= 0; slot--) {
    int32_t h = HandleTable_Handle(t, slot);
    if (h >= 0) DeleteMusicHandle(h);
  }
  return 0;
}

/* --- playing ---------------------------------------------------------------------- */

int PlayMusicHandle(int32_t handle, int32_t playType, int32_t loopStart) {
  MusicRecord *r = Music_Record(handle);
  if (!r || loopStart < 0 || (playType != PLAY_TYPE_BACKGROUND && playType != PLAY_TYPE_LOOP))
    return -1;
  SndDev_Stop(r->Buffer);
  r->Playing = r->Paused = 0;
  if (MusicStream_Start(&r->Stream, playType == PLAY_TYPE_LOOP, loopStart) != 0)
    return WriteLog("音楽ファイルの先頭に戻れないため再生できません\n");
  r->LastCursor = r->WriteOffset = 0;
  r->PlayedBytes = r->WrittenBytes = 0;
  r->EndBytes = -1;
  if (SndDev_SetPosition(r->Buffer, 0) != 0 || Music_Write(r, r->BufferBytes) != 0 ||
      SndDev_Play(r->Buffer, 1) != 0)
    return -1;
  r->Playing = 1;
  return 0;
}

int StopMusicHandle(int32_t handle) {
  MusicRecord *r = Music_Record(handle);
  if (!r) return -1;
  SndDev_Stop(r->Buffer);
  r->Playing = r->Paused = 0;
  return 0;
}

int PauseMusicHandle(int32_t handle) {
  MusicRecord *r = Music_Record(handle);
  if (!r) return -1;
  if (!r->Playing || r->Paused) return 0;
  Music_TopUp(r); /* counts what was played up to here */
  if (!r->Playing) return 0;
  if (SndDev_Stop(r->Buffer) != 0) return -1;
  r->Paused = 1;
  return 0;
}

int ResumeMusicHandle(int32_t handle) {
  MusicRecord *r = Music_Record(handle);
  if (!r) return -1;
  if (!r->Playing || !r->Paused) return 0;
  if (SndDev_Play(r->Buffer, 1) != 0) return -1;
  r->Paused = 0;
  return 0;
}

int SetMusicHandleVolume(int32_t handle, int32_t volume) {
  MusicRecord *r = Music_Record(handle);
  if (!r || volume < 0 || volume > 255) return -1;
  if (SndDev_SetVolume(r->Buffer, Snd_VolumeToHundredthsDb(volume)) != 0) return -1;
  r->Volume = volume;
  return 0;
}

int32_t GetMusicHandlePosition(int32_t handle) {
  MusicRecord *r = Music_Record(handle);
  if (!r) return -1;
  Music_TopUp(r);
  int64_t played = r->PlayedBytes;
  if (r->EndBytes >= 0 && played > r->EndBytes) played = r->EndBytes;
  return MusicStream_TrackFrame(&r->Stream, played / r->Align);
}

int IsMusicHandlePlaying(int32_t handle) {
  MusicRecord *r = Music_Record(handle);
  if (!r) return -1;
  Music_TopUp(r);
  return r->Playing && !r->Paused ? 1 : 0;
}
