/*
 * engine.h - engine-wide flags and the fatal-error exit.
 *
 * The start-up and shut-down sequence lives above every subsystem
 * (lifecycle/); the exit reaches it through EngineHooks, which the
 * sequence fills when the engine starts.
 */
#ifndef ZEMLO_CORE_ENGINE_H
#define ZEMLO_CORE_ENGINE_H

enum { FOLDER_TEXT_SIZE = 256 };

extern int InitializingFlag; /* 1 while InitializeEngine runs */
extern int EngineReadyFlag;  /* 1 from the end of start-up until shut-down */
extern int EndingFlag;       /* 1 from the start of shut-down; 4: window closed first */
extern char StartFolder[FOLDER_TEXT_SIZE]; /* working folder at start-up */

struct EngineHooksRecord {
  /* The whole shut-down sequence; empty before the engine first starts. */
  void (*Shutdown)(void);
  /* Ends what the public calls hold (open files); the first step of the
   * shut-down. Filled by engine/api before it starts the engine. */
  void (*EndPublicCalls)(void);
};

extern EngineHooksRecord EngineHooks;

/* Logs the text, shuts the engine down and ends the process with -1. */
[[noreturn]] void ExitWithError(const char *text);
[[noreturn]] void ExitWithErrorFormat(const char *format, ...)
    __attribute__((format(printf, 1, 2)));

#endif
