/*
 * dodge.cpp - Dodge, a small game written against zemlo.h alone, played
 * with the keyboard or a pad.
 *
 * Rocks fall on a ship that moves along the ground; every rock that reaches
 * the ground is a point, the first that touches the ship ends the game.
 * A score good enough for the high-score table asks for the player's name,
 * typed as text (Shift-JIS, whole characters only), and the table is saved
 * as "hiscores.dat" in the working folder, where the next start reads it
 * back. The title's menu takes key presses, not held keys; the title shows
 * the table, or why there is none: the engine's reason when the file is
 * missing (the first start), the game's when it is damaged.
 *
 * Everything on screen is drawn from shapes (lines, triangles, circles,
 * ovals, boxes) and text. The game writes a line to its standard output
 * for each thing worth knowing from outside (the table read, a game's
 * score, the table saved, a damaged file), which the end-to-end test reads.
 * The rocks follow a fixed pattern and seed (dodge_layout.h), so a game
 * left alone ends the same way within a few seconds.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "dodge_layout.h"
#include "dodge_scores.h"
#include "zemlo.h"

enum { QUIT = -1, TEXT_EDGE_AA = ZEMLO_FONT_EDGE | ZEMLO_FONT_ANTIALIAS, ROCKS_MAX = 8 };

static const char kScoreFile[] = "hiscores.dat";

struct Game {
  int BigFont, SmallFont;
  ScoreTable Table;
  char Message[256]; /* shown where the table would be when it is empty */
  char Notice[256];  /* shown on the title's bottom line when not empty */
  int LastRow;       /* the row last put into the table, highlighted; or -1 */
  int PadWas;        /* the pad's buttons in the previous frame */
};

static Game G;

/* What the player asks for in one frame: edges for menus, a direction for
 * the ship. */
struct Input {
  int Up, Down, Confirm, Back;
  int Held;    /* a confirming or backing key or button is down */
  double Move; /* -1 (left) to 1 (right) */
};

/* ---- small helpers -------------------------------------------------------- */

/* One line "dodge: ..." on the standard output, at once. */
static void Log(const char *format, ...) {
  va_list args;
  va_start(args, format);
  printf("dodge: ");
  vprintf(format, args);
  printf("\n");
  fflush(stdout);
  va_end(args);
}

static unsigned Rgb(const int rgb[3]) { return MakeColor(rgb[0], rgb[1], rgb[2]); }

/* The same rocks on every run. */
static unsigned NextRandom(unsigned *seed) {
  *seed = *seed * 1103515245u + 12345u;
  return *seed >> 16 & 0x7FFF;
}

static Input ReadInput(void) {
  Input in;
  memset(&in, 0, sizeof(in));
  int buttons = 0, x = 0, y = 0;
  if (GetPadCount() > 0 && GetPadState(0, &buttons, &x, &y) != 0) buttons = x = 0;
  const int pressed = buttons & ~G.PadWas;
  const int back = ZEMLO_PAD_BUTTON0 << 1;
  G.PadWas = buttons;
  in.Up = IsKeyPressed(ZEMLO_KEY_UP) || (pressed & ZEMLO_PAD_UP);
  in.Down = IsKeyPressed(ZEMLO_KEY_DOWN) || (pressed & ZEMLO_PAD_DOWN);
  in.Confirm = IsKeyPressed(ZEMLO_KEY_RETURN) || IsKeyPressed(ZEMLO_KEY_SPACE) ||
               IsKeyPressed(ZEMLO_KEY_NUMPAD_ENTER) || (pressed & ZEMLO_PAD_BUTTON0);
  in.Back = IsKeyPressed(ZEMLO_KEY_ESCAPE) || (pressed & back);
  in.Held = IsKeyDown(ZEMLO_KEY_RETURN) || IsKeyDown(ZEMLO_KEY_SPACE) ||
            IsKeyDown(ZEMLO_KEY_NUMPAD_ENTER) || IsKeyDown(ZEMLO_KEY_ESCAPE) ||
            (buttons & (ZEMLO_PAD_BUTTON0 | back));
  in.Move = (IsKeyDown(ZEMLO_KEY_RIGHT) || IsKeyDown(ZEMLO_KEY_NUMPAD6)) -
            (IsKeyDown(ZEMLO_KEY_LEFT) || IsKeyDown(ZEMLO_KEY_NUMPAD4));
  if (in.Move == 0) in.Move = (double)x / ZEMLO_PAD_AXIS_MAX;
  return in;
}

