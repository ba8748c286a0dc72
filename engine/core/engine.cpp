/*
 * engine.cpp - the engine-wide flags and the fatal-error exit, the one way
 * the engine ends the process on its own.
 */
#include <stdarg.h>
#include <stdio.h>

#include "apilock.h"
#include "engine.h"
#include "log.h"
#include "sys.h"

int InitializingFlag;
int EngineReadyFlag;
int EndingFlag;
char StartFolder[FOLDER_TEXT_SIZE];
EngineHooksRecord EngineHooks;

void ExitWithError(const char *text) {
  WriteLog(text);
  WriteLog("\n");
  if (EngineHooks.Shutdown) EngineHooks.Shutdown();
  DestroyApiLock();
  Sys_ExitProcess(-1);
}

void ExitWithErrorFormat(const char *format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  ExitWithError(text);
}
