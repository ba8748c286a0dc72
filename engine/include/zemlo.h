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
 * and bottom edges.
 */
#ifndef ZEMLO_H
#define ZEMLO_H

/* Draw targets besides graph handles. */
#define ZEMLO_BACK_SCREEN (-2)
#define ZEMLO_FRONT_SCREEN (-4)

/* Engine lifecycle. */
int InitializeEngine(void);
int ShutdownEngine(void);

/* Settings made before start-up; they survive InitializeEngine. */
int SetLogOutputEnabled(int flag);
int SetWindowTitleText(const char *text);
int ChangeWindowMode(int windowFlag);
int SetScreenMode(int width, int height, int colorBits, int refreshRate);

/* Messages and window. */
int ProcessMessage(void);
int SetMouseCursorVisible(int flag);

/* Time. */
int GetTickMilliseconds(int ignored);
int WaitMilliseconds(int ms);

/* Input. */
int GetMousePosition(int *x, int *y);
int GetMouseButtons(void);
int IsKeyDown(int keyCode);
int CheckAnyInput(int deviceFlags);
int WaitAnyInput(void);

/* Drawing. */
unsigned int MakeColor(int red, int green, int blue);
int SetDrawTarget(int target);
int ClearDrawTarget(void);
int LoadImageFile(const char *path, int flag);
int DrawImage(int x, int y, int graphHandle, int transparencyFlag);
int DrawTextAt(int x, int y, const char *text, unsigned int color, unsigned int edgeColor);
int PresentScreen(void);

/* Sound. */
int LoadSoundFile(const char *path, int bufferCount, int reserved);
int LoadSoundFromMemory(const void *fileImage, int size, int reserved);
int PlaySoundHandle(int soundHandle, int playType, int fromTop);
int StopSoundHandle(int soundHandle);
int PlaySoundFromFile(const char *path, int playType);

#endif
