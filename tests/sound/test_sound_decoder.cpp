#include <doctest/doctest.h>

#include <math.h>
#include <string.h>
#include <vorbis/vorbisfile.h>

#include <string>
#include <vector>

#include "core/memory.h"
#include "sound/mp3_frames.h"
#include "sound/sound_decoder.h"
#include "test_support.h"

namespace {

struct Decoded {
  int result = -1;
  WaveFormat format = {};
  std::string pcm;
};

/* Decodes a file image completely through a memory source. */
Decoded Decode(const std::string &image) {
  Decoded out;
  MemorySource *m = OpenMemorySource(image.data(), (int32_t)image.size());
  ByteSource source = {GetMemoryByteSourceOps(), m};
  SoundDecoder d;
  if (OpenSoundDecoder(&source, &d) == 0) {
    unsigned char *block = nullptr;
    int32_t size = 0;
    out.result = DecodeAllToPcm(&d, &out.format, &block, &size);
    if (out.result == 0) out.pcm.assign((const char *)block, (size_t)size);
    TrackedFree(block);
    CloseSoundDecoder(&d);
  }
  CloseMemorySource(m);
  return out;
}

std::string U32(uint32_t v) { return std::string((const char *)&v, 4); }
std::string U16(uint16_t v) { return std::string((const char *)&v, 2); }

std::string Chunk(const char *id, const std::string &body) {
  std::string c = std::string(id, 4) + U32((uint32_t)body.size()) + body;
  if (body.size() & 1) c += '\0';
  return c;
}

std::string FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  uint16_t align = (uint16_t)(channels * bits / 8);
  return U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
}

std::string Riff(const std::string &chunks) {
  return "RIFF" + U32((uint32_t)chunks.size() + 4) + "WAVE" + chunks;
}

/* Periods per second of the first channel of 16-bit PCM, measured between
 * the first and the last upward swing from below -1000 to above +1000, so
 * that quiet lead-in and padding (an encoder's delay) do not count. */
double ToneFrequency(const std::string &pcm, const WaveFormat &f) {
  size_t frames = pcm.size() / f.nBlockAlign, first = 0, last = 0;
  int crossings = 0, low = 0;
  for (size_t i = 0; i < frames; i++) {
    int16_t s;
    memcpy(&s, pcm.data() + i * f.nBlockAlign, 2);
    if (s < -1000) low = 1;
    if (s > 1000 && low) {
      if (crossings++ == 0) first = i;
      last = i;
      low = 0;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * (double)f.nSamplesPerSec / (double)(last - first);
}

}  // namespace

TEST_CASE("a PCM WAV decodes to exactly its samples") {
  Decoded d = Decode(ReadFileBytes(MediaPath("tone.wav")));
  REQUIRE(d.result == 0);
  CHECK(d.format.wFormatTag == 1);
  CHECK(d.format.nChannels == 1);
  CHECK(d.format.nSamplesPerSec == 22050);
  CHECK(d.format.wBitsPerSample == 16);
  CHECK(d.pcm == ReadFileBytes(MediaPath("tone.raw")));
}

TEST_CASE("WAV layouts: short format chunk, chunks before the data, and refusals") {
  const std::string samples = "\x01\x02\x03\x04\x05\x06";
  std::string fmt16 = FmtBody(1, 2, 8000, 8); /* block align 2, bits to be derived */
  fmt16[14] = fmt16[15] = 0;                  /* wBitsPerSample left out */

  Decoded d = Decode(Riff(Chunk("fmt ", fmt16) + Chunk("data", samples)));
  REQUIRE(d.result == 0);
  CHECK(d.format.wBitsPerSample == 8);
  CHECK(d.format.cbSize == 0);
  CHECK(d.pcm == samples);

  d = Decode(
      Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16)) + Chunk("LIST", "odd") + Chunk("data", samples)));
  CHECK(d.result == 0);
  CHECK(d.pcm == samples);

  struct Case {
    const char *why;
    std::string image;
  } refused[] = {
      {"first chunk is not the format",
       Riff(Chunk("data", samples) + Chunk("fmt ", FmtBody(1, 1, 8000, 16)))},
      {"data chunk past the end",
       Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16))) + "data" + U32(1000) + samples},
      {"chunk size past the end",
       Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16))) + "junk" + U32(0x7FFFFFF0)},
      {"no data chunk", Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16)))},
      {"zero channels", Riff(Chunk("fmt ", FmtBody(1, 0, 8000, 16)) + Chunk("data", samples))},
      {"zero rate", Riff(Chunk("fmt ", FmtBody(1, 1, 0, 16)) + Chunk("data", samples))},
      {"format chunk too short", Riff(Chunk("fmt ", "\x01\x00\x01\x00")) + Chunk("data", samples)},
      {"not a sound at all", std::string(300, 'x')},
      {"empty", std::string()},
  };
  for (const Case &c : refused) {
    CAPTURE(c.why);
    CHECK(Decode(c.image).result == -1);
  }
}

