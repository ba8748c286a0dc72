/*
 * error_text.cpp - the calling thread's last failure, as the log wrote it.
 *
 * The record is thread-local: the message thread's own failures and a
 * second game thread's never touch the text a thread reads. A line ends at
 * a line feed; carriage returns are dropped; the next text after a line
 * feed starts a new line. A line longer than the record keeps its start.
 */
#include "error_text.h"

#include <string.h>

#include "log.h"

struct ErrThreadRecord {
  char Line[ERR_TEXT_SIZE]; /* the current call's last line so far */
  int32_t LineLength;
  int32_t LineEnded;        /* 1: a line feed closed Line; the next text starts anew */
  int32_t Held;             /* 1: the call's lines are no longer taken */
  char Text[ERR_TEXT_SIZE]; /* the last failure's text */
  int32_t TextLength;
};

static thread_local ErrThreadRecord Err;

/* The length of the first n bytes of text without a lead byte whose second
 * byte lies beyond them. */
static int32_t Err_WholeCharacters(const char *text, int32_t n) {
  int32_t i = 0;
  while (i < n) {
    const int32_t step = IsShiftJisLeadByte((unsigned char)text[i]) ? 2 : 1;
    if (i + step > n) break;
    i += step;
  }
  return i;
}

void Err_BeginCall(void) {
  Err.LineLength = 0;
  Err.LineEnded = 0;
  Err.Held = 0;
}

void Err_NoteLogText(const char *text) {
  if (Err.Held) return;
  /* Line feeds and carriage returns never appear as second bytes of a
   * Shift-JIS pair (those start at 0x40), so a plain byte scan is safe. */
  for (const char *p = text; *p; p++) {
    if (*p == '\n') {
      Err.LineEnded = 1;
      continue;
    }
    if (*p == '\r') continue;
    if (Err.LineEnded) {
      Err.LineLength = 0;
      Err.LineEnded = 0;
    }
    if (Err.LineLength < ERR_TEXT_SIZE - 1) Err.Line[Err.LineLength++] = *p;
  }
}

void Err_HoldCallText(void) { Err.Held = 1; }

void Err_RecordFailure(const char *fallback) {
  const char *from = Err.Line;
  int32_t n = Err.LineLength;
  if (n == 0) {
    if (!fallback) return;
    from = fallback;
    n = (int32_t)strnlen(fallback, ERR_TEXT_SIZE - 1);
  }
  n = Err_WholeCharacters(from, n);
  memmove(Err.Text, from, (size_t)n);
  Err.Text[n] = 0;
  Err.TextLength = n;
}

int32_t Err_CopyText(char *buffer, int32_t size) {
  if (buffer && size > 0) {
    const int32_t n =
        Err_WholeCharacters(Err.Text, Err.TextLength < size - 1 ? Err.TextLength : size - 1);
    memcpy(buffer, Err.Text, (size_t)n);
    buffer[n] = 0;
  }
  return Err.TextLength;
}
