/*
 * Textured drawing through Direct3D under Wine (wined3d on Mesa's software
 * OpenGL) against the software renderer: a chart of draws (every blend
 * mode at several values, with and without a bright colour, images with an
 * alpha channel, with alpha test, with the transparent colour) and a graph
 * cut into many small textures, each compared with what the software
 * renderer makes of the same draw over the same background.
 *
 * Lines, triangles, circles and ovals are charted the same way, against an
 * engine in software mode.
 *
 * Tolerance: CHART_TOLERANCE (4) units per channel, explained in
 * d3d_chart.h. Plain copies (mode 0 of opaque images, and the split graph)
 * must match exactly.
 */
#include "d3d_chart.h"
#include "render/spans.h"

TEST_CASE("a chart of textured draws through Direct3D equals the software renderer's") {
  ChartDisplay d;
  TestPicture back = Background();
  const int32_t background = Build(back, 0);
  REQUIRE(background >= 0);
  TestPicture sprites[3] = {Sprite(0), Sprite(1), Sprite(2)};
  int32_t graphs[3];
  for (int k = 0; k < 3; k++) {
    graphs[k] = Build(sprites[k], 1);
    REQUIRE(graphs[k] >= 0);
    REQUIRE(GetGraphRecord(graphs[k])->Kind.TexturedFlag == 1);
  }
  const std::string kinds[3] = {"opaque", "alpha channel", "transparent colour"};
  const int modes[] = {BLEND_NONE,     BLEND_ALPHA,     BLEND_ADD,         BLEND_SUBTRACT,
                       BLEND_MULTIPLY, BLEND_ADD_INNER, BLEND_KEEP_TARGET, BLEND_INVERT};
  const int values[] = {0, 128, 200, 255};
  const uint32_t brights[] = {0xFFFFFF, 0x80C040};
  int compared = 0, worst = 0;
  for (int mode : modes)
    for (int value : values)
      for (uint32_t bright : brights)
        for (int k = 0; k < 3; k++) {
          /* Multiply and invert take no alpha in Direct3D (the factor
           * pairs have none, and blending turns the alpha test off), while
           * software weighs by alpha and skips the transparent colour:
           * opaque images only. */
          if ((mode == BLEND_MULTIPLY || mode == BLEND_INVERT) && k != 0) continue;
          CAPTURE(mode);
          CAPTURE(value);
          CAPTURE(bright);
          CAPTURE(kinds[k]);
          SetState(BLEND_NONE, 0, 0xFFFFFF);
          DrawImage(0, 0, background, 0);
          std::vector<uint32_t> before = ReadBack();
          SetState(mode, value, bright);
          const int x = 100 + k * 40, y = 60;
          REQUIRE(DrawImage(x, y, graphs[k], 1) == 0);
          std::vector<uint32_t> after = ReadBack();
          std::vector<uint32_t> want;
          if (mode == BLEND_ADD_INNER) {
            /* The add inside subtraction: the add mode's factors. */
            want = Software(before, sprites[k], x, y, 1, BLEND_ADD, value, bright);
          } else if (mode == BLEND_INVERT) {
            /* The drawn colour times the inverted target (the factor pair
             * takes neither the value nor alpha). */
            std::vector<uint32_t> drawn =
                Software(before, sprites[k], x, y, 1, BLEND_NONE, 0, bright);
            want = before;
            for (int row = y; row < y + SPRITE; row++)
              for (int col = x; col < x + SPRITE; col++) {
                const size_t i = (size_t)row * 256 + col;
                uint32_t v = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                  const uint32_t c = drawn[i] >> shift & 0xFF;
                  const uint32_t t = 255 - (before[i] >> shift & 0xFF);
                  v |= (c * t + 127) / 255 << shift;
                }
                want[i] = v;
              }
          } else {
            want = Software(before, sprites[k], x, y, 1, mode, value, bright);
          }
          const Difference diff = Compare(after, want);
          CAPTURE(diff.x);
          CAPTURE(diff.y);
          CAPTURE(diff.got);
          CAPTURE(diff.want);
          const bool exact = mode == BLEND_NONE && k != 1 && bright == 0xFFFFFF;
          CHECK(diff.most <= (exact ? 0 : CHART_TOLERANCE));
          if (diff.most > worst) worst = diff.most;
          compared++;
        }
  MESSAGE("chart: " << compared << " draws compared, largest channel difference " << worst);
  CHECK(compared >= 150);
}

