/*
 * api_draw.cpp - public drawing of images and shapes into the draw target.
 * Each call is drawn by whichever device holds the graph, in software mode
 * and in hardware mode alike.
 */
#include "../core/apilock.h"
#include "../graphics/draw.h"
#include "../graphics/shapes.h"
#include "../render/spans.h"
#include "api.h"
#include "zemlo.h"

/* Every accepted shape stays within what the shape rasteriser handles. */
static_assert((int)API_COORD_MAX <= (int)SPAN_COORD_MAX &&
                  (int)API_RADIUS_MAX <= (int)SPAN_RADIUS_MAX,
              "public coordinates and radii fit the rasteriser's range");

// The result starts as -1, so a refused call draws nothing and leaves as a failure. The running
// check is made under the lock that start-up and shut-down also take, so neither can come between
// the check and the drawing. The graph handle and the transparency flag are passed on as given.
int DrawImage(int x, int y, int graphHandle, int transparencyFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_PointOk(x, y)) r = Draw_Image(x, y, graphHandle, transparencyFlag);
  // __func__ must be taken here, in the public function: inside a shared helper it would put the
  // helper's name in the error text.
  return Api_Leave(r, __func__);
}

// Corners may come in any order as far as this check goes. With both at the limit, x2 - x1 is at
// most 16777216 + 16777216 = 33554432, well inside an int.
int DrawStretchedImage(int x1, int y1, int x2, int y2, int graphHandle, int transparencyFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_CornersOk(x1, y1, x2, y2))
    r = DrawImageStretched(x1, y1, x2, y2, graphHandle, transparencyFlag);
  return Api_Leave(r, __func__);
}

// Takes the same point check as DrawImage, since the graph's own size sets the extent of the
// drawing.
int DrawMirroredImage(int x, int y, int graphHandle, int transparencyFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_PointOk(x, y))
    r = DrawImageMirrored(x, y, graphHandle, transparencyFlag);
  return Api_Leave(r, __func__);
}

// A width or height of 0 is accepted and a negative one refused. The sizes also go through
// Api_PointOk, not because they are a point but to cap them at API_COORD_MAX, so that srcX + width
// cannot overflow.
int DrawPartialImage(int x, int y, int srcX, int srcY, int width, int height, int graphHandle,
                     int transparencyFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && width >= 0 && height >= 0 && Api_CornersOk(x, y, srcX, srcY) &&
      Api_PointOk(width, height))
    r = DrawImagePart(x, y, srcX, srcY, width, height, graphHandle, transparencyFlag, 0);
  return Api_Leave(r, __func__);
}

// The source sizes share the coordinates' check, which limits their magnitude but not their sign;
// unlike in DrawPartialImage, a size below 0 is passed on to the drawing layer.
int DrawPartialStretchedImage(int x1, int y1, int x2, int y2, int srcX, int srcY, int srcWidth,
                              int srcHeight, int graphHandle, int transparencyFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_CornersOk(x1, y1, x2, y2) &&
      Api_CornersOk(srcX, srcY, srcWidth, srcHeight))
    r = DrawImagePartStretched(x1, y1, x2, y2, srcX, srcY, srcWidth, srcHeight, graphHandle,
                               transparencyFlag);
  return Api_Leave(r, __func__);
}

int DrawFourCornerImage(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                        int graphHandle, int transparencyFlag) {
  EnterApiLock();
  int r = -1;
  // The range check also keeps the casts below exact: a float holds every whole number up to 2^24
  // = 16777216, which is API_COORD_MAX. A larger limit would let odd coordinates be rounded.
  if (Api_EngineRunning() && Api_CornersOk(x1, y1, x2, y2) && Api_CornersOk(x3, y3, x4, y4))
    r = DrawImageFourCorners((float)x1, (float)y1, (float)x2, (float)y2, (float)x3, (float)y3,
                             (float)x4, (float)y4, graphHandle, transparencyFlag);
  return Api_Leave(r, __func__);
}

// Only the centre is checked here; scale and angle reach Draw_RotatedImage as given, and its
// result is the call's result.
int DrawRotatedImage(int centerX, int centerY, double scale, double angle, int graphHandle,
                     int transparencyFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_PointOk(centerX, centerY))
    r = Draw_RotatedImage(centerX, centerY, scale, angle, graphHandle, transparencyFlag);
  return Api_Leave(r, __func__);
}

int DrawBox(int x1, int y1, int x2, int y2, unsigned int color, int fillFlag) {
  EnterApiLock();
  int r = -1;
  // The corners are checked but not put in order, so x1 may be greater than x2 when Draw_Box is
  // called.
  if (Api_EngineRunning() && Api_CornersOk(x1, y1, x2, y2))
    r = Draw_Box(x1, y1, x2, y2, color, fillFlag);
  return Api_Leave(r, __func__);
}

int DrawPixel(int x, int y, unsigned int color) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_PointOk(x, y)) r = Draw_Pixel(x, y, color);
  return Api_Leave(r, __func__);
}

int DrawLine(int x1, int y1, int x2, int y2, unsigned int color) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_CornersOk(x1, y1, x2, y2)) r = Draw_Line(x1, y1, x2, y2, color);
  return Api_Leave(r, __func__);
}

// The three corners are checked as two pairs plus one point; if any of the six values is out of
// range, nothing is drawn.
int DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned int color, int fillFlag) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && Api_CornersOk(x1, y1, x2, y2) && Api_PointOk(x3, y3))
    r = Draw_Triangle(x1, y1, x2, y2, x3, y3, color, fillFlag);
  return Api_Leave(r, __func__);
}

int DrawCircle(int x, int y, int radius, unsigned int color, int fillFlag) {
  EnterApiLock();
  int r = -1;
  // A radius of 0 passes and a negative one does not. The centre plus the radius reaches at most
  // 33554432, so the circle's edges can be computed in an int.
  if (Api_EngineRunning() && Api_PointOk(x, y) && Api_RadiusOk(radius))
    r = Draw_Circle(x, y, radius, color, fillFlag);
  return Api_Leave(r, __func__);
}

int DrawOval(int x, int y, int radiusX, int radiusY, unsigned int color, int fillFlag) {
  EnterApiLock();
  int r = -1;
  // Each radius is checked by itself, so a flat oval with one radius of 0 is passed on too.
  if (Api_EngineRunning() && Api_PointOk(x, y) && Api_RadiusOk(radiusX) && Api_RadiusOk(radiusY))
    r = Draw_Oval(x, y, radiusX, radiusY, color, fillFlag);
  return Api_Leave(r, __func__);
}
