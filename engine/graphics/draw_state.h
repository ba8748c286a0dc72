/*
 * draw_state.h - the engine-wide draw state: draw area, blend mode and
 * value, bright colour, blend graph and filter mode (the draw target is
 * the display's, read through GetDrawTarget).
 *
 * Window rectangle, draw area, requested area, the area-empty flag
 * and the target size are written only by the drawing front-end
 * (SetDrawTarget, SetClipArea); the devices read the rest when they draw.
 */
#ifndef ZEMLO_GRAPHICS_DRAW_STATE_H
#define ZEMLO_GRAPHICS_DRAW_STATE_H

#include <stdint.h>

#include "../display/display.h"
#include "../render/draw_params.h"

/* The draw target itself has one home, the display's record (the devices
 * draw into it): GetDrawTarget reads it. */
struct DrawStateRecord {
  RectInt WindowRect;
  RectInt DrawArea;
  RectFloat DrawAreaF;
  RectInt RequestedArea;
  int AreaEmpty;
  int32_t TargetWidth, TargetHeight;
  int32_t BlendMode;
  int32_t BlendValue;
  int32_t BlendGraph;
  int32_t BlendGraphValue1, BlendGraphValue2;
  uint32_t BrightColor; /* 0x00RRGGBB */
  int32_t DrawMode;     /* texture filtering choice */
  uint32_t DeviceColor; /* (alpha << 24) | bright colour, handed to the devices */
};

extern DrawStateRecord DrawState;

/* What the draw state needs from the window, the graph table and the devices
 * behind it, kept apart so that the draw state can be tested alone. The
 * graph table (graph.cpp) fills every entry when the graphics start and
 * empties them at their end; an empty entry means no waiting, every handle
 * invalid, no device. */
struct DrawStateHooks {
  int (*IsApplicationActive)(void);
  int (*WaitWhileInactive)(void);
  int (*IsGraphHandleValid)(int32_t handle);
  int (*Direct3DAvailable)(void);
  void (*PassBlendGraph)(int32_t handle, int32_t value1, int32_t value2);      /* Direct3D */
  void (*BuildBlendImageRamp)(int32_t handle, int32_t value1, int32_t value2); /* software */
  void (*PassFilterMode)(int32_t mode);
};

extern DrawStateHooks DrawHooks;

void ResetDrawState(void);
void GetClipArea(RectInt *out);
/* What a renderer call needs of the draw state. */
void GetDrawParams(DrawParams *out);
int SetBlendState(int32_t mode, int32_t value);
int SetTintRgb(int32_t red, int32_t green, int32_t blue);
void SetTintColorValue(uint32_t rgb);
int SetBlendImageGraph(int32_t handle, int32_t value1, int32_t value2);
/* A rebuilt device knows no blend texture: the blend graph in force is
 * passed to it again. */
void ReapplyBlendImageGraph(void);
int SetFilterMode(int32_t mode);
int32_t GetDrawTarget(void);
int32_t GetFilterMode(void);

#endif