/* The blend graph: its alpha channel (a texture's, in Direct3D) or its
 * bytes (an 8-bit image, in software) weight each drawn pixel through the
 * ramp of value 1 (threshold) and value 2 (range). Direct3D shifts the
 * blend alpha by the texture factor and scales it by 1, 2 or 4, so it
 * follows the software ramp's slope 256 / (range + 1) exactly at ranges
 * 255, 127 and 63 (other ranges take the nearest of those slopes: a known
 * difference, not charted). Range 0 is a threshold: Direct3D's alpha test
 * draws a pixel whose blend value equals the threshold fully, software by
 * (256 - threshold) / 256, so the chart's blend values (multiples of 4)
 * never equal the odd thresholds; and with alpha blending off the test
 * keeps or discards whole pixels where software weighs them by the image's
 * alpha and the blend value: opaque images in blend mode 0 only. */
TEST_CASE("blend-graph drawing through Direct3D equals the software renderer's") {
  ChartDisplay d;
  TestPicture back = Background();
  const int32_t background = Build(back, 0);
  TestPicture sprites[3] = {Sprite(0), Sprite(1), Sprite(2)};
  int32_t graphs[3];
  for (int k = 0; k < 3; k++) REQUIRE((graphs[k] = Build(sprites[k], 1)) >= 0);
  TestPicture ramp(SPRITE, SPRITE, true);
  std::vector<uint8_t> bytes((size_t)SPRITE * SPRITE);
  for (int y = 0; y < SPRITE; y++)
    for (int x = 0; x < SPRITE; x++) {
      const uint8_t b = (uint8_t)(4 * ((x + 2 * y) % 63));
      bytes[(size_t)y * SPRITE + x] = b;
      ramp.At(x, y) = (uint32_t)b << 24 | 0x808080;
    }
  const int32_t blend = Build(ramp, 1);
  REQUIRE(blend >= 0);
  REQUIRE(GetGraphRecord(blend)->Kind.TexturedFlag == 1);
  struct Ramp {
    int threshold, range;
  };
  const Ramp ramps[] = {{64, 255}, {192, 255}, {40, 127}, {120, 127},
                        {20, 63},  {90, 63},   {101, 0},  {203, 0}};
  const int modes[][2] = {{BLEND_NONE, 0}, {BLEND_ALPHA, 160}};
  const uint32_t brights[] = {0xFFFFFF, 0x80C040};
  const std::string kinds[3] = {"opaque", "alpha channel", "transparent colour"};
  int compared = 0, worst = 0;
  for (const Ramp &r : ramps)
    for (const auto &m : modes)
      for (uint32_t bright : brights)
        for (int k = 0; k < 3; k++) {
          if (r.range == 0 && (k != 0 || m[0] != BLEND_NONE)) continue;
          CAPTURE(r.threshold);
          CAPTURE(r.range);
          CAPTURE(m[0]);
          CAPTURE(bright);
          CAPTURE(kinds[k]);
          SetState(BLEND_NONE, 0, 0xFFFFFF);
          REQUIRE(DrawImage(0, 0, background, 0) == 0);
          const std::vector<uint32_t> before = ReadBack();
          const int x = 60 + k * 50, y = 70;
          SetState(m[0], m[1], bright);
          {
            Locked l;
            REQUIRE(SetBlendImageGraph(blend, r.threshold, r.range) == 0);
          }
          REQUIRE(DrawImage(x, y, graphs[k], 1) == 0);
          const std::vector<uint32_t> after = ReadBack();
          /* The ramp of these values is in force for the software draw. */
          const std::vector<uint32_t> want = SoftwareOn(before, CHART_W, CHART_H, sprites[k], x, y,
                                                        1, m[0], m[1], bright, nullptr, &bytes);
          {
            Locked l;
            REQUIRE(SetBlendImageGraph(-1, 0, 0) == 0);
          }
          const Difference diff = Compare(after, want);
          CAPTURE(diff.x);
          CAPTURE(diff.y);
          CAPTURE(diff.got);
          CAPTURE(diff.want);
          CHECK(diff.most <= CHART_TOLERANCE);
          /* The draw did something: neither nothing nor the plain image. */
          CHECK(Compare(after, before).most > CHART_TOLERANCE);
          if (diff.most > worst) worst = diff.most;
          compared++;
        }
  MESSAGE("blend graph: " << compared << " draws compared, largest channel difference " << worst);
}

