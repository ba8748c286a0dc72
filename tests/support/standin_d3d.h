/*
 * standin_d3d.h - the engine started headless in hardware mode over the
 * stand-in Direct3D device (256 x 160, 32 bits), in its own working folder,
 * for the native tests of Direct3D drawing. The stand-in keeps texture
 * pixels and records what it is told but rasterises nothing.
 */
#ifndef ZEMLO_TESTS_STANDIN_D3D_H
#define ZEMLO_TESTS_STANDIN_D3D_H

#include <doctest/doctest.h>
#include <string.h>

#include <string>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/sys.h"
#include "display/direct3d.h"
#include "display/display.h"
#include "display/display_sys.h"
#include "graphics/texture_piece.h"
#include "render/color_format.h"
#include "test_support.h"
#include "zemlo.h"

/* Enters the engine's lock for a scope, as a public call does. */
struct Locked {
  Locked() { EnterApiLock(); }
  ~Locked() { LeaveApiLock(); }
};

/* maxTexture and caps: the device's largest texture side and texture
 * capability bits (0: the stand-in's own). */
struct StandInD3D {
  std::string folder;
  char previous[FOLDER_TEXT_SIZE];
  ColorFormat format;
  explicit StandInD3D(const char *name, uint32_t maxTexture = 0, uint32_t caps = 0) {
    memset(&format, 0, sizeof(format));
    SetFormatFromMasks(&format, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    folder = MakeTempFolder(name);
    Sys_GetWorkingFolder(previous, sizeof(previous));
    Sys_SetWorkingFolder(folder.c_str());
    SetLogOutputEnabled(1);
    DisplayState.SoftwareRenderMode = 0;
    DisplayState.NoDirect3D = 0;
    DispSys_HeadlessD3D()->MaxTextureSize = maxTexture;
    DispSys_HeadlessD3D()->TextureCaps = caps;
    DispSys_SetHeadlessDevice(&format, 1);
    ChangeWindowMode(1);
    REQUIRE(SetScreenMode(256, 160, 32, 60) == 0);
    REQUIRE(InitializeEngine() == 0);
    REQUIRE(Direct3DStarted() == 1);
    REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
  }
  ~StandInD3D() {
    ShutdownEngine();
    DispSys_HeadlessD3D()->MaxTextureSize = 0;
    DispSys_HeadlessD3D()->TextureCaps = 0;
    SetTextureSizeLimit(0);
    DispSys_SetHeadlessDevice(nullptr, 0);
    Sys_SetWorkingFolder(previous);
  }
};

#endif
