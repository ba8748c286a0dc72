/*
 * standin_d3d.h - the engine started headless in hardware mode over the
 * stand-in Direct3D device (256 x 160, 32 bits), in its own working folder,
 * for the native tests of Direct3D drawing. The stand-in keeps texture
 * pixels and records what it is told but rasterises nothing.
 */
#ifndef ZEMLO_TESTS_STANDIN_D3D_H
#define ZEMLO_TESTS_STANDIN_D3D_H

#include <doctest/doctest.h>

#include "core/apilock.h"
#include "display/direct3d.h"
#include "display/display.h"
#include "display/display_sys.h"
#include "engine_fixture.h"
#include "graphics/texture_piece.h"
#include "test_support.h"
#include "zemlo.h"

/* Enters the engine's lock for a scope, as a public call does. */
struct Locked {
  Locked() { EnterApiLock(); }
  ~Locked() { LeaveApiLock(); }
};

/* The options of such a run: maxTexture and caps are the device's largest
 * texture side and texture capability bits (0: the stand-in's own). */
inline EngineOptions StandInD3D(const char *tag, uint32_t maxTexture = 0, uint32_t caps = 0) {
  EngineOptions o;
  o.Tag = tag;
  o.Bits = 32;
  o.Display = ENGINE_DISPLAY_HARDWARE;
  o.StandIn = DisplayFormat(32, 0xFF0000, 0xFF00, 0xFF);
  o.StandInMaxTexture = maxTexture;
  o.StandInTextureCaps = caps;
  o.BackScreen = 1;
  return o;
}

#endif
