/*
 * The music stream without a device: what it hands out, piece by piece,
 * against the same file decoded whole; the seam of a loop; what it holds
 * while a long track plays; and how a damaged file ends it.
 */
#include <doctest/doctest.h>

#include <string.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "core/memory.h"
#include "file/input_file.h"
#include "sound/music_stream.h"
#include "sound/sound_decoder.h"
#include "test_support.h"
#include "wav_bytes.h"

/* Every heap byte, the Ogg library's own included: natively, where the
 * tests run under AddressSanitizer (or glibc's figures without it). */
#ifndef _WIN32
#ifdef __SANITIZE_ADDRESS__
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#define MUSIC_HEAP_BYTES() __sanitizer_get_current_allocated_bytes()
#else
#include <malloc.h>
#define MUSIC_HEAP_BYTES() mallinfo2().uordblks
#endif
#endif

namespace {

/* The whole file through the decoder that sounds use. */
std::string DecodeWhole(const std::string &image, WaveFormat *format) {
  MemorySource *m = OpenMemorySource(image.data(), (int32_t)image.size());
  ByteSource source = {GetMemoryByteSourceOps(), m};
  SoundDecoder d;
  std::string pcm;
  if (OpenSoundDecoder(&source, &d) == 0) {
    unsigned char *block = nullptr;
    int32_t size = 0;
    if (DecodeAllToPcm(&d, format, &block, &size) == 0) pcm.assign((const char *)block, size);
    TrackedFree(block);
    CloseSoundDecoder(&d);
  }
  CloseMemorySource(m);
  return pcm;
}

/* A stream over a memory image, read in pieces of uneven sizes. */
struct StreamOver {
  MemorySource *memory;
  MusicStream stream;
  int opened;
  explicit StreamOver(const std::string &image) {
    memory = OpenMemorySource(image.data(), (int32_t)image.size());
    ByteSource source = {GetMemoryByteSourceOps(), memory};
    opened = MusicStream_Open(&stream, &source) == 0;
  }
  ~StreamOver() {
    if (opened) MusicStream_Close(&stream);
    CloseMemorySource(memory);
  }
  std::string Read(size_t bytes) {
    static const int32_t pieces[] = {4096, 1000, 17 * 4, 44100, 7};
    std::string out;
    std::vector<char> buf(44100);
    for (int i = 0; out.size() < bytes; i++) {
      int32_t want = pieces[i % 5];
      if ((size_t)want > bytes - out.size()) want = (int32_t)(bytes - out.size());
      int32_t got = MusicStream_Fill(&stream, buf.data(), want);
      out.append(buf.data(), (size_t)got);
      if (got == 0 || got < want - want % stream.Decoder.Output.nBlockAlign) break;
    }
    return out;
  }
};

size_t Count(const std::string &text, const char *what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

size_t FirstDifference(const std::string &a, const std::string &b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; i++)
    if (a[i] != b[i]) return i;
  return a.size() == b.size() ? std::string::npos : n;
}

/* A 16-bit PCM WAV; `extra` bytes of a frame more follow the whole ones. */
std::string Wav16(int channels, int frames, int extra = 0) {
  std::string pcm;
  for (int i = 0; i < frames * channels; i++) pcm += U16((uint16_t)(i * 37 + (i >> 3)));
  pcm += std::string((size_t)extra, '\x55');
  return Riff(Chunk("fmt ", FmtBody(1, (uint16_t)channels, 22050, 16)) + Chunk("data", pcm));
}

}  // namespace

