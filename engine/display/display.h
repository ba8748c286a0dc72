/*
 * display.h - the display: screen mode, screen images, presentation and the
 * current draw target as the devices see it.
 *
 * The display runs in one of two configurations for the life of the
 * process. Hardware mode keeps DirectDraw screen surfaces and draws through
 * Direct3D; software mode keeps the screens as MEMIMG images, draws
 * everything with the software renderer and shows the back screen with GDI.
 * Everything here runs under the API entry lock.
 */
#ifndef ZEMLO_DISPLAY_DISPLAY_H
#define ZEMLO_DISPLAY_DISPLAY_H

#include <stdint.h>

#include "../render/memimg.h"

enum {
  DEFAULT_SCREEN_WIDTH = 640,  /* the mode a 0 setting stands for, and the */
  DEFAULT_SCREEN_HEIGHT = 480, /* last step of every mode-change fall-back */
  DEFAULT_SCREEN_BITS = 16,
  ASSUMED_REFRESH_HZ = 60,
  SCREEN_SIDE_MAX = 16384, /* widths and heights SetScreenMode accepts */
};

/* Draw targets besides graph handles: the back screen and the window. */
enum { DRAW_TARGET_BACK = -2, DRAW_TARGET_FRONT = -4 };

/* Screen layouts as the software drawing on surfaces tells them apart. */
enum {
  SCREEN_CLASS_RGB565 = 0,
  SCREEN_CLASS_RGB555 = 1,
  SCREEN_CLASS_XRGB8888 = 2,
  SCREEN_CLASS_OTHER = 3,
};

struct DisplayStateRecord {
  int ScreenWidth, ScreenHeight; /* 0: not set (640 x 480 used) */
  int ScreenColorBits;           /* 8, 16 or 32; 0: not set (16 used) */
  int RefreshRate;               /* asked for full screen; 0: driver default */
  int TargetColorBits;           /* picks the pixel type of screens and graphs */
  int AskedColorBits;            /* the game's depth, full screen's: a window takes the desktop's */
  int CooperativeFlags;
  int Started;            /* InitDisplay has run and ShutdownDisplay not yet */
  int SoftwareRenderMode; /* once set, never cleared */
  int NoDirect3D;
  int UseTempPrimary;
  int WaitVSync;
  int DisplayModeChanged;
  int ObjectReleased; /* full screen gave the desktop back; RebuildDisplay returns */
  int UseGdiBitBlt;
  int GdiVisibleMode;
  int ScreenIsMemImg;
  ColorFormat ScreenFormat;
  int ScreenFormatClass;
  uint64_t FrameCounter;
  int FramePeriodMs;  /* -1: unknown */
  int RefreshHz;      /* -1: unknown */
  int MinVSyncWaitMs; /* -1: none */
  uint32_t LastVSyncTime;
  uint32_t LastModeChangeTime;
  int SoftwarePresentMs;
  int PrimaryStale; /* the window shows BackMemImg, not PrimaryMemImg */

  /* Software-mode screens. */
  MEMIMG PrimaryMemImg, BackMemImg, ZBufferMemImg;

  /* The current draw target in the devices. */
  int32_t Target;      /* DRAW_TARGET_* or the graph handle last selected */
  void *TargetSurface; /* DirectDraw surface, or null */
  MEMIMG *TargetMemImg;
  MEMIMG *TargetZMemImg;
  int32_t TargetOffsetX, TargetOffsetY;
  int TargetInVideoMemory;
  void *TargetDepthSurface;          /* a graph target's own depth surface */
  int32_t TargetWidth, TargetHeight; /* a graph target's size */

  /* Hardware-mode screens: DirectDraw surfaces behind the platform file
   * (display_surface.h), null in software mode. */
  void *PrimarySurface, *BackSurface, *TempPrimarySurface;
  void *WorkSurface1, *WorkSurface2; /* system memory, source colour key 0 */
  int32_t WorkWidth, WorkHeight;     /* their size: the screen's, or a larger target's */
  void *ZBufferSurface;

