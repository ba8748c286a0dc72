/*
 * zemlo.h - the public interface of the Zemlo 2D engine.
 *
 * Every function here takes the engine-wide API lock on entry and releases it
 * on exit, so the game's thread and the engine's message thread never touch
 * engine state at the same time. Results follow one convention: 0 or a value
 * on success, -1 on failure (input functions return bit sets).
 *
 * Texts are Shift-JIS byte strings; paths use '\' or '/' as separators.
 * Coordinates are pixels from the top left; rectangles exclude their right
 * and bottom edges. Colours are values of MakeColor unless a function says
 * red, green and blue (0-255 each).
 *
 * Before InitializeEngine and after ShutdownEngine the settings of the
 * first group store their values, the time, input, message and error
 * functions answer, and the others draw, load and play nothing: the
 * functions of the draw state, graph, drawing, font, sound and file groups
 * return -1.
 * A wrong or deleted handle, a null text, path or buffer and a negative
 * size give -1 as well; pointers that receive results may be null (that
 * result is then not written). Drawing coordinates lie within +-16777216.
 * GetLastErrorText tells why the thread's last failed call failed.
 * The header serves C and C++ programs alike. docs/api.md has an example
 * per group.
 */
#ifndef ZEMLO_H
#define ZEMLO_H

/* The version of this header; GetEngineVersion gives the library's, which
 * a program can compare with ZEMLO_VERSION. */
#define ZEMLO_VERSION_MAJOR 1
#define ZEMLO_VERSION_MINOR 0
#define ZEMLO_VERSION_PATCH 0
#define ZEMLO_VERSION \
  (ZEMLO_VERSION_MAJOR * 10000 + ZEMLO_VERSION_MINOR * 100 + ZEMLO_VERSION_PATCH)

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Engine lifecycle and settings. The settings are made before InitializeEngine
 * and survive it. */
/* Starts the engine: log, window, input, sound and display, in that order;
 * 0, or -1 (everything started is shut down again; also while it runs). */
int InitializeEngine(void);
/* Ends everything InitializeEngine started; 0. */
int ShutdownEngine(void);
/* 1 writes the engine's log to "Log.txt" in the working folder, 0 writes
 * nothing (call before InitializeEngine); 0. */
int SetLogOutputEnabled(int flag);
/* The window's caption (up to 255 bytes; null for none); 0. */
int SetWindowTitleText(const char *text);
/* 1 runs in a window, 0 full screen; 0, or after start-up the display's
 * result: -2 when full screen fell back to 640 x 480 x 16, -1 when no
 * full-screen mode could be set (the game stays in its window). After
 * start-up graphs, fonts and the draw target stay; graphs drawn into are
 * drawn again in SetGraphRestoreCallback's callback. */
int ChangeWindowMode(int windowFlag);
/* Screen width and height in pixels (1-16384), colour bits (8, 16 or 32)
 * and refresh rate in Hz; -1 keeps a value. 0 when that mode is in force,
 * -2 when the display fell back to 640 x 480 x 16, -1 when refused. */
int SetScreenMode(int width, int height, int colorBits, int refreshRate);
/* The library's version, ZEMLO_VERSION of the header it was built with
 * (major x 10000 + minor x 100 + patch); also before InitializeEngine. */
int GetEngineVersion(void);

/* ---- Errors. */
/* The reason the calling thread's last failed call failed: the line that
 * call wrote to the log (also when the log is off), or, for a call refused
 * without one (a wrong handle, a value out of range, the engine not
 * started), a line naming the function. Shift-JIS, as DrawTextAt draws it;
 * "" until a call of this thread fails; calls that succeed leave it as it
 * is. Copies it into buffer, size bytes with the closing zero: a longer
 * text is cut before the first character that does not fit whole. Returns
 * the whole text's length in bytes (a result of size or more means it was
 * cut; buffer null with size 0 asks only for the length), or -1 for a
 * negative size or a null buffer with a size. Works before InitializeEngine
 * too; never changes the text itself. */
