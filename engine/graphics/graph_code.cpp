/*
 * graph_code.cpp - graphs the program makes and removes: blank graphs to
 * draw into, graphs from its own pixels, copies of the draw target, and the
 * removal that never leaves a deleted graph as target or blend graph.
 *
 * Arguments are checked by the public layer; what is checked here is what
 * only the graph table knows (the graph exists, the copy fits the target).
 */
#include <string.h>

#include "../render/color_format.h"
#include "draw.h"
#include "draw_state.h"
#include "graph.h"
#include "graph_module.h"

int32_t Graph_MakeBlank(int32_t width, int32_t height) {
  GraphMakeOptions o;
  Graph_DefaultOptions(&o);
  o.DrawTarget = 1;
  int32_t graph = Graph_Create(width, height, 1, GraphModule.AlphaDefault, 0, &o);
  if (graph < 0) return -1;
  /* Surfaces start with whatever memory held: clear the new graph. */
  const int32_t previous = GetDrawTarget();
  const RectInt asked = DrawState.RequestedArea;
  if (Draw_SetTarget(graph) == 0) {
    Draw_ClearTarget();
    Draw_SetTarget(previous);
    SetClipArea(asked.Left, asked.Top, asked.Right, asked.Bottom);
  }
  return graph;
}

/* A texture where Direct3D draws, else a software image, which every
 * drawing form can draw in either display mode (a plain DirectDraw surface
 * takes only unscaled copies). */
int32_t Graph_MakeFromImage(GraphImage *image) {
  GraphMakeOptions o;
  Graph_DefaultOptions(&o);
  o.SystemMemory = 1;
  return Graph_BuildFromImage(image, NULL, 1, &o);
}

int32_t Graph_MakeFromPixels(int32_t width, int32_t height, const uint32_t *pixels, int alpha) {
  GraphImage image;
  memset(&image, 0, sizeof(image));
  if (alpha)
    SetArgb32Format(&image.Format);
  else
    SetFormatFromMasks(&image.Format, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  image.Width = width, image.Height = height;
  image.Pitch = width * 4;
  image.Pixels = (void *)pixels; /* read only: the transfer copies it */
  return Graph_MakeFromImage(&image);
}

int Graph_Delete(int32_t graph) {
  if (!GetGraphRecord(graph)) return -1;
  /* The devices hold the target's pixels: never leave a deleted one there. */
  if (GetDrawTarget() == graph) Draw_SetTarget(DRAW_TARGET_BACK);
  if (DrawState.BlendGraph == graph) SetBlendImageGraph(-1, 0, 0);
  return RemoveGraph(graph, 0);
}

int Graph_CaptureTarget(int32_t x, int32_t y, int32_t graph) {
  GraphRecord *g = GetGraphRecord(graph);
  if (!g || graph == GetDrawTarget() || x < 0 || y < 0) return -1;
  /* The whole graph's size must lie on the draw target, whichever store
   * (surface or texture) the graph has. */
  int32_t w, h;
  if (QueryGraphSize(GetDrawTarget(), &w, &h) != 0) return -1;
  if (x > w - g->Width || y > h - g->Height) return -1;
  return CopyTargetToGraph(x, y, x + g->Width, y + g->Height, graph, 0);
}
