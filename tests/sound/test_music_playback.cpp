/*
 * Music through the real sound device under Wine (the test script's
 * PulseAudio null sink): from a file, from an archive member and from
 * memory; pause, resume, position and end; what a stream holds; and a cut
 * file that ends its music while the game runs on.
 */
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "core/memory.h"
#include "core/sys.h"
#include "file/input_file.h"
#include "sound/music.h"
#include "sound/music_stream.h"
#include "sound/sound.h"
#include "engine_in_folder.h"
#include "test_support.h"
#include "zemlo.h"
#include "zpk/zpk_pack.h"

namespace {

/* Pumps messages for ms milliseconds, as a game's frames would. */
void RunFrames(int ms) {
  uint32_t start = Sys_Milliseconds();
  while (Sys_Milliseconds() - start < (uint32_t)ms && ProcessMessage() == 0) Sys_Sleep(16);
}

/* Pumps until the music has stopped or ms have passed; the time it took. */
uint32_t RunUntilStopped(int h, int ms) {
  uint32_t start = Sys_Milliseconds();
  while (Sys_Milliseconds() - start < (uint32_t)ms && CheckMusicPlaying(h) == 1 &&
         ProcessMessage() == 0)
    Sys_Sleep(16);
  return Sys_Milliseconds() - start;
}

}  // namespace

TEST_CASE("music plays from a file, an archive member and memory; pauses, resumes and ends") {
  EngineFixture engine(SoundRun("music"));
  REQUIRE(SoundDeviceReady());
  const std::string track = ReadFileBytes(MediaPath("loop.ogg")); /* 3 s, 44.1 kHz */
  REQUIRE(CreateDirectoryA((engine.folder + "/BGM").c_str(), NULL));
  WriteFileBytes(engine.folder + "/BGM/loop.ogg", track);
  std::string error;
  REQUIRE(ZpkPack(engine.folder + "/BGM", engine.folder + "/BGM.ZPK", &error) == 0);
  /* With the archive beside it, the folder is read from the archive alone. */
  WriteFileBytes(engine.folder + "/BGM/loop.ogg", "not a sound");

  int fromArchive = LoadMusicFile("BGM\\loop.ogg");
  REQUIRE(fromArchive >= 0);
  int fromMemory = LoadMusicFromMemory(track.data(), (int)track.size());
  REQUIRE(fromMemory >= 0);
  CHECK(CheckMusicPlaying(fromArchive) == 0);
  CHECK(GetMusicPosition(fromArchive) == 0);

  /* Once through: the position follows the clock and the music ends by
   * itself after its three seconds. */
  uint32_t start = Sys_Milliseconds();
  REQUIRE(PlayMusic(fromArchive, ZEMLO_PLAY_BACKGROUND, 0) == 0);
  CHECK(CheckMusicPlaying(fromArchive) == 1);
  RunFrames(1000);
  int32_t at = GetMusicPosition(fromArchive);
  CHECK(at > 44100 * 7 / 10);
  CHECK(at < 44100 * 13 / 10);

  /* Paused, it holds its place; resumed, it goes on from there. */
  CHECK(PauseMusic(fromArchive) == 0);
  int32_t held = GetMusicPosition(fromArchive);
  RunFrames(400);
  CHECK(CheckMusicPlaying(fromArchive) == 0);
  CHECK(GetMusicPosition(fromArchive) == held);
  CHECK(ResumeMusic(fromArchive) == 0);
  CHECK(CheckMusicPlaying(fromArchive) == 1);
  uint32_t ended = RunUntilStopped(fromArchive, 5000);
  CHECK(CheckMusicPlaying(fromArchive) == 0);
  uint32_t took = Sys_Milliseconds() - start;
  CHECK(took > 3000 + 400 - 150);
  CHECK(took < 3000 + 400 + 600);
  CHECK(ended < 5000);
  CHECK(GetMusicPosition(fromArchive) == 3 * 44100);

  /* Looped from memory: still playing long after the track's end, at a
   * position inside the loop. */
  REQUIRE(PlayMusic(fromMemory, ZEMLO_PLAY_LOOP, 44100) == 0);
  CHECK(SetMusicVolume(fromMemory, 128) == 0);
  RunFrames(3500);
  CHECK(CheckMusicPlaying(fromMemory) == 1);
  at = GetMusicPosition(fromMemory);
  CHECK(at >= 44100);
  CHECK(at < 3 * 44100);
  CHECK(StopMusic(fromMemory) == 0);
  CHECK(CheckMusicPlaying(fromMemory) == 0);
  CHECK(Music_Record(fromMemory)->Underruns == 0);
  CHECK(Music_Record(fromArchive)->Underruns == 0);

  /* Deleting closes the archive member; the handle is gone. */
  int32_t files = CountOpenInputFiles();
  CHECK(DeleteMusic(fromArchive) == 0);
  CHECK(CountOpenInputFiles() == files - 1);
  CHECK(CheckMusicPlaying(fromArchive) == -1);
  CHECK(DeleteMusic(fromMemory) == 0);
}