int GetLastErrorText(char *buffer, int size);

/* ---- Messages and window. */
/* Handles the window's messages; call it once a frame. 0, or -1 once the
 * window was closed (the game should then end). */
int ProcessMessage(void);
/* 1 shows the mouse cursor over the window, 0 hides it; 0. */
int SetMouseCursorVisible(int flag);

/* ---- Time. */
/* The system's millisecond count (wraps after about 49.7 days). */
int GetTickMilliseconds(int ignored);
/* Waits ms milliseconds while handling messages (ends early when the
 * window closes); 0. */
int WaitMilliseconds(int ms);
/* Microseconds since an arbitrary start into *microseconds; 0, -1 for null. */
int ReadFineClock(long long *microseconds);
/* Local date and time (year like 2024, month 1-12, day 1-31, hour 0-23,
 * minute and second 0-59) into the non-null pointers; 0. */
int GetLocalDate(int *year, int *month, int *day, int *hour, int *minute, int *second);

/* ---- Input. Keys are the keyboard's scan codes (IsKeyDown; the DirectInput
 * key numbers, Japanese layout); mouse buttons are the bits of
 * GetMouseButtons. "Pressed" and "released" compare the states taken at the
 * ends of the last two ProcessMessage calls: each press is seen in exactly
 * one frame, however often the game asks in it. */
