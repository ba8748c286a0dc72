/*
 * catch.cpp - Catch, a small arcade game written against zemlo.h alone.
 *
 * Stars fall one at a time; the paddle follows the mouse; every star caught
 * scores a point, every star missed costs one of three lives. The title
 * waits for a click, the game-over screen shows the score until the next
 * click, Escape or closing the window ends the program. F11 switches
 * between the window and full screen; started with the word "fullscreen"
 * on its command line it opens in full screen.
 *
 * Everything the game shows or plays is made here when it starts: sprites
 * from pixel arrays (MakeGraphFromPixels), the starry background drawn into
 * a blank graph with boxes and pixels, two fonts, two sounds built as WAV
 * files in memory (LoadSoundFromMemory), and a background tune, also a WAV
 * image, streamed as music (LoadMusicFromMemory) with a two-bar intro
 * before the part that loops. The turning star on the title
 * and the additive flash of a catch show the engine's turned and blended
 * drawing. The entry is declared by hand, so the file needs no system
 * header.
 */
#include <math.h>
#include <string.h>

#include "catch_layout.h"
#include "zemlo.h"

enum { QUIT = -1, TEXT_WHITE_EDGE = ZEMLO_FONT_EDGE | ZEMLO_FONT_ANTIALIAS };

static const double PI = 3.14159265358979323846;

struct Assets {
  int Background, Star, Paddle, Spark;
  int BigFont, SmallFont;
  int CatchSound, MissSound;
  int Music;
};

static Assets A;

/* ---- assets made from code ------------------------------------------------ */

/* The same stars on every run. */
static unsigned NextRandom(unsigned *seed) {
  *seed = *seed * 1103515245u + 12345u;
  return *seed >> 16 & 0x7FFF;
}

static unsigned Argb(int a, int r, int g, int b) {
  return (unsigned)a << 24 | (unsigned)r << 16 | (unsigned)g << 8 | (unsigned)b;
}

/* A disc of radius size / 2 with a soft edge; brightest in the middle. */
static int MakeDisc(int size, int r, int g, int b) {
  static unsigned pixels[64 * 64];
  const double c = (size - 1) / 2.0, radius = size / 2.0;
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      double d = sqrt((x - c) * (x - c) + (y - c) * (y - c));
      double edge = (radius - d) * 1.5;
      int alpha = edge <= 0 ? 0 : edge >= 1 ? 255 : (int)(edge * 255);
      double glow = 1.0 - d / radius * 0.5;
      pixels[y * size + x] = Argb(alpha, (int)(r * glow), (int)(g * glow), (int)(b * glow));
    }
  return MakeGraphFromPixels(size, size, pixels, 1);
}

/* The paddle: its colour, with a lighter top edge and a darker bottom one. */
static int MakePaddle(void) {
  static unsigned pixels[CATCH_PADDLE_W * CATCH_PADDLE_H];
  const int rgb[3] = {CATCH_PADDLE_RGB};
  for (int y = 0; y < CATCH_PADDLE_H; y++)
    for (int x = 0; x < CATCH_PADDLE_W; x++) {
      int shade = y == 0 ? 60 : y == CATCH_PADDLE_H - 1 ? -60 : 0;
      int c[3];
      for (int i = 0; i < 3; i++)
        c[i] = rgb[i] + shade < 0 ? 0 : rgb[i] + shade > 255 ? 255 : rgb[i] + shade;
      pixels[y * CATCH_PADDLE_W + x] = Argb(255, c[0], c[1], c[2]);
    }
  return MakeGraphFromPixels(CATCH_PADDLE_W, CATCH_PADDLE_H, pixels, 0);
}

