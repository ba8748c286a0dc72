/*
 * art.cpp - the game's images. What the game clicks and where it draws come
 * from its layout table (game/layout.def, through layout.h): the mark and
 * button sizes, the title's Start and End boxes, the gaps between the
 * board's click boxes where the grid lines go. The rest (panel, frame,
 * colours) is this file's own. Black is the transparent colour, so every
 * opaque colour here stays clearly above it.
 */
#include <math.h>

#include "game_data.h"
#include "layout.h"

enum {
  START_IMAGE_H = 33, /* start1/2.png, drawn at TITLE_START_IMAGE_Y */
  END_IMAGE_H = 34,   /* end1/2.png, drawn at TITLE_END_IMAGE_Y */
};

static const Rgb kBlack = {0, 0, 0};
static const Rgb kNavy = {30, 40, 90};

/* A soft translucent disc: light spots on the backgrounds. */
static void Art_Glow(Canvas *c, float cx, float cy, float r, Rgb color, float strength) {
  for (int y = (int)(cy - r); y <= (int)(cy + r); y++)
    for (int x = (int)(cx - r); x <= (int)(cx + r); x++) {
      float d = sqrtf((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy)) / r;
      if (d < 1) BlendPixel(c, x, y, color, strength * (1 - d) * (1 - d));
    }
}

/* The background behind the board: a felt-green gradient with light spots. */
static Canvas Art_Back(void) {
  Canvas c = MakeCanvas(SCREEN_W, SCREEN_H, kBlack);
  FillVerticalGradient(&c, 0, SCREEN_H, {44, 104, 88}, {16, 52, 60});
  static const float kSpots[][3] = {
      {24, 30, 34}, {226, 40, 44}, {30, 136, 28}, {236, 128, 36}, {128, 80, 90}};
  for (const auto &s : kSpots) Art_Glow(&c, s[0], s[1], s[2], {150, 220, 190}, 0.22f);
  /* fine diagonal weave */
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++)
      if ((x + y) % 6 == 0) BlendPixel(&c, x, y, {10, 30, 36}, 0.18f);
  return c;
}

/* The board: a paper panel whose grid lines fall in the gaps between the
 * click boxes. */
static Canvas Art_Table(void) {
  Canvas c = MakeCanvas(SCREEN_W, SCREEN_H, kBlack);
  FillRoundRect(&c, 48, 3, 212, 159, 10, {20, 40, 40}); /* shadow */
  FillRoundRectGradient(&c, 45, 1, 209, 157, 10, {248, 240, 216}, {228, 214, 182});
  StrokeRoundRect(&c, 46, 2, 208, 156, 9, 2, {160, 118, 72});
  Rgb ink = {118, 82, 50};
  /* each line in the middle of a gap between two click boxes */
  const float x1 = (CELL_COL1_RIGHT + CELL_COL2_LEFT) / 2.0f;
  const float x2 = (CELL_COL2_RIGHT + CELL_COL3_LEFT) / 2.0f;
  const float y1 = (CELL_ROW1_BOTTOM + CELL_ROW2_TOP) / 2.0f;
  const float y2 = (CELL_ROW2_BOTTOM + CELL_ROW3_TOP) / 2.0f;
  std::vector<Polyline> grid = {
      {{x1, 9}, {x1, 151}}, {{x2, 9}, {x2, 151}}, {{57, y1}, {199, y1}}, {{57, y2}, {199, y2}}};
  StrokePaths(&c, grid, 3, ink);
  return c;
}

static Canvas Art_Maru(void) {
  Canvas c = MakeCanvas(MARK_SIZE, MARK_SIZE, kBlack);
  StrokeRing(&c, 23, 23, 15, 6, {214, 52, 72});
  std::vector<Polyline> shine = {ArcPoints(23, 23, 15, 200, 250)};
  StrokePaths(&c, shine, 1.6f, {250, 160, 170});
  return c;
}

static Canvas Art_Batu(void) {
  Canvas c = MakeCanvas(MARK_SIZE, MARK_SIZE, kBlack);
  std::vector<Polyline> cross = {{{10, 10}, {36, 36}}, {{36, 10}, {10, 36}}};
  StrokePaths(&c, cross, 6.5f, {44, 96, 200});
  std::vector<Polyline> shine = {{{11, 9.5f}, {17, 15.5f}}, {{35, 9.5f}, {29, 15.5f}}};
  StrokePaths(&c, shine, 1.5f, {150, 190, 245});
  return c;
}

/* The frame for the computer's lines and the results: a gold border and an
 * opaque navy text box. The box covers the board's top row while it is up:
 * a mark showing through would break up the white text. */
static Canvas Art_Waku(void) {
  Canvas c = MakeCanvas(SCREEN_W, SCREEN_H, kBlack);
  StrokeRoundRect(&c, 2.5f, 2.5f, 253.5f, 157.5f, 8, 3, {214, 172, 84});
  StrokeRoundRect(&c, 5.5f, 5.5f, 250.5f, 154.5f, 6, 1, {120, 88, 40});
  FillRoundRect(&c, 9, 10, 247, 52, 5, {24, 30, 76});
  StrokeRoundRect(&c, 9, 10, 247, 52, 5, 1.5f, {200, 212, 240});
  return c;
}