TEST_CASE("a stream hands out the whole decoding, and its loop joins end to loop start") {
  struct Case {
    const char *name;
    std::string image;
    int32_t loopStart;
  };
  std::vector<Case> cases = {
      {"PCM WAV, loop from the start", Wav16(2, 20000), 0},
      {"PCM WAV, loop from an odd frame", Wav16(1, 30001), 12345},
      {"Ogg Vorbis, loop from the start", ReadFileBytes(MediaPath("tone.ogg")), 0},
      {"Ogg Vorbis, loop inside a page", ReadFileBytes(MediaPath("tone5.ogg")), 70001},
      {"Ogg Vorbis, loop start at the body", ReadFileBytes(MediaPath("loop.ogg")), 44100},
      {"loop start past the end loops the whole", Wav16(1, 5000), 9000},
      /* The odd byte is no sample: the seam must not carry it along. */
      {"PCM WAV data with half a frame more", Wav16(1, 3001, 1), 10},
      {"stereo PCM WAV data with three bytes more", Wav16(2, 3001, 3), 1001},
  };
#ifdef _WIN32
  /* The system converter, read a piece at a time and started afresh at
   * each seam. */
  cases.push_back({"MP3 through the converter", ReadFileBytes(MediaPath("tone.mp3")), 30001});
  cases.push_back(
      {"IMA ADPCM WAV through the converter", ReadFileBytes(MediaPath("tone-ima.wav")), 7000});
#endif
  int32_t blocks = TrackedMemory.blockCount;
  for (const Case &c : cases) {
    CAPTURE(std::string(c.name));
    WaveFormat f;
    const std::string decoded = DecodeWhole(c.image, &f);
    REQUIRE(!decoded.empty());
    /* A stream hands out whole frames only. */
    const size_t align = f.nBlockAlign, frames = decoded.size() / align;
    const std::string whole = decoded.substr(0, frames * align);
    const size_t from = (size_t)c.loopStart < frames ? (size_t)c.loopStart * align : 0;

    /* Once through: exactly the whole decoding, then nothing more. */
    {
      StreamOver s(c.image);
      REQUIRE(s.opened);
      REQUIRE(MusicStream_Start(&s.stream, 0, c.loopStart) == 0);
      std::string once = s.Read(whole.size() + 4096);
      CHECK(FirstDifference(once, whole) == std::string::npos);
      CHECK(s.stream.Ended == 1);
      CHECK(s.stream.Damaged == 0);
    }
    /* Looped: the track, then the loop three times and a half, every frame
     * at the seam the one after it in the decoding. */
    StreamOver s(c.image);
    REQUIRE(s.opened);
    REQUIRE(MusicStream_Start(&s.stream, 1, c.loopStart) == 0);
    std::string expected = whole;
    for (int i = 0; i < 3; i++) expected += whole.substr(from);
    expected += whole.substr(from, (whole.size() - from) / align / 2 * align);
    std::string looped = s.Read(expected.size());
    CHECK(looped.size() == expected.size());
    CHECK(FirstDifference(looped, expected) == std::string::npos);
    CHECK(s.stream.Ended == 0);
    /* Frames handed out map back to frames of the track. */
    const int64_t loopFrames = (int64_t)(frames - from / align);
    CHECK(MusicStream_TrackFrame(&s.stream, 5) == 5);
    CHECK(MusicStream_TrackFrame(&s.stream, (int64_t)frames) == (int32_t)(from / align));
    CHECK(MusicStream_TrackFrame(&s.stream, (int64_t)frames + 2 * loopFrames + 7) ==
          (int32_t)(from / align) + 7);
    /* Starting again goes back to the top. */
    REQUIRE(MusicStream_Start(&s.stream, 0, 0) == 0);
    CHECK(s.Read(4096) == whole.substr(0, 4096));
  }
  CHECK(TrackedMemory.blockCount == blocks);
}