#define ZEMLO_KEY_ESCAPE 0x01
#define ZEMLO_KEY_1 0x02
#define ZEMLO_KEY_2 0x03
#define ZEMLO_KEY_3 0x04
#define ZEMLO_KEY_4 0x05
#define ZEMLO_KEY_5 0x06
#define ZEMLO_KEY_6 0x07
#define ZEMLO_KEY_7 0x08
#define ZEMLO_KEY_8 0x09
#define ZEMLO_KEY_9 0x0A
#define ZEMLO_KEY_0 0x0B
#define ZEMLO_KEY_MINUS 0x0C
#define ZEMLO_KEY_BACKSPACE 0x0E
#define ZEMLO_KEY_TAB 0x0F
#define ZEMLO_KEY_Q 0x10
#define ZEMLO_KEY_W 0x11
#define ZEMLO_KEY_E 0x12
#define ZEMLO_KEY_R 0x13
#define ZEMLO_KEY_T 0x14
#define ZEMLO_KEY_Y 0x15
#define ZEMLO_KEY_U 0x16
#define ZEMLO_KEY_I 0x17
#define ZEMLO_KEY_O 0x18
#define ZEMLO_KEY_P 0x19
#define ZEMLO_KEY_LBRACKET 0x1A
#define ZEMLO_KEY_RBRACKET 0x1B
#define ZEMLO_KEY_RETURN 0x1C
#define ZEMLO_KEY_LCONTROL 0x1D
#define ZEMLO_KEY_A 0x1E
#define ZEMLO_KEY_S 0x1F
#define ZEMLO_KEY_D 0x20
#define ZEMLO_KEY_F 0x21
#define ZEMLO_KEY_G 0x22
#define ZEMLO_KEY_H 0x23
#define ZEMLO_KEY_J 0x24
#define ZEMLO_KEY_K 0x25
#define ZEMLO_KEY_L 0x26
#define ZEMLO_KEY_SEMICOLON 0x27
#define ZEMLO_KEY_LSHIFT 0x2A
#define ZEMLO_KEY_BACKSLASH 0x2B
#define ZEMLO_KEY_Z 0x2C
#define ZEMLO_KEY_X 0x2D
#define ZEMLO_KEY_C 0x2E
#define ZEMLO_KEY_V 0x2F
#define ZEMLO_KEY_B 0x30
#define ZEMLO_KEY_N 0x31
#define ZEMLO_KEY_M 0x32
#define ZEMLO_KEY_COMMA 0x33
#define ZEMLO_KEY_PERIOD 0x34
#define ZEMLO_KEY_SLASH 0x35
#define ZEMLO_KEY_RSHIFT 0x36
#define ZEMLO_KEY_NUMPAD_MULTIPLY 0x37
#define ZEMLO_KEY_LALT 0x38
#define ZEMLO_KEY_SPACE 0x39
#define ZEMLO_KEY_CAPSLOCK 0x3A
#define ZEMLO_KEY_F1 0x3B
#define ZEMLO_KEY_F2 0x3C
#define ZEMLO_KEY_F3 0x3D
#define ZEMLO_KEY_F4 0x3E
#define ZEMLO_KEY_F5 0x3F
#define ZEMLO_KEY_F6 0x40
#define ZEMLO_KEY_F7 0x41
#define ZEMLO_KEY_F8 0x42
#define ZEMLO_KEY_F9 0x43
#define ZEMLO_KEY_F10 0x44
#define ZEMLO_KEY_SCROLLLOCK 0x46
#define ZEMLO_KEY_NUMPAD7 0x47
#define ZEMLO_KEY_NUMPAD8 0x48
#define ZEMLO_KEY_NUMPAD9 0x49
#define ZEMLO_KEY_NUMPAD_SUBTRACT 0x4A
#define ZEMLO_KEY_NUMPAD4 0x4B
#define ZEMLO_KEY_NUMPAD5 0x4C
#define ZEMLO_KEY_NUMPAD6 0x4D
#define ZEMLO_KEY_NUMPAD_ADD 0x4E
#define ZEMLO_KEY_NUMPAD1 0x4F
#define ZEMLO_KEY_NUMPAD2 0x50
#define ZEMLO_KEY_NUMPAD3 0x51
#define ZEMLO_KEY_NUMPAD0 0x52
#define ZEMLO_KEY_NUMPAD_DECIMAL 0x53
#define ZEMLO_KEY_F11 0x57
#define ZEMLO_KEY_F12 0x58
#define ZEMLO_KEY_KANA 0x70
#define ZEMLO_KEY_YEN 0x7D
#define ZEMLO_KEY_AT 0x91
#define ZEMLO_KEY_COLON 0x92
#define ZEMLO_KEY_KANJI 0x94
#define ZEMLO_KEY_NUMPAD_ENTER 0x9C
#define ZEMLO_KEY_RCONTROL 0x9D
#define ZEMLO_KEY_NUMPAD_DIVIDE 0xB5
#define ZEMLO_KEY_RALT 0xB8
#define ZEMLO_KEY_PAUSE 0xC5
#define ZEMLO_KEY_HOME 0xC7
#define ZEMLO_KEY_UP 0xC8
#define ZEMLO_KEY_PAGEUP 0xC9
#define ZEMLO_KEY_LEFT 0xCB
#define ZEMLO_KEY_RIGHT 0xCD
#define ZEMLO_KEY_END 0xCF
#define ZEMLO_KEY_DOWN 0xD0
#define ZEMLO_KEY_PAGEDOWN 0xD1
#define ZEMLO_KEY_INSERT 0xD2
#define ZEMLO_KEY_DELETE 0xD3
#define ZEMLO_MOUSE_LEFT 0x1
#define ZEMLO_MOUSE_RIGHT 0x2
#define ZEMLO_MOUSE_MIDDLE 0x4
/* The mouse position in screen pixels (the window's client area counts
 * from 0, 0) into the non-null pointers; 0. */
int GetMousePosition(int *x, int *y);
/* The ZEMLO_MOUSE_ bits of the buttons held down. */
int GetMouseButtons(void);
/* 1 while the key (a ZEMLO_KEY_ code) is down, else 0. */
int IsKeyDown(int keyCode);
/* 1 when the key went down (Pressed) or up (Released) in the last frame,
 * else 0 (also for a code outside 0-255). */
int IsKeyPressed(int keyCode);
int IsKeyReleased(int keyCode);
/* The same for one mouse button (a single ZEMLO_MOUSE_ bit, or the bit of
 * buttons 3-7); 0 for any other value. */