TEST_CASE("point-filtered stretching equals the software renderer's; bilinear lies between") {
  ChartDisplay d;
  TestPicture back = Background();
  const int32_t background = Build(back, 0);
  TestPicture sprite = Sprite(0);
  const int32_t graph = Build(sprite, 1);
  REQUIRE(graph >= 0);
  SetState(BLEND_NONE, 0, 0xFFFFFF);
  DrawImage(0, 0, background, 0);
  std::vector<uint32_t> before = ReadBack();
  {
    Locked l;
    REQUIRE(DrawImageStretched(20, 20, 84, 84, graph, 0) == 0);
  }
  std::vector<uint32_t> point = ReadBack();
  const RectInt rect = {20, 20, 84, 84};
  const Difference diff = Compare(point, Software(before, sprite, 0, 0, 0, 0, 0, 0xFFFFFF, &rect));
  CAPTURE(diff.x);
  CAPTURE(diff.y);
  CHECK(diff.most == 0);
  /* Bilinear: every pixel inside lies within the range of the texels
   * around it, and neighbouring texels blend (some pixel differs). */
  {
    Locked l;
    SetFilterMode(1);
    DrawImage(0, 0, background, 0);
    REQUIRE(DrawImageStretched(20, 20, 84, 84, graph, 0) == 0);
    SetFilterMode(0);
  }
  std::vector<uint32_t> smooth = ReadBack();
  int differing = 0, outside = 0;
  for (int y = 22; y < 82; y++)
    for (int x = 22; x < 82; x++) {
      const size_t i = (size_t)y * 256 + x;
      differing += smooth[i] != point[i];
      for (int shift = 0; shift < 24; shift += 8) {
        int lo = 255, hi = 0;
        for (int dy = -2; dy <= 2; dy++)
          for (int dx = -2; dx <= 2; dx++) {
            const int c = (int)(point[(size_t)(y + dy) * 256 + x + dx] >> shift & 0xFF);
            lo = c < lo ? c : lo, hi = c > hi ? c : hi;
          }
        const int c = (int)(smooth[i] >> shift & 0xFF);
        outside += c < lo - 1 || c > hi + 1;
      }
    }
  CHECK(differing > 100);
  CHECK(outside == 0);
}

