/*
 * bench_sound.cpp - loading an Ogg Vorbis file through the engine's sound
 * decoder (memory byte source, decoder, whole-sound PCM block) next to a
 * bare ov_read loop over the same bytes in memory.
 */
#include <stdio.h>
#include <string.h>
#include <vorbis/vorbisfile.h>

#include <string>
#include <vector>

#include "bench_common.h"
#include "core/memory.h"
#include "file/byte_source.h"
#include "sound/sound_decoder.h"

namespace {

// Read cursor over the file image for the vorbisfile callbacks below. It borrows the string, so
// the string must outlive the decoder.
struct MemoryFile {
  const std::string *data;
  size_t position;
};

// Follows fread: the request is cut to the bytes left, so asking for 4096 items of size 1 with 300
// left copies 300 and returns 300. At the end it returns 0, which vorbisfile takes as end of file.
size_t Mem_Read(void *to, size_t size, size_t count, void *p) {
  MemoryFile *m = (MemoryFile *)p;
  size_t n = size * count, left = m->data->size() - m->position;
  if (n > left) n = left;
  memcpy(to, m->data->data() + m->position, n);
  m->position += n;
  return n / size;
}
// Returning 0 marks the stream as seekable, which ov_pcm_total needs to know the length before
// decoding.
int Mem_Seek(void *p, ogg_int64_t offset, int origin) {
  MemoryFile *m = (MemoryFile *)p;
  ogg_int64_t base = origin == SEEK_CUR   ? (ogg_int64_t)m->position
                     : origin == SEEK_END ? (ogg_int64_t)m->data->size()
                                          : 0;
  m->position = (size_t)(base + offset);
  return 0;
}
long Mem_Tell(void *p) { return (long)((MemoryFile *)p)->position; }

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_sound FILE.ogg\n");
    return 1;
  }
  std::string image;
  if (!BenchReadFile(argv[1], &image)) return 1;

  size_t oursBytes = 0, theirBytes = 0;
  double ours = BestSeconds(5, [&] {
    MemorySource *m = OpenMemorySource(image.data(), (int32_t)image.size());
    ByteSource source = {GetMemoryByteSourceOps(), m};
    SoundDecoder d;
    if (OpenSoundDecoder(&source, &d) == 0) {
      WaveFormat format;
      unsigned char *pcm = nullptr;
      int32_t size = 0;
      if (DecodeAllToPcm(&d, &format, &pcm, &size) == 0) oursBytes = (size_t)size;
      TrackedFree(pcm);
      CloseSoundDecoder(&d);
    }
    CloseMemorySource(m);
  });
  double theirs = BestSeconds(5, [&] {
    MemoryFile mf = {&image, 0};
    OggVorbis_File vf;
    // The close callback is null because the image belongs to main and is used again by the next
    // run.
    ov_callbacks cb = {Mem_Read, Mem_Seek, nullptr, Mem_Tell};
    if (ov_open_callbacks(&mf, &vf, nullptr, 0, cb) != 0) return;
    // ov_pcm_total counts samples per channel, hence 2 bytes times the channels: 1000 stereo
    // samples need 4000 bytes.
    std::vector<char> pcm((size_t)(ov_pcm_total(&vf, -1) * 2 * ov_info(&vf, -1)->channels));
    size_t at = 0;
    int section;
    long got;
    // One ov_read may return less than asked, so the loop runs until the buffer is full, the
    // stream ends (0) or an error comes back (negative).
    while (at < pcm.size() &&
           (got = ov_read(&vf, pcm.data() + at, (int)std::min<size_t>(4096, pcm.size() - at), 0, 2,
                          1, &section)) > 0)
      at += (size_t)got;
    theirBytes = at;
    ov_clear(&vf);
  });
  // The times compare only if both sides produced equally many bytes; the contents are not
  // compared.
  if (oursBytes != theirBytes) {
    fprintf(stderr, "bench_sound: decoded %zu bytes, the library %zu\n", oursBytes, theirBytes);
    return 1;
  }
  PrintComparison("ogg_load_30s", ours, "ov_read-loop", theirs);
  return 0;
}
