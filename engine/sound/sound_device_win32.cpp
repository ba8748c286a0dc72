/*
 * sound_device_win32.cpp - the DirectSound device: start-up with its log
 * lines and capability report, a looping buffer of silence that keeps the
 * output running between sounds, and the static buffers sounds play from.
 */
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <dsound.h>

#include "../core/log.h"
#include "sound_device.h"

// Keeps one DirectSound device, its primary buffer and a loop of silence in the static Dev, and
// hands out secondary buffers as opaque SoundBuffer pointers, which AsBuffer casts back to
// IDirectSoundBuffer. SndDev_Start has to succeed before a buffer is created or duplicated, since
// those calls go through Dev.Device. Static buffers are filled from the start by
// SndDev_FillBuffer; stream buffers are rewritten in pieces between SndDev_Lock and SndDev_Unlock.
// SndDev_End releases only what Dev holds, so buffers handed out are the caller's to release.
enum { SILENT_BUFFER_BYTES = 400 };

// A null field means that piece does not exist. Static storage starts them null, and failed
// creation and release set them back to null, which SndDev_Present and SndDev_End rely on.
struct SoundDeviceState {
  IDirectSound *Device;
  IDirectSoundBuffer *Primary;
  IDirectSoundBuffer *Silent;
};
static SoundDeviceState Dev;

static IDirectSoundBuffer *AsBuffer(SoundBuffer *b) { return (IDirectSoundBuffer *)b; }

// Shared by SndDev_End and the failure paths of SndDev_Start; clearing the pointer makes
// SndDev_Present answer 0.
static void SndDev_Release(void) {
  if (Dev.Device) Dev.Device->Release();
  Dev.Device = NULL;
}

/* 16-bit stereo at 44.1 kHz: the silent buffer's format, one every
 * device plays. */
static void SndDev_StandardFormat(WAVEFORMATEX *f) {
  ZeroMemory(f, sizeof(*f));
  f->wFormatTag = WAVE_FORMAT_PCM;
  f->nChannels = 2;
  f->nSamplesPerSec = 44100;
  f->wBitsPerSample = 16;
  // Two channels of 2 bytes make a 4-byte frame, and 44100 frames a second make 176400 bytes.
  f->nBlockAlign = 4;
  f->nAvgBytesPerSec = 176400;
}

/* A secondary buffer of `bytes` in the format with the capability flags;
 * null when the device refuses it. */
static IDirectSoundBuffer *SndDev_MakeBuffer(const WAVEFORMATEX *format, int32_t bytes,
                                             DWORD flags) {
  // The descriptor takes a non-const format pointer, so it gets a local copy and the caller's
  // format stays untouched.
  WAVEFORMATEX f;
  CopyMemory(&f, format, sizeof(f));
  DSBUFFERDESC d;
  ZeroMemory(&d, sizeof(d));
  d.dwSize = sizeof(d);
  d.dwFlags = flags;
  d.dwBufferBytes = (DWORD)bytes;
  d.lpwfxFormat = &f;
  IDirectSoundBuffer *b = NULL;
  return SUCCEEDED(Dev.Device->CreateSoundBuffer(&d, &b, NULL)) ? b : NULL;
}

/* Fills a locked buffer with zeros and starts it looping. */
static void SndDev_StartSilence(void) {
  WAVEFORMATEX f;
  SndDev_StandardFormat(&f);
  // 400 bytes are 100 frames of 4 bytes, about 2.3 ms of silence per turn. GLOBALFOCUS keeps it
  // running while another application has the focus.
  Dev.Silent = SndDev_MakeBuffer(&f, SILENT_BUFFER_BYTES, DSBCAPS_GLOBALFOCUS | DSBCAPS_STATIC);
  if (!Dev.Silent) {
    WriteLog("無音バッファの作成に失敗しました");
    return;
  }
  void *p1, *p2;
  DWORD n1, n2;
  if (FAILED(Dev.Silent->Lock(0, SILENT_BUFFER_BYTES, &p1, &n1, &p2, &n2, 0))) {
    WriteLog("無音バッファのロックに失敗しました");
    Dev.Silent->Release();
    Dev.Silent = NULL;
    return;
  }
  // A new buffer's contents are not defined, and zero is silence for 16-bit samples.
  ZeroMemory(p1, n1);
  if (p2) ZeroMemory(p2, n2);
  Dev.Silent->Unlock(p1, n1, p2, n2);
  Dev.Silent->Play(0, 0, DSBPLAY_LOOPING);
}