  /* 8-bit hardware modes: the DirectDraw palette and its entries (red,
   * green, blue, flags), kept across rebuilds and mode changes. */
  void *Palette;
  uint8_t PaletteEntries[256][4];
  int PaletteEntriesSet; /* 0: the built-in table is taken at the next use */
};

/* The display's record, read-only to the layers above: only the display
 * changes it (display_state.h). */
extern const DisplayStateRecord &DisplayView;

/* What the display tells the graphics layer above it. The graphics layer
 * fills the table when the engine starts (InstallGraphicsHooks); an empty
 * entry means nothing above needs telling. */
struct DisplayHooksRecord {
  /* The screens are about to be released or re-made: every graph and font
   * ends. keepSettings: a running display changes mode, so module settings
   * such as the transparent colour survive into the next start. */
  void (*ScreensEnding)(int keepSettings);
  /* New screens exist: the graph and font tables start again. */
  void (*ScreensMade)(int keepSettings);
  /* Start-up has finished: the graphics module counts as started. */
  void (*StartupDone)(void);
  /* Software mode was chosen: graphs never become textures or targets. */
  void (*SoftwareModeChosen)(void);
  /* Makes target the draw target, with its draw area. */
  void (*ApplyDrawTarget)(int32_t target);
  /* New screens: the current draw target is selected into them again. */
  void (*ReselectTarget)(void);
  /* The draw target is cleared to the background colour. */
  void (*ClearTarget)(void);
  /* The devices lost their pixels: graphs reload from their files. */
  void (*PixelsLost)(void);
  /* Around a rebuild of the DirectDraw object: the DirectDraw surfaces of
   * 2D graphs are released, and made (and keyed) again afterwards. */
  void (*ReleaseSurfaceStores)(void);
  void (*RecreateSurfaceStores)(void);
  /* After the Direct3D device is made again: the kept pixels of the
   * textures go back into them. */
  void (*DeviceStoresReady)(void);
  /* Lost surfaces of graphs are restored; non-zero when one was lost. */
  int (*RestoreLostStores)(void);
};

extern DisplayHooksRecord DisplayHooks;

/* Fills the window's hooks into the display (display_hooks.cpp). */
void InstallDisplayHooks(void);

/* 1 when the display can be drawn on: software mode, or a DirectDraw
 * object in hardware mode. */
int Display_Ready(void);
/* The class of a screen layout (SCREEN_CLASS_*): 5:6:5, 5:5:5, X8R8G8B8
 * by their masks, anything else OTHER. */
int ScreenFormatClass(const ColorFormat *format);

/* Mode settings. The requested mode with 0 settings replaced by the
 * default mode: the one place that rule lives. Pointers may be null. */
void Display_RequestedMode(int *width, int *height, int *bits);
int Display_RequestedColorBits(void);
int SetTempPrimaryFlag(int flag);
int SetWaitVSync(int flag);
int SetNoDirect3D(int flag);
int GetScreenSize(int32_t *width, int32_t *height);
int GetTargetColorBits(void);
/* A new mode (-1 keeps a setting): 0 when it took, -2 when the display fell
 * back to the default mode, -1 when it was refused or not reached. */
int Display_SetScreenMode(int width, int height, int bits, int refresh);
/* The MEMIMG standard format for the target colour depth in software mode,
 * else the screen's format: the layout MakeColor composes in. */
const ColorFormat *Display_DrawingFormat(void);
/* The depth drawing writes: software mode draws an 8-bit screen in 32-bit
 * images, without a palette. */
int Display_DrawingColorBits(void);
uint32_t Display_MakeColor(int red, int green, int blue);
int GetColorComponents(uint32_t colour, int *red, int *green, int *blue);

/* Start-up and shut-down. */
int StartDisplayWithFallback(void *mainWindow);
int InitDisplay(void);
int ShutdownDisplay(void);
int SetSoftwareRenderMode(int unused);
int ChangeScreenMode(int width, int height, int bits, int force, int refresh);
int RebuildDisplay(void);
/* The window mode was switched (WindowModeFlag) while the display runs: the
 * display is made again for it as after a loss, so graphs, fonts and the
 * draw target stay. 0, -2 when full screen fell back to 640 x 480 x 16, -1
 * when no full-screen mode could be set (the game stays in its window). */
