/*
 * Playback through the real sound device under Wine: the test script runs
 * a PulseAudio null sink, so DirectSound has somewhere to play.
 */
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include <stdio.h>
#include <windows.h>

#include "core/memory.h"
#include "core/sys.h"
#include "music.h"
#include "sound/sound.h"
#include "sound/sound_device.h"
#include "window/window.h"
#include "engine_in_folder.h"
#include "test_support.h"
#include "wav_bytes.h"
#include "zemlo.h"

namespace {

SoundRecord *Record(int h) { return (SoundRecord *)HandleTable_Get(&Sound.Handles, h); }
int32_t Cursor(SoundRecord *r, int i) { return SndDev_GetPlayCursor(r->Buffers[i].Buffer); }

}  // namespace

TEST_CASE("sounds overlap on their buffers, wait, loop, stop and replace each other") {
  EngineFixture engine(SoundRun("playback"));
  REQUIRE(SoundDeviceReady());
  std::string tone = MediaPath("tone.wav");

  int three = LoadSoundFile(tone.c_str(), 3, 0);
  REQUIRE(three >= 0);
  SoundRecord *r = Record(three);
  REQUIRE(r);
  CHECK(r->BufferCount == 3);
  CHECK(StopSoundHandle(three) == 0); /* not playing: nothing to do */

  /* Three quick plays use the three buffers in turn; all sound at once. */
  for (int i = 0; i < 3; i++) {
    CHECK(PlaySoundHandle(three, 1, 1) == 0);
    Sys_Sleep(120);
  }
  for (int i = 0; i < 3; i++) CHECK(SndDev_IsPlaying(r->Buffers[i].Buffer) == 1);
  /* The fourth restarts the oldest (buffer 1, the first one played). */
  CHECK(PlaySoundHandle(three, 1, 1) == 0);
  CHECK(r->CurrentBuffer == 1);
  CHECK(Cursor(r, 1) < Cursor(r, 2));
  CHECK(Cursor(r, 1) < Cursor(r, 0));
  CHECK(StopSoundHandle(three) == 0);
  CHECK(IsSoundHandlePlaying(three) == 0);

  /* Top flag 0 leaves a playing sound alone. */
  int one = LoadSoundFile(tone.c_str(), 1, 0);
  REQUIRE(one >= 0);
  CHECK(PlaySoundHandle(one, 1, 1) == 0);
  Sys_Sleep(300);
  int32_t before = Cursor(Record(one), 0);
  CHECK(PlaySoundHandle(one, 1, 0) == 0);
  CHECK(Cursor(Record(one), 0) >= before);
  CHECK(StopSoundHandle(one) == 0);

  /* Play type 0 returns when the one-second sound has ended. */
  uint32_t start = Sys_Milliseconds();
  CHECK(PlaySoundHandle(one, 0, 1) == 0);
  uint32_t took = Sys_Milliseconds() - start;
  CHECK(took >= 900);
  CHECK(took < 1800);
  CHECK(IsSoundHandlePlaying(one) == 0);

  /* Type 3 loops until stopped. */
  CHECK(PlaySoundHandle(one, 3, 1) == 0);
  Sys_Sleep(1500);
  CHECK(IsSoundHandlePlaying(one) == 1);
  CHECK(StopSoundHandle(one) == 0);
  CHECK(IsSoundHandlePlaying(one) == 0);

  /* PlaySoundFromFile keeps one sound: the second call releases the first. */
  int32_t used = Sound.Handles.UsedCount;
  CHECK(PlaySoundFromFile(tone.c_str(), 1) == 0);
  int32_t first = Sound.FileSoundHandle;
  CHECK(Record(first) != nullptr);
  CHECK(PlaySoundFromFile(tone.c_str(), 1) == 0);
  CHECK(Sound.FileSoundHandle != first);
  CHECK(Record(first) == nullptr);
  CHECK(Sound.Handles.UsedCount == used + 1);

  /* No buffers: loads, cannot play. Bad handles: -1. */
  int none = LoadSoundFile(tone.c_str(), 0, 0);
  REQUIRE(none >= 0);
  CHECK(PlaySoundHandle(none, 1, 1) == -1);
  CHECK(PlaySoundHandle(first, 1, 1) == -1);
  CHECK(StopSoundHandle(-1) == -1);
  CHECK(LoadSoundFile(MediaPath("missing.wav").c_str(), 1, 0) == -1);
}