static BOOL CALLBACK SndDev_LogDevice(LPGUID, LPCSTR description, LPCSTR module, LPVOID) {
  WriteLogFormat("モジュール名:%15s  ドライバ記述:%s ", module ? module : "",
                 description ? description : "");
  // TRUE asks for the next device; FALSE would end the enumeration.
  return TRUE;
}

static const char *OkNo(DWORD flags, DWORD bit) { return (flags & bit) ? "OK" : "NO"; }

static void SndDev_LogCapabilities(void) {
  IndentLog();
  DSCAPS caps;
  ZeroMemory(&caps, sizeof(caps));
  caps.dwSize = sizeof(caps);
  Dev.Device->GetCaps(&caps);
  WriteLog("DirectSound デバイスを列挙します\n");
  IndentLog();
  // Finding the enumerator at run time means that a missing DLL or export costs log lines, not the
  // start of the device.
  HMODULE dll = LoadLibraryA("DSOUND.DLL");
  typedef HRESULT(WINAPI * EnumerateFn)(LPDSENUMCALLBACKA, LPVOID);
  EnumerateFn enumerate = NULL;
  if (!dll) {
    WriteLog("DSOUND.DLL のロードに失敗しました\n");
  } else {
    enumerate = (EnumerateFn)(void *)GetProcAddress(dll, "DirectSoundEnumerateA");
    if (!enumerate) {
      FreeLibrary(dll);
      dll = NULL;
      WriteLog("DirectSound デバイスの列挙用関数のポインタ取得に失敗しました\n");
    }
  }
  // Both indent levels are open here, so this early way out has to close both; the capability
  // lines are then left out too.
  if (!enumerate) {
    UnindentLog();
    UnindentLog();
    return;
  }
  enumerate(SndDev_LogDevice, NULL);
  UnindentLog();
  // Rates are divided by 1000 and memory by 1024: 44100 prints as 44.10KHz, 65536 bytes as
  // 64.00KB.
  WriteLogFormat("最大サンプリングレート:%.2fKHz 最小サンプリングレート:%.2fKHz ",
                 caps.dwMaxSecondarySampleRate / 1000.0, caps.dwMinSecondarySampleRate / 1000.0);
  WriteLogFormat("総サウンドメモリ領域:%.2fKB 空きサウンドメモリ領域:%.2fKB \n",
                 caps.dwTotalHwMemBytes / 1024.0, caps.dwFreeHwMemBytes / 1024.0);
  WriteLog("利用可能サンプリング精度\n");
  WriteLogFormat(" プライマリ １６bit = %s  ８bit = %s ", OkNo(caps.dwFlags, DSCAPS_PRIMARY16BIT),
                 OkNo(caps.dwFlags, DSCAPS_PRIMARY8BIT));
  WriteLogFormat(" セカンダリ １６bit = %s  ８bit = %s \n",
                 OkNo(caps.dwFlags, DSCAPS_SECONDARY16BIT),
                 OkNo(caps.dwFlags, DSCAPS_SECONDARY8BIT));
  WriteLog("利用可能チャンネル\n");
  WriteLogFormat(" プライマリ MONO = %s  STEREO = %s ", OkNo(caps.dwFlags, DSCAPS_PRIMARYMONO),
                 OkNo(caps.dwFlags, DSCAPS_PRIMARYSTEREO));
  WriteLogFormat(" セカンダリ MONO = %s  STEREO = %s \n", OkNo(caps.dwFlags, DSCAPS_SECONDARYMONO),
                 OkNo(caps.dwFlags, DSCAPS_SECONDARYSTEREO));
  UnindentLog();
  // The enumerator's code lives in this module, so it is let go only after the call through it.
  FreeLibrary(dll);
}

