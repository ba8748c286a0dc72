/*
 * log.h - the engine's one reporting channel, "Log.txt".
 */
#ifndef ZEMLO_CORE_LOG_H
#define ZEMLO_CORE_LOG_H

#include <stdint.h>

struct LogState {
  int disabled;       /* 1: nothing is written anywhere */
  char fileName[16];  /* the file's name in StartFolder */
  int indent;         /* tabs at the start of each line */
  int midLine;        /* 1: the last text did not end a line */
  uint32_t startTime; /* Sys_Milliseconds when the file was opened */
};

extern LogState Log;

void OpenLogFile(void);
/* Always returns -1 so failure paths can return the log call's result. */
int WriteLog(const char *text);
int WriteLogFormat(const char *format, ...) __attribute__((format(printf, 1, 2)));
int IndentLog(void);
int UnindentLog(void);

/* Copies text into out, turning each LF not preceded by CR into CR LF; lead
 * bytes of Shift-JIS pairs take their second byte with them. Once an LF that
 * already has its CR is met, the rest is copied as it is. out must hold
 * 2 * strlen(text) + 1 bytes. Returns the converted length. */
int Log_ConvertLineEnds(const char *text, char *out);
/* 1 writes the log to its file (the default), 0 writes nothing. */
void Log_SetOutputEnabled(int flag);

/* Shift-JIS lead byte of a two-byte character. */
static inline int IsShiftJisLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

#endif