/* Empties the typed-text queue: what was typed before a screen that reads
 * it belongs to no one. */
static void DropTypedText(void) {
  while (GetTypedChar() != 0) {
  }
}

/* ---- the table on disk ------------------------------------------------------ */

static void LogTable(void) {
  Log("high scores read: %d", G.Table.Count);
  for (int i = 0; i < G.Table.Count; i++)
    Log("high score %d: %s %d", i + 1, G.Table.Entries[i].Name, G.Table.Entries[i].Score);
}

static void LoadScores(void) {
  memset(&G.Table, 0, sizeof(G.Table));
  char reason[200] = "";
  int file = OpenFileToRead(kScoreFile);
  if (file < 0) {
    GetLastErrorText(reason, (int)sizeof(reason));
    Log("no high scores yet: %s", reason);
    snprintf(G.Message, sizeof(G.Message), "NO HIGH SCORES YET: %s", reason);
    return;
  }
  /* One byte more than a good file has, so that a long one is told apart. */
  unsigned char bytes[SCORE_FILE_SIZE + 1];
  const int got = ReadFileData(file, bytes, (int)sizeof(bytes));
  if (got < 0) GetLastErrorText(reason, (int)sizeof(reason));
  CloseFileHandle(file);
  const char *why = reason;
  if (got < 0 || Scores_Parse(bytes, got, &G.Table, &why) != 0) {
    Log("score file unreadable, starting with an empty table: %s", why);
    snprintf(G.Message, sizeof(G.Message), "SCORE FILE UNREADABLE: %s", why);
    return;
  }
  LogTable();
  if (G.Table.Count == 0) snprintf(G.Message, sizeof(G.Message), "NO HIGH SCORES YET");
}

static void SaveScores(void) {
  unsigned char bytes[SCORE_FILE_SIZE];
  const int size = Scores_Serialise(&G.Table, bytes, (int)sizeof(bytes));
  if (size > 0 && SaveFileData(kScoreFile, bytes, size) == 0) {
    Log("high scores saved: %d", G.Table.Count);
    G.Notice[0] = 0;
    return;
  }
  char reason[200] = "the table could not be written";
  if (size > 0) GetLastErrorText(reason, (int)sizeof(reason));
  Log("saving the high scores failed: %s", reason);
  snprintf(G.Notice, sizeof(G.Notice), "NOT SAVED: %s", reason);
}

/* ---- drawing ---------------------------------------------------------------- */

/* The length of the longest start of text, in whole characters, that is at
 * most width pixels wide in the font. */
static int FitText(const char *text, int width, int font) {
  const unsigned char *p = (const unsigned char *)text;
  int fit = 0;
  for (int i = 0; p[i];) {
    const int next = i + (((p[i] >= 0x81 && p[i] <= 0x9F) || p[i] >= 0xE0) && p[i + 1] ? 2 : 1);
    if (GetTextWidth(text, next, font) > width) break;
    fit = i = next;
  }
  return fit;
}

/* Text over as many lines as it needs (at most lines), broken between
 * characters. */
static void TextWrapped(int x, int y, const char *text, int font, unsigned colour, int lines) {
  char line[256];
  for (int n = 0; n < lines && *text; n++, y += 14) {
    int length = FitText(text, DODGE_SCREEN_W - 2 * x, font);
    if (length == 0) break;
    if (length > (int)sizeof(line) - 1) length = (int)sizeof(line) - 1;
    memcpy(line, text, (size_t)length);
    line[length] = 0;
    DrawFontTextAt(x, y, line, colour, font, MakeColor(0, 0, 0));
    text += length;
    while (*text == ' ') text++;
  }
}

static void TextCentred(int y, const char *text, int font, unsigned colour) {
  const int width = GetTextWidth(text, -1, font);
  DrawFontTextAt((DODGE_SCREEN_W - width) / 2, y, text, colour, font, MakeColor(0, 0, 0));
}

