/*
 * engine_fixture.h - the engine started for a test in a folder of its own
 * (a fresh temporary one unless the test names one), with the run's options
 * in one record: window or full screen, screen size and depth, log, window
 * text, the display's choice of hardware or software mode and, natively,
 * the display's stand-in device. It ends with the test's scope: the engine
 * is shut down and the working folder is the one from before.
 *
 * The tests start the engine through this fixture, so what a run sets
 * before InitializeEngine is set in one place, engine_fixture.cpp. Only the
 * tests of start-up and shut-down themselves (test_lifecycle, the bad-call
 * table of test_api_calls, the DirectInput run of test_input_live, the
 * refused starts of test_api_errors) and the probe programs call them
 * directly.
 */
#ifndef ZEMLO_TESTS_ENGINE_FIXTURE_H
#define ZEMLO_TESTS_ENGINE_FIXTURE_H

#include <stdint.h>

#include <string>

#include "core/engine.h"
#include "render/color_format.h"

/* How the display chooses between hardware and software mode. */
enum EngineDisplay {
  /* The program's earlier choice stands: software mode, once entered,
   * lasts for the process; otherwise start-up tries hardware mode and falls
   * back to software mode. */
  ENGINE_DISPLAY_AS_BEFORE,
  /* Start-up chooses afresh: hardware mode where the device allows it,
   * software mode after the fall-back. The test looks at what it got. */
  ENGINE_DISPLAY_CHOOSE,
  /* Hardware mode with Direct3D, required. */
  ENGINE_DISPLAY_HARDWARE,
  /* Software mode (no Direct3D asked for), required. */
  ENGINE_DISPLAY_SOFTWARE,
};

struct EngineOptions {
  /* Names the temporary folder. */
  const char *Tag = "engine";
  /* An existing folder to work in instead of a temporary one. */
  const char *Folder = nullptr;
  /* 1 a window, 0 full screen. */
  int Window = 1;
  /* The screen mode asked for before start-up, at 60 Hz; a width of 0
   * leaves the mode asked for before (640 x 480 x 16 when none was). */
  int Width = 256, Height = 160, Bits = 16;
  /* 1 writes Log.txt into the folder. */
  int Log = 1;
  /* The window text (and class); null leaves it as it was. */
  const char *Title = nullptr;
  EngineDisplay Display = ENGINE_DISPLAY_AS_BEFORE;
  /* Native build only: the display's stand-in device with this display
   * format (ColorBitDepth 0: none, the display has no hardware mode), with
   * or without Direct3D; the largest texture side and texture capability
   * bits its Direct3D device reports (0: the stand-in's own). */
  ColorFormat StandIn = {};
  int StandInDirect3D = 1;
  uint32_t StandInMaxTexture = 0, StandInTextureCaps = 0;
  /* 0: graphs are not made as textures (the stand-in device draws nothing
   * with them), only plain surfaces. */
  int Textures = 1;
  /* 1: drawing goes to the back screen once started. */
  int BackScreen = 0;
};

/* A display format from its bit count and colour masks (for StandIn). */
ColorFormat DisplayFormat(int bits, uint32_t red, uint32_t green, uint32_t blue);

/* Makes the folder, enters it, applies the options and starts the engine;
 * a failed start-up fails the test (and leaves nothing running). */
struct EngineFixture {
  std::string folder;

  explicit EngineFixture(const EngineOptions &options);
  ~EngineFixture();
  /* Shuts the engine down before the scope ends (the folder stays the
   * working folder); ShutdownEngine's result. */
  int Stop(void);

  EngineFixture(const EngineFixture &) = delete;
  EngineFixture &operator=(const EngineFixture &) = delete;

 private:
  void Start(const EngineOptions &options);

  char previous[FOLDER_TEXT_SIZE];
  int running;
};

#endif
