/*
 * Every public function of zemlo.h called badly: before InitializeEngine,
 * with wrong, deleted and closed handles, negative sizes, null pointers and
 * coordinates out of range while the engine runs, and after ShutdownEngine.
 * Each must give its documented result and nothing else: no crash, no
 * sanitizer report. The header itself is read so that a function added
 * without a row here fails the test. Valid calls sit in the same table, so
 * a layer that refused everything would fail too. Every call that fails
 * leaves a reason for GetLastErrorText, and every call that succeeds leaves
 * the reason before it as it was.
 */
#include <doctest/doctest.h>
#include <limits.h>
#include <math.h>

#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "api/api.h"
#include "core/sys.h"
#include "core/engine.h"
#include "core/error_text.h"
#include "test_support.h"
#include "zemlo.h"

namespace {

// Drives one table of calls through three engine states and compares each result with the one
// expected in that state. Table builds the rows, and RunPhase picks a column, runs the rows in
// order and checks first the result, then the error text. The phases' test owns the one Handles
// record: its handles are -1 before start-up, filled in after InitializeEngine and left alone
// after ShutdownEngine, so that they are stale by then. Rows share the engine, the open file and
// the draw settings, so moving or changing a row can alter the results below it. The other test
// compares the row names with the names HeaderFunctions reads from the header.
const int ANY = INT_MIN;        /* any result will do: the call must only be safe */
// The three markers sit at the very bottom of the int range, far from the ordinary results in the
// table such as -1, 0, 10 and 12. RunPhase compares with them before it treats a column as a plain
// expected value, so a row can't expect one of these three numbers literally.
const int NONNEG = INT_MIN + 1; /* a handle or value: 0 or more */
const int SKIP = INT_MIN + 2;   /* not called in this phase (it would end or start it) */

/* Handles of each kind: valid ones, and ones that were valid once. */
struct Handles {
  // The -1 defaults are what the rows pass in the phase before InitializeEngine. The test
  // overwrites them once the engine runs and does not reset them after shut-down, so the last
  // phase passes numbers that used to be valid.
  int graph = -1, deletedGraph = -1, target = -1, blend = -1;
  int font = -1, deletedFont = -1;
  int file = -1, closedFile = -1;
  // Enough for one 8 x 8 graph. The blend graph rows read the same memory as bytes, 256 of them,
  // of which a 4 x 4 graph needs 16. It has no initial value, so the test must fill it before the
  // first phase.
  unsigned int pixels[64];
  // Scratch space for rows that need a real pointer, for reading into as well as saving from. The
  // valid ReadFileData row asks for all 16 bytes, so a smaller buffer would be overrun by a longer
  // file.
  char buffer[16];
};

// These made-up handles differ in the part shifted by 27: 1 for the graph, 2 for the sound, 3 for
// the file and 8 for the music. The largest, 8 << 27, is 2^30 and still a positive int, so none of
// them can be refused merely for being negative, as -1 can.
const int WRONG_GRAPH = (1 << 27) | (5 << 16) | 77; /* graph type, never handed out */
const int WRONG_SOUND = (2 << 27) | (3 << 16) | 9;
const int WRONG_MUSIC = (8 << 27) | (3 << 16) | 9;
// Written with another shift than its neighbours, but 0x2000 << 16 is the same number as 4 << 27,
// so its kind differs from the four others here.
const int WRONG_FONT = 0x2000 << 16 | 39;
const int WRONG_FILE = (3 << 27) | 511;
// This is 16777217. The rows use both sides of the limit: FAR and -FAR must be refused, while FAR
// - 1 and 1 - FAR, which are 16777216 and its negative, must still be accepted.
const int FAR = (1 << 24) + 1; /* beyond the drawing coordinates' range */

/* A whole 2 x 2 BMP file of 24 bits, as a game would hold one in memory. */
const std::string &TinyBmp(void) {
  // Built on the first call and kept for the rest of the run. The rows take data() from one call
  // and size() from another, which works because both refer to this same string.
  static const std::string bytes = [] {
    // The sizes have to agree with each other: 54 bytes of headers and 16 of rows make the 70 in
    // the file header. A row of 2 pixels takes 6 bytes and is padded to 8, as BMP rows end on a
    // multiple of four, and two rows make 16. The row that passes only 60 bytes therefore cuts the
    // file within its pixel rows.
    const unsigned char header[54] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, /* file header: size, pixels at 54 */
        40,  0,   0,  0, 2, 0, 0, 0, 2,  0, 0,  0,       /* 2 x 2 */
        1,   0,   24, 0, 0, 0, 0, 0, 16, 0, 0,  0,       /* 24 bits, 16 bytes of rows */
        0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0, 0};
    std::string b((const char *)header, sizeof(header));
    // The length 16 is passed because the data begins with a zero byte. Without it the constructor
    // would take the literal as a C string and append nothing.
    b += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 16);
    return b;
  }();
  return bytes;
}

// One call with its expected result in each phase. The call receives the Handles when it runs, not
// when the table is built, because the table exists before the engine has handed out any handle.
// The three int members are chosen by RunPhase through a pointer to member, so a further phase
// needs one more member here and a value in every row.
struct Row {
  const char *function;
  const char *what;
  // A std::function rather than a plain function pointer, because the row for the overlong font
  // face captures a string. Its int result is either the engine's own return value or 0 and -1
  // made up by the lambda from several checks.
  std::function<int(Handles &)> call;
  int before;  /* before InitializeEngine */
  int running; /* while the engine runs */
  int after;   /* after ShutdownEngine */
};

/* The rows; functions of the first groups keep their own results before
 * start-up (settings are stored, queries answer). */
