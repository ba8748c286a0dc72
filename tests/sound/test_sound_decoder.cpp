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
#include "wav_bytes.h"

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

  const std::string mono16 = FmtBody(1, 1, 8000, 16);
  struct Taken {
    const char *why;
    std::string image, pcm;
  } taken[] = {
      {"a chunk of odd size before the data",
       Riff(Chunk("fmt ", mono16) + Chunk("LIST", "odd") + Chunk("data", samples)), samples},
      {"format extra bytes that fill the chunk",
       Riff(Chunk("fmt ", mono16 + U16(2) + "xy") + Chunk("data", samples)), samples},
      {"format with no extra bytes", Riff(Chunk("fmt ", mono16 + U16(0)) + Chunk("data", samples)),
       samples},
      /* A data chunk that claims more than the file holds plays what is
       * there, in whole sample frames. */
      {"data chunk past the end", Riff(Chunk("fmt ", mono16)) + "data" + U32(1000) + samples,
       samples},
      {"data chunk past the end, cut inside a frame",
       Riff(Chunk("fmt ", mono16)) + "data" + U32(1000) + samples + "\x07", samples},
      {"data chunk past the end, one frame short of its claim",
       Riff(Chunk("fmt ", mono16)) + "data" + U32(8) + samples, samples},
  };
  for (const Taken &c : taken) {
    const std::string why = c.why;
    CAPTURE(why);
    d = Decode(c.image);
    CHECK(d.result == 0);
    CHECK(d.pcm == c.pcm);
    CHECK(d.format.cbSize == 0);
  }

  std::string fmt16Misaligned = FmtFields(1, 2, 8000, 8000 * 3, 3, 16);
  fmt16Misaligned[14] = fmt16Misaligned[15] = 0; /* bits derived: 3 / 2 * 8 = 8, align 2 */
  struct Case {
    const char *why;
    std::string image;
  } refused[] = {
      {"first chunk is not the format",
       Riff(Chunk("data", samples) + Chunk("fmt ", FmtBody(1, 1, 8000, 16)))},
      /* The format's figures must agree: a frame is one whole sample for
       * every channel and the byte rate is that many frames a second. */
      {"block alignment 3 for 2 channels of 16 bits",
       Riff(Chunk("fmt ", FmtFields(1, 2, 8000, 8000 * 3, 3, 16)) + Chunk("data", samples))},
      {"block alignment 0",
       Riff(Chunk("fmt ", FmtFields(1, 1, 8000, 0, 0, 16)) + Chunk("data", samples))},
      {"byte rate not rate times block alignment",
       Riff(Chunk("fmt ", FmtFields(1, 1, 8000, 8000, 2, 16)) + Chunk("data", samples))},
      {"short format chunk whose block alignment does not fit",
       Riff(Chunk("fmt ", fmt16Misaligned) + Chunk("data", samples))},
      {"sample size 0",
       Riff(Chunk("fmt ", FmtFields(1, 1, 8000, 16000, 2, 0) + U16(0)) + Chunk("data", samples))},
      /* Extra format bytes (cbSize) past the end of the chunk: the system
       * converter would read them from beyond the block. */
      {"PCM format whose extra bytes pass the chunk",
       Riff(Chunk("fmt ", mono16 + U16(0xFFFF)) + Chunk("data", samples))},
      {"compressed format whose extra bytes pass the chunk",
       Riff(Chunk("fmt ", FmtFields(0x11, 1, 8000, 4055, 256, 4) + U16(0xFFFF) + U16(505)) +
            Chunk("data", std::string(512, '\x20')))}, /* two IMA ADPCM blocks */
      {"format extra bytes one past the chunk",
       Riff(Chunk("fmt ", mono16 + U16(3) + "xy") + Chunk("data", samples))},
      {"format chunk ends inside its extra-byte count",
       Riff(Chunk("fmt ", mono16 + std::string(1, '\0')) + Chunk("data", samples))},
      /* A chunk header cut by the end of the file is no header, whatever
       * bytes an earlier one left behind. */
      {"data chunk header cut after a chunk named like it",
       Riff(Chunk("fmt ", mono16) + Chunk("xata", "")) + "d"},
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
    const std::string why = c.why;
    CAPTURE(why);
    CHECK(Decode(c.image).result == -1);
  }
}

TEST_CASE("every truncation of a WAV is refused or decodes to the frames it holds") {
  std::string samples;
  for (int i = 0; i < 40; i++) samples += (char)('a' + i % 26);
  std::string wav = Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16)) + Chunk("data", samples));
  const size_t dataStart = wav.size() - samples.size();
  int32_t blocks = TrackedMemory.blockCount;
  for (size_t n = 0; n < wav.size(); n++) {
    CAPTURE(n);
    Decoded d = Decode(wav.substr(0, n));
    if (n < dataStart) {
      CHECK(d.result == -1); /* cut before the data chunk's header is whole */
    } else {
      CHECK(d.result == 0);
      CHECK(d.pcm == samples.substr(0, (n - dataStart) / 2 * 2));
    }
  }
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