int IsMouseButtonPressed(int button);
int IsMouseButtonReleased(int button);
/* Whole notches the mouse wheel turned in the last frame: above 0 away from
 * the user, below 0 toward the user (part notches of a fine wheel count in
 * a later frame). */
int GetMouseWheelMove(void);
/* Looks at the devices in deviceFlags (1 keyboard, 2 joypads, 4 mouse): the
 * code of a key down, -1 for a button down, 0 when nothing is down. */
int CheckAnyInput(int deviceFlags);
/* Waits until everything is let go and then something is pressed: that
 * CheckAnyInput result, or 0 when the window closes. */
int WaitAnyInput(void);
/* Joypads: directions and buttons of GetPadState. Button n (0-23) is
 * ZEMLO_PAD_BUTTON0 << n. The axes run from -ZEMLO_PAD_AXIS_MAX (left, up)
 * to ZEMLO_PAD_AXIS_MAX (right, down), 0 in the middle quarter of the
 * stick's travel (the dead zone); a direction bit is set while its axis is
 * off 0. */
#define ZEMLO_PAD_DOWN 0x1
#define ZEMLO_PAD_LEFT 0x2
#define ZEMLO_PAD_RIGHT 0x4
#define ZEMLO_PAD_UP 0x8
#define ZEMLO_PAD_BUTTON0 0x10
#define ZEMLO_PAD_AXIS_MAX 1000
#define ZEMLO_PAD_COUNT_MAX 8
/* Number of joypads (0-8), pads 0 to count - 1: those the engine set up at
 * start-up (when the engine runs without DirectInput, the joysticks found
 * then). 0 before InitializeEngine. */
int GetPadCount(void);
/* Pad pad's ZEMLO_PAD_ bits, X axis and Y axis into the non-null pointers;
 * 0, or -1 for a pad number outside 0 to GetPadCount() - 1. */
int GetPadState(int pad, int *buttons, int *x, int *y);
/* Typed text: the next byte of what was typed into the window, or 0 when
 * nothing is waiting. Characters are Shift-JIS bytes, a double-byte
 * character as its two bytes in turn; besides them come backspace 8, tab
 * 9, return 13 (also for a line feed), escape 27, delete 16 and the cursor
 * keys right 28, left 29, up 30, down 31. Up to ZEMLO_TYPED_TEXT_MAX bytes
 * wait; what is typed while that many wait is dropped (the oldest stay).
 * InitializeEngine empties the queue. */
#define ZEMLO_TYPED_TEXT_MAX 1024
int GetTypedChar(void);

/* ---- Screen, colours and the draw target. */
#define ZEMLO_BACK_SCREEN (-2)
#define ZEMLO_FRONT_SCREEN (-4)
/* A colour value for red, green and blue (0-255 each) in the screen's
 * pixel format; what drawing functions take as "color". */
unsigned int MakeColor(int red, int green, int blue);
/* Takes a MakeColor value apart into red, green and blue (0-255); 0. */
int GetColorRgb(unsigned int color, int *red, int *green, int *blue);
/* Screen width and height in pixels and colour depth in bits per pixel; 0. */
int GetScreenState(int *width, int *height, int *colorBits);
/* Where drawing goes: ZEMLO_BACK_SCREEN, ZEMLO_FRONT_SCREEN (the window) or
 * a graph from MakeBlankGraph; the draw area becomes the whole target when
 * its size differs. 0, or -1. */
int SetDrawTarget(int target);
/* Fills the draw target with black; 0. */
int ClearDrawTarget(void);
/* Shows the back screen in the window, paced to the display's refresh; 0
 * (-1 when there is no display). */
int PresentScreen(void);