int SwitchDisplayWindowMode(void);
int RestoreLostScreenSurfaces(void);
/* Full screen lost the focus: Direct3D, the screens and the graphs' surfaces
 * are released (code-made pixels kept), the desktop gets its mode back and
 * the DirectDraw object goes; RebuildDisplay makes everything again. 1 when
 * a display mode was given back, else 0. */
int ReleaseDirectDrawObject(void);
/* Restores lost screen and graph surfaces; a restored surface holds none
 * of its pixels, so graphs are reloaded. 1 when something was lost. */
int Display_RestoreLostSurfaces(void);

/* Copies rect of src to (x, y) of dest. method: -1 the measured choice
 * (UseGdiBitBlt), 0 BltFast, 1 GDI BitBlt. 0 / -1. */
/* Makes the work surfaces at least width x height, so that a graph larger
 * than the screen can be drawn into or read through them; they grow until
 * the screens are made again. 0 (also when there are none), or -1 (the
 * old ones kept). */
int EnsureWorkSurfaceSize(int32_t width, int32_t height);
/* Clears the spare bits (the X byte of X8R8G8B8) of rect of a surface in
 * the screen's format: graph surfaces keep them clear, like their colour
 * key, so that blitters that compare them key the same pixels as those that
 * do not. 0, or -1 when it cannot be locked. */
int ClearSurfaceSpareBits(void *surface, const RectInt *rect);
int CopySurfaceRect(void *dest, void *src, int32_t x, int32_t y, const RectInt *rect, int method);
/* Hardware mode: the copy benchmark run after every screen-mode change. */
void MeasureCopyMethods(void);

/* The window timer that shows the temporary primary surface while the
 * front screen is the draw target (present.cpp); WindowHooks.TimerFired. */
enum { FRONT_SCREEN_TIMER_ID = 0x7FFF, FRONT_SCREEN_TIMER_MS = 17 };
void Display_FrontScreenTimer(int id);
/* Shows GDI's drawing (a menu or dialog) over a full-screen display: on
 * flips to the GDI surface and keeps the clipper on the primary. 0. */
int SetGdiVisibleMode(int on);

/* The palette of 8-bit hardware modes (palette.cpp). Create makes it when
 * the display is 8-bit and puts it on the screen surfaces (0, or ends the
 * program); Release keeps the entries unless keepEntries is 0. */
int Display_CreatePalette(void);
void Display_ReleasePalette(int keepEntries);
/* 1 when colours are palette indices: a hardware display of 8 bits. */
int Display_UsesPalette(void);
/* The entry nearest to the colour (lowest index among equals), and an
 * entry's components (-1 for an index outside 0...255). */
uint32_t Display_NearestPaletteIndex(int red, int green, int blue);
int Display_PaletteComponents(uint32_t index, int *red, int *green, int *blue);

/* Direct3D (direct3d.cpp). */
int StartDirect3D(void);
/* 1 when Direct3D could start for a target of targetBits (a device and a
 * depth format); 0 with the reason logged. Changes nothing. */
int Direct3DCanStart(int targetBits);
int EndDirect3D(void);
int ReleaseDirect3DObject(void);
int AcquireDirect3DObject(void);
int Direct3DStarted(void);
/* Finishes pending Direct3D drawing before other paths touch the pixels. */
int EndSceneIfNeeded(void);

/* Presentation and targets. */
int Display_PresentScreen(void);
/* What a graph hands the devices when it becomes the draw target: its
 * software store (image, with depth), or its DirectDraw surface (with its
 * depth surface) and the graph's position in that surface. */
struct DisplayTargetStore {
  MEMIMG *Image, *Depth;
  void *Surface, *DepthSurface;
  int32_t OffsetX, OffsetY;
  int32_t Width, Height; /* the graph's size */
};
/* Makes target the devices' draw target; store describes a graph target
 * (null for the screens). 0, or -1 when the target has nothing the devices
 * can draw into. */