TEST_CASE("every truncation of a WAV is refused or decoded, never read past") {
  std::string wav =
      Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16)) + Chunk("data", std::string(40, 'a')));
  int32_t blocks = TrackedMemory.blockCount;
  for (size_t n = 0; n < wav.size(); n++) CHECK(Decode(wav.substr(0, n)).result == -1);
  CHECK(TrackedMemory.blockCount == blocks);
}

TEST_CASE("Ogg Vorbis decodes to what the library itself produces") {
  std::string image = ReadFileBytes(MediaPath("tone.ogg"));
  Decoded d = Decode(image);
  REQUIRE(d.result == 0);
  CHECK(d.format.nChannels == 1);
  CHECK(d.format.nSamplesPerSec == 22050);
  CHECK(d.format.nBlockAlign == 2);

  /* The reference: a bare ov_read loop over the same file. */
  std::string path = MediaPath("tone.ogg");
  OggVorbis_File vf;
  REQUIRE(ov_fopen(path.c_str(), &vf) == 0);
  std::string reference;
  char buf[4096];
  int section;
  long n;
  while ((n = ov_read(&vf, buf, sizeof(buf), 0, 2, 1, &section)) > 0)
    reference.append(buf, (size_t)n);
  ov_clear(&vf);
  CHECK(d.pcm == reference);
  CHECK(d.pcm.size() == 22050 * 2);
  CHECK(ToneFrequency(d.pcm, d.format) == doctest::Approx(440).epsilon(0.02));
}

TEST_CASE("damaged Ogg streams end early or are refused without harm") {
  std::string image = ReadFileBytes(MediaPath("tone.ogg"));
  for (size_t cut : {(size_t)10, (size_t)60, image.size() / 3, image.size() - 20}) {
    Decoded d = Decode(image.substr(0, cut));
    if (d.result == 0) CHECK(d.pcm.size() <= 22050 * 2 + 44100 * 2);
  }
  std::string flipped = image;
  for (size_t i = 200; i < flipped.size(); i += 97) flipped[i] ^= 0x5A;
  Decoded d = Decode(flipped);
  if (d.result == 0) CHECK(d.pcm.size() <= 22050 * 2 + 44100 * 2);
}

TEST_CASE("the MP3 scan keeps to the frames between the ID3 tags") {
  std::string image = ReadFileBytes(MediaPath("tone.mp3"));
  REQUIRE(image.size() > 200);
  MemorySource *m = OpenMemorySource(image.data(), (int32_t)image.size());
  ByteSource source = {GetMemoryByteSourceOps(), m};
  Mp3Stream s;
  REQUIRE(Mp3_ScanStream(&source, &s) == 0);
  /* The ID3v2 size is stored 7 bits a byte after the 10-byte header. */
  const unsigned char *b = (const unsigned char *)image.data();
  int32_t tag2 = 10 + (b[6] << 21 | b[7] << 14 | b[8] << 7 | b[9]);
  CHECK(s.audioStart >= tag2);
  CHECK((unsigned char)image[(size_t)s.audioStart] == 0xFF);
  CHECK(s.audioStart + s.audioSize <= (int32_t)image.size() - 128);
  CHECK(image.compare(image.size() - 128, 3, "TAG") == 0);
  CHECK(s.first.sampleRate == 44100);
  CHECK(s.first.channels == 2);
  CHECK(s.first.layer == 3);
  CHECK(s.totalSamples % 1152 == 0);
  CHECK(s.totalSamples >= 44100);
  CloseMemorySource(m);
}

#ifdef _WIN32
TEST_CASE("compressed WAV and MP3 decode through the system converter") {
  const char *files[] = {"tone-ima.wav", "tone-ms.wav", "tone.mp3"};
  for (std::string name : files) {
    CAPTURE(name);
    Decoded d = Decode(ReadFileBytes(MediaPath(name.c_str())));
    REQUIRE(d.result == 0);
    CHECK(d.format.wFormatTag == 1);
    CAPTURE(d.format.nChannels);
    CAPTURE(d.format.nSamplesPerSec);
    CAPTURE(d.format.wBitsPerSample);
    double seconds = (double)d.pcm.size() / d.format.nAvgBytesPerSec;
    CHECK(seconds == doctest::Approx(1.0).epsilon(0.1));
    CHECK(ToneFrequency(d.pcm, d.format) == doctest::Approx(440).epsilon(0.03));
  }
}
#endif