std::vector<Row> Table() {
  // Local to this function, so the lambda that uses it captures a copy. A reference would dangle
  // as soon as the table is returned.
  const std::string longFace(40, 'F');
  // The last three values of a row are its results before, during and after the engine's run.
  // RunPhase also checks the error text: a row that yields -1 must have changed it and any other
  // result must have left it alone, except for the functions in kNoReason. A lambda that makes
  // several calls has to keep to this as well. It can't return 0 after an inner call has recorded
  // a failure, nor -1 when every inner call succeeded.
  return {
      /* Lifecycle and settings. */
      {"InitializeEngine", "a second start while the engine runs",
       [](Handles &) { return InitializeEngine(); }, SKIP, -1, SKIP},
      {"ShutdownEngine", "with nothing to end", [](Handles &) { return ShutdownEngine(); }, 0, SKIP,
       0},
      {"SetLogOutputEnabled", "off", [](Handles &) { return SetLogOutputEnabled(0); }, 0, 0, 0},
      {"SetWindowTitleText", "null text", [](Handles &) { return SetWindowTitleText(nullptr); }, 0,
       0, 0},
      {"ChangeWindowMode", "window mode again", [](Handles &) { return ChangeWindowMode(1); }, 0, 0,
       0},
      {"SetScreenMode", "24 bits", [](Handles &) { return SetScreenMode(256, 160, 24, 60); }, -1,
       -1, -1},
      {"SetScreenMode", "negative width", [](Handles &) { return SetScreenMode(-5, 160, 16, 60); },
       -1, -1, -1},
      {"GetEngineVersion", "the header's version", [](Handles &) { return GetEngineVersion(); },
       ZEMLO_VERSION, ZEMLO_VERSION, ZEMLO_VERSION},

      /* Errors. */
      {"GetLastErrorText", "negative size",
       [](Handles &h) { return GetLastErrorText(h.buffer, -1); }, -1, -1, -1},
      {"GetLastErrorText", "null buffer with a size",
       [](Handles &) { return GetLastErrorText(nullptr, 8); }, -1, -1, -1},
      {"GetLastErrorText", "the length alone",
       [](Handles &) { return GetLastErrorText(nullptr, 0); }, NONNEG, NONNEG, NONNEG},
      {"GetLastErrorText", "a one-byte buffer gets its closing zero",
       [](Handles &h) {
         // Filled with something other than zero first, so that the zero found afterwards must
         // have been written by the call. The function returns a length, which is turned into 0
         // here so that one expected value fits all three phases.
         h.buffer[0] = 'x';
         return GetLastErrorText(h.buffer, 1) >= 0 && h.buffer[0] == 0 ? 0 : -1;
       },
       0, 0, 0},
      {"ProcessMessage", "plain", [](Handles &) { return ProcessMessage(); }, ANY, 0, ANY},
      {"SetMouseCursorVisible", "shown", [](Handles &) { return SetMouseCursorVisible(1); }, 0, 0,
       0},
      {"GetTickMilliseconds", "plain", [](Handles &) { return GetTickMilliseconds(0); }, ANY, ANY,
       ANY},
      {"WaitMilliseconds", "negative time", [](Handles &) { return WaitMilliseconds(-50); }, 0, 0,
       0},
      {"GetMousePosition", "null pointers",
       [](Handles &) { return GetMousePosition(nullptr, nullptr); }, 0, 0, 0},
      {"GetMouseButtons", "plain", [](Handles &) { return GetMouseButtons(); }, ANY, NONNEG, ANY},
      {"IsKeyDown", "negative code", [](Handles &) { return IsKeyDown(-1); }, 0, 0, 0},
      {"IsKeyDown", "code past the table", [](Handles &) { return IsKeyDown(100000); }, 0, 0, 0},
      {"CheckAnyInput", "no devices", [](Handles &) { return CheckAnyInput(0); }, 0, 0, 0},
      {"IsKeyPressed", "negative code", [](Handles &) { return IsKeyPressed(-1); }, 0, 0, 0},
      {"IsKeyPressed", "code past the table", [](Handles &) { return IsKeyPressed(256); }, 0, 0, 0},
      {"IsKeyPressed", "lowest int", [](Handles &) { return IsKeyPressed(INT_MIN); }, 0, 0, 0},
      {"IsKeyPressed", "Escape, not pressed",
       [](Handles &) { return IsKeyPressed(ZEMLO_KEY_ESCAPE); }, 0, 0, 0},
      {"IsKeyReleased", "negative code", [](Handles &) { return IsKeyReleased(-1); }, 0, 0, 0},
      {"IsKeyReleased", "code past the table", [](Handles &) { return IsKeyReleased(100000); }, 0,
       0, 0},
      {"IsMouseButtonPressed", "no button", [](Handles &) { return IsMouseButtonPressed(0); }, 0, 0,
       0},
      {"IsMouseButtonPressed", "two buttons at once",
       [](Handles &) { return IsMouseButtonPressed(ZEMLO_MOUSE_LEFT | ZEMLO_MOUSE_RIGHT); }, 0, 0,
       0},
      {"IsMouseButtonPressed", "negative", [](Handles &) { return IsMouseButtonPressed(-1); }, 0, 0,
       0},
      {"IsMouseButtonReleased", "past button 7",
       [](Handles &) { return IsMouseButtonReleased(0x100); }, 0, 0, 0},
      {"IsMouseButtonReleased", "lowest int",
       [](Handles &) { return IsMouseButtonReleased(INT_MIN); }, 0, 0, 0},
      {"GetMouseWheelMove", "not turned", [](Handles &) { return GetMouseWheelMove(); }, 0, 0, 0},
      {"GetPadCount", "plain", [](Handles &) { return GetPadCount(); }, 0, NONNEG, 0},
      {"GetPadState", "negative pad",
       [](Handles &) {
         // Real variables are passed so that the pad number is the only bad argument. They need no
         // initial value, as the call is expected to fail and nothing reads them.
         int b, x, y;
         return GetPadState(-1, &b, &x, &y);
       },
       -1, -1, -1},
      {"GetPadState", "pad past the count",
       [](Handles &) {
         int b, x, y;
         // The count is one past the last pad, since pads are numbered from 0. With no pad
         // connected this asks for pad 0, which must fail just the same.
         return GetPadState(GetPadCount(), &b, &x, &y);
       },
       -1, -1, -1},
      {"GetPadState", "past every pad, null pointers",
       [](Handles &) { return GetPadState(ZEMLO_PAD_COUNT_MAX, nullptr, nullptr, nullptr); }, -1,
       -1, -1},
      {"GetPadState", "first pad, null pointers",
       [](Handles &) { return GetPadState(0, nullptr, nullptr, nullptr); }, -1, ANY, -1},
      {"GetTypedChar", "nothing typed", [](Handles &) { return GetTypedChar(); }, 0, NONNEG,
       NONNEG},
      {"MakeColor", "out of range", [](Handles &) { return (int)MakeColor(300, -1, 999); }, ANY,
       ANY, ANY},
      {"SetDrawTarget", "deleted graph", [](Handles &h) { return SetDrawTarget(h.deletedGraph); },
       -1, -1, -1},
      {"SetDrawTarget", "wrong handle", [](Handles &) { return SetDrawTarget(WRONG_GRAPH); }, -1,
       -1, -1},
      {"ClearDrawTarget", "plain", [](Handles &) { return ClearDrawTarget(); }, ANY, 0, ANY},
      {"LoadImageFile", "null path", [](Handles &) { return LoadImageFile(nullptr, 0); }, -1, -1,
       -1},
      {"LoadImageFile", "missing file", [](Handles &) { return LoadImageFile("no-such.bmp", 0); },
       -1, -1, -1},
      {"LoadImageFromMemory", "null image",
       [](Handles &) { return LoadImageFromMemory(nullptr, 64, 0); }, -1, -1, -1},
      {"LoadImageFromMemory", "size 0",
       [](Handles &) { return LoadImageFromMemory(TinyBmp().data(), 0, 0); }, -1, -1, -1},
      {"LoadImageFromMemory", "negative size",
       [](Handles &) { return LoadImageFromMemory(TinyBmp().data(), -70, 0); }, -1, -1, -1},
      {"LoadImageFromMemory", "no image",
       [](Handles &) { return LoadImageFromMemory("not a picture at all", 20, 0); }, -1, -1, -1},
      {"LoadImageFromMemory", "cut short",
       [](Handles &) { return LoadImageFromMemory(TinyBmp().data(), 60, 0); }, -1, -1, -1},
      {"LoadImageFromMemory", "valid",
       [](Handles &) {
         // When the load fails, g is -1 and GetGraphSize is called with that as well. Both calls
         // then fail, which gives the -1 expected outside the running phase.
         int g = LoadImageFromMemory(TinyBmp().data(), (int)TinyBmp().size(), 0), w = 0, hh = 0;
         int r = GetGraphSize(g, &w, &hh) == 0 && w == 2 && hh == 2 ? 0 : -1;
         // Deletes the graph before the row ends, so that repeated valid loads don't use up
         // graphs. The size result r counts only when the deletion worked too.
         return g >= 0 && DeleteGraph(g) == 0 ? r : -1;
       },
       -1, 0, -1},
      {"DrawImage", "deleted graph", [](Handles &h) { return DrawImage(0, 0, h.deletedGraph, 1); },
       -1, -1, -1},
      {"DrawImage", "valid graph", [](Handles &h) { return DrawImage(0, 0, h.graph, 1); }, -1, 0,
       -1},
      {"DrawImage", "x at the top of the int range",
       [](Handles &h) { return DrawImage(INT_MAX - 4, 0, h.graph, 1); }, -1, -1, -1},
      {"DrawImage", "y out of range", [](Handles &h) { return DrawImage(0, -FAR, h.graph, 1); }, -1,
       -1, -1},
      {"DrawImage", "at the edges of the coordinates' range",
       [](Handles &h) { return DrawImage(FAR - 1, 1 - FAR, h.graph, 1); }, -1, 0, -1},
      {"DrawTextAt", "null text (nothing to draw)",
       [](Handles &) { return DrawTextAt(0, 0, nullptr, 0, 0); }, 0, 0, 0},
      {"DrawTextAt", "x at the top of the int range",
       [](Handles &) { return DrawTextAt(INT_MAX - 4, 0, "AB", 0, 0); }, -1, -1, -1},
      {"DrawTextAt", "valid", [](Handles &) { return DrawTextAt(4, 4, "AB", 0, 0); }, -1, 0, -1},
      {"PresentScreen", "plain", [](Handles &) { return PresentScreen(); }, ANY, 0, ANY},
      {"LoadSoundFile", "null path", [](Handles &) { return LoadSoundFile(nullptr, 1, 0); }, -1, -1,
       -1},
      {"LoadSoundFromMemory", "null image",
       [](Handles &) { return LoadSoundFromMemory(nullptr, 64, 0); }, -1, -1, -1},
      {"LoadSoundFromMemory", "negative size",
       [](Handles &h) { return LoadSoundFromMemory(h.buffer, -64, 0); }, -1, -1, -1},
      {"PlaySoundHandle", "wrong handle",
       [](Handles &) { return PlaySoundHandle(WRONG_SOUND, 1, 1); }, -1, -1, -1},
      {"StopSoundHandle", "wrong handle", [](Handles &) { return StopSoundHandle(WRONG_SOUND); },
       -1, -1, -1},
      {"PlaySoundFromFile", "null path", [](Handles &) { return PlaySoundFromFile(nullptr, 1); },
       -1, -1, -1},

      /* Time, screen and colours. */
      {"ReadFineClock", "null pointer", [](Handles &) { return ReadFineClock(nullptr); }, -1, -1,
       -1},
      {"ReadFineClock", "valid",
       [](Handles &) {
         // Starting at -1 catches a call that reports success without writing the time, because t
         // >= 0 would then be false.
         long long t = -1;
         return ReadFineClock(&t) == 0 && t >= 0 ? 0 : -1;
       },
       -1, 0, -1},
      {"GetLocalDate", "null pointers skipped",
       [](Handles &) { return GetLocalDate(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
       -1, 0, -1},
      {"GetScreenState", "null pointers skipped",
       [](Handles &) { return GetScreenState(nullptr, nullptr, nullptr); }, -1, 0, -1},
      {"GetColorRgb", "null pointers skipped",
       [](Handles &) { return GetColorRgb(0, nullptr, nullptr, nullptr); }, -1, 0, -1},

      /* Draw state. */
      {"SetDrawBlendMode", "mode 10", [](Handles &) { return SetDrawBlendMode(10, 128); }, -1, -1,
       -1},
      {"SetDrawBlendMode", "negative mode", [](Handles &) { return SetDrawBlendMode(-1, 0); }, -1,
       -1, -1},
      {"SetDrawBlendMode", "value beyond 255 (limited)",
       [](Handles &) {
         // The value 300 must be accepted and read back as 255. Both variables start at -1, so a
         // GetDrawBlendMode that wrote nothing could not pass for the right answer.
         int r = SetDrawBlendMode(ZEMLO_BLEND_ALPHA, 300), mode = -1, value = -1;
         GetDrawBlendMode(&mode, &value);
         // Puts plain drawing back before the row ends, because the setting outlives the call and
         // the drawing rows further down use the same engine. The values to be checked have
         // already been read by then.
         SetDrawBlendMode(ZEMLO_BLEND_NONE, 0);
         return r == 0 && mode == 1 && value == 255 ? 0 : -1;
       },
       -1, 0, -1},
      {"GetDrawBlendMode", "null pointers skipped",
       [](Handles &) { return GetDrawBlendMode(nullptr, nullptr); }, -1, 0, -1},
      {"SetDrawBright", "out of range (limited)",
       [](Handles &) {
         // Only the first call's result is returned. The second merely restores full brightness
         // for the rows below, and its own result is not looked at.
         int r = SetDrawBright(300, -4, 128);
         SetDrawBright(255, 255, 255);
         return r;
       },
       -1, 0, -1},
      {"SetDrawBlendGraph", "wrong handle",
       [](Handles &) { return SetDrawBlendGraph(WRONG_GRAPH, 128, 0); }, -1, -1, -1},
      {"SetDrawBlendGraph", "a graph that is no blend graph",
       [](Handles &h) { return SetDrawBlendGraph(h.graph, 128, 0); }, -1, -1, -1},
      {"SetDrawBlendGraph", "border 256",
       [](Handles &h) { return SetDrawBlendGraph(h.blend, 256, 0); }, -1, -1, -1},
      {"SetDrawBlendGraph", "negative range",
       [](Handles &h) { return SetDrawBlendGraph(h.blend, 0, -1); }, -1, -1, -1},
      {"SetDrawBlendGraph", "none", [](Handles &) { return SetDrawBlendGraph(-1, 0, 0); }, -1, 0,
       -1},
      {"SetDrawBlendGraph", "set and drawn through, then none",
       [](Handles &h) {
         return SetDrawBlendGraph(h.blend, 128, 8) | DrawImage(0, 0, h.graph, 0) |
                SetDrawBlendGraph(-1, 0, 0);
       },
       -1, 0, -1},
      {"SetDrawBlendGraph", "a smaller blend graph refuses a larger image",
       [](Handles &h) {
         // A 4 x 4 blend graph against the 8 x 8 h.graph. Before start-up and after shut-down
         // small is -1, and DrawImage fails there for want of an engine, so the row expects -1 in
         // all three phases.
         const int small = MakeBlendGraphFromPixels(4, 4, (const unsigned char *)h.pixels);
         SetDrawBlendGraph(small, 0, 0);
         // The result is kept before the clean-up, since it is the refusal of this draw that the
         // row is about.
         const int r = DrawImage(0, 0, h.graph, 0);
         // The blend graph is unset first and deleted second, so the engine is not left with a
         // deleted graph as its setting. While the engine runs both calls succeed, and a
         // successful call must leave the error text alone, so the reason from the refused draw is
         // still there for RunPhase to find.
         SetDrawBlendGraph(-1, 0, 0);
         DeleteGraph(small);
         return r;
       },
       -1, -1, -1},
      {"SetDrawArea", "reversed corners",
       [](Handles &) {
         // The corners are given as right-bottom and then left-top. The engine must accept them
         // and store them sorted, so that (100, 50)-(10, 5) reads back as (10, 5)-(100, 50).
         int r = SetDrawArea(100, 50, 10, 5), area[4] = {0, 0, 0, 0};
         GetDrawArea(&area[0], &area[1], &area[2], &area[3]);
         // Opens the area again to the whole 256 x 160 screen that the test sets up. If it stayed
         // small, later rows would draw through a clipped area. These numbers must follow any
         // change to the SetScreenMode call in the test.
         SetDrawArea(0, 0, 256, 160);
         return r == 0 && area[0] == 10 && area[1] == 5 && area[2] == 100 && area[3] == 50 ? 0 : -1;
       },
       -1, 0, -1},
      {"GetDrawArea", "null pointers skipped",
       [](Handles &) { return GetDrawArea(nullptr, nullptr, nullptr, nullptr); }, -1, 0, -1},
      {"SetDrawFilterMode", "mode 2", [](Handles &) { return SetDrawFilterMode(2); }, -1, -1, -1},
      {"SetDrawFilterMode", "bilinear, then nearest",
       [](Handles &) { return SetDrawFilterMode(1) | SetDrawFilterMode(0); }, -1, 0, -1},
      {"SetTransparentColor", "red 256", [](Handles &) { return SetTransparentColor(256, 0, 0); },
       -1, -1, -1},
      {"SetTransparentColor", "negative green",
       [](Handles &) { return SetTransparentColor(0, -1, 0); }, -1, -1, -1},
      {"SetTransparentColor", "black", [](Handles &) { return SetTransparentColor(0, 0, 0); }, -1,
       0, -1},

      /* Graphs. */
      {"MakeBlankGraph", "negative width", [](Handles &) { return MakeBlankGraph(-8, 8); }, -1, -1,
       -1},
      {"MakeBlankGraph", "zero height", [](Handles &) { return MakeBlankGraph(8, 0); }, -1, -1, -1},
      {"MakeBlankGraph", "too wide", [](Handles &) { return MakeBlankGraph(5000, 8); }, -1, -1, -1},
      {"MakeGraphFromPixels", "null pixels",
       [](Handles &) { return MakeGraphFromPixels(8, 8, nullptr, 0); }, -1, -1, -1},
      {"MakeGraphFromPixels", "negative height",
       [](Handles &h) { return MakeGraphFromPixels(8, -8, h.pixels, 0); }, -1, -1, -1},
      {"LoadBlendGraph", "null path", [](Handles &) { return LoadBlendGraph(nullptr); }, -1, -1,
       -1},
      {"LoadBlendGraph", "missing file", [](Handles &) { return LoadBlendGraph("no-such.png"); },
       -1, -1, -1},
      {"MakeBlendGraphFromPixels", "null values",
       [](Handles &) { return MakeBlendGraphFromPixels(8, 8, nullptr); }, -1, -1, -1},
      {"MakeBlendGraphFromPixels", "zero width",
       [](Handles &h) { return MakeBlendGraphFromPixels(0, 4, (const unsigned char *)h.pixels); },
       -1, -1, -1},
      {"MakeBlendGraphFromPixels", "too high",
       [](Handles &h) {
         // The pixel array holds only 256 bytes while 1 x 5000 values would need 5000. The height
         // must therefore be refused before any value is read, or the read runs past the array.
         return MakeBlendGraphFromPixels(1, 5000, (const unsigned char *)h.pixels);
       },
       -1, -1, -1},
      {"MakeBlendGraphFromPixels", "valid",
       [](Handles &h) {
         // Takes the first 16 bytes of the pixel array as the 4 x 4 values. What they contain
         // doesn't matter here, only that the graph can be made and deleted.
         const int b = MakeBlendGraphFromPixels(4, 4, (const unsigned char *)h.pixels);
         return b >= 0 && DeleteGraph(b) == 0 ? 0 : -1;
       },
       -1, 0, -1},
      {"DrawImage", "a blend graph", [](Handles &h) { return DrawImage(0, 0, h.blend, 0); }, -1, -1,
       -1},
      {"SetDrawTarget", "a blend graph", [](Handles &h) { return SetDrawTarget(h.blend); }, -1, -1,
       -1},
      {"MakeDerivedGraph", "a blend graph's part",
       [](Handles &h) { return MakeDerivedGraph(0, 0, 2, 2, h.blend); }, -1, -1, -1},
      {"MakeDerivedGraph", "wrong parent",
       [](Handles &) { return MakeDerivedGraph(0, 0, 4, 4, WRONG_GRAPH); }, -1, -1, -1},
      {"MakeDerivedGraph", "deleted parent",
       [](Handles &h) { return MakeDerivedGraph(0, 0, 4, 4, h.deletedGraph); }, -1, -1, -1},
      {"MakeDerivedGraph", "negative width",
       [](Handles &h) { return MakeDerivedGraph(0, 0, -4, 4, h.graph); }, -1, -1, -1},
      {"MakeDerivedGraph", "outside the parent",
       [](Handles &h) { return MakeDerivedGraph(8, 0, 4, 4, h.graph); }, -1, -1, -1},
      {"MakeDerivedGraph", "valid",
       [](Handles &h) {
         // The part covers 2 to 6 in both directions and so lies inside the 8 x 8 parent.
         int d = MakeDerivedGraph(2, 2, 4, 4, h.graph);
         // Only the part is deleted. Rows further down go on drawing with h.graph, so they also
         // show that the parent survived.
         return d >= 0 && DeleteGraph(d) == 0 ? 0 : -1;
       },
       -1, 0, -1},
      {"DeleteGraph", "wrong handle", [](Handles &) { return DeleteGraph(WRONG_GRAPH); }, -1, -1,
       -1},
      {"DeleteGraph", "deleted graph", [](Handles &h) { return DeleteGraph(h.deletedGraph); }, -1,
       -1, -1},
      {"DeleteGraph", "the back screen", [](Handles &) { return DeleteGraph(ZEMLO_BACK_SCREEN); },
       -1, -1, -1},
      {"GetGraphSize", "deleted graph",
       [](Handles &h) {
         // The 7 is there to be left alone: a failing call must not touch its output. If it did,
         // the lambda would return 0 and miss the expected -1. Note that -1 is the good result
         // here, unlike in the valid row below.
         int w = 7;
         return GetGraphSize(h.deletedGraph, &w, nullptr) == -1 && w == 7 ? -1 : 0;
       },
       -1, -1, -1},
      {"GetGraphSize", "valid",
       [](Handles &h) {
         // Both start at 0, which is no possible size of a graph, so the two 8s must come from the
         // call.
         int w = 0, hh = 0;
         return GetGraphSize(h.graph, &w, &hh) == 0 && w == 8 && hh == 8 ? 0 : -1;
       },
       -1, 0, -1},
      {"CaptureToGraph", "deleted graph",
       [](Handles &h) { return CaptureToGraph(0, 0, h.deletedGraph); }, -1, -1, -1},
      {"CaptureToGraph", "negative x", [](Handles &h) { return CaptureToGraph(-1, 0, h.target); },
       -1, -1, -1},
      {"CaptureToGraph", "past the target's edge",
       [](Handles &h) { return CaptureToGraph(250, 0, h.target); }, -1, -1, -1},
      {"CaptureToGraph", "valid", [](Handles &h) { return CaptureToGraph(0, 0, h.target); }, -1, 0,
       -1},
      {"SaveGraphToPng", "null path", [](Handles &h) { return SaveGraphToPng(h.graph, nullptr); },
       -1, -1, -1},
      {"SaveGraphToPng", "deleted graph",
       [](Handles &h) { return SaveGraphToPng(h.deletedGraph, "shot.png"); }, -1, -1, -1},
      {"SaveGraphToPng", "wrong handle",
       [](Handles &) { return SaveGraphToPng(WRONG_GRAPH, "shot.png"); }, -1, -1, -1},
      {"SaveGraphToPng", "a path out of the working folder",
       [](Handles &) { return SaveGraphToPng(ZEMLO_BACK_SCREEN, "..\\shot.png"); }, -1, -1, -1},
      {"SaveGraphToPng", "the back screen",
       [](Handles &) { return SaveGraphToPng(ZEMLO_BACK_SCREEN, "shot.png"); }, -1, 0, -1},
      {"SaveGraphToPng", "a graph", [](Handles &h) { return SaveGraphToPng(h.graph, "graph.png"); },
       -1, 0, -1},
      /* A setting: taken in every phase, null clears it. */
      {"SetGraphRestoreCallback", "null",
       [](Handles &) { return SetGraphRestoreCallback(nullptr); }, 0, 0, 0},

      /* Drawing. */
      {"DrawStretchedImage", "deleted graph",
       [](Handles &h) { return DrawStretchedImage(0, 0, 9, 9, h.deletedGraph, 0); }, -1, -1, -1},
      {"DrawStretchedImage", "coordinates out of range",
       [](Handles &h) { return DrawStretchedImage(-FAR, 0, FAR, 9, h.graph, 0); }, -1, -1, -1},
      {"DrawStretchedImage", "extreme coordinates",
       [](Handles &h) {
         // The width INT_MAX - INT_MIN does not fit in an int. The corners have to be checked
         // before they are subtracted from each other, or the sanitizer reports an overflow.
         return DrawStretchedImage(INT_MIN, INT_MIN, INT_MAX, INT_MAX, h.graph, 0);
       },
       -1, -1, -1},
      {"DrawStretchedImage", "valid",
       [](Handles &h) { return DrawStretchedImage(9, 9, 0, 0, h.graph, 0); }, -1, 0, -1},
      {"DrawMirroredImage", "deleted graph",
       [](Handles &h) { return DrawMirroredImage(0, 0, h.deletedGraph, 0); }, -1, -1, -1},
      {"DrawMirroredImage", "x at the top of the int range",
       [](Handles &h) { return DrawMirroredImage(INT_MAX, 0, h.graph, 0); }, -1, -1, -1},
      {"DrawPartialImage", "negative width",
       [](Handles &h) { return DrawPartialImage(0, 0, 0, 0, -4, 4, h.graph, 0); }, -1, -1, -1},
      {"DrawPartialImage", "deleted graph",
       [](Handles &h) { return DrawPartialImage(0, 0, 0, 0, 4, 4, h.deletedGraph, 0); }, -1, -1,
       -1},
      {"DrawPartialImage", "extreme source",
       [](Handles &h) { return DrawPartialImage(0, 0, INT_MIN, INT_MAX, 4, 4, h.graph, 0); }, -1,
       -1, -1},
      {"DrawPartialStretchedImage", "deleted graph",
       [](Handles &h) {
         // Apart from the handle the arguments are the same as would fit h.graph: a 4 x 4 source
         // at the corner and a 9 x 9 destination. The deleted graph is then the only reason to
         // refuse the call.
         return DrawPartialStretchedImage(0, 0, 9, 9, 0, 0, 4, 4, h.deletedGraph, 0);
       },
       -1, -1, -1},
      {"DrawPartialStretchedImage", "source width 0",
       [](Handles &h) { return DrawPartialStretchedImage(0, 0, 9, 9, 0, 0, 0, 4, h.graph, 0); }, -1,
       -1, -1},
      {"DrawPartialStretchedImage", "negative source x",
       [](Handles &h) { return DrawPartialStretchedImage(0, 0, 9, 9, -1, 0, 4, 4, h.graph, 0); },
       -1, -1, -1},
      {"DrawPartialStretchedImage", "source past the graph's edge",
       [](Handles &h) { return DrawPartialStretchedImage(0, 0, 9, 9, 5, 4, 4, 4, h.graph, 0); }, -1,
       -1, -1},
      {"DrawPartialStretchedImage", "extreme source",
       [](Handles &h) {
         // INT_MAX + INT_MAX overflows an int, so a check written as x + width > graph width would
         // go wrong here. The call must be refused without that sum being formed in an int.
         return DrawPartialStretchedImage(0, 0, 9, 9, INT_MAX, 0, INT_MAX, 4, h.graph, 0);
       },
       -1, -1, -1},
      {"DrawPartialStretchedImage", "coordinates out of range",
       [](Handles &h) { return DrawPartialStretchedImage(0, -FAR, 9, 9, 0, 0, 4, 4, h.graph, 0); },
       -1, -1, -1},
      {"DrawPartialStretchedImage", "empty destination",
       [](Handles &h) { return DrawPartialStretchedImage(5, 0, 5, 9, 0, 0, 4, 4, h.graph, 0); }, -1,
       0, -1},
      {"DrawPartialStretchedImage", "valid, mirrored",
       [](Handles &h) { return DrawPartialStretchedImage(20, 0, 0, 20, 4, 4, 4, 4, h.graph, 1); },
       -1, 0, -1},
      {"DrawFourCornerImage", "deleted graph",
       [](Handles &h) { return DrawFourCornerImage(0, 0, 8, 0, 8, 8, 0, 8, h.deletedGraph, 0); },
       -1, -1, -1},
      {"DrawFourCornerImage", "corner out of range",
       [](Handles &h) { return DrawFourCornerImage(0, 0, FAR, 0, 8, 8, 0, 8, h.graph, 0); }, -1, -1,
       -1},
      {"DrawFourCornerImage", "last corner's y out of range",
       [](Handles &h) { return DrawFourCornerImage(0, 0, 8, 0, 8, 8, 0, FAR, h.graph, 0); }, -1, -1,
       -1},
      {"DrawRotatedImage", "scale 0",
       [](Handles &h) { return DrawRotatedImage(20, 20, 0.0, 0.5, h.graph, 0); }, -1, -1, -1},
      {"DrawRotatedImage", "scale NaN",
       [](Handles &h) { return DrawRotatedImage(20, 20, NAN, 0.5, h.graph, 0); }, -1, -1, -1},
      {"DrawRotatedImage", "infinite angle",
       [](Handles &h) { return DrawRotatedImage(20, 20, 1.0, INFINITY, h.graph, 0); }, -1, -1, -1},
      {"DrawRotatedImage", "deleted graph",
       [](Handles &h) { return DrawRotatedImage(20, 20, 1.0, 0.5, h.deletedGraph, 0); }, -1, -1,
       -1},
      {"DrawRotatedImage", "valid",
       [](Handles &h) { return DrawRotatedImage(20, 20, 2.0, 0.5, h.graph, 1); }, -1, 0, -1},
      {"DrawBox", "coordinates out of range",
       [](Handles &) { return DrawBox(0, 0, INT_MAX, 10, 0, 1); }, -1, -1, -1},
      {"DrawBox", "valid outline", [](Handles &) { return DrawBox(10, 10, 0, 0, 0, 0); }, -1, 0,
       -1},
      {"DrawPixel", "x out of range", [](Handles &) { return DrawPixel(INT_MAX, 0, 0); }, -1, -1,
       -1},
      {"DrawPixel", "valid, outside the target", [](Handles &) { return DrawPixel(-5, 1000, 0); },
       -1, 0, -1},
      {"DrawLine", "end point out of range", [](Handles &) { return DrawLine(0, 0, FAR, 10, 0); },
       -1, -1, -1},
      {"DrawLine", "valid, across the whole range",
       [](Handles &) { return DrawLine(-(FAR - 1), 5, FAR - 1, 9, 0); }, -1, 0, -1},
      {"DrawTriangle", "last corner out of range",
       [](Handles &) { return DrawTriangle(0, 0, 8, 0, 4, -FAR, 0, 1); }, -1, -1, -1},
      {"DrawTriangle", "valid outline",
       [](Handles &) { return DrawTriangle(0, 0, 8, 0, 4, 6, 0, 0); }, -1, 0, -1},
      {"DrawCircle", "negative radius", [](Handles &) { return DrawCircle(10, 10, -1, 0, 1); }, -1,
       -1, -1},
      {"DrawCircle", "radius out of range",
       [](Handles &) { return DrawCircle(10, 10, INT_MAX, 0, 1); }, -1, -1, -1},
      {"DrawCircle", "centre out of range",
       [](Handles &) { return DrawCircle(INT_MIN, 10, 3, 0, 1); }, -1, -1, -1},
      {"DrawCircle", "valid, the largest radius",
       [](Handles &) { return DrawCircle(10, 10, FAR - 1, 0, 1); }, -1, 0, -1},
      {"DrawOval", "second radius out of range",
       [](Handles &) { return DrawOval(10, 10, 5, FAR, 0, 0); }, -1, -1, -1},
      {"DrawOval", "negative first radius",
       [](Handles &) { return DrawOval(10, 10, INT_MIN, 5, 0, 0); }, -1, -1, -1},
      {"DrawOval", "valid, radius 0", [](Handles &) { return DrawOval(10, 10, 0, 4, 0, 0); }, -1, 0,
       -1},

      /* Fonts and text. */
      {"CreateFontHandle", "face too long",
       [longFace](Handles &) { return CreateFontHandle(longFace.c_str(), 12, -1, 0); }, -1, -1, -1},
      {"CreateFontHandle", "size 0", [](Handles &) { return CreateFontHandle(nullptr, 0, -1, 0); },
       -1, -1, -1},
      {"CreateFontHandle", "negative size",
       [](Handles &) { return CreateFontHandle(nullptr, -5, -1, 0); }, -1, -1, -1},
      {"CreateFontHandle", "thickness 10",
       [](Handles &) { return CreateFontHandle(nullptr, 12, 10, 0); }, -1, -1, -1},
      {"CreateFontHandle", "type 4", [](Handles &) { return CreateFontHandle(nullptr, 12, -1, 4); },
       -1, -1, -1},
      {"DeleteFontHandle", "wrong handle", [](Handles &) { return DeleteFontHandle(WRONG_FONT); },
       -1, -1, -1},
      {"DeleteFontHandle", "deleted font",
       [](Handles &h) { return DeleteFontHandle(h.deletedFont); }, -1, -1, -1},
      {"DeleteFontHandle", "-1", [](Handles &) { return DeleteFontHandle(-1); }, -1, -1, -1},
      {"DrawFontTextAt", "null text",
       [](Handles &h) { return DrawFontTextAt(0, 0, nullptr, 0, h.font, 0); }, -1, -1, -1},
      {"DrawFontTextAt", "deleted font",
       [](Handles &h) { return DrawFontTextAt(0, 0, "A", 0, h.deletedFont, 0); }, -1, -1, -1},
      {"DrawFontTextAt", "x at the bottom of the int range",
       [](Handles &h) { return DrawFontTextAt(INT_MIN, 0, "A", 0, h.font, 0); }, -1, -1, -1},
      {"DrawFontTextAt", "y out of range",
       [](Handles &h) { return DrawFontTextAt(0, FAR, "A", 0, h.font, 0); }, -1, -1, -1},
      {"DrawFontTextAt", "valid",
       [](Handles &h) { return DrawFontTextAt(0, 0, "A", 0, h.font, 0); }, -1, 0, -1},
      {"GetTextWidth", "null text", [](Handles &h) { return GetTextWidth(nullptr, -1, h.font); },
       -1, -1, -1},
      {"GetTextWidth", "byte count -2", [](Handles &h) { return GetTextWidth("AB", -2, h.font); },
       -1, -1, -1},
      {"GetTextWidth", "deleted font",
       [](Handles &h) { return GetTextWidth("AB", -1, h.deletedFont); }, -1, -1, -1},
      {"GetTextWidth", "default font",
       [](Handles &) { return GetTextWidth("AB", -1, -1) > 0 ? 0 : -1; }, -1, 0, -1},
      {"SetDefaultTextFont", "size 0", [](Handles &) { return SetDefaultTextFont(0, -1, 0); }, -1,
       -1, -1},
      {"SetDefaultTextFont", "thickness 10",
       [](Handles &) { return SetDefaultTextFont(-1, 10, 0); }, -1, -1, -1},
      {"SetDefaultTextFont", "type 4", [](Handles &) { return SetDefaultTextFont(-1, -1, 4); }, -1,
       -1, -1},
      {"SetDefaultTextFont", "32 pixels with an edge, then back",
       [](Handles &) {
         // The width before the change is measured rather than written down, because it depends on
         // the default font the machine supplies.
         const int narrow = GetTextWidth("WW", -1, -1);
         // The results of the two settings are gathered with |, which works because they are 0 or
         // -1: the sum stays 0 only when both succeed.
         int r = SetDefaultTextFont(32, -1, ZEMLO_FONT_EDGE);
         const int wide = GetTextWidth("WW", -1, -1);
         // The -1 in the first two places asks for the default size and thickness. The default
         // font is shared by every text row, so it has to be put back within this row.
         r |= SetDefaultTextFont(-1, -1, ZEMLO_FONT_NORMAL);
         // Tests three things: both settings were accepted, the 32-pixel text was wider, and the
         // width afterwards is exactly the one from the start. The last shows that the default
         // really came back. Outside the running phase r is -1, and so is the row's result.
         return r == 0 && wide > narrow && GetTextWidth("WW", -1, -1) == narrow ? 0 : -1;
       },
       -1, 0, -1},
      {"GetFontHandleSize", "deleted font",
       [](Handles &h) { return GetFontHandleSize(h.deletedFont); }, -1, -1, -1},
      {"GetFontHandleSize", "valid", [](Handles &h) { return GetFontHandleSize(h.font); }, -1, 12,
       -1},

      /* Sound. */
      {"CheckSoundPlaying", "wrong handle",
       [](Handles &) { return CheckSoundPlaying(WRONG_SOUND); }, -1, -1, -1},
      {"SetSoundVolume", "wrong handle", [](Handles &) { return SetSoundVolume(WRONG_SOUND, 100); },
       -1, -1, -1},
      {"DeleteSound", "wrong handle", [](Handles &) { return DeleteSound(WRONG_SOUND); }, -1, -1,
       -1},
      {"DeleteSound", "-1", [](Handles &) { return DeleteSound(-1); }, -1, -1, -1},

      /* Music. */
      {"LoadMusicFile", "null path", [](Handles &) { return LoadMusicFile(nullptr); }, -1, -1, -1},
      {"LoadMusicFile", "missing file", [](Handles &) { return LoadMusicFile("no-such.ogg"); }, -1,
       -1, -1},
      {"LoadMusicFile", "a file that is no sound",
       [](Handles &) { return LoadMusicFile("ten.bin"); }, -1, -1, -1},
      {"LoadMusicFromMemory", "null image",
       [](Handles &) { return LoadMusicFromMemory(nullptr, 64); }, -1, -1, -1},
      {"LoadMusicFromMemory", "negative size",
       [](Handles &h) { return LoadMusicFromMemory(h.buffer, -64); }, -1, -1, -1},
      {"LoadMusicFromMemory", "bytes that are no sound",
       [](Handles &h) { return LoadMusicFromMemory(h.buffer, 16); }, -1, -1, -1},
      {"PlayMusic", "wrong handle",
       [](Handles &) { return PlayMusic(WRONG_MUSIC, ZEMLO_PLAY_LOOP, 0); }, -1, -1, -1},
      {"PlayMusic", "a sound handle", [](Handles &) { return PlayMusic(WRONG_SOUND, 1, 0); }, -1,
       -1, -1},
      {"StopMusic", "wrong handle", [](Handles &) { return StopMusic(WRONG_MUSIC); }, -1, -1, -1},
      {"PauseMusic", "wrong handle", [](Handles &) { return PauseMusic(WRONG_MUSIC); }, -1, -1, -1},
      {"ResumeMusic", "wrong handle", [](Handles &) { return ResumeMusic(WRONG_MUSIC); }, -1, -1,
       -1},
      {"SetMusicVolume", "wrong handle", [](Handles &) { return SetMusicVolume(WRONG_MUSIC, 9); },
       -1, -1, -1},
      {"GetMusicPosition", "wrong handle", [](Handles &) { return GetMusicPosition(WRONG_MUSIC); },
       -1, -1, -1},
      {"CheckMusicPlaying", "wrong handle",
       [](Handles &) { return CheckMusicPlaying(WRONG_MUSIC); }, -1, -1, -1},
      {"DeleteMusic", "wrong handle", [](Handles &) { return DeleteMusic(WRONG_MUSIC); }, -1, -1,
       -1},
      {"DeleteMusic", "-1", [](Handles &) { return DeleteMusic(-1); }, -1, -1, -1},

      /* Files. */
      {"OpenFileToRead", "null path", [](Handles &) { return OpenFileToRead(nullptr); }, -1, -1,
       -1},
      {"OpenFileToRead", "missing file", [](Handles &) { return OpenFileToRead("no-such.bin"); },
       -1, -1, -1},
      {"ReadFileData", "closed file",
       [](Handles &h) { return ReadFileData(h.closedFile, h.buffer, 4); }, -1, -1, -1},
      {"ReadFileData", "wrong handle",
       [](Handles &h) { return ReadFileData(WRONG_FILE, h.buffer, 4); }, -1, -1, -1},
      {"ReadFileData", "null buffer", [](Handles &h) { return ReadFileData(h.file, nullptr, 4); },
       -1, -1, -1},
      {"ReadFileData", "negative size",
       [](Handles &h) { return ReadFileData(h.file, h.buffer, -4); }, -1, -1, -1},
      {"ReadFileData", "valid",
       [](Handles &h) {
         // The file handle is shared by the rows, so the position is set to the start rather than
         // taken on trust.
         SeekFile(h.file, 0, 0);
         // Asks for 16 bytes of a file that holds 10. A short read is a success that returns the
         // number of bytes read, which is why the row expects 10 and not -1.
         return ReadFileData(h.file, h.buffer, 16);
       },
       -1, 10, -1},
      {"SeekFile", "closed file", [](Handles &h) { return SeekFile(h.closedFile, 0, 0); }, -1, -1,
       -1},
      {"SeekFile", "origin 3", [](Handles &h) { return SeekFile(h.file, 0, 3); }, -1, -1, -1},
      {"TellFile", "closed file", [](Handles &h) { return TellFile(h.closedFile); }, -1, -1, -1},
      {"GetFileLength", "closed file", [](Handles &h) { return GetFileLength(h.closedFile); }, -1,
       -1, -1},
      {"GetFileLength", "valid", [](Handles &h) { return GetFileLength(h.file); }, -1, 10, -1},
      {"IsFileAtEnd", "closed file", [](Handles &h) { return IsFileAtEnd(h.closedFile); }, -1, -1,
       -1},
      {"CloseFileHandle", "closed file", [](Handles &h) { return CloseFileHandle(h.closedFile); },
       -1, -1, -1},
      {"CloseFileHandle", "wrong handle", [](Handles &) { return CloseFileHandle(WRONG_FILE); }, -1,
       -1, -1},
      {"SaveFileData", "null path", [](Handles &h) { return SaveFileData(nullptr, h.buffer, 4); },
       -1, -1, -1},
      {"SaveFileData", "null data", [](Handles &) { return SaveFileData("saved.bin", nullptr, 4); },
       -1, -1, -1},
      {"SaveFileData", "negative size",
       [](Handles &h) { return SaveFileData("saved.bin", h.buffer, -4); }, -1, -1, -1},
      {"SaveFileData", "a path out of the working folder",
       [](Handles &h) { return SaveFileData("..\\saved.bin", h.buffer, 4); }, -1, -1, -1},
      {"SaveFileData", "valid", [](Handles &h) { return SaveFileData("saved.bin", h.buffer, 4); },
       -1, 0, -1},
  };
}

/* The names of the functions zemlo.h declares. */
std::set<std::string> HeaderFunctions() {
  // The path comes from the build as a macro. A file that can't be opened raises no error here:
  // the text stays empty, no name is found, and the size check in the test that uses this set
  // stops it.
  std::ifstream in(ZEMLO_PUBLIC_HEADER);
  std::stringstream text;
  text << in.rdbuf();
  std::set<std::string> names;
  // Matches a declaration that starts its line with int or unsigned int, followed by a name of
  // letters and digits and the opening bracket. A public function with another return type, an
  // indented declaration or an underscore in its name would not be seen, and so would not be
  // missed from the table either. The match ends at the bracket, which leaves the next line break
  // for the next match.
  const std::regex declaration(R"((?:^|\n)(?:unsigned )?int ([A-Za-z0-9]+)\()");
  // The text is kept in a named string because the regex iterators point into it. Passing
  // text.str() straight to them would leave them pointing into a temporary that is gone.
  const std::string s = text.str();
  // The default-constructed iterator end is the mark for no further match. Group 1 is the bare
  // function name.
  for (std::sregex_iterator i(s.begin(), s.end(), declaration), end; i != end; ++i)
    names.insert((*i)[1]);
  return names;
}

/* The calling thread's error text. */
std::string LastError() {
  char text[ERR_TEXT_SIZE];
  // Reads the text through the public function, so the check sees what a game would see.
  GetLastErrorText(text, (int)sizeof(text));
  return text;
}

/* Functions whose -1 is an answer, not a failure (a button down, a closed
 * window, a colour, a tick count, a wheel turned back), and the reader of
 * the text itself. */
const std::set<std::string> kNoReason = {"CheckAnyInput",     "ProcessMessage",
                                         "MakeColor",         "GetTickMilliseconds",
                                         "GetMouseWheelMove", "GetLastErrorText"};

// Runs the rows from top to bottom with the column that expected points to, for example
// &Row::before. The phase name is used only in failure messages. CHECK rather than REQUIRE is used
// throughout, so one failing row does not hide the ones after it.
void RunPhase(std::vector<Row> &rows, Handles &h, int Row::*expected, const char *phase) {
  const char *const marker = "(the reason before the call)";
  for (Row &r : rows) {
    // Applies the pointer to member to this row: with &Row::running it reads r.running.
    const int want = r.*expected;
    // Leaves before anything is recorded or called. InitializeEngine, for instance, must not be
    // run by a row in the first phase, or the later rows would find a running engine.
    if (want == SKIP) continue;
    Err_BeginCall();
    // Plants a known text as the current reason. Afterwards an unchanged marker means that no
    // failure was recorded during the call, and any other text means that one was. Without it, a
    // reason left by the row before could pass for this row's.
    Err_RecordFailure(marker);
    const int got = r.call(h);
    // CAPTURE prints this with a failed check, in the form "while running: DrawBox (valid
    // outline)". Several rows share a function, so the description is needed to tell them apart.
    const std::string call = std::string(phase) + ": " + r.function + " (" + r.what + ")";
    CAPTURE(call);
    // For ANY neither branch applies: the result is free, and the row tests only that the call
    // returns without a crash or a sanitizer report.
    if (want == NONNEG)
      CHECK(got >= 0);
    else if (want != ANY)
      CHECK(got == want);
    // The exemption goes by function name, so it covers all rows of that function. The rows that
    // call GetLastErrorText with bad arguments, for example, have their results checked but not
    // their reasons.
    if (kNoReason.count(r.function)) continue;
    const std::string reason = LastError();
    CAPTURE(reason);
    // Goes by the result that came back, not by the expected one. Rows marked ANY are thus held to
    // the rule too: GetPadState for the first pad may succeed or fail depending on the machine,
    // and either way the reason must fit.
    if (got == -1)
      CHECK(reason != marker);
    else
      CHECK(reason == marker);
  }
}

}  // namespace

// Compares two sets of names in both directions. It starts no engine and makes none of the calls;
// it only builds the table and reads the header.
TEST_CASE("every public function is in the table of bad calls") {
  std::set<std::string> declared = HeaderFunctions();
  // Guards against a header that could not be read or a pattern that no longer fits it. With an
  // empty set the first loop below would run no checks at all. REQUIRE ends the test here instead
  // of letting a long list of follow-up failures appear.
  REQUIRE(declared.size() > 60);
  // Two well-known names, to show that the pattern picks out whole function names and not just
  // enough matches of some kind.
  CHECK(declared.count("InitializeEngine") == 1);
  CHECK(declared.count("MakeColor") == 1);
  /* WaitAnyInput waits for a press as long as a window lives (natively,
   * where no window closes, for ever): the phases' test calls it once the
   * window is gone. */
  std::set<std::string> rows = {"WaitAnyInput"};
  // Functions with several rows collapse to one name in the set. Only the name written in the row
  // is looked at, not what its lambda calls, so the two must be kept in step by hand.
  for (const Row &r : Table()) rows.insert(r.function);
  // Finds a function that was added to the header without a row.
  for (const std::string &name : declared) {
    CAPTURE(name);
    CHECK(rows.count(name) == 1);
  }
  // The other direction finds a row whose name is misspelt or no longer declared. The name is only
  // a string beside the call, so the compiler can't notice either.
  for (const std::string &name : rows) {
    CAPTURE(name);
    CHECK(declared.count(name) == 1);
  }
}

// Runs the same rows three times around one start and one shut-down of the engine. The order is
// fixed: the first phase needs an engine that has not been started by this test, the second needs
// the handles made in between, and the third needs those same handles after the engine has let go
// of them.
TEST_CASE("bad calls before start-up, while running and after shut-down") {
  // The rows use relative names such as ten.bin, shot.png and saved.bin. Working in a temporary
  // folder keeps what they write out of the source tree and makes sure the files they expect to be
  // missing are missing.
  std::string folder = MakeTempFolder("api-calls");
  char previous[FOLDER_TEXT_SIZE];
  // Fetched before the change of folder, since it is needed at the end to go back.
  Sys_GetWorkingFolder(previous, sizeof(previous));
  Sys_SetWorkingFolder(folder.c_str());
  // Exactly ten bytes: the rows for GetFileLength and ReadFileData expect 10. The same file serves
  // as the one that is no sound in the LoadMusicFile row, so its content must not become a valid
  // sound file.
  WriteFileBytes(folder + "/ten.bin", "0123456789");

  // Built once and used for all three phases, so each phase runs the same calls and only the
  // expected column changes.
  std::vector<Row> rows = Table();
  Handles h;
  // Fills the array before the first phase, whose rows already pass it. Each pixel has its top
  // byte full and i * 4 in bits 16 to 23: pixel 63 gets 252, or 0xFC, and becomes 0xFFFC0000. The
  // factor 4 keeps the value within one byte for all 64 pixels.
  for (int i = 0; i < 64; i++) h.pixels[i] = 0xFF000000u | (unsigned)(i * 4) << 16;

  SetLogOutputEnabled(0);
  RunPhase(rows, h, &Row::before, "before InitializeEngine");

  // Sets the size the table counts on. The SetDrawArea row restores 256 x 160, and the
  // CaptureToGraph row at x = 250 relies on 250 + 8 = 258 being past the right edge.
  REQUIRE(SetScreenMode(256, 160, 16, 60) == 0);
  REQUIRE(InitializeEngine() == 0);
  // The drawing, clearing and capturing rows all work on the current target, so it is set before
  // any of them runs.
  REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
  // The 8 x 8 size is used throughout the table: GetGraphSize expects it, and the source
  // rectangles are chosen to fit inside it or to reach just past it, such as x = 5 with width 4.
  h.graph = MakeGraphFromPixels(8, 8, h.pixels, 0);
  h.deletedGraph = MakeGraphFromPixels(8, 8, h.pixels, 1);
  h.target = MakeBlankGraph(8, 8);
  // From here on REQUIRE is used for the set-up. A handle that stayed at -1 would make the rows
  // for valid calls fail one after another for the wrong reason, and the rows for deleted handles
  // pass without testing a deleted one.
  REQUIRE(h.graph >= 0);
  REQUIRE(h.deletedGraph >= 0);
  REQUIRE(h.target >= 0);
  unsigned char values[64];
  // Runs from 0 to 252, so the blend graph holds values on both sides of the border 128 that the
  // rows use.
  for (int i = 0; i < 64; i++) values[i] = (unsigned char)(i * 4);
  // As large as h.graph, which lets that graph be drawn through it. The row with the 4 x 4 blend
  // graph covers the case where the sizes don't fit.
  h.blend = MakeBlendGraphFromPixels(8, 8, values);
  REQUIRE(h.blend >= 0);
  // Deleted only after the graph, the target and the blend graph have been made, so none of those
  // three can have been given its place. The number stays in h for the rows that use a deleted
  // graph.
  REQUIRE(DeleteGraph(h.deletedGraph) == 0);
  // The size 12 is what the valid GetFontHandleSize row expects back.
  h.font = CreateFontHandle(nullptr, 12, -1, ZEMLO_FONT_EDGE);
  h.deletedFont = CreateFontHandle(nullptr, 12, -1, 0);
  REQUIRE(h.font >= 0);
  REQUIRE(h.deletedFont >= 0);
  // The font that stays was created first, so it can't have taken over the deleted one's place.
  REQUIRE(DeleteFontHandle(h.deletedFont) == 0);
  h.file = OpenFileToRead("ten.bin");
  // Opens the same file a second time. Closing this handle below must leave the first one usable,
  // which the valid rows for h.file then show.
  h.closedFile = OpenFileToRead("ten.bin");
  REQUIRE(h.file >= 0);
  REQUIRE(h.closedFile >= 0);
  REQUIRE(CloseFileHandle(h.closedFile) == 0);
  RunPhase(rows, h, &Row::running, "while running");
  // Only h.file may be open now. A count of 0 would mean that one of the bad calls had closed it,
  // and a count above 1 that a refused or repeated call had left a file open.
  CHECK(Api_OpenFileCount() == 1);

  /* The file stays open over shut-down: shut-down closes it. */
  REQUIRE(ShutdownEngine() == 0);
  // Shut-down has closed the file, but h.file still holds its number. The next phase passes it on
  // purpose, and even the rows that were valid while the engine ran must now fail.
  CHECK(Api_OpenFileCount() == 0);
  RunPhase(rows, h, &Row::after, "after ShutdownEngine");
  /* Once the window is gone the pump reports it, and the wait for input
   * ends at once (without a window natively the pump has nothing to say). */
  if (ProcessMessage() == -1) CHECK(WaitAnyInput() == 0);
  // The engine has already been shut down, and ending it once more must still succeed, just as the
  // ShutdownEngine row expects in the first and last phases.
  CHECK(ShutdownEngine() == 0);
  // The working folder belongs to the whole process, so it is put back for the tests that run
  // after this one.
  Sys_SetWorkingFolder(previous);
}