int SelectDisplayTarget(int32_t target, const DisplayTargetStore *store);
/* Reading the draw target back into textures (read_back.cpp). A piece is
 * one texture of the graph that receives the pixels. */
struct DisplayReadPiece {
  void *Surface;                       /* the texture; null refuses the read */
  const ColorFormat *Format;           /* its pixel layout */
  int32_t DrawOffsetX, DrawOffsetY;    /* where the piece lies in the graph */
  int32_t TextureX, TextureY;          /* where its pixels lie in the texture */
  int32_t Width, Height;               /* the piece's size */
  int32_t SurfaceWidth, SurfaceHeight; /* the texture's size */
  uint32_t TransColor;                 /* the key turned into alpha 0 */
};
struct DisplayReadBack {
  RectInt Rect; /* in draw-target coordinates */
  int32_t OriginX,
      OriginY; /* the target's origin on its surface (the display adds its own offset) */
  int32_t TargetW, TargetH; /* the target's size */
  int Desktop;              /* the front screen in a window: read from the desktop */
  int Keyed;                /* textures without alpha (their own remembered method) */
  int32_t GraphWidth, GraphHeight;
  const DisplayReadPiece *Pieces;
  int32_t PieceCount;
  /* Called after a piece's pixels changed (its colour key is set again). */
  void (*PieceDone)(void *context, int32_t index);
  void *Context;
  void *Target; /* filled by the display: the target's surface */
};
/* Copies Rect of the draw target into the pieces, by the method that worked
 * last for this kind of texture or else by the first of five that works; 0
 * (also when the target cannot be drawn on), or -1. */
int Display_ReadTargetIntoTextures(DisplayReadBack *rb);
/* No target selected yet: the front screen counts as the target until the
 * next SelectDisplayTarget (nothing is done to the devices). */
void Display_ForgetTarget(void);
int ClearDisplayTarget(void);
int WaitVerticalBlanks(int count);
int ReadScreenToPrimaryMemImg(void);
/* Hands the top-left width x height pixels of a screen (DRAW_TARGET_BACK or
 * DRAW_TARGET_FRONT) to fn as the display keeps them: the MEMIMG screens of
 * software mode (the front one read from the window first), the back
 * surface, or the surface the front screen is drawn on (in a window, the
 * window's part of the desktop), locked for the call; 8-bit layouts come
 * with the palette as their colour table. fn's result, or -1 (logged) when
 * the screen cannot be read. */
typedef int (*DisplayPixelsFn)(void *context, const void *pixels, int32_t pitch,
                               const ColorFormat *format);
int Display_ReadScreen(int32_t screen, int32_t width, int32_t height, DisplayPixelsFn fn,
                       void *context);
int ShowPrimaryMemImgRect(const RectInt *rect);

/* ---- Direct3D drawing for the layers above ------------------------------ */

/* Texture-format slots. */
enum {
  TEXSLOT_PLAIN16 = 0,
  TEXSLOT_PLAIN32 = 1,
  TEXSLOT_ALPHA16 = 2,
  TEXSLOT_ALPHA32 = 3,
  TEXSLOT_ALPHATEST16 = 4,
  TEXSLOT_ALPHATEST32 = 5,
  TEXSLOT_TARGET16 = 6,
  TEXSLOT_TARGET32 = 7,
  TEXSLOT_TARGET_ALPHA = 8,
  TEXSLOT_COUNT = 9,
};

/* The slot a store of this kind takes. */
int TextureFormatSlot(int drawValid, int alphaChannel, int alphaTest, int colorBits);
const ColorFormat *GetTextureFormatSlot(int slot);
/* The smallest and largest texture piece sides (the largest under the cap
 * of SetTextureSizeLimit, kept across Direct3D restarts); 1 when the device
 * takes square textures only. */
