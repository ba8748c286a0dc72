/*
 * rect.cpp - ClipRectangle.
 */
#include "rect.h"

// Turns an inverted rectangle into an empty one, then limits every edge to bounds, so a rectangle
// wholly outside ends up empty on the border it lies beyond.
static void Rect_Limit(int32_t *v, int32_t nearEdge, int32_t farEdge) {
  if (*v > farEdge) *v = farEdge;
  if (*v < nearEdge) *v = nearEdge;
}

void ClipRectangle(RectInt *rect, const RectInt *bounds) {
  if (rect->Right < rect->Left) rect->Right = rect->Left;
  if (rect->Bottom < rect->Top) rect->Bottom = rect->Top;
  Rect_Limit(&rect->Bottom, bounds->Top, bounds->Bottom);
  Rect_Limit(&rect->Top, bounds->Top, bounds->Bottom);
  Rect_Limit(&rect->Right, bounds->Left, bounds->Right);
  Rect_Limit(&rect->Left, bounds->Left, bounds->Right);
}
