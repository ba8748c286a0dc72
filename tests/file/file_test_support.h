/*
 * file_test_support.h - a fresh file layer in a fresh working folder.
 */
#ifndef ZEMLO_TEST_FILE_SUPPORT_H
#define ZEMLO_TEST_FILE_SUPPORT_H

#include <string>

#include "core/sys.h"
#include "file/archive.h"
#include "file/input_file.h"
#include "test_support.h"

/* Empties the tables and works in a new temporary folder until destroyed;
 * archives no one uses are closed at the end. */
struct FileLayerFixture {
  std::string folder;
  char previous[260];
  explicit FileLayerFixture(const char *tag) {
    Sys_GetWorkingFolder(previous, sizeof(previous));
    folder = MakeTempFolder(tag);
    Sys_SetWorkingFolder(folder.c_str());
    File_ClearTables();
  }
  ~FileLayerFixture() {
    CloseUnusedArchives();
    Sys_SetWorkingFolder(previous);
  }
  std::string Path(const std::string &relative) const { return folder + "/" + relative; }
};

#endif
