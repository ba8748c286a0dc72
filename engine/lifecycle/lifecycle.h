/*
 * lifecycle.h - the engine's start-up and shut-down sequences, called by
 * InitializeEngine and ShutdownEngine with the API lock held.
 */
#ifndef ZEMLO_LIFECYCLE_LIFECYCLE_H
#define ZEMLO_LIFECYCLE_LIFECYCLE_H

/* Starts every subsystem; 0, or -1 after undoing what had started. */
int Engine_Initialize(void);
/* Ends every subsystem in reverse order; also the tail of ExitWithError. */
void Engine_Shutdown(void);

#endif
