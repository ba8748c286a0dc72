/*
 * hello.c - a C program on Zemlo: the header and the installed library
 * serve C as they serve C++.
 *
 * It checks that the library is the header's version, shows a window with a
 * box and a line of text for a few seconds (or until Escape or the window is
 * closed), saves a small file and reads it back, and shows why opening a
 * file that is not there failed. It prints "hello_c: ok" and ends with 0
 * when everything did what the header says, else it prints what did not and
 * ends with 1. "--frames N" shows N frames instead of 180.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zemlo.h"

static int failures;

static void Expect(int ok, const char *what) {
  if (!ok) {
    printf("hello_c: %s\n", what);
    failures++;
  }
}

/* Saves a few bytes and reads them back through the read functions. */
static void SaveAndReadBack(void) {
  const char saved[] = "C was here";
  char back[sizeof(saved)] = {0};
  Expect(SaveFileData("hello_c.sav", saved, (int)sizeof(saved)) == 0, "SaveFileData failed");
  int file = OpenFileToRead("hello_c.sav");
  Expect(file >= 0, "the saved file does not open");
  if (file < 0) return;
  Expect(GetFileLength(file) == (int)sizeof(saved), "the saved file has another length");
  Expect(ReadFileData(file, back, (int)sizeof(back)) == (int)sizeof(saved), "short read");
  Expect(memcmp(saved, back, sizeof(saved)) == 0, "other bytes read back");
  CloseFileHandle(file);
}

int main(int argc, char **argv) {
  int frames = 180;
  if (argc == 3 && strcmp(argv[1], "--frames") == 0) frames = atoi(argv[2]);

  Expect(GetEngineVersion() == ZEMLO_VERSION, "the library is not the header's version");
  /* Without the engine, file functions refuse and say so. */
  Expect(SaveFileData("early.sav", "x", 1) == -1, "a save before start-up was taken");
  Expect(GetLastErrorText(NULL, 0) > 0, "a refused call left no reason");

  SetLogOutputEnabled(0);
  SetWindowTitleText("ZemloHelloC");
  ChangeWindowMode(1);
  SetScreenMode(320, 240, 16, 60);
  if (InitializeEngine() == -1) {
    char reason[256];
    GetLastErrorText(reason, (int)sizeof(reason));
    printf("hello_c: InitializeEngine failed: %s\n", reason);
    return 1;
  }

  SaveAndReadBack();
  char reason[256] = "";
  Expect(OpenFileToRead("not-there.txt") == -1, "a missing file opened");
  Expect(GetLastErrorText(reason, (int)sizeof(reason)) > 0, "no reason for the missing file");

  SetDrawTarget(ZEMLO_BACK_SCREEN);
  const unsigned int white = MakeColor(255, 255, 255);
  for (int i = 0; i < frames && ProcessMessage() == 0 && !IsKeyDown(ZEMLO_KEY_ESCAPE); i++) {
    ClearDrawTarget();
    SetDrawBlendMode(ZEMLO_BLEND_ALPHA, 160);
    DrawBox(20 + i % 100, 40, 120 + i % 100, 120, MakeColor(40, 120, 255), 1);
    SetDrawBlendMode(ZEMLO_BLEND_NONE, 0);
    DrawTextAt(20, 10, "Hello from C", white, 0);
    DrawTextAt(20, 200, reason, white, 0); /* Shift-JIS, as the log writes it */
    PresentScreen();
  }
  ShutdownEngine();
  if (failures) return 1;
  printf("hello_c: ok\n");
  return 0;
}