/* ---- Draw state: how everything after the call is drawn. */
#define ZEMLO_BLEND_NONE 0     /* plain copy (images with alpha keep it) */
#define ZEMLO_BLEND_ALPHA 1    /* target + (image - target) x value / 255 */
#define ZEMLO_BLEND_ADD 2      /* target + image x value / 255 */
#define ZEMLO_BLEND_SUB 3      /* target - image x value / 255 */
#define ZEMLO_BLEND_MULTIPLY 4 /* target x image / 255 */
#define ZEMLO_BLEND_ADD_STEP 5 /* add (Direct3D only; software draws nothing) */
#define ZEMLO_BLEND_KEEP 8     /* draws nothing: the target stays */
#define ZEMLO_BLEND_INVERT 9   /* target's negative (Direct3D only, as 5) */
/* Blend mode (0-9; 6 and 7 act as 0) and strength 0-255 (limited to that
 * range); 0, -1 for a mode outside 0-9. */
int SetDrawBlendMode(int mode, int value);
/* The blend mode and strength in force; 0. */
int GetDrawBlendMode(int *mode, int *value);
/* Bright colour that multiplies drawn images, boxes and text (255, 255, 255
 * leaves them as they are; each limited to 0-255); 0. */
int SetDrawBright(int red, int green, int blue);
/* A blend graph (from LoadBlendGraph or MakeBlendGraphFromPixels) that
 * weighs every image drawn after the call, pixel by pixel, by the blend
 * graph's value there (its top-left on the image's top-left) against
 * borderValue: with borderRange 0 a pixel whose value lies above the
 * border is drawn whole and one below it not at all; a larger range
 * spreads that edge over about borderRange + 1 values. borderValue 0
 * draws the images whole, 255 almost nothing: stepping it from 0 to 255
 * wipes an image away, lowest values first. The blend graph must be at
 * least as large as each image drawn (those drawing calls give -1
 * otherwise); boxes, pixels, lines, triangles, circles and ovals are not
 * weighed. -1 as graphHandle
 * sets none. Both values 0-255. 0, or -1 (also for a graph that is no
 * blend graph). */
int SetDrawBlendGraph(int graphHandle, int borderValue, int borderRange);
/* Clip rectangle for all drawing, in pixels of the draw target (limited to
 * the target; reversed corners are ordered); 0. */
int SetDrawArea(int left, int top, int right, int bottom);
/* The clip rectangle in force; 0. */
int GetDrawArea(int *left, int *top, int *right, int *bottom);
/* Filter for stretched, mirrored, four-corner and turned drawing: 0 takes
 * the nearest pixel, 1 mixes the four nearest (bilinear; Direct3D drawing
 * only, the software renderer always takes the nearest); 0, or -1 for
 * another value. */
int SetDrawFilterMode(int mode);
/* Colour (0-255 each) that graphs made or loaded after the call leave out
 * when drawn with the transparency flag (black by default); 0. */
int SetTransparentColor(int red, int green, int blue);

/* ---- Graphs: images to draw, and images to draw into. */
/* Loads a BMP, JPEG, PNG, TGA, DDS or BGRA image (through archives, as
 * OpenFileToRead); flag 1 keeps it out of textures. Graph handle, or -1. */
int LoadImageFile(const char *path, int flag);
/* The same from a whole image file of size bytes in memory (read during
 * the call only; the bytes stay the caller's). Graph handle, or -1. */
int LoadImageFromMemory(const void *fileImage, int size, int flag);
/* A width x height graph (1-4096 each) that can be a draw target
 * (SetDrawTarget); starts black. Graph handle, or -1. */
int MakeBlankGraph(int width, int height);
/* A width x height graph (1-4096 each) from pixels 0xAARRGGBB, row by row,
 * width x height of them; with alphaFlag the alpha bytes are kept, else
 * dropped. Graph handle, or -1. */
int MakeGraphFromPixels(int width, int height, const unsigned int *pixels, int alphaFlag);
/* A blend graph for SetDrawBlendGraph: width x height values 0-255 (1-4096
 * each), row by row; from an image file (as LoadImageFile reads it) its
 * pixels' brightness, so a grey image gives its greys. Where Direct3D
 * draws, it must fit in one texture of the device (-1 otherwise). A blend
 * graph is not drawn itself and is no draw target. Graph handle, or -1. */