/* A night sky: bands of blue drawn into the graph, and faint stars. */
static int PaintBackground(int graph) {
  if (SetDrawTarget(graph) != 0) return -1;
  for (int y = 0; y < CATCH_SCREEN_H; y += 8) {
    int t = y * 255 / CATCH_SCREEN_H;
    DrawBox(0, y, CATCH_SCREEN_W, y + 8, MakeColor(8 + t / 10, 8 + t / 12, 40 + t / 5), 1);
  }
  unsigned seed = 7;
  for (int i = 0; i < 60; i++) {
    int x = (int)(NextRandom(&seed) % CATCH_SCREEN_W);
    int y = CATCH_HUD_H + (int)(NextRandom(&seed) % (CATCH_PADDLE_Y - CATCH_HUD_H));
    int v = 120 + (int)(NextRandom(&seed) % 100);
    DrawPixel(x, y, MakeColor(v, v, v));
  }
  return SetDrawTarget(ZEMLO_BACK_SCREEN);
}

static int MakeBackground(void) {
  int graph = MakeBlankGraph(CATCH_SCREEN_W, CATCH_SCREEN_H);
  return graph >= 0 && PaintBackground(graph) == 0 ? graph : -1;
}

/* A blank graph lives in display memory in hardware mode, where losing the
 * display (full screen left and taken again, the desktop's mode changed)
 * can take its pixels: the engine calls this once it has restored what it
 * can, and the sky is drawn again. */
static void RepaintBackground(void) { PaintBackground(A.Background); }

static void PutLe(unsigned char *p, unsigned value, int bytes) {
  for (int i = 0; i < bytes; i++) p[i] = (unsigned char)(value >> (8 * i));
}

/* A short tone as a 16-bit mono WAV file image, loaded as a sound. */
static int MakeTone(double hz, int ms, double sweep) {
  enum { RATE = 22050, HEADER = 44, MAX_SAMPLES = RATE / 2 };
  static unsigned char file[HEADER + MAX_SAMPLES * 2];
  int samples = RATE * ms / 1000;
  if (samples > MAX_SAMPLES) samples = MAX_SAMPLES;
  memcpy(file, "RIFF", 4);
  PutLe(file + 4, 36 + samples * 2, 4);
  memcpy(file + 8, "WAVEfmt ", 8);
  PutLe(file + 16, 16, 4);
  PutLe(file + 20, 1, 2); /* PCM */
  PutLe(file + 22, 1, 2); /* mono */
  PutLe(file + 24, RATE, 4);
  PutLe(file + 28, RATE * 2, 4);
  PutLe(file + 32, 2, 2);
  PutLe(file + 34, 16, 2);
  memcpy(file + 36, "data", 4);
  PutLe(file + 40, samples * 2, 4);
  double phase = 0;
  for (int i = 0; i < samples; i++) {
    double t = (double)i / samples;
    phase += 2 * PI * hz * (1.0 + sweep * t) / RATE;
    double envelope = (t < 0.05 ? t / 0.05 : 1.0) * (1.0 - t);
    PutLe(file + HEADER + i * 2, (unsigned)(short)(sin(phase) * envelope * 9000), 2);
  }
  return LoadSoundFromMemory(file, HEADER + samples * 2, 0);
}

/* The tune: eight bars of four quarter notes at 120 beats a minute, each a
 * plucked tone that dies away before the next, so the loop from bar three
 * back to bar three is as smooth as any other step. The image must live as
 * long as the music: the stream reads it while it plays. */
enum { TUNE_RATE = 22050, TUNE_NOTE = TUNE_RATE / 2, TUNE_NOTES = 32, TUNE_LOOP_NOTE = 8 };
static unsigned char TuneFile[44 + TUNE_NOTES * TUNE_NOTE * 2];