TEST_CASE("a graph cut into textures of at most 64 pixels draws without seams") {
  ChartDisplay d;
  {
    Locked l;
    SetTextureSizeLimit(64);
  }
  TestPicture back = Background();
  const int32_t background = Build(back, 0);
  TestPicture big(200, 120, false);
  for (int y = 0; y < 120; y++)
    for (int x = 0; x < 200; x++)
      big.pixels[(size_t)y * 200 + x] = (uint32_t)(x + 30) << 16 | (uint32_t)(y * 2) << 8 |
                                        (uint32_t)((x * 7 + y * 3) & 0xFF) | 0x010101;
  const int32_t graph = Build(big, 1);
  REQUIRE(graph >= 0);
  REQUIRE(GetGraphRecord(graph)->PieceCount > 4);
  SetState(BLEND_NONE, 0, 0xFFFFFF);
  DrawImage(0, 0, background, 0);
  std::vector<uint32_t> before = ReadBack();
  REQUIRE(DrawImage(30, 20, graph, 1) == 0);
  std::vector<uint32_t> after = ReadBack();
  const Difference diff = Compare(after, Software(before, big, 30, 20, 1, 0, 0, 0xFFFFFF));
  CAPTURE(diff.x);
  CAPTURE(diff.y);
  CAPTURE(diff.got);
  CAPTURE(diff.want);
  CHECK(diff.most == 0);
  /* Half outside the draw area: the clamped pieces still meet. */
  DrawImage(0, 0, background, 0);
  before = ReadBack();
  {
    Locked l;
    SetClipArea(50, 30, 180, 110);
  }
  REQUIRE(DrawImage(-40, -10, graph, 1) == 0);
  after = ReadBack();
  {
    Locked l;
    SetClipArea(0, 0, 256, 160);
  }
  std::vector<uint32_t> want = Software(before, big, -40, -10, 1, 0, 0, 0xFFFFFF);
  for (int y = 0; y < 160; y++)
    for (int x = 0; x < 256; x++)
      if (x < 50 || x >= 180 || y < 30 || y >= 110)
        want[(size_t)y * 256 + x] = before[(size_t)y * 256 + x];
  const Difference clipped = Compare(after, want);
  CAPTURE(clipped.x);
  CAPTURE(clipped.y);
  CHECK(clipped.most == 0);
}

/* Lines, triangles, circles and ovals in every blend mode, with and without
 * a bright colour, cut by the draw area: drawn by Direct3D (untextured
 * triangles) and by the software renderer (an engine in software mode),
 * each over the same background. Both draw the rasteriser's pixels, so the
 * two pictures differ only by the blend arithmetic: CHART_TOLERANCE, and
 * nothing where the colour is copied. Modes 5 and 9 draw in Direct3D only
 * (software draws nothing, as for images): mode 5 is compared with
 * software's add at the same value, mode 9 with the inverted target times
 * the colour over the shape's pixels. */