int LoadBlendGraph(const char *path);
int MakeBlendGraphFromPixels(int width, int height, const unsigned char *values);
/* A graph showing the width x height rectangle at (x, y) of another graph,
 * sharing its pixels; the rectangle is cut to the parent. Handle, or -1. */
int MakeDerivedGraph(int x, int y, int width, int height, int parentGraph);
/* Deletes a graph; when it was the draw target, the back screen becomes the
 * target (as SetDrawTarget would make it). 0, or -1. */
int DeleteGraph(int graphHandle);
/* Width and height in pixels of a graph, or of the screen for
 * ZEMLO_BACK_SCREEN and ZEMLO_FRONT_SCREEN; 0, or -1. */
int GetGraphSize(int graphHandle, int *width, int *height);
/* Copies the graph-sized rectangle at (x, y) of the current draw target into
 * the graph, which must not be the target; 0, or -1. */
int CaptureToGraph(int x, int y, int graphHandle);
/* Writes a graph, ZEMLO_BACK_SCREEN or ZEMLO_FRONT_SCREEN (a screenshot)
 * as a PNG file: 8-bit RGB, RGBA for a graph with alpha. The path follows
 * SaveFileData's rules (below the working folder; the old file stays whole
 * when the write fails). Drawing not yet shown is in the picture; the
 * front screen in a window must lie on the desktop. 0, or -1. */
int SaveGraphToPng(int graphHandle, const char *path);
/* callback (null: none) is called after the display lost its surfaces and
 * the graphs loaded from files were read again: graphs made by code that
 * live in display memory (MakeBlankGraph in hardware mode) may have lost
 * their pixels and are drawn again there. 0. */
int SetGraphRestoreCallback(void (*callback)(void));

/* ---- Drawing images and shapes into the draw target. */
/* The graph with its top-left corner at (x, y); with transparencyFlag the
 * transparent colour or alpha is honoured. 0, or -1. */
int DrawImage(int x, int y, int graphHandle, int transparencyFlag);
/* The graph stretched over (x1, y1)-(x2, y2); x2 < x1 or y2 < y1 mirror
 * it. 0, or -1. */
int DrawStretchedImage(int x1, int y1, int x2, int y2, int graphHandle, int transparencyFlag);
/* The graph reversed left to right with its top-left corner at (x, y); 0,
 * or -1. */
int DrawMirroredImage(int x, int y, int graphHandle, int transparencyFlag);
/* The width x height rectangle at (srcX, srcY) of the graph with its
 * top-left corner at (x, y), inside the draw area; 0, or -1 (also for a
 * negative size). */
int DrawPartialImage(int x, int y, int srcX, int srcY, int width, int height, int graphHandle,
                     int transparencyFlag);
/* The srcWidth x srcHeight rectangle at (srcX, srcY) of the graph
 * stretched over (x1, y1)-(x2, y2); x2 < x1 or y2 < y1 mirror it. The
 * rectangle must lie inside the graph with both sizes above 0, else -1;
 * (x1, y1)-(x2, y2) without width or height draws nothing (0). 0, or -1. */
int DrawPartialStretchedImage(int x1, int y1, int x2, int y2, int srcX, int srcY, int srcWidth,
                              int srcHeight, int graphHandle, int transparencyFlag);
/* The graph mapped onto four corners: (x1, y1) gets its top-left pixel,
 * then top-right, bottom-right and bottom-left; 0, or -1. */
int DrawFourCornerImage(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                        int graphHandle, int transparencyFlag);
/* The graph centred on (centerX, centerY), scaled (1.0 = size as it is,
 * above 0) and turned clockwise by angle radians; 0, or -1. */
int DrawRotatedImage(int centerX, int centerY, double scale, double angle, int graphHandle,
                     int transparencyFlag);
/* A box over (x1, y1)-(x2, y2), right and bottom excluded: filled when
 * fillFlag is not 0, else a one-pixel outline; 0, or -1. */
int DrawBox(int x1, int y1, int x2, int y2, unsigned int color, int fillFlag);
/* One pixel; 0, or -1. */
int DrawPixel(int x, int y, unsigned int color);
/* A one-pixel line from (x1, y1) towards (x2, y2), the end point left out,
 * so that lines joined end to start touch each pixel once; 0, or -1. */