#ifdef MUSIC_HEAP_BYTES
TEST_CASE("a stream holds the same small memory for ten seconds and for ten minutes") {
  struct Track {
    const char *name;
    int64_t seconds;
    size_t heldBytes = 0, trackedBytes = 0;
  } tracks[] = {{"tone5.ogg", 5}, {"long.ogg", 600}};
  for (Track &t : tracks) {
    CAPTURE(std::string(t.name));
    File_ClearTables();
    uint32_t file = OpenInputFile(MediaPath(t.name).c_str(), 0, 0);
    REQUIRE(file != 0);
    ByteSource source = {GetFileByteSourceOps(), InputFileByteSourceHandle(file)};
    const size_t heapBefore = MUSIC_HEAP_BYTES();
    const int32_t trackedBefore = TrackedMemory.totalSize;
    MusicStream s;
    REQUIRE(MusicStream_Open(&s, &source) == 0);
    REQUIRE(MusicStream_Start(&s, 0, 0) == 0);
    /* Played through to the end, a quarter of a second at a time, noting
     * the most that was ever held. */
    const uint32_t frames = s.Decoder.Output.nSamplesPerSec / 4;
    std::vector<char> quarter(frames * s.Decoder.Output.nBlockAlign);
    int64_t bytes = 0;
    for (;;) {
      int32_t got = MusicStream_Fill(&s, quarter.data(), (int32_t)quarter.size());
      bytes += got;
      size_t held = MUSIC_HEAP_BYTES() - heapBefore;
      if (held > t.heldBytes) t.heldBytes = held;
      size_t tracked = (size_t)(TrackedMemory.totalSize - trackedBefore);
      if (tracked > t.trackedBytes) t.trackedBytes = tracked;
      if (got < (int32_t)quarter.size()) break;
    }
    CHECK(bytes == t.seconds * s.Decoder.Output.nAvgBytesPerSec);
    CHECK(s.Damaged == 0);
    MusicStream_Close(&s);
    CloseInputFile(file);
    MESSAGE(std::string(t.name) << ": " << t.heldBytes << " bytes held at most (" << t.trackedBytes
                                << " of them tracked)");
    CHECK(t.heldBytes < 1000000);
  }
  /* What is held does not follow the length. */
  CHECK(tracks[1].heldBytes < tracks[0].heldBytes + 65536);
}
#endif

TEST_CASE("a damaged or cut file ends its stream with a log line, and a loop stops there") {
  std::string log = StartTestLog("music-damage");
  const std::string ogg = ReadFileBytes(MediaPath("tone5.ogg"));
  const std::string music = ReadFileBytes(MediaPath("loop.ogg"));
  const std::string wav = Wav16(1, 8000);
  struct Case {
    const char *name;
    std::string image;
    int damaged;
  } cases[] = {
      {"whole Ogg", ogg, 0},
      {"Ogg cut inside its last page", ogg.substr(0, ogg.size() - 20), 1},
      {"Ogg with bytes behind its last page", ogg + std::string(100, 'x'), 1},
      /* Its one audio page is cut: nothing to play at all. */
      {"Ogg cut at two thirds", music.substr(0, music.size() * 2 / 3), 1},
      {"whole WAV", wav, 0},
      {"WAV cut inside its data", wav.substr(0, wav.size() - 1001), 1},
  };
  for (const Case &c : cases) {
    CAPTURE(std::string(c.name));
    WaveFormat f;
    const std::string whole = DecodeWhole(c.image, &f);
    size_t linesBefore = Count(ReadFileBytes(log), "壊れている");
    StreamOver s(c.image);
    REQUIRE(s.opened);
    REQUIRE(MusicStream_Start(&s.stream, 1, 0) == 0);
    std::string out = s.Read(whole.size() * 3 + 4096);
    if (c.damaged) {
      /* What could be read plays; then the stream ends instead of looping. */
      CHECK(out == whole);
      CHECK(s.stream.Ended == 1);
      CHECK(s.stream.Damaged == 1);
      CHECK(MusicStream_TrackFrame(&s.stream, 1 << 30) == (int32_t)(whole.size() / f.nBlockAlign));
      CHECK(Count(ReadFileBytes(log), "壊れている") == linesBefore + 1);
    } else {
      CHECK(out.size() == whole.size() * 3 + 4096);
      CHECK(s.stream.Ended == 0);
      CHECK(Count(ReadFileBytes(log), "壊れている") == linesBefore);
    }
  }
}