namespace {

struct ChartShape {
  const char *what;
  int (*draw)(unsigned colour);
  int (*spans)(SpanSink *sink, const RectInt *clip);
};

const int32_t kTriX[3] = {20, 150, 70}, kTriY[3] = {15, 60, 150};
const int32_t kThinX[3] = {140, 250, 130}, kThinY[3] = {4, 150, 120};

const ChartShape kShapes[] = {
    {"shallow line", [](unsigned c) { return DrawLine(-30, 10, 300, 90, c); },
     [](SpanSink *k, const RectInt *r) { return Span_Line(k, r, -30, 10, 300, 90); }},
    {"steep line", [](unsigned c) { return DrawLine(40, 155, 52, 2, c); },
     [](SpanSink *k, const RectInt *r) { return Span_Line(k, r, 40, 155, 52, 2); }},
    {"filled triangle",
     [](unsigned c) {
       return DrawTriangle(kTriX[0], kTriY[0], kTriX[1], kTriY[1], kTriX[2], kTriY[2], c, 1);
     },
     [](SpanSink *k, const RectInt *r) { return Span_Triangle(k, r, kTriX, kTriY, 1); }},
    {"thin triangle's edges",
     [](unsigned c) {
       return DrawTriangle(kThinX[0], kThinY[0], kThinX[1], kThinY[1], kThinX[2], kThinY[2], c, 0);
     },
     [](SpanSink *k, const RectInt *r) { return Span_Triangle(k, r, kThinX, kThinY, 0); }},
    {"filled circle", [](unsigned c) { return DrawCircle(128, 80, 50, c, 1); },
     [](SpanSink *k, const RectInt *r) { return Span_Oval(k, r, 128, 80, 50, 50, 1); }},
    {"circle outline past the corner", [](unsigned c) { return DrawCircle(20, 20, 45, c, 0); },
     [](SpanSink *k, const RectInt *r) { return Span_Oval(k, r, 20, 20, 45, 45, 0); }},
    {"filled oval", [](unsigned c) { return DrawOval(180, 110, 70, 25, c, 1); },
     [](SpanSink *k, const RectInt *r) { return Span_Oval(k, r, 180, 110, 70, 25, 1); }},
    {"oval outline", [](unsigned c) { return DrawOval(128, 80, 120, 70, c, 0); },
     [](SpanSink *k, const RectInt *r) { return Span_Oval(k, r, 128, 80, 120, 70, 0); }},
    {"circle of radius 1,000,000",
     [](unsigned c) { return DrawCircle(128, 1000090, 1000000, c, 1); },
     [](SpanSink *k, const RectInt *r) {
       return Span_Oval(k, r, 128, 1000090, 1000000, 1000000, 1);
     }},
};

struct ChartMode {
  int mode, value;
};
const ChartMode kModes[] = {
    {BLEND_NONE, 0},          {BLEND_ALPHA, 128},    {BLEND_ALPHA, 200},     {BLEND_ADD, 200},
    {BLEND_SUBTRACT, 160},    {BLEND_MULTIPLY, 255}, {BLEND_ADD_INNER, 100}, {6, 50},
    {BLEND_KEEP_TARGET, 255}, {BLEND_INVERT, 255}};
const uint32_t kBrights[] = {0xFFFFFF, 0x80C040};
const RectInt kShapeArea = {6, 4, 250, 152};

/* The software screen as 0x00RRGGBB. */
std::vector<uint32_t> ReadBackMemImg(void) {
  Locked l;
  const MEMIMG *m = &DisplayView.BackMemImg;
  REQUIRE(m->PixelType == MEMIMG_RGB32);
  std::vector<uint32_t> out(CHART_W * CHART_H);
  for (int y = 0; y < CHART_H; y++)
    for (int x = 0; x < CHART_W; x++)
      out[(size_t)y * CHART_W + x] =
          ((const uint32_t *)((const uint8_t *)m->Pixels + y * m->Pitch))[x] & 0xFFFFFF;
  return out;
}

/* Every shape in every mode and bright colour over the background, in
 * table order; software draws mode 5 as its add. */
std::vector<std::vector<uint32_t>> DrawShapeChart(bool software, std::vector<uint32_t> *before) {
  TestPicture back = Background();
  const int32_t background = Build(back, 0);
  REQUIRE(background >= 0);
  const unsigned colour = MakeColor(200, 120, 60);
  std::vector<std::vector<uint32_t>> out;
  for (const ChartShape &s : kShapes)
    for (const ChartMode &m : kModes)
      for (uint32_t bright : kBrights) {
        CAPTURE(s.what);
        CAPTURE(m.mode);
        SetState(BLEND_NONE, 0, 0xFFFFFF);
        REQUIRE(SetDrawArea(0, 0, CHART_W, CHART_H) == 0);
        REQUIRE(DrawImage(0, 0, background, 0) == 0);
        if (before->empty()) *before = software ? ReadBackMemImg() : ReadBack();
        REQUIRE(SetDrawArea(kShapeArea.Left, kShapeArea.Top, kShapeArea.Right, kShapeArea.Bottom) ==
                0);
        SetState(software && m.mode == BLEND_ADD_INNER ? BLEND_ADD : m.mode, m.value, bright);
        CHECK(s.draw(colour) == 0);
        out.push_back(software ? ReadBackMemImg() : ReadBack());
      }
  SetState(BLEND_NONE, 0, 0xFFFFFF);
  return out;
}

int AddMask(void *context, const PixelSpan *spans, int32_t count) {
  std::vector<uint8_t> *mask = (std::vector<uint8_t> *)context;
  for (int32_t i = 0; i < count; i++)
    for (int32_t x = spans[i].Left; x < spans[i].Right; x++)
      (*mask)[(size_t)spans[i].Y * CHART_W + x]++;
  return 0;
}

}  // namespace

