/*
 * engine_in_folder.h - the engine started in a window in a fresh temporary
 * folder (its Log.txt there), for the sound tests that play through the
 * device under Wine.
 */
#ifndef ZEMLO_TESTS_SOUND_ENGINE_IN_FOLDER_H
#define ZEMLO_TESTS_SOUND_ENGINE_IN_FOLDER_H

#include <doctest/doctest.h>

#include <string>

#include "core/engine.h"
#include "core/sys.h"
#include "test_support.h"
#include "zemlo.h"

struct EngineInFolder {
  std::string folder;
  char previous[FOLDER_TEXT_SIZE];
  explicit EngineInFolder(const char *tag) {
    folder = MakeTempFolder(tag);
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

#endif
