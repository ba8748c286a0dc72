/*
 * api_text.cpp - public font handles and text.
 */
#include <string.h>

#include "../core/apilock.h"
#include "../graphics/font.h"
#include "../graphics/text.h"
#include "api.h"
#include "zemlo.h"

static int32_t Api_CreateFont(const char *face, int size, int thickness, int type) {
  // The longest name that passes has FONT_FACE_SIZE - 1 bytes, which leaves room for the
  // terminating zero. A null face skips the test.
  if (face && strlen(face) >= FONT_FACE_SIZE) return -1;
  // -1 asks for the default and so is let through ahead of the range test. A size of 0 is refused,
  // while a thickness of 0 passes the next test.
  if (size != -1 && (size < 1 || size > API_FONT_SIZE_MAX)) return -1;
  if (thickness != -1 && (thickness < 0 || thickness > API_FONT_THICKNESS_MAX)) return -1;
  if (type < 0 || type > (FONT_TYPE_EDGE | FONT_TYPE_ANTIALIAS)) return -1;
  return CreateFontToHandle(face ? face : "", size, thickness, type, -1, -1, 0, -1, -1);
}

int CreateFontHandle(const char *face, int size, int thickness, int fontType) {
  EnterApiLock();
  int r = Api_EngineRunning() ? Api_CreateFont(face, size, thickness, fontType) : -1;
  // Api_Leave ends the call in place of LeaveApiLock, taking the result and the function's name,
  // so it must stay the last step on every path.
  return Api_Leave(r, __func__);
}

int DeleteFontHandle(int fontHandle) {
  EnterApiLock();
  int r = -1;
  /* The default font belongs to DrawTextAt. */
  if (Api_EngineRunning() && fontHandle != FontTable.DefaultFont) r = RemoveFont(fontHandle);
  return Api_Leave(r, __func__);
}

int DrawFontTextAt(int x, int y, const char *text, unsigned int color, int fontHandle,
                   unsigned int edgeColor) {
  EnterApiLock();
  int r = -1;
  // Empty text gets no early 0 as it does in DrawTextAt: with an invalid font handle it still
  // gives -1.
  if (Api_EngineRunning() && text && IsValidFont(fontHandle) && Api_PointOk(x, y))
    r = DrawTextWithFont(x, y, text, color, fontHandle, edgeColor, 0);
  return Api_Leave(r, __func__);
}

/* Nothing to draw is no failure, before start-up too. */
int DrawTextAt(int x, int y, const char *text, unsigned int color, unsigned int edgeColor) {
  EnterApiLock();
  int r = -1;
  if (!text || !text[0]) {
    r = 0;
  } else if (Api_EngineRunning() && Api_PointOk(x, y)) {
    // Must run before DefaultFont is read, so that the handle drawn with is the current one.
    UpdateDefaultFont();
    r = DrawTextWithFont(x, y, text, color, FontTable.DefaultFont, edgeColor, 0);
  }
  return Api_Leave(r, __func__);
}

/* The default font is made at once, so that a face the system lacks or a
 * size it refuses shows here rather than as text that never appears. */
static int Api_SetDefaultFont(int size, int thickness, int type) {
  if (size != -1 && (size < 1 || size > API_FONT_SIZE_MAX)) return -1;
  if (thickness != -1 && (thickness < 0 || thickness > API_FONT_THICKNESS_MAX)) return -1;
  if (type < 0 || type > (FONT_TYPE_EDGE | FONT_TYPE_ANTIALIAS)) return -1;
  FontTableRecord *t = &FontTable;
  // All three settings are copied before the first change, because a failed attempt has to put
  // back the whole set.
  const int32_t saved[3] = {t->DefaultSize, t->DefaultThickness, t->DefaultType};
  // SetDefaultFontSize takes no type, so the type has to be in the table before that call makes
  // the font. The rollback below keeps the same order.
  t->DefaultType = type;
  SetDefaultFontSize(size, thickness); /* -1 becomes the default size or thickness */
  if (IsValidFont(t->DefaultFont)) return 0;
  t->DefaultType = saved[2];
  SetDefaultFontSize(saved[0], saved[1]);
  return -1;
}

int SetDefaultTextFont(int size, int thickness, int fontType) {
  EnterApiLock();
  int r = Api_EngineRunning() ? Api_SetDefaultFont(size, thickness, fontType) : -1;
  return Api_Leave(r, __func__);
}

static int32_t Api_TextWidth(const char *text, int byteCount, int32_t font) {
  // A byteCount of -1 or 0 goes on to RenderText as it is; -2 and below are refused.
  if (!text || byteCount < -1) return -1;
  // -1 selects the default font and has to be replaced by the real handle before the validity
  // test.
  if (font == -1) {
    UpdateDefaultFont();
    font = FontTable.DefaultFont;
  }
  if (!IsValidFont(font)) return -1;
  return RenderText(0, 0, 0, 0, 1.0, 1.0, text, 0, nullptr, nullptr, 0, font, 0, byteCount, 0,
                    nullptr);
}

int GetTextWidth(const char *text, int byteCount, int fontHandle) {
  EnterApiLock();
  int r = Api_EngineRunning() ? Api_TextWidth(text, byteCount, fontHandle) : -1;
  return Api_Leave(r, __func__);
}

int GetFontHandleSize(int fontHandle) {
  EnterApiLock();
  // -1 does not select the default font here, unlike in GetTextWidth; the handle goes to
  // QueryFontSize unchanged.
  int r = Api_EngineRunning() ? QueryFontSize(fontHandle) : -1;
  return Api_Leave(r, __func__);
}