TEST_CASE("shapes drawn by Direct3D equal the software renderer's in every blend mode") {
  std::vector<uint32_t> hardBefore, softBefore;
  std::vector<std::vector<uint32_t>> hard, soft;
  {
    ChartDisplay d;
    hard = DrawShapeChart(false, &hardBefore);
  }
  {
    EngineOptions o = ChartDisplay::Options();
    o.Tag = "shape-chart-soft";
    o.Display = ENGINE_DISPLAY_SOFTWARE;
    EngineFixture e(o);
    REQUIRE(DisplayView.SoftwareRenderMode == 1);
    soft = DrawShapeChart(true, &softBefore);
  }
  REQUIRE(hardBefore == softBefore);
  REQUIRE(hard.size() == soft.size());
  size_t i = 0;
  int worst = 0;
  for (const ChartShape &s : kShapes) {
    std::vector<uint8_t> mask((size_t)CHART_W * CHART_H, 0);
    SpanSink sink;
    sink.Flush = AddMask, sink.Context = &mask, sink.Count = 0;
    REQUIRE(s.spans(&sink, &kShapeArea) == 0);
    for (const ChartMode &m : kModes)
      for (uint32_t bright : kBrights) {
        CAPTURE(s.what);
        CAPTURE(m.mode);
        CAPTURE(m.value);
        CAPTURE(bright);
        const std::vector<uint32_t> &got = hard[i], &software = soft[i];
        i++;
        std::vector<uint32_t> want = software;
        if (m.mode == BLEND_INVERT) {
          /* The colour (tinted) times the inverted target. */
          const uint32_t c[3] = {200 * (bright >> 16 & 0xFF) / 255,
                                 120 * (bright >> 8 & 0xFF) / 255, 60 * (bright & 0xFF) / 255};
          for (size_t p = 0; p < want.size(); p++) {
            if (!mask[p]) continue;
            uint32_t v = 0;
            for (int ch = 0; ch < 3; ch++) {
              const uint32_t t = 255 - (hardBefore[p] >> (16 - 8 * ch) & 0xFF);
              v |= (c[ch] * t + 127) / 255 << (16 - 8 * ch);
            }
            want[p] = v;
          }
        }
        const Difference diff = Compare(got, want);
        CAPTURE(diff.x);
        CAPTURE(diff.y);
        CAPTURE(diff.got);
        CAPTURE(diff.want);
        const bool copied = m.mode == BLEND_NONE || m.mode == 6 || m.mode == BLEND_KEEP_TARGET;
        CHECK(diff.most <= (copied ? 0 : CHART_TOLERANCE));
        if (diff.most > worst) worst = diff.most;
        /* Only the shape's pixels changed, and (but in mode 8) they did. */
        int outside = 0, inside = 0;
        for (size_t p = 0; p < got.size(); p++) {
          outside += !mask[p] && got[p] != hardBefore[p];
          inside += mask[p] && got[p] != hardBefore[p];
        }
        CHECK(outside == 0);
        if (m.mode != BLEND_KEEP_TARGET) CHECK(inside > 0);
      }
  }
  MESSAGE("shapes: " << i << " draws compared, largest channel difference " << worst);
}

/* A blend graph made through the public calls: its values reach Direct3D
 * as the alpha of its texture copy and the software renderer as bytes, so a
 * wipe's steps through Direct3D equal the software renderer's. Borders are
 * odd where the range is 0 (see above: the chart's values are multiples of
 * 4 and never meet the threshold itself). */