static int MakeTune(void) {
  /* Semitones above A3 (220 Hz): a rising intro, then a rocking figure. */
  static const int melody[TUNE_NOTES] = {0, 4, 7,  12, 0, 4,  7,  12, 5, 9, 12, 9, 7, 11, 14, 11,
                                         5, 9, 12, 9,  7, 11, 14, 19, 0, 7, 12, 7, 4, 7,  11, 7};
  const int samples = TUNE_NOTES * TUNE_NOTE;
  memcpy(TuneFile, "RIFF", 4);
  PutLe(TuneFile + 4, 36 + samples * 2, 4);
  memcpy(TuneFile + 8, "WAVEfmt ", 8);
  PutLe(TuneFile + 16, 16, 4);
  PutLe(TuneFile + 20, 1, 2);
  PutLe(TuneFile + 22, 1, 2);
  PutLe(TuneFile + 24, TUNE_RATE, 4);
  PutLe(TuneFile + 28, TUNE_RATE * 2, 4);
  PutLe(TuneFile + 32, 2, 2);
  PutLe(TuneFile + 34, 16, 2);
  memcpy(TuneFile + 36, "data", 4);
  PutLe(TuneFile + 40, samples * 2, 4);
  for (int n = 0; n < TUNE_NOTES; n++) {
    const double hz = 220.0 * pow(2.0, melody[n] / 12.0);
    for (int i = 0; i < TUNE_NOTE; i++) {
      const double t = (double)i / TUNE_RATE;
      const double envelope =
          (i < 64 ? i / 64.0 : 1.0) * exp(-t * 7.0) * (1.0 - (double)i / TUNE_NOTE);
      const double v = (sin(2 * PI * hz * t) + 0.3 * sin(4 * PI * hz * t)) * envelope * 5000;
      PutLe(TuneFile + 44 + (n * TUNE_NOTE + i) * 2, (unsigned)(short)v, 2);
    }
  }
  return LoadMusicFromMemory(TuneFile, (int)sizeof(TuneFile));
}

static int MakeAssets(void) {
  A.Background = MakeBackground();
  A.Star = MakeDisc(CATCH_STAR_SIZE, 255, 236, 120);
  A.Spark = MakeDisc(32, 255, 200, 80);
  A.Paddle = MakePaddle();
  A.BigFont = CreateFontHandle(nullptr, 28, 7, TEXT_WHITE_EDGE);
  A.SmallFont = CreateFontHandle(nullptr, CATCH_SMALL_FONT_H, -1, ZEMLO_FONT_ANTIALIAS);
  /* Without a sound device these are -1 and the game plays silently. */
  A.CatchSound = MakeTone(880, 90, 0.5);
  A.MissSound = MakeTone(220, 220, -0.4);
  A.Music = MakeTune();
  SetMusicVolume(A.Music, 170);
  PlayMusic(A.Music, ZEMLO_PLAY_LOOP, TUNE_LOOP_NOTE * TUNE_NOTE);
  return A.Background < 0 || A.Star < 0 || A.Spark < 0 || A.Paddle < 0 || A.BigFont < 0 ||
                 A.SmallFont < 0
             ? -1
             : 0;
}

static void FreeAssets(void) {
  DeleteGraph(A.Background);
  DeleteGraph(A.Star);
  DeleteGraph(A.Spark);
  DeleteGraph(A.Paddle);
  DeleteFontHandle(A.BigFont);
  DeleteFontHandle(A.SmallFont);
  DeleteSound(A.CatchSound);
  DeleteSound(A.MissSound);
  DeleteMusic(A.Music);
}

/* ---- drawing helpers -------------------------------------------------------- */

static void TextCentred(int y, const char *text, int font, unsigned colour) {
  int width = GetTextWidth(text, -1, font);
  DrawFontTextAt((CATCH_SCREEN_W - width) / 2, y, text, colour, font, MakeColor(0, 0, 0));
}

static void Banner(int r, int g, int b) {
  DrawBox(0, CATCH_BANNER_Y, CATCH_SCREEN_W, CATCH_BANNER_Y + CATCH_BANNER_H, MakeColor(r, g, b),
          1);
}

