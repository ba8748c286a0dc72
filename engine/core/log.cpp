/*
 * log.cpp - appends engine texts to "Log.txt" in the start-up folder.
 *
 * The file is opened and closed for every text so that it is complete even
 * when the process dies. A line starts with the milliseconds since the log
 * was opened, a colon and one tab per indentation level; a text without a
 * final line feed leaves the line open for the next text ("... " progress
 * texts are completed by "成功しました\n" and the like). The file is reached
 * by its full path in the start-up folder: the working folder is the
 * program's, and the log never changes it.
 */
#include "log.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "engine.h"
#include "memory.h"
#include "sys.h"

LogState Log = {0, "Log.txt", 0, 0, 0};

enum { LOG_FORMAT_BUFFER = 1024, LOG_SHORT_TEXT = 255 };

void Log_SetOutputEnabled(int flag) { Log.disabled = flag == 0 ? 1 : 0; }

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

/* StartFolder joined with the log's name; 0, or -1 when it does not fit. A
 * trailing separator counts only when it is not the second byte of a
 * Shift-JIS character. */
static int Log_Path(char *out, size_t size) {
  const size_t n = strlen(StartFolder);
  int separator = 0;
  for (size_t i = 0; i < n; i++) {
    const unsigned char b = (unsigned char)StartFolder[i];
    separator = b == '\\' || b == '/';
    if (IsShiftJisLeadByte(b) && i + 1 < n) i++, separator = 0;
  }
  const int written =
      snprintf(out, size, "%s%s%s", StartFolder, separator ? "" : "/", Log.fileName);
  return written > 0 && (size_t)written < size ? 0 : -1;
}

void OpenLogFile(void) {
  if (Log.disabled) return;
  strcpy(Log.fileName, "Log.txt");
  char path[FOLDER_TEXT_SIZE + sizeof(Log.fileName) + 1];
  if (StartFolder[0] && Log_Path(path, sizeof(path)) == 0) Sys_RecreateEmptyFile(path);
  Log.indent = 0;
  Log.midLine = 0;
  Log.startTime = Sys_Milliseconds();
}

static void Log_Append(const char *text, int length) {
  char path[FOLDER_TEXT_SIZE + sizeof(Log.fileName) + 1];
  if (Log_Path(path, sizeof(path)) != 0) return;
  if (!Log.midLine) {
    char prefix[16];
    int n = snprintf(prefix, sizeof(prefix), "%d:", (int)(Sys_Milliseconds() - Log.startTime));
    Sys_AppendToFile(path, prefix, (uint32_t)n);
    if (Log.indent > 0) {
      char tabs[64];
      for (int left = Log.indent; left > 0; left -= (int)sizeof(tabs) - 1) {
        int count = left < (int)sizeof(tabs) - 1 ? left : (int)sizeof(tabs) - 1;
        memset(tabs, '\t', (size_t)count);
        tabs[count] = 0;
        Sys_AppendToFile(path, tabs, (uint32_t)count);
        Sys_DebugOutput(tabs);
      }
    }
  }
  Sys_AppendToFile(path, text, (uint32_t)length);
  Sys_DebugOutput(text);
  Log.midLine = text[length - 1] != '\n';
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