/* Night sky, a ringed planet, hills and the ground line. */
static void Sky(void) {
  for (int y = 0; y < DODGE_SCREEN_H; y += 8) {
    const int t = y * 255 / DODGE_SCREEN_H;
    DrawBox(0, y, DODGE_SCREEN_W, y + 8, MakeColor(6 + t / 12, 4 + t / 14, 30 + t / 5), 1);
  }
  unsigned seed = 11;
  for (int i = 0; i < 50; i++) {
    const int x = (int)(NextRandom(&seed) % DODGE_SCREEN_W);
    const int y = (int)(NextRandom(&seed) % DODGE_GROUND_Y);
    const int v = 110 + (int)(NextRandom(&seed) % 120);
    DrawPixel(x, y, MakeColor(v, v, v));
  }
  DrawCircle(52, 96, 20, MakeColor(90, 60, 140), 1);
  DrawOval(46, 90, 8, 5, MakeColor(120, 90, 170), 1);
  DrawOval(52, 96, 36, 8, MakeColor(170, 150, 210), 0);
  const unsigned hill = MakeColor(20, 44, 36);
  DrawTriangle(-20, DODGE_GROUND_Y, 60, 176, 140, DODGE_GROUND_Y, hill, 1);
  DrawTriangle(180, DODGE_GROUND_Y, 270, 168, 360, DODGE_GROUND_Y, hill, 1);
  DrawBox(0, DODGE_GROUND_Y, DODGE_SCREEN_W, DODGE_SCREEN_H, MakeColor(16, 36, 24), 1);
  DrawLine(0, DODGE_GROUND_Y, DODGE_SCREEN_W, DODGE_GROUND_Y, MakeColor(80, 200, 120));
}

static void Ship(int x, int flame) {
  const int ship[3] = {DODGE_SHIP_RGB};
  const int base = DODGE_SHIP_Y + DODGE_SHIP_H, half = DODGE_SHIP_HALF_W;
  if (flame) DrawTriangle(x - 4, base, x + 4, base, x, base + 4, MakeColor(255, 160, 40), 1);
  DrawTriangle(x, DODGE_SHIP_Y, x - half, base, x + half, base, Rgb(ship), 1);
  DrawTriangle(x, DODGE_SHIP_Y, x - half, base, x + half, base, MakeColor(255, 255, 255), 0);
  DrawLine(x, DODGE_SHIP_Y + 6, x, base - 2, MakeColor(0, 80, 120));
}

static void Rock(int x, int y, int trail) {
  const int rock[3] = {DODGE_ROCK_RGB};
  if (trail) DrawLine(x, y - DODGE_ROCK_R - 14, x, y - DODGE_ROCK_R, MakeColor(120, 60, 30));
  DrawCircle(x, y, DODGE_ROCK_R, Rgb(rock), 1);
  DrawCircle(x, y, DODGE_ROCK_R, MakeColor(255, 200, 140), 0);
  DrawCircle(x - 3, y - 2, 3, MakeColor(150, 70, 20), 1);
}

static void Banner(const int rgb[3], const char *title) {
  DrawBox(0, DODGE_BANNER_Y, DODGE_SCREEN_W, DODGE_BANNER_Y + DODGE_BANNER_H, Rgb(rgb), 1);
  DrawLine(0, DODGE_BANNER_Y, DODGE_SCREEN_W, DODGE_BANNER_Y, MakeColor(255, 255, 255));
  TextCentred(DODGE_BANNER_Y + 6, title, G.BigFont, MakeColor(255, 255, 255));
}

/* The bar at the top: the score as text and as pips. */
static void Hud(int score) {
  const int hud[3] = {DODGE_HUD_RGB}, pip[3] = {DODGE_PIP_RGB};
  DrawBox(0, 0, DODGE_SCREEN_W, DODGE_HUD_H, Rgb(hud), 1);
  char text[32];
  snprintf(text, sizeof(text), "SCORE %d", score);
  DrawFontTextAt(40, 4, text, MakeColor(255, 255, 255), G.SmallFont, 0);
  for (int i = 0; i < score && i < DODGE_PIP_MAX; i++) {
    const int x = DODGE_PIP_X + i * DODGE_PIP_STEP;
    DrawBox(x, DODGE_PIP_Y, x + DODGE_PIP_SIZE, DODGE_PIP_Y + DODGE_PIP_SIZE, Rgb(pip), 1);
  }
}

