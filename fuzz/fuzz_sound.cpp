/*
 * fuzz_sound.cpp - reaches the sound module's decoders over a memory
 * source: format detection in OpenSoundDecoder and every reader it tries
 * (WAV, MP3, Ogg Vorbis through libvorbisfile), and DecodeAllToPcm. The
 * output format of every decoder that opens must be PCM whose figures
 * agree. Built twice, with WAV and with Ogg Vorbis seeds (fuzz_sound_wav,
 * fuzz_sound_ogg), so each reader gets a corpus of its own.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "core/memory.h"
#include "file/byte_source.h"
#include "sound/sound_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  MemorySource *m = OpenMemorySource(data, (int32_t)size);
  ByteSource source = {GetMemoryByteSourceOps(), m};
  SoundDecoder d;
  if (OpenSoundDecoder(&source, &d) == 0) {
    const WaveFormat &f = d.Output;
    if (f.wFormatTag != WAVE_FORMAT_TAG_PCM || f.nChannels == 0 || f.cbSize != 0 ||
        f.nBlockAlign != f.nChannels * ((f.wBitsPerSample + 7) / 8) ||
        (uint64_t)f.nAvgBytesPerSec != (uint64_t)f.nSamplesPerSec * f.nBlockAlign)
      abort(); /* the output is PCM whose figures agree */
    WaveFormat format;
    unsigned char *pcm = nullptr;
    int32_t bytes = 0;
    if (DecodeAllToPcm(&d, &format, &pcm, &bytes) == 0) TrackedFree(pcm);
    CloseSoundDecoder(&d);
  }
  CloseMemorySource(m);
  return 0;
}
