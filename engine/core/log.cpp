/*
 * log.cpp - appends engine texts to "Log.txt" in the start-up folder.
 *
 * The file is opened and closed for every text so that it is complete even
 * when the process dies. A line starts with the milliseconds since the log
 * was opened, a colon and one tab per indentation level; a text without a
 * final line feed leaves the line open for the next text ("... " progress
 * texts are completed by "成功しました\n" and the like).
 */
#include "log.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "apilock.h"
#include "engine.h"
#include "memory.h"
#include "sys.h"

LogState Log;

enum { LOG_FORMAT_BUFFER = 1024, LOG_SHORT_TEXT = 255 };

int SetLogOutputEnabled(int flag) {
  EnterApiLock();
  Log.disabled = flag == 0 ? 1 : 0;
  LeaveApiLock();
  return 0;
}

void OpenLogFile(void) {
  if (Log.disabled) return;
  strcpy(Log.fileName, "Log.txt");
  Sys_RecreateEmptyFile(Log.fileName);
  Log.indent = 0;
  Log.midLine = 0;
  Log.startTime = Sys_Milliseconds();
}

int Log_ConvertLineEnds(const char *text, char *out) {
  const unsigned char *s = (const unsigned char *)text;
  int o = 0;
  for (int i = 0; s[i]; i++) {
    if (IsShiftJisLeadByte(s[i])) {
      out[o++] = (char)s[i];
      if (s[i + 1]) out[o++] = (char)s[++i];
    } else if (s[i] == '\n' && i > 0 && s[i - 1] == '\r') {
      size_t rest = strlen(text + i);
      memcpy(out + o, text + i, rest);
      o += (int)rest;
      break;
    } else {
      if (s[i] == '\n') out[o++] = '\r';
      out[o++] = (char)s[i];
    }
  }
  out[o] = 0;
  return o;
}

static void Log_Append(const char *text, int length) {
  char previous[FOLDER_TEXT_SIZE];
  Sys_GetWorkingFolder(previous, sizeof(previous));
  Sys_SetWorkingFolder(StartFolder);
  if (!Log.midLine) {
    char prefix[16];
    int n = snprintf(prefix, sizeof(prefix), "%d:", (int)(Sys_Milliseconds() - Log.startTime));
    Sys_AppendToFile(Log.fileName, prefix, (uint32_t)n);
    if (Log.indent > 0) {
      char tabs[64];
      for (int left = Log.indent; left > 0; left -= (int)sizeof(tabs) - 1) {
        int count = left < (int)sizeof(tabs) - 1 ? left : (int)sizeof(tabs) - 1;
        memset(tabs, '\t', (size_t)count);
        tabs[count] = 0;
        Sys_AppendToFile(Log.fileName, tabs, (uint32_t)count);
        Sys_DebugOutput(tabs);
      }
    }
  }
  Sys_AppendToFile(Log.fileName, text, (uint32_t)length);
  Sys_DebugOutput(text);
  Log.midLine = text[length - 1] != '\n';
  Sys_SetWorkingFolder(previous);
}

int WriteLog(const char *text) {
  if (Log.disabled || !StartFolder[0]) return -1;
  size_t length = strlen(text);
  /* Every LF may gain a CR: the copy needs twice the room. */
  char small[2 * LOG_SHORT_TEXT + 1];
  char *converted = small;
  if (length > LOG_SHORT_TEXT) {
    converted = (char *)TrackedAlloc((int)(2 * length + 1), NULL, -1);
    if (!converted) return -1;
  }
  int n = Log_ConvertLineEnds(text, converted);
  /* An empty text has nothing to write and leaves the line as it was. */
  if (n > 0) Log_Append(converted, n);
  if (converted != small) TrackedFree(converted);
  return -1;
}

int WriteLogFormat(const char *format, ...) {
  char text[LOG_FORMAT_BUFFER];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof(text) - 1, format, args);
  va_end(args);
  /* Longer texts are cut at the buffer; the line feed is always kept. */
  if (n < 0) n = 0;
  if (n > (int)sizeof(text) - 2) n = (int)sizeof(text) - 2;
  text[n] = '\n';
  text[n + 1] = 0;
  return WriteLog(text);
}

int IndentLog(void) {
  Log.indent++;
  return 0;
}

int UnindentLog(void) {
  if (Log.indent != 0) Log.indent--;
  return 0;
}