int DrawLine(int x1, int y1, int x2, int y2, unsigned int color);
/* A triangle with corners (x1, y1), (x2, y2), (x3, y3): filled when fillFlag
 * is not 0, else its three edges (the lines corner 1 to 2, 2 to 3, 3 to 1);
 * 0, or -1. */
int DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned int color, int fillFlag);
/* A circle of radius 0-16777216 around (x, y), filled or its one-pixel
 * outline: the pixels within radius + 1/2 of the centre (radius 0 is one
 * pixel); 0, or -1. */
int DrawCircle(int x, int y, int radius, unsigned int color, int fillFlag);
/* An oval with half-widths radiusX and radiusY (0-16777216 each) around
 * (x, y), filled or its outline; equal radii give DrawCircle's circle; 0,
 * or -1. */
int DrawOval(int x, int y, int radiusX, int radiusY, unsigned int color, int fillFlag);

/* ---- Fonts and text. */
#define ZEMLO_FONT_NORMAL 0
#define ZEMLO_FONT_EDGE 1      /* a one-pixel edge in the edge colour */
#define ZEMLO_FONT_ANTIALIAS 2 /* smoothed; add ZEMLO_FONT_EDGE for both */
/* Text in the default font (16 pixels) at (x, y), with an edge colour;
 * 0 (also for a null or empty text), or -1. */
int DrawTextAt(int x, int y, const char *text, unsigned int color, unsigned int edgeColor);
/* A font from the system face (null or "" for the default face), size in
 * pixels (1-256, -1 for 16), thickness 0-9 (-1 for 6) and type (above).
 * Font handle, or -1 (also when 40 fonts exist). */
int CreateFontHandle(const char *face, int size, int thickness, int fontType);
/* Deletes a font made by CreateFontHandle; 0, or -1. */
int DeleteFontHandle(int fontHandle);
/* Text in a font with its top-left corner at (x, y), edge colour for edge
 * fonts; 0, or -1. */
int DrawFontTextAt(int x, int y, const char *text, unsigned int color, int fontHandle,
                   unsigned int edgeColor);
/* Size in pixels (1-256, -1 for 16), thickness 0-9 (-1 for 6) and type
 * (above) of the default font, which DrawTextAt and GetTextWidth(..., -1)
 * use; 0, or -1 (the default font stays as it was). */
int SetDefaultTextFont(int size, int thickness, int fontType);
/* Width in pixels of the first byteCount bytes of text (-1: all of it)
 * drawn in the font (-1: the font of DrawTextAt); width, or -1. */
int GetTextWidth(const char *text, int byteCount, int fontHandle);
/* The size in pixels a font was made with; size, or -1. */
int GetFontHandleSize(int fontHandle);

/* ---- Sound. */
#define ZEMLO_PLAY_WAIT 0
#define ZEMLO_PLAY_BACKGROUND 1
#define ZEMLO_PLAY_LOOP 3
/* Loads a WAV, Ogg Vorbis or MP3 file; bufferCount (1-10) is how many
 * copies may play at once. Sound handle, or -1. */
int LoadSoundFile(const char *path, int bufferCount, int reserved);
/* The same from a whole sound file of size bytes in memory (the bytes
 * stay the caller's). Sound handle, or -1. */
int LoadSoundFromMemory(const void *fileImage, int size, int reserved);
/* Plays a sound: playType ZEMLO_PLAY_WAIT (returns at its end),
 * ZEMLO_PLAY_BACKGROUND or ZEMLO_PLAY_LOOP; fromTop 1 starts at the
 * beginning. 0, or -1. */
int PlaySoundHandle(int soundHandle, int playType, int fromTop);
/* Stops a sound; 0, or -1. */
int StopSoundHandle(int soundHandle);
/* Loads and plays a sound file (playType as above); 0, or -1. */
int PlaySoundFromFile(const char *path, int playType);
/* 1 while the sound plays, 0 when it does not; -1 for a wrong handle or
 * without a sound device. */
