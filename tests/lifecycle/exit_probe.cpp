/*
 * exit_probe.cpp - starts the engine in the folder given as its argument and
 * ends through ExitWithErrorFormat, so a test can check the exit code and
 * the log from outside.
 */
#include "core/engine.h"
#include "core/sys.h"
#include "zemlo.h"

int main(int argc, char **argv) {
  if (argc < 2 || Sys_SetWorkingFolder(argv[1]) != 0) return 2;
  SetLogOutputEnabled(1);
  if (InitializeEngine() != 0) return 3;
  ExitWithErrorFormat("致命的なエラー %d で終了します", 7);
}