TEST_CASE("a sound image in memory is copied: the caller may free it at once") {
  EngineFixture engine(SoundRun("playback"));
  REQUIRE(SoundDeviceReady());
  std::string image = ReadFileBytes(MediaPath("tone.ogg"));
  std::string copy = image;
  int h = LoadSoundFromMemory(copy.data(), (int)copy.size(), -1);
  REQUIRE(h >= 0);
  copy.assign(copy.size(), '\0');
  CHECK(Record(h)->PcmSize == 22050 * 2);
  /* Garbage - also garbage full of frame-sync bytes, as a broken MP3 -
   * leaves no handle behind and says why in the log. */
  std::string garbage(4000, 'z');
  std::string syncs;
  for (int i = 0; i < 4000; i++) syncs += (char)(i % 3 == 0 ? 0xFF : (i * 37) & 0xFF);
  int32_t used = Sound.Handles.UsedCount;
  CHECK(LoadSoundFromMemory(garbage.data(), (int)garbage.size(), -1) == -1);
  CHECK(LoadSoundFromMemory(syncs.data(), (int)syncs.size(), -1) == -1);
  CHECK(Sound.Handles.UsedCount == used);
  CHECK(ReadFileBytes("Log.txt").find("音声ファイルのＰＣＭへの変換に失敗しました\r\n") !=
        std::string::npos);
}

TEST_CASE("damaged or unplayable WAV files fail to load with -1 and the engine runs on") {
  EngineFixture engine(SoundRun("playback"));
  REQUIRE(SoundDeviceReady());
  std::string folder = MakeTempFolder("damaged-wav");
  const std::string samples(400, '\x20'); /* no 0xFF: nothing an MP3 scan could take */
  const std::string unreadable = "T:音声ファイルのＰＣＭへの変換に失敗しました";
  const std::string unplayable = "T:この音声の形式では DirectSoundBuffer を作成できませんでした";
  struct Case {
    const char *name;
    std::string image;
    const std::string &reason; /* the log line before the load's own */
  } cases[] = {
      /* A 20-byte compressed format chunk that declares 65535 extra bytes:
       * refused before the system converter reads past it. */
      {"adpcm-cbsize.wav",
       Riff(Chunk("fmt ", FmtFields(0x11, 1, 8000, 4055, 256, 4) + U16(0xFFFF) + U16(505)) +
            Chunk("data", samples)),
       unreadable},
      {"pcm-cbsize.wav",
       Riff(Chunk("fmt ", FmtBody(1, 2, 8000, 16) + U16(0xFFFF)) + Chunk("data", samples)),
       unreadable},
      /* Figures that do not agree: 2 channels of 16 bits in 3 bytes, and a
       * byte rate that is not the rate times the block. */
      {"align3.wav",
       Riff(Chunk("fmt ", FmtFields(1, 2, 22050, 22050 * 3, 3, 16)) + Chunk("data", samples)),
       unreadable},
      {"byterate.wav",
       Riff(Chunk("fmt ", FmtFields(1, 1, 22050, 1000, 2, 16)) + Chunk("data", samples)),
       unreadable},
      /* A sound the device will not hold: one sample, below the smallest
       * buffer DirectSound makes. */
      {"one-sample.wav", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 16)) + Chunk("data", "\x01\x02")),
       unplayable},
  };
  const int32_t used = Sound.Handles.UsedCount;
  const int32_t blocks = TrackedMemory.blockCount;
  for (const Case &c : cases) {
    const std::string name = c.name;
    CAPTURE(name);
    std::string path = folder + "/" + c.name;
    WriteFileBytes(path, c.image);
    CHECK(LoadSoundFile(path.c_str(), 2, 0) == -1);
    std::vector<std::string> log = LogLines(".");
    REQUIRE(log.size() >= 2);
    CHECK(log[log.size() - 2] == c.reason);
    CHECK(log.back() == "T:右記の音声ファイルのロードに失敗しました_2：" + path);
  }
  CHECK(Sound.Handles.UsedCount == used);
  CHECK(TrackedMemory.blockCount == blocks);
  /* The engine runs on: a good sound loads and plays. */
  int h = LoadSoundFile(MediaPath("tone.wav").c_str(), 1, 0);
  REQUIRE(h >= 0);
  CHECK(PlaySoundHandle(h, 1, 1) == 0);
  CHECK(IsSoundHandlePlaying(h) == 1);
  CHECK(StopSoundHandle(h) == 0);
}

