/*
 * No sound device: natively there is none, and under Wine the test runs
 * with the audio drivers switched off.
 */
#include <doctest/doctest.h>

#include <string>

#include "engine_fixture.h"
#include "sound/sound.h"
#include "test_support.h"
#include "zemlo.h"

TEST_CASE("without a sound device every sound call answers -1 and the engine runs") {
  /* A window (a plain X server has no other display modes), the screen
   * mode left as the engine's default. */
  EngineOptions o;
  o.Tag = "silent";
  o.Width = 0;
  EngineFixture e(o);
  CHECK_FALSE(SoundDeviceReady());
  std::string tone = MediaPath("tone.wav");
  std::string image = ReadFileBytes(tone);
  CHECK(LoadSoundFile(tone.c_str(), 1, 0) == -1);
  CHECK(LoadSoundFromMemory(image.data(), (int)image.size(), 0) == -1);
  CHECK(PlaySoundHandle(0x10000000, 1, 1) == -1);
  CHECK(StopSoundHandle(0x10000000) == -1);
  CHECK(PlaySoundFromFile(tone.c_str(), 0) == -1);
  CHECK(e.Stop() == 0);
  std::string log = ReadFileBytes(e.folder + "/Log.txt");
  CHECK(log.find("DirectSound インターフェースの取得を行います....  ") != std::string::npos);
  CHECK((log.find("初期化に失敗しました\r\n") != std::string::npos ||
         log.find("DirectSoundインターフェースの作成に失敗しました\r\n") != std::string::npos));
}
