/*
 * graphics_hooks.cpp - how the display and the window below reach the
 * graphics layer: ending and restarting the graph and font tables around a
 * screen-mode change, re-applying and clearing the draw target, reloading
 * graphs after the devices lost their pixels, and a draw target on the
 * window following the window when it moves.
 */
#include "../core/engine.h"
#include "../display/display.h"
#include "../window/window.h"
#include "draw.h"
#include "draw_state.h"
#include "graph.h"
#include "surface2d.h"
#include "texture_piece.h"

/* The transparent colour carried across a screen-mode change. */
static uint32_t sKeptTransColor;

static void Gfx_HookEnd(int keepSettings) {
  if (keepSettings) sKeptTransColor = GetGraphTransColor();
  EndGraphics();
  DeleteAllSurface2D();
}

static void Gfx_HookStart(int keepSettings) {
  StartGraphics();
  if (keepSettings) SetGraphTransColor(sKeptTransColor);
}

static void Gfx_HookReady(void) { SetGraphicsStarted(1); }

static void Gfx_HookSoftwareStores(void) {
  SetTexturesWanted(0);
  SetDrawTargetMode(0);
}

static void Gfx_HookSetTarget(int32_t target) { Draw_SetTarget(target); }

static void Gfx_HookClearTarget(void) { Draw_ClearTarget(); }

static void Gfx_HookReload(void) {
  FlagGraphsForReload();
  ReapplyBlendImageGraph();
}

static int Gfx_HookRestoreLost(void) {
  int lost = RestoreLostSurface2D();
  return RestoreAllTextures() != 0 || lost;
}

static void Gfx_HookReleaseStores(void) {
  ReleaseAllTextureStores();
  ReleaseAllSurface2DImages();
}

static void Gfx_HookRecreateStores(void) {
  RecreateAllSurface2DImages();
  RecreateAllTextureStores();
}

static void Gfx_HookDeviceStoresReady(void) { PutBackAllTexturePixels(); }

/* A front-screen target follows the window: its rectangle and the draw area
 * are applied again. */
static void Gfx_HookWindowMoved(void) {
  if (GetDrawTarget() != DRAW_TARGET_FRONT) return;
  const RectInt r = DrawState.RequestedArea;
  Draw_SetTarget(DRAW_TARGET_FRONT);
  SetClipArea(r.Left, r.Top, r.Right, r.Bottom);
}

void InstallGraphicsHooks(void) {
  DisplayHooks.ScreensEnding = Gfx_HookEnd;
  DisplayHooks.ScreensMade = Gfx_HookStart;
  DisplayHooks.StartupDone = Gfx_HookReady;
  DisplayHooks.SoftwareModeChosen = Gfx_HookSoftwareStores;
  DisplayHooks.ApplyDrawTarget = Gfx_HookSetTarget;
  DisplayHooks.ReselectTarget = Draw_ReselectTarget;
  DisplayHooks.ClearTarget = Gfx_HookClearTarget;
  DisplayHooks.PixelsLost = Gfx_HookReload;
  DisplayHooks.ReleaseSurfaceStores = Gfx_HookReleaseStores;
  DisplayHooks.RecreateSurfaceStores = Gfx_HookRecreateStores;
  DisplayHooks.DeviceStoresReady = Gfx_HookDeviceStoresReady;
  DisplayHooks.RestoreLostStores = Gfx_HookRestoreLost;
  WindowHooks.WindowMoved = Gfx_HookWindowMoved;
}
