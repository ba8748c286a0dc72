/*
 * canvas.cpp - a small floating-point canvas with anti-aliased shapes, the
 * stroke letters of the logo and the buttons, and PNG / BMP output.
 *
 * Every shape is a signed distance function: a pixel's coverage is how far
 * its centre lies inside the edge, clamped to one pixel (0.5 - d), which
 * gives smooth edges without supersampling. Strokes take the smallest
 * distance over all their segments, so joins are never painted twice.
 */
#include <math.h>
#include <png.h>
#include <string.h>

#include "game_data.h"

/* ---- canvas ------------------------------------------------------------- */
Canvas MakeCanvas(int width, int height, Rgb fill) {
  Canvas c;
  c.width = width;
  c.height = height;
  // The cast comes before the multiplication, so the pixel count is worked out in size_t rather
  // than int. Pixels lie row after row, top row first, with no padding.
  c.pixels.assign((size_t)width * height, fill);
  return c;
}

// All drawing here ends in this function, and it does the clipping: shapes may hand it coordinates
// off the canvas and those pixels are dropped. Coverage acts as opacity, so 0.25 moves each
// channel a quarter of the way from its old value to the new colour.
void BlendPixel(Canvas *c, int x, int y, Rgb color, float coverage) {
  if (x < 0 || y < 0 || x >= c->width || y >= c->height || coverage <= 0) return;
  if (coverage > 1) coverage = 1;
  Rgb &p = c->pixels[(size_t)y * c->width + x];
  p.r += (color.r - p.r) * coverage;
  p.g += (color.g - p.g) * coverage;
  p.b += (color.b - p.b) * coverage;
}

// t is not clamped here; a value outside 0..1 would extrapolate past the two colours, so callers
// keep it in range.
static Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void FillVerticalGradient(Canvas *c, int y0, int y1, Rgb top, Rgb bottom) {
  for (int y = y0; y < y1; y++) {
    // y1 is exclusive, and dividing by one less than the row count makes the last row exactly the
    // bottom colour: for rows 0 to 4 (y1 = 5) t runs 0, 0.25, 0.5, 0.75, 1. A single row takes the
    // top colour, which avoids a division by zero.
    Rgb col = Mix(top, bottom, y1 - y0 > 1 ? (float)(y - y0) / (y1 - y0 - 1) : 0);
    for (int x = 0; x < c->width; x++) BlendPixel(c, x, y, col, 1);
  }
}

static float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

/* Paints a shape given by its distance function over a box, one colour per
 * row (for gradients). */
template <typename Distance, typename RowColor>
static void Canvas_Paint(Canvas *c, float x0, float y0, float x1, float y1, Distance dist,
                         RowColor rowColor) {
  // The box is widened by a pixel on each side because coverage reaches half a pixel beyond the
  // shape's edge; a tight box would cut off the soft rim.
  int ix0 = (int)floorf(x0) - 1, iy0 = (int)floorf(y0) - 1;
  int ix1 = (int)ceilf(x1) + 1, iy1 = (int)ceilf(y1) + 1;
  for (int y = iy0; y <= iy1; y++) {
    Rgb col = rowColor((float)y + 0.5f);
    // Distances are taken at pixel centres, hence the 0.5 offsets. A distance of -0.5 or less
    // paints fully, 0 paints half, 0.25 paints a quarter, and 0.5 or more leaves the pixel alone.
    for (int x = ix0; x <= ix1; x++)
      BlendPixel(c, x, y, col, Clamp01(0.5f - dist((float)x + 0.5f, (float)y + 0.5f)));
  }
}

static float Len(float x, float y) { return sqrtf(x * x + y * y); }

void FillDisc(Canvas *c, float cx, float cy, float r, Rgb color) {
  Canvas_Paint(
      c, cx - r, cy - r, cx + r, cy + r, [=](float x, float y) { return Len(x - cx, y - cy) - r; },
      [=](float) { return color; });
}

