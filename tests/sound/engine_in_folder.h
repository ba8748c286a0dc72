/*
 * engine_in_folder.h - the run of the sound tests that play through the
 * device under Wine: the engine in a window in a fresh temporary folder
 * (its Log.txt there), the screen mode left as the engine's default.
 */
#ifndef ZEMLO_TESTS_SOUND_ENGINE_IN_FOLDER_H
#define ZEMLO_TESTS_SOUND_ENGINE_IN_FOLDER_H

#include "engine_fixture.h"

inline EngineOptions SoundRun(const char *tag) {
  EngineOptions o;
  o.Tag = tag;
  o.Width = 0;
  return o;
}

#endif
