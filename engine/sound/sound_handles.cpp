/*
 * sound_handles.cpp - sound handles: loading a sound file or file image into
 * PCM and into one to ten device buffers, and playing them.
 *
 * A handle with several buffers plays them in turn, so a sound started again
 * while it is still audible overlaps itself; the extra buffers duplicate the
 * first and share its memory. Everything is decoded at load time: playing is
 * a few device calls and nothing else.
 */
#include <math.h>
#include <string.h>

#include "../core/engine.h"
#include "../core/log.h"
#include "../core/memory.h"
#include "../core/sys.h"
#include "../file/byte_source.h"
#include "../file/input_file.h"
#include "../window/window.h"
#include "music.h"
#include "sound.h"
#include "sound_decoder.h"
#include "sound_device.h"

SoundState Sound = {{}, -1};

int SoundDeviceReady(void) { return SndDev_Present() && Sound.Handles.Slots != nullptr; }

static SoundRecord *Snd_Record(int32_t handle) {
  if (!SoundDeviceReady()) return nullptr;
  return (SoundRecord *)HandleTable_Get(&Sound.Handles, handle);
}


/* --- the table ------------------------------------------------------------ */

int32_t AddSoundData(int32_t) {
  if (HandleTable_IsFull(&Sound.Handles)) return WriteLog("サウンドの数が許容量を越えました\n");
  int32_t h = HandleTable_Add(&Sound.Handles, sizeof(SoundRecord), nullptr);
  if (h < 0) return WriteLog("メモリ領域の確保に失敗しました in AddSoundData");
  return h;
}

int DeleteSoundHandle(int32_t handle) {
  SoundRecord *r = Snd_Record(handle);
  if (!r) return -1;
  if (r->Buffers[0].Valid) Snd_Stop(handle);
  for (SoundBufferSlot &s : r->Buffers) {
    if (s.Valid) SndDev_ReleaseBuffer(s.Buffer);
    s.Valid = 0;
    s.Buffer = nullptr;
  }
  TrackedFree(r->PcmData);
  return HandleTable_Remove(&Sound.Handles, handle);
}

int DeleteAllSoundHandles(void) {
  if (!SoundDeviceReady()) return -1;
  HandleTable *t = &Sound.Handles;
  for (int32_t slot = t->SlotsInUse - 1; slot >= 0; slot--) {
    SoundRecord *r = (SoundRecord *)t->Slots[slot];
    if (r) DeleteSoundHandle((HANDLE_TYPE_SOUND << 27) | (r->Head.CheckNumber << 16) | slot);
  }
  Sound.FileSoundHandle = -1;
  return 0;
}

/* --- loading ---------------------------------------------------------------- */

/* Buffer 0 holds the sound, the others duplicate it; a count below 1 gives a
 * handle that cannot be played. A buffer the device will not make for this
 * sound (its format, its size) fails the load; only a device that makes no
 * buffer at all, not even a small one of the plainest format, ends the
 * program, since no sound could ever play. */
static int Snd_CreateBuffers(SoundRecord *r, const WaveFormat *format, int32_t size,
                             int32_t count) {
  r->BufferCount = 0;
  r->CurrentBuffer = 0;
  if (count < 1) return 0;
  SoundBuffer *first = SndDev_CreateBuffer(format, size);
  if (!first) {
    if (!SndDev_MakesBuffers()) ExitWithError("DirectSoundBuffer の作成に失敗しました");
    return WriteLog("この音声の形式では DirectSoundBuffer を作成できませんでした\n");
  }
  r->Buffers[0].Buffer = first;
  r->Buffers[0].Valid = 1;
  int32_t made = 1;
  for (; made < count; made++) {
    SoundBuffer *copy = SndDev_DuplicateBuffer(first);
    if (!copy) break; /* fewer voices, not an error */
    r->Buffers[made].Buffer = copy;
    r->Buffers[made].Valid = 1;
  }
  r->BufferCount = made;
  return 0;
}

int32_t CreateSoundFromImage(const void *image, int32_t size, int32_t bufferCount) {
  if (!SoundDeviceReady() || bufferCount > SOUND_MAX_BUFFERS) return -1;
  /* No bytes to decode: the memory source would read through a null
   * pointer or a negative length. */
  if (!image || size <= 0) return WriteLogFormat("音声ファイルのＰＣＭへの変換に失敗しました");
  int32_t handle = AddSoundData(-1);
  if (handle < 0) return -1;
  SoundRecord *r = (SoundRecord *)HandleTable_Get(&Sound.Handles, handle);

  MemorySource *m = OpenMemorySource(image, size);
  if (!m) {
    DeleteSoundHandle(handle);
    return -1;
  }
  ByteSource source = {GetMemoryByteSourceOps(), m};
  SoundDecoder d;
  WaveFormat format;
  unsigned char *pcm = nullptr;
  int32_t pcmSize = 0;
  int failed = 0;
  if (OpenSoundDecoder(&source, &d) != 0) {
    failed = WriteLogFormat("音声ファイルのＰＣＭへの変換に失敗しました");
  } else {
    if (DecodeAllToPcm(&d, &format, &pcm, &pcmSize) != 0)
      failed = WriteLogFormat("音声ファイルを格納するメモリ領域の確保に失敗しました");
    else if (pcmSize == 0) /* nothing to hold in a buffer */
      failed = WriteLogFormat("音声ファイルのＰＣＭへの変換に失敗しました");
    CloseSoundDecoder(&d);
  }
  CloseMemorySource(m);
  if (failed) {
    TrackedFree(pcm);
    DeleteSoundHandle(handle);
    return -1;
  }

  r->PcmFormat = format;
  r->PcmData = pcm;
  r->PcmSize = pcmSize;
  if (Snd_CreateBuffers(r, &format, pcmSize, bufferCount) != 0) {
    DeleteSoundHandle(handle);
    return -1;
  }
  for (int32_t i = 0; i < r->BufferCount; i++) {
    int fill = SndDev_FillBuffer(r->Buffers[i].Buffer, pcm, pcmSize);
    if (fill != 0) {
      WriteLog(fill == -1 ? "サウンドデータの転送に失敗しました_1"
                          : "サウンドデータの転送に失敗しました_2");
      DeleteSoundHandle(handle);
      return -1;
    }
  }
  return handle;
}

