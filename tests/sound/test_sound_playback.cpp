/*
 * Playback through the real sound device under Wine: the test script runs
 * a PulseAudio null sink, so DirectSound has somewhere to play.
 */
#include <doctest/doctest.h>

#include <string>

#include <stdio.h>
#include <windows.h>

#include "core/sys.h"
#include "music.h"
#include "sound/sound.h"
#include "sound/sound_device.h"
#include "window/window.h"
#include "test_support.h"
#include "zemlo.h"

namespace {

struct EngineInFolder {
  char previous[256];
  EngineInFolder() {
    std::string folder = MakeTempFolder("playback");
    Sys_GetWorkingFolder(previous, sizeof(previous));
    Sys_SetWorkingFolder(folder.c_str());
    SetLogOutputEnabled(1);
    ChangeWindowMode(1);
    REQUIRE(InitializeEngine() == 0);
  }
  ~EngineInFolder() {
    ShutdownEngine();
    Sys_SetWorkingFolder(previous);
  }
};

SoundRecord *Record(int h) { return (SoundRecord *)HandleTable_Get(&Sound.Handles, h); }
int32_t Cursor(SoundRecord *r, int i) { return SndDev_GetPlayCursor(r->Buffers[i].Buffer); }

}  // namespace

TEST_CASE("sounds overlap on their buffers, wait, loop, stop and replace each other") {
  EngineInFolder engine;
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
  EngineInFolder engine;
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
  EngineInFolder engine;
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
  EngineInFolder engine;
  REQUIRE(SoundDeviceReady());
  int h = LoadSoundFile(MediaPath("tone5.wav").c_str(), 1, 0);
  REQUIRE(h >= 0);
  REQUIRE(WindowState.MainWindow);
  SysThread *closer = Sys_StartThread(CloseWindowSoon, nullptr);
  uint32_t start = Sys_Milliseconds();
  CHECK(PlaySoundHandle(h, 0, 1) == 0);
  /* Well before the five seconds of sound; closing a window takes Wine up
   * to two seconds without a window manager. */
  CHECK(Sys_Milliseconds() - start < 3500);
  CHECK(ProcessMessage() == -1);
  Sys_JoinThread(closer);
}
