/*
 * save_file.h - whole files written below the working folder (save data).
 */
#ifndef ZEMLO_FILE_SAVE_FILE_H
#define ZEMLO_FILE_SAVE_FILE_H

#include <stdint.h>

/* Null when path may be written by File_SaveWholeFile; else the reason it
 * may not (a Shift-JIS text for the log). */
const char *File_SavePathProblem(const char *path);
/* Writes size bytes as the whole file path through a temporary file in the
 * same folder that then replaces it; 0, or -1 with a log line, the old file
 * untouched and the temporary file gone. */
int32_t File_SaveWholeFile(const char *path, const void *data, int32_t size);

#endif
