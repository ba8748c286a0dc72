/*
 * bench_music.cpp - how soon music can start: from the call to the first
 * second of PCM ready for the device, streamed (a streamed decoder over the
 * file image, the first one-second buffer filled) against the whole-decode
 * path of LoadSoundFile (the decoder and DecodeAllToPcm over the same
 * image). The device's own latency comes after both and is the same for
 * both, so it is left out.
 */
#include <stdio.h>

#include <string>
#include <vector>

#include "bench_common.h"
#include "core/memory.h"
#include "file/byte_source.h"
#include "sound/music_stream.h"
#include "sound/sound_decoder.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_music FILE.ogg\n");
    return 1;
  }
  std::string image;
  if (!BenchReadFile(argv[1], &image)) return 1;

  std::vector<unsigned char> first;
  int failed = 0;
  double streamed = BestSeconds(5, [&] {
    MemorySource *m = OpenMemorySource(image.data(), (int32_t)image.size());
    ByteSource source = {GetMemoryByteSourceOps(), m};
    MusicStream s;
    if (MusicStream_Open(&s, &source) == 0 && MusicStream_Start(&s, 1, 0) == 0) {
      first.resize(s.Decoder.Output.nAvgBytesPerSec);
      if (MusicStream_Fill(&s, first.data(), (int32_t)first.size()) != (int32_t)first.size())
        failed = 1;
      MusicStream_Close(&s);
    } else {
      failed = 1;
    }
    CloseMemorySource(m);
  });
  std::vector<unsigned char> wholeFirst;
  double whole = BestSeconds(5, [&] {
    MemorySource *m = OpenMemorySource(image.data(), (int32_t)image.size());
    ByteSource source = {GetMemoryByteSourceOps(), m};
    SoundDecoder d;
    if (OpenSoundDecoder(&source, &d) == 0) {
      WaveFormat format;
      unsigned char *pcm = nullptr;
      int32_t size = 0;
      if (DecodeAllToPcm(&d, &format, &pcm, &size) == 0 && size >= (int32_t)first.size())
        wholeFirst.assign(pcm, pcm + first.size());
      TrackedFree(pcm);
      CloseSoundDecoder(&d);
    }
    CloseMemorySource(m);
  });
  if (failed || first.empty() || wholeFirst != first) {
    fprintf(stderr, "bench_music: the streamed start differs from the whole decoding\n");
    return 1;
  }
  PrintComparison("music_start_30s", streamed, "whole-decode", whole);
  return 0;
}
