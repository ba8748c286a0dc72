/*
 * game_data.h - the game's data files, made from code: images drawn with
 * anti-aliased shapes and stroked letters, sounds and music synthesised and
 * encoded. Everything is deterministic, so the same build writes the same
 * bytes on every run.
 *
 * The pieces: canvas.cpp (drawing, stroke letters, PNG and BMP output),
 * art.cpp (the images), audio.cpp (synthesis, WAV, Ogg Vorbis, the music
 * tracks), game_data.cpp (the file list and the folders).
 */
#ifndef MAKE_GAME_DATA_H
#define MAKE_GAME_DATA_H

#include <stdint.h>

#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

/* ---- canvas ------------------------------------------------------------- */
struct Rgb {
  float r, g, b; /* 0-255 */
};

struct Canvas {
  int width, height;
  std::vector<Rgb> pixels; /* top row first */
};

struct Vec2 {
  float x, y;
};
typedef std::vector<Vec2> Polyline;

Canvas MakeCanvas(int width, int height, Rgb fill);
/* Mixes colour into one pixel by coverage 0-1; outside pixels are ignored. */
void BlendPixel(Canvas *c, int x, int y, Rgb color, float coverage);
void FillVerticalGradient(Canvas *c, int y0, int y1, Rgb top, Rgb bottom);
void FillDisc(Canvas *c, float cx, float cy, float radius, Rgb color);
void StrokeRing(Canvas *c, float cx, float cy, float radius, float width, Rgb color);
void FillRoundRect(Canvas *c, float x0, float y0, float x1, float y1, float radius, Rgb color);
/* A rounded rectangle whose colour runs from top to bottom. */
void FillRoundRectGradient(Canvas *c, float x0, float y0, float x1, float y1, float radius, Rgb top,
                           Rgb bottom);
void StrokeRoundRect(Canvas *c, float x0, float y0, float x1, float y1, float radius, float width,
                     Rgb color);
void FillTriangle(Canvas *c, Vec2 a, Vec2 b, Vec2 d, Rgb color);
/* Strokes every polyline with round joins and caps, as one shape. */
void StrokePaths(Canvas *c, const std::vector<Polyline> &paths, float width, Rgb color);

/* Points along a circular arc; angles in degrees, 0 to the right, 90
 * downwards (screen orientation). */
Polyline ArcPoints(float cx, float cy, float radius, float fromDeg, float toDeg);

/* The stroke letters: the paths of a text whose capital (or x-height for
 * small letters) is size pixels tall, starting at (x, baseline - size). */
std::vector<Polyline> TextPaths(const char *text, float x, float top, float size, float *advance);

/* 24-bit PNG and BMP file images; black is the games's transparent colour. */
Bytes EncodePng(const Canvas &c);
Bytes EncodeBmp(const Canvas &c);

/* ---- images ------------------------------------------------------------- */
struct NamedFile {
  std::string name; /* "DATA/back.png" */
  Bytes bytes;
};

void MakeGameImages(std::vector<NamedFile> *files);

/* ---- sound -------------------------------------------------------------- */
enum { GAME_SAMPLE_RATE = 22050 };

/* 16-bit mono PCM samples as a RIFF WAV file image. */
Bytes EncodeWav(const std::vector<int16_t> &samples, int rate);
/* The same as Ogg Vorbis, with a fixed stream serial number; empty on failure. */
Bytes EncodeVorbis(const std::vector<int16_t> &samples, int rate);

void MakeGameSounds(std::vector<NamedFile> *files);

/* ---- the whole set ------------------------------------------------------ */
/* Every data file, in a fixed order; names use '/'. */
std::vector<NamedFile> MakeGameData(void);
/* Writes them below folder (DATA/ and MUSIC/ made as needed); 0 or -1 with
 * a one-line reason. */
int WriteGameData(const std::string &folder, std::string *error);

#endif
