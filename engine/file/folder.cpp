/*
 * folder.cpp - the working folder and the file layer's start and end steps.
 */
#include "folder.h"

#include "../core/engine.h"
#include "../core/sys.h"

int GetWorkingFolder(char *buf256) { return Sys_GetWorkingFolder(buf256, FOLDER_TEXT_SIZE); }

int SetWorkingFolder(const char *path) { return Sys_SetWorkingFolder(path); }

int StartFileLayer(void) { return GetWorkingFolder(StartFolder); }

int EndFileLayer(void) {
  if (StartFolder[0]) SetWorkingFolder(StartFolder);
  return 0;
}