/* The high-score rows, or the reason there are none. */
static void Table(void) {
  const int mark[3] = {DODGE_ROW_MARK_RGB}, message[3] = {DODGE_MESSAGE_RGB};
  if (G.Table.Count == 0) {
    TextWrapped(DODGE_MESSAGE_X, DODGE_TABLE_Y, G.Message, G.SmallFont, Rgb(message), 3);
    return;
  }
  for (int i = 0; i < G.Table.Count; i++) {
    const int y = DODGE_TABLE_Y + i * DODGE_ROW_STEP;
    const unsigned colour = i == G.LastRow ? MakeColor(255, 240, 120) : MakeColor(255, 255, 255);
    DrawBox(DODGE_ROW_MARK_X, y + DODGE_ROW_MARK_DY, DODGE_ROW_MARK_X + DODGE_ROW_MARK_SIZE,
            y + DODGE_ROW_MARK_DY + DODGE_ROW_MARK_SIZE, Rgb(mark), 1);
    char text[32];
    snprintf(text, sizeof(text), "%d.", i + 1);
    DrawFontTextAt(DODGE_ROW_MARK_X + 16, y, text, colour, G.SmallFont, 0);
    DrawFontTextAt(DODGE_ROW_MARK_X + 36, y, G.Table.Entries[i].Name, colour, G.SmallFont, 0);
    snprintf(text, sizeof(text), "%d", G.Table.Entries[i].Score);
    DrawFontTextAt(DODGE_SCREEN_W - 40 - GetTextWidth(text, -1, G.SmallFont), y, text, colour,
                   G.SmallFont, 0);
  }
}

/* ---- screens ------------------------------------------------------------------ */

/* PLAY (0) or QUIT. */
static int TitleScreen(void) {
  const int banner[3] = {DODGE_TITLE_BANNER_RGB};
  static const char *const kItems[2] = {"PLAY", "QUIT"};
  int chosen = 0, armed = 0;
  for (;;) {
    if (ProcessMessage() != 0) return QUIT;
    const Input in = ReadInput();
    if (armed && in.Back) return QUIT;
    if (armed && in.Confirm) return chosen == 0 ? 0 : QUIT;
    if (in.Up || in.Down) chosen ^= 1;
    armed |= !in.Held; /* a key still down from the screen before is not a choice */

    Sky();
    Banner(banner, "ZEMLO DODGE");
    for (int i = 0; i < 2; i++) {
      const int y = DODGE_MENU_Y + i * DODGE_MENU_STEP;
      DrawFontTextAt(DODGE_MENU_X, y, kItems[i], MakeColor(255, 255, 255), G.SmallFont, 0);
      if (i == chosen)
        DrawTriangle(DODGE_MENU_X - 16, y + 1, DODGE_MENU_X - 16, y + 11, DODGE_MENU_X - 6, y + 6,
                     MakeColor(255, 216, 0), 1);
    }
    Table();
    if (G.Notice[0])
      TextWrapped(8, 222, G.Notice, G.SmallFont, MakeColor(255, 120, 120), 1);
    else
      TextCentred(224, "ARROWS MOVE  RETURN CHOOSES  ESC QUITS", G.SmallFont,
                  MakeColor(200, 200, 200));
    PresentScreen();
  }
}

struct Falling {
  int Live, Homing;
  double X, Y, Speed;
};

/* 1 when a rock at (x, y) touches the ship with its point at (shipX,
 * SHIP_Y): inside the triangle, or within a radius of one of its sides. */
static int Touches(double x, double y, double shipX) {
  const double ax = shipX, ay = DODGE_SHIP_Y, base = DODGE_SHIP_Y + DODGE_SHIP_H;
  const double px[3] = {ax, shipX + DODGE_SHIP_HALF_W, shipX - DODGE_SHIP_HALF_W};
  const double py[3] = {ay, base, base};
  int inside = 1;
  for (int i = 0; i < 3; i++) {
    const int j = (i + 1) % 3;
    const double ex = px[j] - px[i], ey = py[j] - py[i];
    const double cross = ex * (y - py[i]) - ey * (x - px[i]);
    if (cross < 0) inside = 0;
    double t = ((x - px[i]) * ex + (y - py[i]) * ey) / (ex * ex + ey * ey);
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const double dx = x - (px[i] + t * ex), dy = y - (py[i] + t * ey);
    if (dx * dx + dy * dy <= DODGE_ROCK_R * DODGE_ROCK_R) return 1;
  }
  return inside;
}

