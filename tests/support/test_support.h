/*
 * test_support.h - small helpers shared by the unit tests.
 */
#ifndef ZEMLO_TEST_SUPPORT_H
#define ZEMLO_TEST_SUPPORT_H

#include <string>
#include <vector>

/* A fresh, empty folder under the system's temporary folder. */
std::string MakeTempFolder(const char *tag);
std::string ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::string &bytes);
bool FileExists(const std::string &path);

/* Log.txt with each line's "<milliseconds>:" prefix replaced by "T:";
 * a line without a numeric prefix is kept as it is. */
std::string NormalizeLogTimes(const std::string &log);

/* Runs a program that lies beside the test program with one argument
 * (neither may contain spaces); returns its exit code as an int32. */
int RunSiblingProgram(const char *name, const std::string &argument);

/* Path of a file made by tests/media/make-media.sh (folder from the
 * ZEMLO_TEST_MEDIA environment variable, reached through Z: under Wine). */
std::string MediaPath(const char *name);

/* The lines of a folder's Log.txt, CR LF removed, times masked as by
 * NormalizeLogTimes. */
std::vector<std::string> LogLines(const std::string &folder);

/* Whether one of the lines holds text (LINE_IS: is text, whole). */
enum LineMatch { LINE_HOLDS, LINE_IS };
bool HasLine(const std::vector<std::string> &lines, const std::string &text,
             LineMatch match = LINE_HOLDS);

/* Points the log at a fresh folder and opens it there, as start-up does. */
std::string StartTestLog(const char *tag);

#endif