// A failure up to the creation of the primary buffer drops the device and hands WriteLog's result
// back as the error code. Later steps only log their failures, and the start still counts as good.
int SndDev_Start(void) {
  WriteLog("DirectSound の初期化を行います\n");
  WriteLog("DirectSound インターフェースの取得を行います....  ");
  // COM must already be initialised on the calling thread, or this fails.
  if (FAILED(CoCreateInstance(CLSID_DirectSound, NULL,
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                              IID_IDirectSound, (void **)&Dev.Device))) {
    Dev.Device = NULL;
    return WriteLog("DirectSoundインターフェースの作成に失敗しました\n");
  }
  WriteLog("成功\n");
  WriteLog("引き続きインターフェースの初期化処理...  ");
  // An object made through CoCreateInstance must be initialised before its other methods work;
  // NULL picks the default device.
  if (FAILED(Dev.Device->Initialize(NULL))) {
    SndDev_Release();
    return WriteLog("初期化に失敗しました\n");
  }
  WriteLog("成功\n");
  // The SetFormat call on the primary buffer below needs at least the priority level.
  if (FAILED(Dev.Device->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY))) {
    SndDev_Release();
    return WriteLog("DirectSoundの協調レベルの設定に失敗しました\n");
  }
  DSBUFFERDESC d;
  ZeroMemory(&d, sizeof(d));
  d.dwSize = sizeof(d);
  // Size and format stay zero, as DirectSound demands for a primary buffer; the format is set
  // separately below.
  d.dwFlags = DSBCAPS_PRIMARYBUFFER;
  if (FAILED(Dev.Device->CreateSoundBuffer(&d, &Dev.Primary, NULL))) {
    Dev.Primary = NULL;
    SndDev_Release();
    return WriteLog("DirectSoundのプライマリサウンドバッファの作成に失敗しました\n");
  }

  DSCAPS caps;
  ZeroMemory(&caps, sizeof(caps));
  caps.dwSize = sizeof(caps);
  Dev.Device->GetCaps(&caps);
  WAVEFORMATEX f;
  ZeroMemory(&f, sizeof(f));
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = (caps.dwFlags & DSCAPS_PRIMARYSTEREO) ? 2 : 1;
  f.wBitsPerSample = (caps.dwFlags & DSCAPS_PRIMARY16BIT) ? 16 : 8;
  // The rate is capped at 44100: a device that reaches 48000 gets 44100, one that ends at 22050
  // gets 22050, which in 16-bit stereo makes 88200 bytes a second.
  f.nSamplesPerSec = caps.dwMaxSecondarySampleRate >= 44100 ? 44100 : caps.dwMaxSecondarySampleRate;
  f.nBlockAlign = (WORD)(f.wBitsPerSample / 8 * f.nChannels);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  if (FAILED(Dev.Primary->SetFormat(&f)))
    WriteLog("DirectSoundのプライマリサウンドバッファのフォーマット設定に失敗しました\n");

  SndDev_StartSilence();
  SndDev_LogCapabilities();
  return 0;
}

// The buffers go before the device that made them. The null checks let this run after a failed
// start or a second time.
void SndDev_End(void) {
  if (Dev.Primary) {
    Dev.Primary->Stop();
    Dev.Primary->Release();
    Dev.Primary = NULL;
  }
  if (Dev.Silent) {
    Dev.Silent->Stop();
    Dev.Silent->Release();
    Dev.Silent = NULL;
  }
  SndDev_Release();
}

int SndDev_Present(void) { return Dev.Device != NULL; }

SoundBuffer *SndDev_CreateBuffer(const WaveFormat *format, int32_t bytes) {
  const WAVEFORMATEX *f = (const WAVEFORMATEX *)format;
  IDirectSoundBuffer *b =
      SndDev_MakeBuffer(f, bytes,
                        DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                            DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS);
  // The second try gives up frequency control and global focus but keeps CTRLVOLUME, without which
  // SndDev_SetVolume would fail on the buffer.
  if (!b) b = SndDev_MakeBuffer(f, bytes, DSBCAPS_STATIC | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME);
  return (SoundBuffer *)b;
}

int SndDev_MakesBuffers(void) {
  WAVEFORMATEX f;
  SndDev_StandardFormat(&f);
  // These are the flags of SndDev_CreateBuffer's second try, so the answer reflects the least that
  // a static sound needs.
  IDirectSoundBuffer *b = SndDev_MakeBuffer(&f, SILENT_BUFFER_BYTES,
                                            DSBCAPS_STATIC | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME);
  if (!b) return 0;
  b->Release();
  return 1;
}

