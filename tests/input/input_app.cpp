/*
 * input_app.cpp - a small program for the input tests driven from outside
 * with xdotool. Modes:
 *   watch - starts the engine in window mode (256 x 160, log on) and runs a
 *           message loop until the window is closed (at most 60 s). Writes
 *           geometry.txt (the client area's top-left corner on the desktop)
 *           and ready.txt once started; then, whenever it changes, appends
 *           "IsKeyDown(1) GetMouseButtons() x y CheckAnyInput(7)" to
 *           state.txt. When a file wait.go appears it writes waiting.txt,
 *           calls WaitAnyInput and writes the result to waited.txt.
 *           Every frame's edges go to events.txt, one a line: "pressed K" /
 *           "released K" for each key K that IsKeyPressed / IsKeyReleased
 *           report, "mouse-pressed B" / "mouse-released B" for mouse bits,
 *           "wheel N" for a GetMouseWheelMove N other than 0 and "char C"
 *           for each byte GetTypedChar gives.
 *           Exit code 0, or 3 when InitializeEngine fails.
 *   close - posts WM_CLOSE to the watch window.
 * The engine is used only through its public functions.
 */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "zemlo.h"

static const char kTitle[] = "ZemloInputTest";

enum { WATCH_LIMIT_MS = 60000, WAIT_CHECK_FRAMES = 10 };

static int FileThere(const char *name) {
  return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

static void WriteText(const char *name, const char *text) {
  FILE *f = fopen(name, "w");
  fputs(text, f);
  fclose(f);
}

/* The frame's edges, wheel and typed bytes, as events.txt lines. */
static void LogEvents(FILE *events) {
  for (int key = 0; key < 256; key++) {
    if (IsKeyPressed(key)) fprintf(events, "pressed %d\n", key);
    if (IsKeyReleased(key)) fprintf(events, "released %d\n", key);
  }
  for (int bit = 1; bit < 0x100; bit <<= 1) {
    if (IsMouseButtonPressed(bit)) fprintf(events, "mouse-pressed %d\n", bit);
    if (IsMouseButtonReleased(bit)) fprintf(events, "mouse-released %d\n", bit);
  }
  int wheel = GetMouseWheelMove();
  if (wheel != 0) fprintf(events, "wheel %d\n", wheel);
  for (int c; (c = GetTypedChar()) != 0;) fprintf(events, "char %d\n", c);
  fflush(events);
}

static int Watch(void) {
  SetLogOutputEnabled(1);
  SetWindowTitleText(kTitle);
  ChangeWindowMode(1);
  SetScreenMode(256, 160, 16, 60);
  if (InitializeEngine() != 0) return 3;

  HWND h = FindWindowA(kTitle, NULL);
  POINT origin = {0, 0};
  ClientToScreen(h, &origin);
  char text[128];
  snprintf(text, sizeof(text), "%ld %ld\n", origin.x, origin.y);
  WriteText("geometry.txt", text);
  WriteText("ready.txt", "");

  FILE *state = fopen("state.txt", "w");
  FILE *events = fopen("events.txt", "w");
  char last[128] = "";
  DWORD begin = GetTickCount();
  for (int frame = 0; ProcessMessage() == 0 && GetTickCount() - begin < WATCH_LIMIT_MS; frame++) {
    int x = 0, y = 0;
    GetMousePosition(&x, &y);
    int esc = IsKeyDown(1), buttons = GetMouseButtons(), any = CheckAnyInput(7);
    LogEvents(events);
    snprintf(text, sizeof(text), "%d %d %d %d %d\n", esc, buttons, x, y, any);
    if (strcmp(text, last)) {
      fputs(text, state);
      fflush(state);
      strcpy(last, text);
    }
    if (frame % WAIT_CHECK_FRAMES == 0 && FileThere("wait.go")) {
      DeleteFileA("wait.go");
      WriteText("waiting.txt", "");
      snprintf(text, sizeof(text), "%d\n", WaitAnyInput());
      WriteText("waited.txt", text);
    }
    Sleep(1);
  }
  fclose(state);
  fclose(events);
  ShutdownEngine();
  return 0;
}

static int Close(void) {
  HWND h = FindWindowA(kTitle, NULL);
  if (!h) return 1;
  PostMessageA(h, WM_CLOSE, 0, 0);
  return 0;
}

int main(int argc, char **argv) {
  if (argc >= 2 && !strcmp(argv[1], "watch")) return Watch();
  if (argc >= 2 && !strcmp(argv[1], "close")) return Close();
  fprintf(stderr, "usage: input_app watch | close\n");
  return 2;
}