TEST_CASE("a wipe through a blend graph made from values equals the software renderer's") {
  ChartDisplay d;
  TestPicture back = Background();
  const int32_t background = Build(back, 0);
  TestPicture sprites[2] = {Sprite(0), Sprite(1)};
  int32_t graphs[2];
  for (int k = 0; k < 2; k++) REQUIRE((graphs[k] = Build(sprites[k], 1)) >= 0);
  std::vector<uint8_t> bytes((size_t)SPRITE * SPRITE);
  for (int y = 0; y < SPRITE; y++)
    for (int x = 0; x < SPRITE; x++)
      bytes[(size_t)y * SPRITE + x] = (uint8_t)(4 * ((x + 2 * y) % 63));
  const int blend = MakeBlendGraphFromPixels(SPRITE, SPRITE, bytes.data());
  REQUIRE(blend >= 0);
  /* Where Direct3D draws, the values have their texture. */
  const GraphRecord *copy = GetGraphRecord(GetGraphRecord(blend)->BlendTexture);
  REQUIRE(copy != nullptr);
  CHECK(copy->Kind.TexturedFlag == 1);
  struct Step {
    int border, range;
  } steps[] = {{0, 255}, {64, 255}, {160, 255}, {20, 63}, {100, 127}, {1, 0}, {129, 0}, {251, 0}};
  int compared = 0, worst = 0;
  for (const Step &s : steps)
    for (int k = 0; k < 2; k++)
      for (int stretched = 0; stretched < 2; stretched++) {
        if (s.range == 0 && k != 0) continue; /* see above: opaque images at a threshold */
        CAPTURE(s.border);
        CAPTURE(s.range);
        CAPTURE(k);
        CAPTURE(stretched);
        SetState(BLEND_NONE, 0, 0xFFFFFF);
        REQUIRE(DrawImage(0, 0, background, 0) == 0);
        const std::vector<uint32_t> before = ReadBack();
        REQUIRE(SetDrawBlendGraph(blend, s.border, s.range) == 0);
        const RectInt rect = {70, 40, 134, 104}; /* twice the size */
        if (stretched)
          REQUIRE(DrawStretchedImage(rect.Left, rect.Top, rect.Right, rect.Bottom, graphs[k], 1) ==
                  0);
        else
          REQUIRE(DrawImage(90, 60, graphs[k], 1) == 0);
        const std::vector<uint32_t> after = ReadBack();
        const std::vector<uint32_t> want =
            SoftwareOn(before, CHART_W, CHART_H, sprites[k], 90, 60, 1, BLEND_NONE, 0, 0xFFFFFF,
                       stretched ? &rect : nullptr, &bytes);
        REQUIRE(SetDrawBlendGraph(-1, 0, 0) == 0);
        const Difference diff = Compare(after, want);
        CAPTURE(diff.x);
        CAPTURE(diff.y);
        CAPTURE(diff.got);
        CAPTURE(diff.want);
        CHECK(diff.most <= CHART_TOLERANCE);
        /* Something drawn, or nothing at all above the largest value (248). */
        if (s.border > 248)
          CHECK(Compare(after, before).most == 0);
        else if (s.border > 0)
          CHECK(Compare(after, before).most > CHART_TOLERANCE);
        if (diff.most > worst) worst = diff.most;
        compared++;
      }
  MESSAGE("wipe: " << compared << " draws compared, largest channel difference " << worst);
}

/* The back screen that Direct3D drew, and a texture graph, saved as PNG
 * files and decoded again: the same pixels. */
