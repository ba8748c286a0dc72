/*
 * error_text.h - the reason for the last failed public call, one per thread.
 *
 * Every text given to the log passes through here first, whether the log is
 * on or off, and the texts of one public call are put together into the
 * lines the log shows (without the time, the tabs and the line end). When
 * the call fails, the public layer makes its last line the calling thread's
 * error text; a call that failed without writing a line gets a short text
 * from the public layer instead. Successful calls leave the text alone.
 * Texts are Shift-JIS, as the log's are.
 */
#ifndef ZEMLO_CORE_ERROR_TEXT_H
#define ZEMLO_CORE_ERROR_TEXT_H

#include <stdint.h>

enum { ERR_TEXT_SIZE = 1024 }; /* the log's formatting buffer: a whole formatted line fits */

/* A public call begins on this thread (the API lock's outermost entry):
 * forgets the lines of the previous call. */
void Err_BeginCall(void);
/* Adds a log text to the current call's lines. */
void Err_NoteLogText(const char *text);
/* Lines after this one do not count for the current call: what a failed
 * step then undoes logs its own lines, which are not the reason. */
void Err_HoldCallText(void);
/* The current call failed: its last line, or fallback when it wrote none,
 * becomes the thread's error text. */
void Err_RecordFailure(const char *fallback);
/* Copies the thread's error text into buffer (size bytes with the closing
 * zero; cut before a character that does not fit whole) when buffer is not
 * null and size above 0. Returns the whole text's length in bytes. */
int32_t Err_CopyText(char *buffer, int32_t size);

#endif
