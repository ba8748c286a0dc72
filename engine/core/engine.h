/*
 * engine.h - engine-wide flags and the start-up / shut-down sequence.
 */
#ifndef ZEMLO_CORE_ENGINE_H
#define ZEMLO_CORE_ENGINE_H

enum { FOLDER_TEXT_SIZE = 256 };

extern int InitializingFlag; /* 1 while InitializeEngine runs */
extern int EngineReadyFlag;  /* 1 from the end of start-up until shut-down */
extern int EndingFlag;       /* 1 from the start of shut-down; 4: window closed first */
extern char StartFolder[FOLDER_TEXT_SIZE]; /* working folder at start-up */

void ShutdownEngineInternal(void);

[[noreturn]] void ExitWithError(const char *text);
[[noreturn]] void ExitWithErrorFormat(const char *format, ...)
    __attribute__((format(printf, 1, 2)));

#endif