// w is the full width of the line, centred on radius r. With r = 10 and w = 4 the ring covers
// radii 8 to 12: a point at radius 9 gives |9 - 10| - 2 = -1, one pixel inside.
void StrokeRing(Canvas *c, float cx, float cy, float r, float w, Rgb color) {
  float o = r + w;
  Canvas_Paint(
      c, cx - o, cy - o, cx + o, cy + o,
      [=](float x, float y) { return fabsf(Len(x - cx, y - cy) - r) - w / 2; },
      [=](float) { return color; });
}

// Measures to an inner box shrunk by r on every side, then subtracts r, which rounds the corners.
// r should be at most half the shorter side, or the inner box gets a negative size. For a box 20
// by 10 at the origin with r = 2, the half sizes are 8 and 3; the point (10, 1) has qy = 1, so the
// result is 1 - 2 = -1, one pixel below the top edge.
static float RoundRectDistance(float x, float y, float x0, float y0, float x1, float y1, float r) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
  float qx = fabsf(x - cx) - hx, qy = fabsf(y - cy) - hy;
  // Only positive overshoots count, so beside a flat side this is a plain one-axis distance, and
  // past a corner it is the distance to the corner's centre.
  float outside = Len(qx > 0 ? qx : 0, qy > 0 ? qy : 0);
  // The larger value belongs to the nearest side of the inner box. It is used only when negative,
  // that is, when the point lies within that box and the outside term is 0.
  float inside = qx > qy ? qx : qy;
  return outside + (inside < 0 ? inside : 0) - r;
}

void FillRoundRect(Canvas *c, float x0, float y0, float x1, float y1, float r, Rgb color) {
  FillRoundRectGradient(c, x0, y0, x1, y1, r, color, color);
}

void FillRoundRectGradient(Canvas *c, float x0, float y0, float x1, float y1, float r, Rgb top,
                           Rgb bottom) {
  // The clamp is needed because the painted rows reach past y0 and y1, where the ramp would
  // otherwise overshoot the end colours.
  Canvas_Paint(
      c, x0, y0, x1, y1,
      [=](float x, float y) { return RoundRectDistance(x, y, x0, y0, x1, y1, r); },
      [=](float y) { return Mix(top, bottom, Clamp01((y - y0) / (y1 - y0))); });
}

// Taking the absolute distance turns the filled shape into its outline, with w / 2 on either side
// of the edge; the paint box therefore has to be larger than the rectangle.
void StrokeRoundRect(Canvas *c, float x0, float y0, float x1, float y1, float r, float w,
                     Rgb color) {
  Canvas_Paint(
      c, x0 - w, y0 - w, x1 + w, y1 + w,
      [=](float x, float y) { return fabsf(RoundRectDistance(x, y, x0, y0, x1, y1, r)) - w / 2; },
      [=](float) { return color; });
}