/* The bar at the top: lives left, the score as text and as pips. */
static void Hud(int lives, int score) {
  const int hud[3] = {CATCH_HUD_RGB}, life[3] = {CATCH_LIFE_RGB}, pip[3] = {CATCH_PIP_RGB};
  DrawBox(0, 0, CATCH_SCREEN_W, CATCH_HUD_H, MakeColor(hud[0], hud[1], hud[2]), 1);
  for (int i = 0; i < lives; i++) {
    int x = CATCH_LIFE_X + i * CATCH_LIFE_STEP, y = (CATCH_HUD_H - CATCH_LIFE_SIZE) / 2;
    DrawBox(x, y, x + CATCH_LIFE_SIZE, y + CATCH_LIFE_SIZE, MakeColor(life[0], life[1], life[2]),
            1);
  }
  char text[16] = "SCORE ";
  int n = score, digits = 1;
  while (n >= 10) n /= 10, digits++;
  for (int i = digits - 1, v = score; i >= 0; i--, v /= 10) text[6 + i] = (char)('0' + v % 10);
  DrawFontTextAt(50, 4, text, MakeColor(255, 255, 255), A.SmallFont, 0);
  for (int i = 0; i < score && i < CATCH_PIP_MAX; i++) {
    int x = CATCH_PIP_X + i * CATCH_PIP_STEP;
    DrawBox(x, CATCH_PIP_Y, x + CATCH_PIP_SIZE, CATCH_PIP_Y + CATCH_PIP_SIZE,
            MakeColor(pip[0], pip[1], pip[2]), 1);
  }
}

/* 1 on the frame the left button goes down (it must have been up first). */
static int Clicked(int *wasDown) {
  int down = (GetMouseButtons() & ZEMLO_MOUSE_LEFT) != 0;
  int clicked = down && !*wasDown;
  *wasDown = down;
  return clicked;
}

/* F11 switches between the window and full screen. -2 is full screen in
 * the engine's fall-back mode; on -1 the engine kept the game where it was. */
static int InWindow = 1;

static void SwitchWindowModeOnF11(void) {
  if (IsKeyPressed(ZEMLO_KEY_F11) && ChangeWindowMode(!InWindow) != -1) InWindow = !InWindow;
}

static int WantsToQuit(void) {
  if (ProcessMessage() != 0) return 1;
  SwitchWindowModeOnF11();
  return IsKeyDown(ZEMLO_KEY_ESCAPE);
}

/* The word "fullscreen" among the command line's words, quoted or not. */
static int AskedForFullScreen(const char *commandLine) {
  const char *gaps = " \t\"";
  for (const char *p = commandLine; p && *p;) {
    p += strspn(p, gaps);
    const size_t length = strcspn(p, gaps);
    if (length == 10 && strncmp(p, "fullscreen", 10) == 0) return 1;
    p += length;
  }
  return 0;
}

/* ---- screens ------------------------------------------------------------------ */

static int TitleScreen(void) {
  const int banner[3] = {CATCH_TITLE_BANNER_RGB};
  int wasDown = 1;
  for (;;) {
    if (WantsToQuit()) return QUIT;
    if (Clicked(&wasDown)) return 0;
    const double turn = GetTickMilliseconds(0) % 4000 * (2 * PI / 4000);
    DrawImage(0, 0, A.Background, 0);
    Banner(banner[0], banner[1], banner[2]);
    TextCentred(CATCH_BANNER_Y + 8, "ZEMLO CATCH", A.BigFont, MakeColor(255, 255, 255));
    DrawRotatedImage(CATCH_SCREEN_W / 2, CATCH_TURN_Y, CATCH_TURN_SCALE, turn, A.Star, 1);
    TextCentred(CATCH_TITLE_HINT_Y, "CLICK TO START   ESC TO QUIT", A.SmallFont,
                MakeColor(255, 255, 255));
    PresentScreen();
  }
}