TEST_CASE("a full sound table refuses the next sound with -1 and a log line") {
  EngineFixture engine(SoundRun("playback"));
  REQUIRE(SoundDeviceReady());
  /* A tenth of a second of 8-bit silence. */
  const std::string wav =
      Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 8)) + Chunk("data", std::string(800, '\x80')));
  std::string path = MakeTempFolder("full-table") + "/short.wav";
  WriteFileBytes(path, wav);
  int32_t loaded = 0, last = -1;
  while (Sound.Handles.UsedCount < SOUND_HANDLE_SLOTS) {
    last = LoadSoundFromMemory(wav.data(), (int)wav.size(), 0);
    if (last < 0) break;
    loaded++;
  }
  REQUIRE(loaded == SOUND_HANDLE_SLOTS);
  CHECK(LoadSoundFromMemory(wav.data(), (int)wav.size(), 0) == -1);
  CHECK(LoadSoundFile(path.c_str(), 1, 0) == -1);
  CHECK(PlaySoundFromFile(path.c_str(), 1) == -1);
  CHECK(Sound.Handles.UsedCount == SOUND_HANDLE_SLOTS);
  std::vector<std::string> log = LogLines(".");
  REQUIRE(log.size() >= 2);
  CHECK(log[log.size() - 2] == "T:サウンドの数が許容量を越えました");
  CHECK(log.back() == "T:右記の音声ファイルのロードに失敗しました_2：" + path);
  /* The sounds already loaded still play, and a freed slot takes a new one. */
  CHECK(PlaySoundHandle(last, 1, 1) == 0);
  CHECK(DeleteSound(last) == 0);
  int again = LoadSoundFile(path.c_str(), 1, 0);
  CHECK(again >= 0);
  CHECK(PlaySoundHandle(again, 1, 1) == 0);
}

namespace {
/* An LZS file of literals only: every escape byte doubled. */
std::string PackLiterals(const std::string &data, uint32_t fileSizeDelta, uint32_t expandedDelta) {
  const unsigned char e = 0xA5;
  std::string stream;
  for (char c : data) {
    stream += c;
    if ((unsigned char)c == e) stream += c;
  }
  uint32_t header[3] = {(uint32_t)data.size() + expandedDelta,
                        (uint32_t)(12 + stream.size()) + fileSizeDelta, e};
  return std::string((const char *)header, 12) + stream;
}

int LoadMusicBytes(const std::string &bytes, const std::string &folder) {
  std::string path = folder + "/music.lzs";
  WriteFileBytes(path, bytes);
  FILE *f = fopen(path.c_str(), "rb");
  return f ? LoadCompressedMusic(f) : -2;
}
}  // namespace

TEST_CASE("packed music loads as a sound; files that lie about their sizes do not") {
  EngineFixture engine(SoundRun("playback"));
  REQUIRE(SoundDeviceReady());
  std::string folder = MakeTempFolder("music");
  std::string ogg = ReadFileBytes(MediaPath("tone.ogg"));
  int h = LoadMusicBytes(PackLiterals(ogg, 0, 0), folder);
  REQUIRE(h >= 0);
  CHECK(Record(h)->PcmSize == 22050 * 2);
  int32_t used = Sound.Handles.UsedCount;
  CHECK(LoadMusicBytes(PackLiterals(ogg, 100, 0), folder) == -1);           /* stream cut short */
  CHECK(LoadMusicBytes(PackLiterals(ogg, 0, (uint32_t)-10), folder) == -1); /* output too small */
  CHECK(LoadMusicBytes(std::string("\x10\0\0\0", 4), folder) == -1);        /* no header */
  CHECK(Sound.Handles.UsedCount == used);
}

namespace {
void CloseWindowSoon(void *) {
  Sys_Sleep(300);
  PostMessageA((HWND)WindowState.MainWindow, WM_CLOSE, 0, 0);
}
}  // namespace

TEST_CASE("a waiting play ends when the window is closed meanwhile") {
  EngineFixture engine(SoundRun("playback"));
  REQUIRE(SoundDeviceReady());
  int h = LoadSoundFile(MediaPath("tone5.wav").c_str(), 1, 0);
  REQUIRE(h >= 0);
  REQUIRE(WindowState.MainWindow);
  SysThread *closer = Sys_StartThread(CloseWindowSoon, nullptr, 0);
  uint32_t start = Sys_Milliseconds();
  CHECK(PlaySoundHandle(h, 0, 1) == 0);
  /* Well before the five seconds of sound; closing a window takes Wine up
   * to two seconds without a window manager. */
  CHECK(Sys_Milliseconds() - start < 3500);
  CHECK(ProcessMessage() == -1);
  Sys_JoinThread(closer);
}