/* One game: the score through *score. 0 when a rock hit the ship, 1 when
 * the player gave up (Escape), QUIT. */
static int PlayScreen(int *score) {
  Falling rocks[ROCKS_MAX];
  memset(rocks, 0, sizeof(rocks));
  unsigned seed = 2024;
  double shipX = DODGE_SCREEN_W / 2;
  int spawned = 0, hitAt = 0;
  int last = GetTickMilliseconds(0), nextRock = last;
  *score = 0;
  for (;;) {
    if (ProcessMessage() != 0) return QUIT;
    const Input in = ReadInput();
    if (in.Back && !hitAt) return 1;
    const int now = GetTickMilliseconds(0);
    int elapsed = now - last;
    last = now;
    if (elapsed > 50) elapsed = 50;
    const double dt = elapsed / 1000.0;

    if (!hitAt) {
      shipX += in.Move * DODGE_SHIP_PX_PER_S * dt;
      if (shipX < DODGE_SHIP_HALF_W) shipX = DODGE_SHIP_HALF_W;
      if (shipX > DODGE_SCREEN_W - DODGE_SHIP_HALF_W) shipX = DODGE_SCREEN_W - DODGE_SHIP_HALF_W;
      if (now - nextRock >= 0) {
        for (int i = 0; i < ROCKS_MAX; i++) {
          if (rocks[i].Live) continue;
          Falling *r = &rocks[i];
          const int n = spawned - DODGE_FREE_ROCKS; /* below 0: a free rock */
          r->Live = 1;
          r->Y = DODGE_HUD_H - DODGE_ROCK_R;
          r->Speed = DODGE_ROCK_PX_PER_S + spawned * DODGE_ROCK_SPEED_UP;
          r->Homing = n >= 0 && n % 2 == 0;
          const int span = DODGE_SCREEN_W - 2 * DODGE_ROCK_R;
          r->X = n < 0       ? DODGE_FREE_ROCK_X + spawned * DODGE_FREE_ROCK_STEP
                 : r->Homing ? shipX
                             : DODGE_ROCK_R + (int)(NextRandom(&seed) % span);
          break;
        }
        spawned++;
        nextRock = now + DODGE_ROCK_GAP_MS;
      }
      for (int i = 0; i < ROCKS_MAX; i++) {
        Falling *r = &rocks[i];
        if (!r->Live) continue;
        r->Y += r->Speed * dt;
        if (r->Homing) {
          const double step = DODGE_HOMING_PX_PER_S * dt, gap = shipX - r->X;
          r->X += gap > step ? step : gap < -step ? -step : gap;
        }
        if (Touches(r->X, r->Y, shipX)) {
          hitAt = now;
          Log("game over, score %d", *score);
          break;
        }
        if (r->Y + DODGE_ROCK_R >= DODGE_GROUND_Y) {
          r->Live = 0;
          ++*score;
        }
      }
    } else if (now - hitAt > 900) {
      return 0;
    }

    Sky();
    for (int i = 0; i < ROCKS_MAX; i++)
      if (rocks[i].Live) Rock((int)rocks[i].X, (int)rocks[i].Y, rocks[i].Homing);
    if (!hitAt) {
      Ship((int)shipX, in.Move != 0 || (now / 100) % 2);
    } else {
      /* The ship bursts: rings that grow and fade. */
      const int t = now - hitAt;
      SetDrawBlendMode(ZEMLO_BLEND_ADD, 255 - t * 255 / 900);
      for (int k = 0; k < 3; k++)
        DrawCircle((int)shipX, DODGE_SHIP_Y + 8, 4 + t / 12 + k * 6, MakeColor(255, 180, 60), 0);
      DrawCircle((int)shipX, DODGE_SHIP_Y + 8, 4 + t / 40, MakeColor(255, 255, 200), 1);
      SetDrawBlendMode(ZEMLO_BLEND_NONE, 0);
    }
    Hud(*score);
    PresentScreen();
  }
}

/* A name for the table, typed as text; 0 (the table saved, or not with a
 * notice), 1 when the player skipped it, QUIT. */