int32_t Snd_LoadFile(const char *path, int32_t bufferCount) {
  if (!SoundDeviceReady()) return -1;
  void *image = nullptr;
  int32_t size = 0;
  if (LoadWholeFile(path, &image, &size) != 0)
    return WriteLogFormat("右記の音声ファイルのロードに失敗しました_1：%s", path);
  int32_t h = CreateSoundFromImage(
      image, size, bufferCount > SOUND_MAX_BUFFERS ? SOUND_MAX_BUFFERS : bufferCount);
  TrackedFree(image);
  if (h < 0) return WriteLogFormat("右記の音声ファイルのロードに失敗しました_2：%s", path);
  return h;
}

/* --- playback ----------------------------------------------------------------- */

int32_t Snd_VolumeToHundredthsDb(int32_t volume) {
  if (volume <= 0) return -10000;
  if (volume >= 255) return 0;
  double db100 = 2000.0 * log10((double)volume / 255.0);
  return db100 < -10000.0 ? -10000 : (int32_t)lround(db100);
}

int SetSoundHandleVolume(int32_t handle, int32_t volume) {
  SoundRecord *r = Snd_Record(handle);
  if (!r || volume < 0 || volume > 255) return -1;
  const int32_t level = Snd_VolumeToHundredthsDb(volume);
  int result = 0;
  for (int32_t i = 0; i < r->BufferCount; i++)
    if (r->Buffers[i].Valid && SndDev_SetVolume(r->Buffers[i].Buffer, level) != 0) result = -1;
  return result;
}

int IsSoundHandlePlaying(int32_t handle) {
  SoundRecord *r = Snd_Record(handle);
  if (!r) return -1;
  for (int32_t i = 0; i < r->BufferCount; i++)
    if (SndDev_IsPlaying(r->Buffers[i].Buffer) == 1) return 1;
  return 0;
}

int Snd_Play(int32_t handle, int playType, int fromTop) {
  SoundRecord *r = Snd_Record(handle);
  if (!r || r->BufferCount < 1) return -1;
  int32_t cursor = 0;
  if (r->Buffers[r->CurrentBuffer].Valid)
    cursor = SndDev_GetPlayCursor(r->Buffers[r->CurrentBuffer].Buffer);
  r->CurrentBuffer = (r->CurrentBuffer + 1) % r->BufferCount;
  SoundBuffer *b = r->Buffers[r->CurrentBuffer].Buffer;
  int playing = SndDev_IsPlaying(b);
  if (playing < 0) return -1;
  if (playing) {
    if (fromTop == 0) return 0;
    SndDev_Stop(b);
  }
  SndDev_SetPosition(b, fromTop == 1 ? 0 : cursor);
  if (SndDev_Play(b, playType == PLAY_TYPE_LOOP) != 0) return -1;
  r->PlayStartTime = Sys_Milliseconds();
  if (playType == PLAY_TYPE_WAIT) {
    /* Wait for the end while the window keeps being served; a closed window
     * ends the wait at once. */
    while (Win_ProcessMessage() == 0 && IsSoundHandlePlaying(handle) == 1) Sys_Sleep(1);
  }
  return 0;
}

int Snd_Stop(int32_t handle) {
  SoundRecord *r = Snd_Record(handle);
  if (!r) return -1;
  for (int32_t i = 0; i < r->BufferCount; i++) {
    int playing = SndDev_IsPlaying(r->Buffers[i].Buffer);
    if (playing < 0) return -1;
    if (playing) SndDev_Stop(r->Buffers[i].Buffer);
  }
  return 0;
}

int Snd_PlayFile(const char *path, int playType) {
  if (!SoundDeviceReady()) return -1;
  if (Sound.FileSoundHandle != -1) DeleteSoundHandle(Sound.FileSoundHandle);
  Sound.FileSoundHandle = Snd_LoadFile(path, 1);
  if (Sound.FileSoundHandle == -1) return -1;
  Snd_Play(Sound.FileSoundHandle, playType, 1);
  return 0;
}

/* --- start and end ---------------------------------------------------------------- */

int StartSound(void) {
  if (SndDev_Present()) return -1;
  if (SndDev_Start() != 0) return -1;
  if (!Sound.Handles.Slots &&
      HandleTable_Init(&Sound.Handles, HANDLE_TYPE_SOUND, SOUND_HANDLE_SLOTS) != 0) {
    SndDev_End();
    return -1;
  }
  if (StartMusic() != 0) {
    HandleTable_Free(&Sound.Handles);
    SndDev_End();
    return -1;
  }
  WriteLog("DirectSound の初期化は正常に終了しました\n");
  DeleteAllSoundHandles();
  return 0;
}

int EndSound(void) {
  if (!SndDev_Present()) return -1;
  EndMusic();
  DeleteAllSoundHandles();
  HandleTable_Free(&Sound.Handles);
  SndDev_End();
  WriteLog("DirectSound の終了処理は正常に終了しました\n");
  return 0;
}