TEST_CASE("a screenshot and a texture graph saved through Direct3D decode to what was drawn") {
  ChartDisplay d;
  TestPicture back = Background();
  const int32_t background = Build(back, 0);
  TestPicture sprite = Sprite(1);
  const int32_t graph = Build(sprite, 1);
  REQUIRE(graph >= 0);
  SetState(BLEND_NONE, 0, 0xFFFFFF);
  REQUIRE(DrawImage(0, 0, background, 0) == 0);
  SetState(BLEND_ALPHA, 200, 0x80C040);
  REQUIRE(DrawStretchedImage(40, 30, 140, 130, graph, 1) == 0);
  SetState(BLEND_NONE, 0, 0xFFFFFF);
  REQUIRE(SaveGraphToPng(ZEMLO_BACK_SCREEN, "shot.png") == 0);
  REQUIRE(SaveGraphToPng(graph, "sprite.png") == 0);
  const std::vector<uint32_t> drawn = ReadBack();
  GraphImage shot, saved;
  {
    Locked l;
    REQUIRE(LoadGraphImageFile("shot.png", &shot) == 0);
    REQUIRE(LoadGraphImageFile("sprite.png", &saved) == 0);
  }
  REQUIRE((shot.Width == CHART_W && shot.Height == CHART_H));
  std::vector<uint32_t> got((size_t)CHART_W * CHART_H);
  for (int y = 0; y < CHART_H; y++)
    for (int x = 0; x < CHART_W; x++) {
      const uint8_t *p = (const uint8_t *)shot.Pixels + y * shot.Pitch + x * 3;
      got[(size_t)y * CHART_W + x] = (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
  CHECK(Compare(got, drawn).most == 0);
  REQUIRE((saved.Width == SPRITE && saved.Height == SPRITE && saved.Format.AlphaBits == 8));
  int wrong = 0;
  for (int y = 0; y < SPRITE; y++)
    for (int x = 0; x < SPRITE; x++) {
      uint32_t v;
      memcpy(&v, (const uint8_t *)saved.Pixels + y * saved.Pitch + x * 4, 4);
      wrong += v != sprite.At(x, y);
    }
  CHECK(wrong == 0);
  Locked l;
  ReleaseGraphImage(&shot);
  ReleaseGraphImage(&saved);
}

/* Software mode in a window: the back screen and, once presented, the
 * window's content (the front screen, read from the window) saved as PNG
 * files decode to the picture drawn. */
TEST_CASE("screenshots of the back and the front screen in software mode") {
  EngineOptions o = ChartDisplay::Options();
  o.Tag = "d3d-chart-software";
  o.Display = ENGINE_DISPLAY_SOFTWARE;
  EngineFixture e(o);
  REQUIRE(DisplayView.SoftwareRenderMode == 1);
  TestPicture back = Background();
  const int32_t background = Build(back, 0);
  TestPicture sprite = Sprite(1);
  const int32_t graph = Build(sprite, 1);
  REQUIRE(DrawImage(0, 0, background, 0) == 0);
  REQUIRE(DrawStretchedImage(30, 20, 120, 110, graph, 1) == 0);
  const MEMIMG *m = &DisplayView.BackMemImg;
  std::vector<uint32_t> drawn((size_t)CHART_W * CHART_H);
  for (int y = 0; y < CHART_H; y++)
    for (int x = 0; x < CHART_W; x++)
      drawn[(size_t)y * CHART_W + x] =
          ((const uint32_t *)((const uint8_t *)m->Pixels + y * m->Pitch))[x] & 0xFFFFFF;
  REQUIRE(SaveGraphToPng(ZEMLO_BACK_SCREEN, "back.png") == 0);
  REQUIRE(PresentScreen() == 0);
  REQUIRE(SaveGraphToPng(ZEMLO_FRONT_SCREEN, "front.png") == 0);
  for (const char *name : {"back.png", "front.png"}) {
    CAPTURE(name);
    GraphImage shot;
    {
      Locked l;
      REQUIRE(LoadGraphImageFile(name, &shot) == 0);
    }
    REQUIRE((shot.Width == CHART_W && shot.Height == CHART_H));
    std::vector<uint32_t> got((size_t)CHART_W * CHART_H);
    for (int y = 0; y < CHART_H; y++)
      for (int x = 0; x < CHART_W; x++) {
        const uint8_t *p = (const uint8_t *)shot.Pixels + y * shot.Pitch + x * 3;
        got[(size_t)y * CHART_W + x] = (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
      }
    CHECK(Compare(got, drawn).most == 0);
    Locked l;
    ReleaseGraphImage(&shot);
  }
}
