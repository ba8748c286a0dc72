/*
 * sound_convert_win32.cpp - format conversion through the audio
 * compression manager (msacm32).
 */
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include "sound_convert.h"

// Wraps one ACM conversion stream in a heap block. A caller gets a PCM format from
// SndConv_SuggestPcm, passes it to SndConv_Open and feeds blocks through SndConv_Convert, moving
// on by the source bytes reported as used. The stream keeps state between blocks, so starting over
// takes a close and a new open.
struct SoundConverter {
  HACMSTREAM stream;
};

int32_t SndConv_MaxFormatSize(void) {
  DWORD size = 0;
  if (acmMetrics(NULL, ACM_METRIC_MAX_SIZE_FORMAT, &size) != 0 || size == 0) return 30;
  return (int32_t)size;
}

int SndConv_SuggestPcm(const void *sourceFormat, WaveFormat *pcm) {
  WAVEFORMATEX out;
  ZeroMemory(&out, sizeof(out));
  out.wFormatTag = WAVE_FORMAT_PCM;
  // The flag fixes the format tag alone; channels, rate and sample size, left zero above, are the
  // converter's to choose.
  if (acmFormatSuggest(NULL, (LPWAVEFORMATEX)sourceFormat, &out, sizeof(out),
                       ACM_FORMATSUGGESTF_WFORMATTAG) != 0)
    return -1;
  CopyMemory(pcm, &out, sizeof(*pcm));
  return 0;
}

SoundConverter *SndConv_Open(const void *sourceFormat, const WaveFormat *pcm) {
  HACMSTREAM s = NULL;
  if (acmStreamOpen(&s, NULL, (LPWAVEFORMATEX)sourceFormat, (LPWAVEFORMATEX)pcm, NULL, 0, 0,
                    ACM_STREAMOPENF_NONREALTIME) != 0)
    return nullptr;
  SoundConverter *c = (SoundConverter *)HeapAlloc(GetProcessHeap(), 0, sizeof(SoundConverter));
  if (!c) {
    // No SoundConverter owns the stream yet, so it has to be closed here.
    acmStreamClose(s, 0);
    return nullptr;
  }
  c->stream = s;
  return c;
}

int32_t SndConv_OutputSize(SoundConverter *c, int32_t sourceBytes) {
  DWORD out = 0;
  if (acmStreamSize(c->stream, (DWORD)sourceBytes, &out, ACM_STREAMSIZEF_SOURCE) != 0) return -1;
  return (int32_t)out;
}

int SndConv_Convert(SoundConverter *c, const unsigned char *source, int32_t sourceBytes,
                    unsigned char *destination, int32_t destinationBytes, int32_t *sourceUsed,
                    int32_t *destinationUsed) {
  ACMSTREAMHEADER h;
  ZeroMemory(&h, sizeof(h));
  h.cbStruct = sizeof(h);
  h.pbSrc = (LPBYTE)source;
  h.cbSrcLength = (DWORD)sourceBytes;
  h.pbDst = destination;
  h.cbDstLength = (DWORD)destinationBytes;
  if (acmStreamPrepareHeader(c->stream, &h, 0) != 0) return -1;
  // BLOCKALIGN converts whole source blocks only; a partial one at the end is not counted in
  // sourceUsed.
  MMRESULT r = acmStreamConvert(c->stream, &h, ACM_STREAMCONVERTF_BLOCKALIGN);
  *sourceUsed = (int32_t)h.cbSrcLengthUsed;
  *destinationUsed = (int32_t)h.cbDstLengthUsed;
  acmStreamUnprepareHeader(c->stream, &h, 0);
  return r == 0 ? 0 : -1;
}

void SndConv_Close(SoundConverter *c) {
  // Null arrives when a rewind could not reopen the converter and the decoder is closed
  // afterwards.
  if (!c) return;
  acmStreamClose(c->stream, 0);
  HeapFree(GetProcessHeap(), 0, c);
}
