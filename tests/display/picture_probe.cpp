/*
 * picture_probe - draws the test picture into the back screen and writes
 * it as a PPM.
 *
 *   picture_probe FOLDER OUT.ppm          compose and exit
 *   picture_probe FOLDER OUT.ppm show     also present it in the window,
 *       write "ready.txt" with the client area's desktop position, and keep
 *       presenting until "done.txt" appears (at most 30 s)
 *
 * The log is on ("Log.txt" in the working folder), and "mode.txt" says
 * whether the display runs in "hardware" or "software" mode.
 */
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "picture_script.h"
#include "display/display.h"
#include "window/window.h"
#include "zemlo.h"

static bool Exists(const char *path) {
  struct stat st;
  return stat(path, &st) == 0;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: picture_probe FOLDER OUT.ppm [show]\n");
    return 2;
  }
  const bool show = argc > 3 && strcmp(argv[3], "show") == 0;
  SetLogOutputEnabled(1);
  SetWindowTitleText("picture_probe");
  ChangeWindowMode(1);
  SetScreenMode(256, 160, 16, 60);
  if (WritePictureFiles(argv[1]) != 0 || InitializeEngine() != 0) return 1;
  FILE *mode = fopen("mode.txt", "w");
  if (mode) {
    fprintf(mode, "%s\n", DisplayView.SoftwareRenderMode ? "software" : "hardware");
    fclose(mode);
  }
  int rc = DrawTestPicture(argv[1]) == 0 && WriteBackScreenPpm(argv[2]) == 0 ? 0 : 1;
  if (show && rc == 0) {
    PresentScreen();
    FILE *f = fopen("ready.txt.tmp", "w");
    if (f) {
      fprintf(f, "%d %d\n", WindowState.ClientRect[0], WindowState.ClientRect[1]);
      fclose(f);
      rename("ready.txt.tmp", "ready.txt");
    }
    int start = GetTickMilliseconds(0);
    while (!Exists("done.txt") && GetTickMilliseconds(0) - start < 30000) {
      if (ProcessMessage() != 0) break;
      PresentScreen();
    }
  }
  ShutdownEngine();
  return rc;
}