int CheckSoundPlaying(int soundHandle);
/* Volume of a sound, 0 (silent) to 255 (as recorded, the default); 0, or
 * -1 (also for a volume outside 0-255). */
int SetSoundVolume(int soundHandle, int volume);
/* Deletes a sound (stopping it); 0, or -1. */
int DeleteSound(int soundHandle);

/* ---- Music: long tracks played from their file a piece at a time, so that
 * they start at once and hold well under a megabyte however long they are. */
/* Opens a WAV, Ogg Vorbis or MP3 file (through archives, as OpenFileToRead),
 * which stays open until DeleteMusic. Music handle, or -1. */
int LoadMusicFile(const char *path);
/* The same over a whole sound file of size bytes in memory, which the
 * caller keeps unchanged until DeleteMusic. Music handle, or -1. */
int LoadMusicFromMemory(const void *fileImage, int size);
/* Plays from the start: playType ZEMLO_PLAY_BACKGROUND (once) or
 * ZEMLO_PLAY_LOOP, which goes on at sample frame loopStart after the last
 * one (0 for the whole track; at or past the end also the whole track).
 * 0, or -1. */
int PlayMusic(int musicHandle, int playType, int loopStart);
/* Stops the music; the next PlayMusic starts at the beginning. 0, or -1. */
int StopMusic(int musicHandle);
/* Holds the music where it is (0, also when it is not playing), or -1. */
int PauseMusic(int musicHandle);
/* Goes on where PauseMusic held it (0, also when it is not paused), or -1. */
int ResumeMusic(int musicHandle);
/* Volume 0 (silent) to 255 (as recorded, the default); 0, or -1. */
int SetMusicVolume(int musicHandle, int volume);
/* The sample frame of the track now heard (counted from 0, back at the
 * loop start after each seam), or -1. */
int GetMusicPosition(int musicHandle);
/* 1 while the music plays, 0 when it is stopped, paused or has ended (a
 * damaged file ends it early, with a line in the log); -1 for a wrong
 * handle or without a sound device. */
int CheckMusicPlaying(int musicHandle);
/* Deletes the music (stopping it and closing its file); 0, or -1. */
int DeleteMusic(int musicHandle);

/* ---- Files: reading disk files, or members of a ZPK archive that stands for
 * a folder of the path (DATA.ZPK for DATA\...), and saving whole files. */
/* Opens a file for reading; file handle, or -1. */
int OpenFileToRead(const char *path);
/* Reads up to size bytes into buffer; the number of bytes read (0 at the
 * end), or -1. */
int ReadFileData(int fileHandle, void *buffer, int size);
/* Moves the read position to offset bytes from the start (origin 0), the
 * position (1) or the end (2); 0, or -1. */
int SeekFile(int fileHandle, int offset, int origin);
/* The read position in bytes from the start, or -1. */
int TellFile(int fileHandle);
/* The file's length in bytes, or -1. */
int GetFileLength(int fileHandle);
/* 1 once a read found nothing left to read (until the next seek), else 0;
 * -1 for a wrong handle. */
int IsFileAtEnd(int fileHandle);
/* Closes the file; 0, or -1. */
int CloseFileHandle(int fileHandle);
/* Writes size bytes of data as the whole file path (save data), below the
 * working folder: a relative path of folders that exist, separated by '\'
 * or '/'. Refused with -1: absolute paths, drive letters, "..", ".", names
 * ending in '.' or ' ', empty names, a trailing separator, device names
 * (CON, NUL, COM1...), the characters : * ? " < > | and control codes,
 * folders that are links, and folders read from an archive. The bytes go
 * to a temporary file beside it first, which then takes the old file's
 * place: a failed or cut-off write leaves the old file whole. 0, or -1
 * (also before InitializeEngine). OpenFileToRead reads it back. */
int SaveFileData(const char *path, const void *data, int size);

#ifdef __cplusplus
}
#endif

#endif
