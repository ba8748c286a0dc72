/*
 * folder.cpp - the working folder and the file layer's start and end steps.
 */
#include "folder.h"

#include "../core/engine.h"
#include "../core/sys.h"
#include "archive.h"
#include "input_file.h"

int GetWorkingFolder(char *buf256) { return Sys_GetWorkingFolder(buf256, FOLDER_TEXT_SIZE); }

int SetWorkingFolder(const char *path) { return Sys_SetWorkingFolder(path); }

/* Empties the input file and archive tables, installs FileAccess and
 * remembers the working folder. */
int StartFileLayer(void) {
  File_ClearTables();
  return GetWorkingFolder(StartFolder);
}

/* Input files still open are left alone; archives no one uses are closed. */
int EndFileLayer(void) {
  if (StartFolder[0]) SetWorkingFolder(StartFolder);
  CloseUnusedArchives();
  return 0;
}