// The sign tells on which side of the line from a to b the point lies, and 0 means on the line.
// For a = (0, 0), b = (1, 0) and the point (0, 1) it is 1.
static float Cross(Vec2 a, Vec2 b, float x, float y) {
  return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

static float SegmentDistance(float x, float y, Vec2 a, Vec2 b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float l2 = dx * dx + dy * dy;
  // t is the point's projection along the segment. Clamping it makes points beyond an end measure
  // to that end, which gives strokes round caps. A segment of zero length would divide by zero, so
  // it is treated as the point a.
  float t = l2 > 0 ? Clamp01(((x - a.x) * dx + (y - a.y) * dy) / l2) : 0;
  return Len(x - (a.x + t * dx), y - (a.y + t * dy));
}

void FillTriangle(Canvas *c, Vec2 a, Vec2 b, Vec2 d, Rgb color) {
  float s = Cross(a, b, d.x, d.y) < 0 ? -1.0f : 1.0f; /* either winding */
  float x0 = fminf(a.x, fminf(b.x, d.x)), x1 = fmaxf(a.x, fmaxf(b.x, d.x));
  float y0 = fminf(a.y, fminf(b.y, d.y)), y1 = fmaxf(a.y, fmaxf(b.y, d.y));
  Canvas_Paint(
      c, x0, y0, x1, y1,
      [=](float x, float y) {
        // Multiplying by s makes the inside positive for both windings, so one test serves all
        // three edges.
        bool in =
            s * Cross(a, b, x, y) >= 0 && s * Cross(b, d, x, y) >= 0 && s * Cross(d, a, x, y) >= 0;
        // The edges are measured as segments, not endless lines, so that outside a corner the
        // distance is to the vertex itself.
        float e = fminf(SegmentDistance(x, y, a, b),
                        fminf(SegmentDistance(x, y, b, d), SegmentDistance(x, y, d, a)));
        return in ? -e : e;
      },
      [=](float) { return color; });
}

void StrokePaths(Canvas *c, const std::vector<Polyline> &paths, float w, Rgb color) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Polyline &p : paths)
    for (Vec2 v : p) {
      x0 = fminf(x0, v.x), y0 = fminf(y0, v.y), x1 = fmaxf(x1, v.x), y1 = fmaxf(y1, v.y);
    }
  // With no points at all the box keeps its inverted start values, and there is nothing to paint.
  if (x0 > x1) return;
  Canvas_Paint(
      c, x0 - w, y0 - w, x1 + w, y1 + w,
      [&](float x, float y) {
        float d = 1e9f;
        for (const Polyline &p : paths) {
          // A path of one point has no segments and would be missed by the loop below; here it
          // becomes a round dot of diameter w, as the letter i needs.
          if (p.size() == 1) d = fminf(d, Len(x - p[0].x, y - p[0].y));
          for (size_t i = 1; i < p.size(); i++) d = fminf(d, SegmentDistance(x, y, p[i - 1], p[i]));
        }
        return d - w / 2;
      },
      [=](float) { return color; });
}

// Both end angles are included, so 180 to 300 degrees gives 12 steps and 13 points. With y growing
// downwards, 270 (or -90) is the top of the circle, and rising angles run clockwise on screen.
// Passing a larger start than end sweeps the other way.
Polyline ArcPoints(float cx, float cy, float r, float fromDeg, float toDeg) {
  enum { ARC_STEP_DEG = 10 };
  int steps = (int)ceilf(fabsf(toDeg - fromDeg) / ARC_STEP_DEG);
  // Equal angles would give zero steps and a division by zero in the loop.
  if (steps < 1) steps = 1;
  Polyline p;
  for (int i = 0; i <= steps; i++) {
    float a = (fromDeg + (toDeg - fromDeg) * i / steps) * (float)M_PI / 180;
    p.push_back({cx + r * cosf(a), cy + r * sinf(a)});
  }
  return p;
}

/* ---- stroke letters ----------------------------------------------------- */
/* Letters in a unit box: y 0 is the top of a capital or of a small letter's
 * x-height, 1 the baseline; ascenders reach -0.6, descenders 1.6. Each
 * letter adds its paths and returns its width. */