static int NameScreen(int score) {
  const int banner[3] = {DODGE_ENTRY_BANNER_RGB};
  NameEdit edit;
  Name_Start(&edit);
  DropTypedText();
  char line[64];
  snprintf(line, sizeof(line), "SCORE %d: PLACE %d", score, Scores_Rank(&G.Table, score) + 1);
  for (int frame = 0;; frame++) {
    if (ProcessMessage() != 0) return QUIT;
    for (int c; (c = GetTypedChar()) != 0;) {
      const int result = Name_Type(&edit, c);
      if (result == NAME_CANCELLED) return 1;
      if (result == NAME_DONE) {
        G.LastRow = Scores_Insert(&G.Table, score, edit.Text);
        SaveScores();
        return 0;
      }
    }

    Sky();
    Banner(banner, "NEW HIGH SCORE");
    TextCentred(DODGE_BANNER_Y + DODGE_BANNER_H + 8, line, G.SmallFont, MakeColor(255, 255, 255));
    TextCentred(DODGE_NAME_BOX_Y - 18, "TYPE YOUR NAME, RETURN SAVES IT", G.SmallFont,
                MakeColor(255, 255, 255));
    const int left = 80, right = DODGE_SCREEN_W - 80, y = DODGE_NAME_BOX_Y;
    DrawBox(left, y, right, y + DODGE_NAME_BOX_H, MakeColor(0, 0, 0), 1);
    DrawBox(left, y, right, y + DODGE_NAME_BOX_H, MakeColor(120, 220, 160), 0);
    DrawFontTextAt(left + 6, y + 5, edit.Text, MakeColor(255, 255, 255), G.SmallFont, 0);
    if (frame / 20 % 2 == 0) {
      const int x = left + 6 + GetTextWidth(edit.Text, -1, G.SmallFont) + 1;
      DrawLine(x, y + 4, x, y + DODGE_NAME_BOX_H - 4, MakeColor(255, 255, 255));
    }
    TextCentred(y + DODGE_NAME_BOX_H + 10, "BACKSPACE DELETES   ESC SKIPS", G.SmallFont,
                MakeColor(200, 200, 200));
    PresentScreen();
  }
}

static int GameOverScreen(int score) {
  const int banner[3] = {DODGE_OVER_BANNER_RGB};
  char line[32];
  snprintf(line, sizeof(line), "SCORE %d", score);
  int armed = 0;
  for (;;) {
    if (ProcessMessage() != 0) return QUIT;
    const Input in = ReadInput();
    if (armed && (in.Confirm || in.Back)) return 0;
    armed |= !in.Held;
    Sky();
    Banner(banner, "GAME OVER");
    TextCentred(DODGE_BANNER_Y + DODGE_BANNER_H + 12, line, G.SmallFont, MakeColor(255, 255, 255));
    TextCentred(140, "RETURN FOR THE TITLE", G.SmallFont, MakeColor(255, 255, 255));
    PresentScreen();
  }
}

/* One round from the title back to it: 0, or QUIT. */
static int Round(void) {
  int score = 0;
  if (TitleScreen() == QUIT) return QUIT;
  const int result = PlayScreen(&score);
  if (result != 0) return result == QUIT ? QUIT : 0;
  if (Scores_Rank(&G.Table, score) >= 0) return NameScreen(score) == QUIT ? QUIT : 0;
  return GameOverScreen(score);
}

struct HINSTANCE__;
extern "C" int __stdcall WinMain(HINSTANCE__ *, HINSTANCE__ *, char *, int) {
  SetLogOutputEnabled(0);
  SetWindowTitleText("ZemloDodge");
  ChangeWindowMode(1);
  SetScreenMode(DODGE_SCREEN_W, DODGE_SCREEN_H, 16, 60);
  if (InitializeEngine() == -1) return -1;
  SetDrawTarget(ZEMLO_BACK_SCREEN);
  G.BigFont = CreateFontHandle(nullptr, 28, 7, TEXT_EDGE_AA);
  G.SmallFont = CreateFontHandle(nullptr, 12, -1, ZEMLO_FONT_ANTIALIAS);
  if (G.BigFont < 0 || G.SmallFont < 0) {
    ShutdownEngine();
    return -1;
  }
  G.LastRow = -1;
  LoadScores();
  while (Round() == 0) {
  }
  DeleteFontHandle(G.BigFont);
  DeleteFontHandle(G.SmallFont);
  ShutdownEngine();
  return 0;
}