TEST_CASE("a ten-minute track streams in well under a megabyte") {
  EngineFixture engine(SoundRun("music"));
  REQUIRE(SoundDeviceReady());
  const int32_t before = TrackedMemory.totalSize;
  int h = LoadMusicFile(MediaPath("long.ogg").c_str());
  REQUIRE(h >= 0);
  REQUIRE(PlayMusic(h, ZEMLO_PLAY_LOOP, 0) == 0);
  RunFrames(600);
  CHECK(CheckMusicPlaying(h) == 1);
  const int32_t held = TrackedMemory.totalSize - before;
  const MusicRecord *r = Music_Record(h);
  REQUIRE(r);
  MESSAGE("ten-minute Ogg: " << held << " tracked bytes, a device buffer of " << r->BufferBytes
                             << " bytes");
  CHECK(held + r->BufferBytes < 1000000);
  CHECK(DeleteMusic(h) == 0);
}

/* The whole frames the stream decoder gets out of an image before it ends:
 * where a cut file's music must stop (the encoder's page layout decides
 * how many, so the test asks the decoder rather than a fixed figure). */
static int64_t StreamedFrames(const std::string &image) {
  MemorySource *m = OpenMemorySource(image.data(), (int32_t)image.size());
  ByteSource source = {GetMemoryByteSourceOps(), m};
  MusicStream s;
  int64_t frames = -1;
  if (MusicStream_Open(&s, &source) == 0) {
    if (MusicStream_Start(&s, 0, 0) == 0) {
      std::vector<char> buf(65536);
      int64_t bytes = 0;
      int32_t got;
      while ((got = MusicStream_Fill(&s, buf.data(), (int32_t)buf.size())) > 0) bytes += got;
      frames = bytes / s.Decoder.Output.nBlockAlign;
    }
    MusicStream_Close(&s);
  }
  CloseMemorySource(m);
  return frames;
}

TEST_CASE("a cut or damaged file ends its music with a log line; the game runs on") {
  EngineFixture engine(SoundRun("music"));
  REQUIRE(SoundDeviceReady());
  /* The first 8000 bytes of the long track hold about 85000 whole frames
   * (3.9 s at 22050 Hz). */
  const std::string cutImage = ReadFileBytes(MediaPath("long.ogg")).substr(0, 8000);
  const int64_t cutFrames = StreamedFrames(cutImage);
  CHECK(cutFrames > 80000);
  CHECK(cutFrames < 90000);
  WriteFileBytes(engine.folder + "/cut.ogg", cutImage);
  WriteFileBytes(engine.folder + "/garbage.ogg", std::string(5000, 'x'));

  CHECK(LoadMusicFile("garbage.ogg") == -1);
  int cut = LoadMusicFile("cut.ogg");
  REQUIRE(cut >= 0);
  REQUIRE(PlayMusic(cut, ZEMLO_PLAY_LOOP, 0) == 0);
  /* It plays what there is and stops: no loop. */
  uint32_t took = RunUntilStopped(cut, 8000);
  CHECK(CheckMusicPlaying(cut) == 0);
  CHECK(took > 3600);
  CHECK(took < 4800);
  CHECK(GetMusicPosition(cut) == cutFrames);
  CHECK(ProcessMessage() == 0);
  std::string log = ReadFileBytes(engine.folder + "/Log.txt");
  CHECK(log.find("音楽ファイルのデータが途中で壊れているため再生を終了します") !=
        std::string::npos);
  CHECK(log.find("音楽ファイルの形式を読み取れませんでした") != std::string::npos);

  /* Other music still plays, and the cut one plays again when asked. */
  int whole = LoadMusicFile(MediaPath("loop.ogg").c_str());
  REQUIRE(whole >= 0);
  CHECK(PlayMusic(whole, ZEMLO_PLAY_BACKGROUND, 0) == 0);
  CHECK(PlayMusic(cut, ZEMLO_PLAY_BACKGROUND, 0) == 0);
  RunFrames(300);
  CHECK(CheckMusicPlaying(whole) == 1);
  CHECK(CheckMusicPlaying(cut) == 1);
}