namespace {
struct OggPage {
  size_t offset, size;
  int64_t granule;
};

/* The pages of an Ogg stream: 27-byte header, segment table, body. */
std::vector<OggPage> OggPages(const std::string &image) {
  std::vector<OggPage> pages;
  const unsigned char *b = (const unsigned char *)image.data();
  for (size_t at = 0; at + 27 <= image.size() && image.compare(at, 4, "OggS") == 0;) {
    size_t segments = b[at + 26], body = 0;
    for (size_t i = 0; i < segments; i++) body += b[at + 27 + i];
    int64_t granule;
    memcpy(&granule, b + at + 6, 8);
    pages.push_back({at, 27 + segments + body, granule});
    at += 27 + segments + body;
  }
  return pages;
}

std::string FlipBytes(std::string image, size_t from, size_t to, size_t step) {
  for (size_t i = from; i < to && i < image.size(); i += step) image[i] ^= 0x5A;
  return image;
}
}  // namespace

TEST_CASE("damaged Ogg streams end early or are refused without harm") {
  /* Five seconds of tone: an identification page, a page with the comment
   * and setup headers, then two audio pages. */
  std::string image = ReadFileBytes(MediaPath("tone5.ogg"));
  std::vector<OggPage> pages = OggPages(image);
  REQUIRE(pages.size() == 4);
  REQUIRE(pages[3].offset + pages[3].size == image.size());
  const Decoded whole = Decode(image);
  REQUIRE(whole.result == 0);
  REQUIRE(whole.pcm.size() == 5 * 22050 * 2);
  /* What the first audio page holds, as its granule position counts it. */
  const size_t firstPage = (size_t)pages[2].granule * 2;
  REQUIRE(firstPage > 0);
  REQUIRE(firstPage < whole.pcm.size());

  const OggPage &setup = pages[1], &audio1 = pages[2], &audio2 = pages[3];
  struct Case {
    const char *damage;
    std::string image;
    int result;   /* -1: refused */
    size_t sound; /* bytes of sound it gives (none: the load is refused above) */
  } cases[] = {
      {"cut in the identification header", image.substr(0, 10), -1, 0},
      {"cut in the setup header", image.substr(0, setup.offset + setup.size / 2), -1, 0},
      {"bytes flipped in the setup header", FlipBytes(image, setup.offset + 200, audio1.offset, 97),
       -1, 0},
      {"bytes flipped all through", FlipBytes(image, 200, image.size(), 97), -1, 0},
      {"cut after the headers", image.substr(0, audio1.offset), 0, 0},
      /* Without its first audio page the stream has nothing to start from. */
      {"bytes flipped in the first audio page",
       FlipBytes(image, audio1.offset + 100, audio2.offset, 97), 0, 0},
      {"cut between the audio pages", image.substr(0, audio2.offset), 0, firstPage},
      {"cut in the last audio page", image.substr(0, image.size() - 20), 0, firstPage},
      {"bytes flipped in the last audio page",
       FlipBytes(image, audio2.offset + 100, image.size(), 97), 0, firstPage},
  };
  int32_t blocks = TrackedMemory.blockCount;
  for (const Case &c : cases) {
    const std::string damage = c.damage;
    CAPTURE(damage);
    Decoded d = Decode(c.image);
    CHECK(d.result == c.result);
    /* What comes out is the sound up to the damage, nothing made up. */
    CHECK(d.pcm.size() == c.sound);
    CHECK(whole.pcm.compare(0, d.pcm.size(), d.pcm) == 0);
  }
  CHECK(TrackedMemory.blockCount == blocks);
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

TEST_CASE("the MP3 scan stops at a frame header cut by the end of the file") {
  /* One whole mono frame (128 kbit/s, 44.1 kHz: 417 bytes), then the first
   * three bytes of a second header. The missing fourth byte must not be
   * taken from the header read before it. */
  const unsigned char header[4] = {0xFF, 0xFB, 0x90, 0xC4};
  std::string image((const char *)header, 4);
  image += std::string(417 - 4, '\0');
  image += std::string((const char *)header, 3);
  MemorySource *m = OpenMemorySource(image.data(), (int32_t)image.size());
  ByteSource source = {GetMemoryByteSourceOps(), m};
  Mp3Stream s;
  REQUIRE(Mp3_ScanStream(&source, &s) == 0);
  CHECK(s.audioStart == 0);
  CHECK(s.totalSamples == 1152);
  CHECK(s.audioSize == 417);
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