static float Font_Letter(char ch, std::vector<Polyline> *out) {
  auto line = [&](std::initializer_list<Vec2> pts) { out->push_back(Polyline(pts)); };
  auto arc = [&](float cx, float cy, float r, float a0, float a1) {
    out->push_back(ArcPoints(cx, cy, r, a0, a1));
  };
  switch (ch) {
    case 'a':
      arc(0.45f, 0.5f, 0.45f, 0, 360);
      line({{0.9f, 0}, {0.9f, 1}});
      return 0.9f;
    case 'i':
      line({{0, 0}, {0, 1}});
      out->push_back(Polyline(1, Vec2{0, -0.5f})); /* the dot */
      // The stem stands at x = 0, so the letter has no width of its own; the gap added by
      // TextPaths is what separates it from the next one.
      return 0;
    case 'k':
      line({{0, -0.6f}, {0, 1}});
      line({{0.65f, 0}, {0, 0.6f}});
      line({{0.22f, 0.42f}, {0.7f, 1}});
      return 0.7f;
    case 'm':
      line({{0, 0}, {0, 1}});
      arc(0.33f, 0.36f, 0.33f, 180, 360);
      line({{0.66f, 0.36f}, {0.66f, 1}});
      arc(0.99f, 0.36f, 0.33f, 180, 360);
      line({{1.32f, 0.36f}, {1.32f, 1}});
      return 1.32f;
    case 'o':
      arc(0.45f, 0.5f, 0.45f, 0, 360);
      return 0.9f;
    case 'p':
      arc(0.45f, 0.5f, 0.45f, 0, 360);
      line({{0, 0}, {0, 1.6f}});
      return 0.9f;
    case 'r':
      line({{0, 0}, {0, 1}});
      arc(0.45f, 0.45f, 0.45f, 180, 300);
      return 0.7f;
    case 'u':
      line({{0, 0}, {0, 0.55f}});
      // Falling from 180 to 0 passes through 90, the lowest point, so the bowl hangs down and
      // touches the baseline at 0.55 + 0.45 = 1.
      arc(0.45f, 0.55f, 0.45f, 180, 0);
      line({{0.9f, 0}, {0.9f, 1}});
      return 0.9f;
    case 'A':
      line({{0, 1}, {0.4f, 0}, {0.8f, 1}});
      line({{0.15f, 0.62f}, {0.65f, 0.62f}});
      return 0.8f;
    case 'D':
      line({{0.3f, 0}, {0, 0}, {0, 1}, {0.3f, 1}});
      arc(0.3f, 0.5f, 0.5f, -90, 90);
      return 0.8f;
    case 'E':
      line({{0.65f, 0}, {0, 0}, {0, 1}, {0.65f, 1}});
      line({{0, 0.5f}, {0.5f, 0.5f}});
      return 0.65f;
    case 'N':
      line({{0, 1}, {0, 0}, {0.75f, 1}, {0.75f, 0}});
      return 0.75f;
    case 'R':
      line({{0, 1}, {0, 0}, {0.4f, 0}});
      arc(0.4f, 0.25f, 0.25f, -90, 90);
      line({{0.4f, 0.5f}, {0, 0.5f}});
      line({{0.35f, 0.5f}, {0.72f, 1}});
      return 0.72f;
    case 'S':
      // The upper arc runs backwards over the top and the left side to its lowest point; the lower
      // arc starts near there and goes round the right side.
      arc(0.34f, 0.26f, 0.26f, -20, -270);
      arc(0.34f, 0.74f, 0.26f, -90, 160);
      return 0.68f;
    case 'T':
      line({{0, 0}, {0.8f, 0}});
      line({{0.4f, 0}, {0.4f, 1}});
      return 0.8f;
    case 'X':
      line({{0, 0}, {0.8f, 1}});
      line({{0.8f, 0}, {0, 1}});
      return 0.8f;
    default:
      // Any character without a case above also ends here: it adds no path and leaves a blank, so
      // new text may need new letters first.
      return 0.5f; /* space */
  }
}

// x and top place the unit box in canvas pixels and size is the height of a capital. The pen moves
// in unit-box measure and is scaled only when points are placed. The advance leaves out the gap
// after the last letter: "io" at size 50 gives (0 + 0.42 + 0.9) * 50 = 66. Stroke width is not
// counted.
std::vector<Polyline> TextPaths(const char *text, float x, float top, float size, float *advance) {
  enum { LETTER_GAP_PERCENT = 42 };
  std::vector<Polyline> all;
  float pen = 0;
  for (const char *s = text; *s; s++) {
    std::vector<Polyline> letter;
    float w = Font_Letter(*s, &letter);
    for (Polyline &p : letter) {
      for (Vec2 &v : p) v = {x + (pen + v.x) * size, top + v.y * size};
      all.push_back(p);
    }
    pen += w + LETTER_GAP_PERCENT / 100.0f;
  }
  if (advance) *advance = (pen - LETTER_GAP_PERCENT / 100.0f) * size;
  return all;
}