/* A rounded button with stroked capitals and a pointer. */
static void Art_Button(Canvas *c, float x0, float y0, float x1, float y1, const char *label,
                       float size, Rgb top, Rgb bottom, Rgb border, Rgb ink, bool pointer) {
  float r = (y1 - y0) / 2;
  FillRoundRectGradient(c, x0, y0, x1, y1, r, top, bottom);
  StrokeRoundRect(c, x0 + 0.75f, y0 + 0.75f, x1 - 0.75f, y1 - 0.75f, r - 0.75f, 1.5f, border);
  float width;
  TextPaths(label, 0, 0, size, &width);
  float tx = (x0 + x1 - width) / 2 + (pointer ? 4 : 0), ty = (y0 + y1 - size) / 2;
  StrokePaths(c, TextPaths(label, tx, ty, size, NULL), 1.7f, ink);
  if (pointer) {
    float cy = (y0 + y1) / 2, px = x0 + r - 2;
    FillTriangle(c, {px, cy - 4}, {px + 6, cy}, {px, cy + 4}, ink);
  }
}

static Canvas Art_Botan(void) {
  Canvas c = MakeCanvas(BUTTON_W, BUTTON_H, kBlack);
  Art_Button(&c, 1, 1, BUTTON_W - 1, BUTTON_H - 1, "NEXT", 10, {255, 206, 96}, {236, 124, 44},
             {255, 244, 210}, {92, 40, 20}, true);
  return c;
}

/* Start and End: "1" is the selected look, "2" the resting one. The image
 * is drawn at screen row imageY; its button covers the box from screen row
 * top to bottom, inclusive, across the title's button columns. */
static Canvas Art_Choice(const char *label, int height, int imageY, int top, int bottom,
                         bool selected) {
  Canvas c = MakeCanvas(SCREEN_W, height, kBlack);
  float x0 = TITLE_BUTTON_LEFT, x1 = TITLE_BUTTON_RIGHT + 1;
  float y0 = top - imageY, y1 = bottom + 1 - imageY;
  if (selected)
    Art_Button(&c, x0, y0, x1, y1, label, 9, {255, 222, 100}, {246, 150, 44}, {255, 255, 255},
               {84, 36, 16}, true);
  else
    Art_Button(&c, x0, y0, x1, y1, label, 9, {156, 176, 206}, {112, 130, 164}, {214, 224, 240},
               {238, 242, 250}, false);
  return c;
}

static Canvas Art_Start(bool selected) {
  return Art_Choice("START", START_IMAGE_H, TITLE_START_IMAGE_Y, TITLE_START_TOP,
                    TITLE_START_BOTTOM, selected);
}

static Canvas Art_End(bool selected) {
  return Art_Choice("END", END_IMAGE_H, TITLE_END_IMAGE_Y, TITLE_END_TOP, TITLE_END_BOTTOM,
                    selected);
}

/* The title: a sky gradient, the logo stroked twice (outline, then colour)
 * and a few marks. The bottom right stays light for the dark version text. */
static Canvas Art_Title(void) {
  Canvas c = MakeCanvas(SCREEN_W, SCREEN_H, kBlack);
  FillVerticalGradient(&c, 0, SCREEN_H, {112, 180, 236}, {255, 242, 212});
  Art_Glow(&c, 214, 20, 60, {255, 250, 220}, 0.55f);
  Art_Glow(&c, 40, 140, 50, {255, 255, 255}, 0.35f);

  const float small = 18, big = 26, baseline = 50;
  float wSmall, wBig;
  TextPaths("pimoraku", 0, 0, small, &wSmall);
  TextPaths("DX", 0, 0, big, &wBig);
  float x = (SCREEN_W - (wSmall + 8 + wBig)) / 2;
  std::vector<Polyline> name = TextPaths("pimoraku", x, baseline - small, small, NULL);
  std::vector<Polyline> dx = TextPaths("DX", x + wSmall + 8, baseline - big, big, NULL);
  std::vector<Polyline> both = name;
  both.insert(both.end(), dx.begin(), dx.end());
  StrokePaths(&c, both, 7, kNavy);
  StrokePaths(&c, name, 3.6f, {246, 104, 146});
  StrokePaths(&c, dx, 4, {252, 186, 44});

  /* the game's marks beside the buttons */
  StrokeRing(&c, 44, 112, 14, 5, {214, 52, 72});
  std::vector<Polyline> cross = {{{202, 98}, {226, 122}}, {{226, 98}, {202, 122}}};
  StrokePaths(&c, cross, 5.5f, {44, 96, 200});
  return c;
}

void MakeGameImages(std::vector<NamedFile> *files) {
  files->push_back({"DATA/back.png", EncodePng(Art_Back())});
  files->push_back({"DATA/table.bmp", EncodeBmp(Art_Table())});
  files->push_back({"DATA/botan.bmp", EncodeBmp(Art_Botan())});
  files->push_back({"DATA/waku.bmp", EncodeBmp(Art_Waku())});
  files->push_back({"DATA/maru.bmp", EncodeBmp(Art_Maru())});
  files->push_back({"DATA/batu.bmp", EncodeBmp(Art_Batu())});
  files->push_back({"DATA/pimoraku-taitl.png", EncodePng(Art_Title())});
  files->push_back({"DATA/start1.png", EncodePng(Art_Start(true))});
  files->push_back({"DATA/start2.png", EncodePng(Art_Start(false))});
  files->push_back({"DATA/end1.png", EncodePng(Art_End(true))});
  files->push_back({"DATA/end2.png", EncodePng(Art_End(false))});
}