/* One game; the score through *score. 0 when the lives ran out, QUIT. */
static int PlayScreen(int *score) {
  unsigned seed = 2024;
  int lives = CATCH_LIVES, wasDown = 1;
  double starY = CATCH_HUD_H - CATCH_STAR_SIZE;
  int starX = CATCH_SCREEN_W / 2; /* the first star falls down the middle */
  int last = GetTickMilliseconds(0), waitUntil = last, flashUntil = 0, flashX = 0;
  *score = 0;
  for (;;) {
    if (WantsToQuit()) return QUIT;
    Clicked(&wasDown);
    const int now = GetTickMilliseconds(0);
    int elapsed = now - last;
    last = now;
    if (elapsed > 100) elapsed = 100;

    int mouseX = 0;
    GetMousePosition(&mouseX, nullptr);
    const int half = CATCH_PADDLE_W / 2;
    const int paddleX = mouseX < half                    ? half
                        : mouseX > CATCH_SCREEN_W - half ? CATCH_SCREEN_W - half
                                                         : mouseX;

    const int falling = now - waitUntil >= 0;
    if (falling) starY += elapsed * CATCH_FALL_PX_PER_S / 1000.0;
    if (falling && starY + CATCH_STAR_SIZE >= CATCH_PADDLE_Y) {
      if (starX - paddleX <= half && paddleX - starX <= half) {
        ++*score;
        flashUntil = now + 300, flashX = starX;
        PlaySoundHandle(A.CatchSound, 1, 1);
      } else {
        lives--;
        PlaySoundHandle(A.MissSound, 1, 1);
      }
      if (lives == 0) return 0;
      const int span = CATCH_SCREEN_W - CATCH_STAR_SIZE / 2 - CATCH_STAR_MIN_X;
      starX = CATCH_STAR_MIN_X + (int)(NextRandom(&seed) % span);
      starY = CATCH_HUD_H - CATCH_STAR_SIZE;
      waitUntil = now + CATCH_STAR_GAP_MS;
    }

    DrawImage(0, 0, A.Background, 0);
    if (now - waitUntil >= 0) DrawImage(starX - CATCH_STAR_SIZE / 2, (int)starY, A.Star, 1);
    DrawImage(paddleX - half, CATCH_PADDLE_Y, A.Paddle, 0);
    if (flashUntil - now > 0) {
      /* The flash fades: additive blending at a falling strength. */
      SetDrawBlendMode(ZEMLO_BLEND_ADD, (flashUntil - now) * 255 / 300);
      DrawStretchedImage(flashX - 24, CATCH_PADDLE_Y - 28, flashX + 24, CATCH_PADDLE_Y + 20,
                         A.Spark, 1);
      SetDrawBlendMode(ZEMLO_BLEND_NONE, 0);
    }
    Hud(lives, *score);
    PresentScreen();
  }
}

static int GameOverScreen(int score) {
  const int banner[3] = {CATCH_OVER_BANNER_RGB};
  int wasDown = 1;
  for (;;) {
    if (WantsToQuit()) return QUIT;
    if (Clicked(&wasDown)) return 0;
    DrawImage(0, 0, A.Background, 0);
    Hud(0, score);
    Banner(banner[0], banner[1], banner[2]);
    TextCentred(CATCH_BANNER_Y + 8, "GAME OVER", A.BigFont, MakeColor(255, 255, 255));
    TextCentred(CATCH_TITLE_HINT_Y, "CLICK FOR THE TITLE", A.SmallFont, MakeColor(255, 255, 255));
    PresentScreen();
  }
}

struct HINSTANCE__;
extern "C" int __stdcall WinMain(HINSTANCE__ *, HINSTANCE__ *, char *commandLine, int) {
  SetLogOutputEnabled(0);
  SetWindowTitleText("ZemloCatch");
  InWindow = !AskedForFullScreen(commandLine);
  ChangeWindowMode(InWindow);
  SetScreenMode(CATCH_SCREEN_W, CATCH_SCREEN_H, 16, 60);
  if (InitializeEngine() == -1) return -1;
  SetMouseCursorVisible(1);
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  if (MakeAssets() != 0) {
    ShutdownEngine();
    return -1;
  }
  SetGraphRestoreCallback(RepaintBackground);
  for (;;) {
    int score = 0;
    if (TitleScreen() == QUIT || PlayScreen(&score) == QUIT || GameOverScreen(score) == QUIT) break;
  }
  FreeAssets();
  ShutdownEngine();
  return 0;
}