SoundBuffer *SndDev_DuplicateBuffer(SoundBuffer *original) {
  IDirectSoundBuffer *b = NULL;
  // The copy has its own play position and volume but shares the samples, so filling either one
  // changes what both play.
  if (FAILED(Dev.Device->DuplicateSoundBuffer(AsBuffer(original), &b))) return NULL;
  return (SoundBuffer *)b;
}

int SndDev_FillBuffer(SoundBuffer *buffer, const void *pcm, int32_t bytes) {
  IDirectSoundBuffer *b = AsBuffer(buffer);
  void *p1, *p2;
  DWORD n1, n2;
  // Asking for more bytes than the buffer holds makes Lock fail, and nothing is copied.
  if (FAILED(b->Lock(0, (DWORD)bytes, &p1, &n1, &p2, &n2, 0))) return -1;
  CopyMemory(p1, pcm, n1);
  // A second region continues where the first ended: with 1000 bytes split into 600 and 400, it
  // starts at pcm + 600.
  if (p2) CopyMemory(p2, (const char *)pcm + n1, n2);
  if (FAILED(b->Unlock(p1, n1, p2, n2))) return -2;
  return 0;
}

void SndDev_ReleaseBuffer(SoundBuffer *b) { AsBuffer(b)->Release(); }

int SndDev_IsPlaying(SoundBuffer *b) {
  DWORD status = 0;
  if (FAILED(AsBuffer(b)->GetStatus(&status))) return -1;
  return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

int SndDev_Play(SoundBuffer *b, int looping) {
  // Play goes on from the current position, and Stop leaves that position alone, so a replay from
  // the start needs SndDev_SetPosition(b, 0) first.
  return FAILED(AsBuffer(b)->Play(0, 0, looping ? DSBPLAY_LOOPING : 0)) ? -1 : 0;
}

int SndDev_Stop(SoundBuffer *b) { return FAILED(AsBuffer(b)->Stop()) ? -1 : 0; }

int32_t SndDev_GetPlayCursor(SoundBuffer *b) {
  DWORD play = 0, write = 0;
  if (FAILED(AsBuffer(b)->GetCurrentPosition(&play, &write))) return 0;
  // This is a byte offset into the buffer, not a frame number.
  return (int32_t)play;
}

int SndDev_SetPosition(SoundBuffer *b, int32_t position) {
  return FAILED(AsBuffer(b)->SetCurrentPosition((DWORD)position)) ? -1 : 0;
}

int SndDev_SetVolume(SoundBuffer *b, int32_t hundredthsDb) {
  return FAILED(AsBuffer(b)->SetVolume((LONG)hundredthsDb)) ? -1 : 0;
}

SoundBuffer *SndDev_CreateStreamBuffer(const WaveFormat *format, int32_t bytes) {
  /* GETCURRENTPOSITION2: the play cursor as the mixer reads it, which is
   * what tells how far the writing may go. */
  return (SoundBuffer *)SndDev_MakeBuffer(
      (const WAVEFORMATEX *)format, bytes,
      DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS);
}

// In a 16384-byte buffer, 8192 bytes from offset 12288 come back as 4096 at the end and 4096 at
// the start. On failure both pointers are null and the sizes are left unwritten.
int SndDev_Lock(SoundBuffer *b, int32_t offset, int32_t bytes, void **first, int32_t *firstBytes,
                void **second, int32_t *secondBytes) {
  DWORD n1 = 0, n2 = 0;
  *first = *second = NULL;
  if (FAILED(AsBuffer(b)->Lock((DWORD)offset, (DWORD)bytes, first, &n1, second, &n2, 0))) return -1;
  *firstBytes = (int32_t)n1;
  *secondBytes = *second ? (int32_t)n2 : 0;
  return 0;
}

int SndDev_Unlock(SoundBuffer *b, void *first, int32_t firstBytes, void *second,
                  int32_t secondBytes) {
  // DirectSound takes the sizes as the bytes really written, so a region filled in part is passed
  // with its smaller count.
  return FAILED(AsBuffer(b)->Unlock(first, (DWORD)firstBytes, second, (DWORD)secondBytes)) ? -1 : 0;
}