uint32_t GetMinTextureSize(void);
uint32_t GetMaxTextureSize(void);
void SetTextureSizeLimit(uint32_t size);
int Display_TexturesSquareOnly(void);
/* 1 while a Direct3D device exists to draw with (not while it is rebuilt). */
int Display_Direct3DDeviceReady(void);
/* Sends the pending vertices in one DrawPrimitive. */
int FlushVertexBatch(void);
/* The device's transforms (Direct3D 7's numbering). */
enum { DISPLAY_TRANSFORM_WORLD = 1, DISPLAY_TRANSFORM_VIEW = 2, DISPLAY_TRANSFORM_PROJECTION = 3 };
int SetDeviceTransform(int kind, const float matrix[16]);

/* What of the draw state a Direct3D draw needs; the drawing front-end fills
 * it for each call. */
struct D3DDrawContext {
  RectInt Area;             /* the draw area in target pixels */
  int32_t OriginX, OriginY; /* the window rectangle's top-left (front screen in a window) */
  int32_t BlendMode, BlendValue;
  uint32_t BrightColor; /* 0x00RRGGBB */
  int32_t DrawMode;     /* 0 point, 1 bilinear */
  float Depth;          /* z of every vertex */
};

/* One texture piece as it is drawn: its texture, the quad relative to the
 * graph's origin (top-left, top-right, bottom-left, bottom-right) with the
 * texture coordinates, and which corners lie on the top-left side of the
 * graph's diagonal. */
struct D3DPieceCorner {
  float X, Y, U, V;
};
struct D3DPiece {
  void *Texture;
  int32_t TextureWidth, TextureHeight;
  D3DPieceCorner Corners[4];
  uint8_t Diagonal[4];
};
enum { D3D_GRAPH_MAX_PIECES = 64 };
struct D3DGraph {
  int32_t Width, Height;
  int32_t PieceCount;
  const D3DPiece *Pieces[D3D_GRAPH_MAX_PIECES];
  int AlphaChannel, AlphaTest; /* of the first piece's store */
};

int SetDirect3DFilterMode(int mode);
/* first: the blend graph's first piece, or null to drop the blend graph;
 * values -1 keep the old ones. */
int SetDirect3DBlendImage(const D3DPiece *first, int32_t value1, int32_t value2);
int SetDirect3DViewport(const RectInt *area, int32_t originX, int32_t originY);
/* target: DRAW_TARGET_FRONT, DRAW_TARGET_BACK or a graph, whose surface
 * (null: a graph of several pieces) and unusable flag (a 2D graph in system
 * memory) the caller resolved. */
int SelectDirect3DTarget(int32_t target, void *surface, int unusable);
/* Clears a texture target: depth 0xFFFF, colour (r, g, b) with alpha 0. */
int ClearDirect3DTexture(void *texture, void *depth, const ColorFormat *format, int r, int g,
                         int b);
/* An untextured box in the device colour's tint; 0 without drawing while
 * the target is unusable. */
int FillDirect3DBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                    const D3DDrawContext *c);
struct PixelSpan;
/* Rows of pixels (spans.h) as untextured triangles in one colour (0x00RRGGBB,
 * tinted by c's bright colour), in c's blend mode, the render states
 * prepared once for all of them; spans are cut to c's draw area. 0; 1 while
 * the target is unusable (nothing drawn: software draws it); -1 without
 * Direct3D. */
int FillDirect3DSpans(const PixelSpan *spans, int32_t count, uint32_t rgb, const D3DDrawContext *c);

/* ---- textured drawing (d3d_draw.cpp) ---- */

int DrawTextureGraph(float x, float y, const D3DGraph *graph, int trans, int integerFlag,
                     const D3DDrawContext *c);
int DrawTextureGraphStretched(float x1, float y1, float x2, float y2, const D3DGraph *graph,
                              int trans, int integerFlag, const D3DDrawContext *c);
/* Corners top-left, top-right, bottom-left, bottom-right. */
int DrawTextureGraphFourCorners(const float xs[4], const float ys[4], const D3DGraph *graph,
                                int trans, const D3DDrawContext *c);

#endif