/* ---- file images -------------------------------------------------------- */
static unsigned char Canvas_Channel(float v) {
  // The limits are applied before the cast, since a value above 255 would wrap round to a dark
  // one.
  return (unsigned char)(v <= 0 ? 0 : v >= 255 ? 255 : (int)lrintf(v));
}

static void Png_Write(png_structp png, png_bytep data, png_size_t n) {
  // The pointer is the Bytes object that EncodePng registers with png_set_write_fn.
  Bytes *out = (Bytes *)png_get_io_ptr(png);
  out->insert(out->end(), data, data + n);
}

static void Png_Flush(png_structp) {}

Bytes EncodePng(const Canvas &c) {
  Bytes out;
  std::vector<unsigned char> rows((size_t)c.width * c.height * 3);
  for (size_t i = 0; i < c.pixels.size(); i++) {
    rows[i * 3] = Canvas_Channel(c.pixels[i].r);
    rows[i * 3 + 1] = Canvas_Channel(c.pixels[i].g);
    rows[i * 3 + 2] = Canvas_Channel(c.pixels[i].b);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png ? png_create_info_struct(png) : NULL;
  // libpng reports errors by jumping back to this setjmp, so any later failure frees both structs
  // and returns empty bytes. If png is NULL, info is too, and the first test keeps png_jmpbuf from
  // being reached. The two vectors are built before the jump point, so this return still destroys
  // them.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Bytes();
  }
  png_set_write_fn(png, &out, Png_Write, Png_Flush);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, (png_uint_32)c.width, (png_uint_32)c.height, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < c.height; y++) png_write_row(png, &rows[(size_t)y * c.width * 3]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

static void Put32(Bytes *b, uint32_t v) {
  // Lowest byte first, the order BMP uses whatever the host's own order is: 54 becomes 54, 0, 0,
  // 0.
  for (int i = 0; i < 4; i++) b->push_back((unsigned char)(v >> (8 * i)));
}

static void Put16(Bytes *b, uint16_t v) {
  b->push_back((unsigned char)v);
  b->push_back((unsigned char)(v >> 8));
}

Bytes EncodeBmp(const Canvas &c) {
  enum { BMP_HEADERS = 14 + 40 };
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets (15 + 3)
  // & ~3 = 16.
  uint32_t stride = ((uint32_t)c.width * 3 + 3) & ~3u;
  uint32_t dataSize = stride * (uint32_t)c.height;
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  Put32(&b, BMP_HEADERS + dataSize);
  Put32(&b, 0);
  Put32(&b, BMP_HEADERS);
  Put32(&b, 40);
  Put32(&b, (uint32_t)c.width);
  Put32(&b, (uint32_t)c.height); /* bottom row first */
  Put16(&b, 1);
  Put16(&b, 24);
  Put32(&b, 0); /* BI_RGB */
  Put32(&b, dataSize);
  Put32(&b, 2835); /* 72 dpi */
  Put32(&b, 2835);
  Put32(&b, 0);
  Put32(&b, 0);
  // The positive height in the header promises this bottom-up order; change one and the image
  // turns upside down unless the other changes too.
  for (int y = c.height - 1; y >= 0; y--) {
    size_t start = b.size();
    for (int x = 0; x < c.width; x++) {
      const Rgb &p = c.pixels[(size_t)y * c.width + x];
      // 24-bit BMP stores blue first, unlike the PNG rows.
      b.push_back(Canvas_Channel(p.b));
      b.push_back(Canvas_Channel(p.g));
      b.push_back(Canvas_Channel(p.r));
    }
    // Fills the row up to the stride with zeros, so the next row starts where the header's sizes
    // say it does.
    b.resize(start + stride, 0);
  }
  return b;
}
