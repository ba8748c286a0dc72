/*
 * engine_fixture.cpp - the engine started for a test with its options (see
 * engine_fixture.h).
 *
 * The engine takes most of a run's options from public calls made before
 * start-up (ChangeWindowMode, SetScreenMode, SetLogOutputEnabled,
 * SetWindowTitleText, SetNoDirect3D). Two choices it has no call for are
 * made here by writing engine records directly, and only here: the
 * display's choice of software mode (which the engine never gives up
 * within a process, so a run that wants a fresh choice clears it) and,
 * natively, the display's stand-in device. Once start-up takes these as
 * arguments, this file is the one to change.
 */
#include "engine_fixture.h"

#include <doctest/doctest.h>
#include <string.h>

#include "core/engine.h"
#include "core/sys.h"
#include "display/display.h"
#include "display/display_state.h"
#include "graphics/graph.h"
#include "test_support.h"
#include "zemlo.h"
#ifndef ZEMLO_PRODUCT
#include "display/display_sys.h"
#endif

/* ---- the display's choice ------------------------------------------------ */

/* Clears the process's earlier choice of software mode where the run asks
 * for a choice of its own; SetNoDirect3D(1) then makes start-up enter
 * software mode at once. */
static void Fixture_ChooseDisplay(EngineDisplay display) {
  if (display == ENGINE_DISPLAY_AS_BEFORE) return;
  DisplayState.SoftwareRenderMode = 0;
  DisplayState.NoDirect3D = 0;
  SetNoDirect3D(display == ENGINE_DISPLAY_SOFTWARE ? 1 : 0);
}

/* The stand-in device of the headless display (native build only): on with
 * a display format, or off. */
static void Fixture_SetStandIn(const EngineOptions *o) {
#ifndef ZEMLO_PRODUCT
  HeadlessD3DRecord *d3d = DispSys_HeadlessD3D();
  d3d->MaxTextureSize = o ? o->StandInMaxTexture : 0;
  d3d->TextureCaps = o ? o->StandInTextureCaps : 0;
  const int on = o && o->StandIn.ColorBitDepth != 0;
  DispSys_SetHeadlessDevice(on ? &o->StandIn : nullptr, o ? o->StandInDirect3D : 0);
#else
  /* Windows runs on the real device. */
  if (o) REQUIRE(o->StandIn.ColorBitDepth == 0);
#endif
}

ColorFormat DisplayFormat(int bits, uint32_t red, uint32_t green, uint32_t blue) {
  ColorFormat f;
  memset(&f, 0, sizeof(f));
  SetFormatFromMasks(&f, bits, red, green, blue, 0);
  return f;
}

/* ---- the fixture --------------------------------------------------------- */

EngineFixture::EngineFixture(const EngineOptions &options) : running(0) {
  folder = options.Folder ? std::string(options.Folder) : MakeTempFolder(options.Tag);
  Sys_GetWorkingFolder(previous, sizeof(previous));
  REQUIRE(Sys_SetWorkingFolder(folder.c_str()) == 0);
  /* A failed check leaves no engine running and no folder changed for the
   * next test: the destructor does not run for an unfinished object. */
  try {
    Start(options);
  } catch (...) {
    Stop();
    Sys_SetWorkingFolder(previous);
    throw;
  }
}

void EngineFixture::Start(const EngineOptions &o) {
  SetLogOutputEnabled(o.Log);
  if (o.Title) SetWindowTitleText(o.Title);
  ChangeWindowMode(o.Window);
  if (o.Width) REQUIRE(SetScreenMode(o.Width, o.Height, o.Bits, 60) == 0);
  Fixture_ChooseDisplay(o.Display);
  Fixture_SetStandIn(&o);
  running = 1;
  REQUIRE(InitializeEngine() == 0);
  if (o.Display == ENGINE_DISPLAY_SOFTWARE) REQUIRE(DisplayState.SoftwareRenderMode == 1);
  if (o.Display == ENGINE_DISPLAY_HARDWARE) {
    REQUIRE(DisplayState.SoftwareRenderMode == 0);
    REQUIRE(Direct3DStarted() == 1);
  }
  if (!o.Textures) SetTexturesWanted(0);
  if (o.BackScreen) REQUIRE(SetDrawTarget(ZEMLO_BACK_SCREEN) == 0);
}

int EngineFixture::Stop(void) {
  running = 0;
  const int result = ShutdownEngine();
  /* A texture-size limit a test set would outlive the run. */
  SetTextureSizeLimit(0);
  Fixture_SetStandIn(nullptr);
  return result;
}

EngineFixture::~EngineFixture() {
  if (running) Stop();
  Sys_SetWorkingFolder(previous);
}
