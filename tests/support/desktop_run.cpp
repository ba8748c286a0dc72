/*
 * desktop_run.cpp - runs a program on a named desktop and returns its exit
 * code: desktop_run DESKTOP PROGRAM [ARGUMENTS...].
 *
 * Under Wine a desktop other than the default one is a virtual desktop
 * (its size comes from HKCU\Software\Wine\Explorer\Desktops), the only place
 * a full-screen program can change the display mode on a plain X server.
 * `explorer /desktop=` starts a program there too but always exits with 0,
 * and a per-program desktop setting is not honoured for 32-bit programs, so
 * the full-screen tests start through this.
 */
#include <windows.h>

#include <stdio.h>
#include <string>

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: desktop_run DESKTOP PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  /* Each argument is quoted; backslashes before a quote (or before the
   * closing one) are doubled so the program reads back what it was given. */
  std::string command;
  for (int i = 2; i < argc; i++) {
    if (i > 2) command += ' ';
    command += '"';
    size_t slashes = 0;
    for (const char *c = argv[i];; c++) {
      if (*c == '\\') {
        slashes++;
        continue;
      }
      if (*c == '"' || *c == 0) command.append(slashes, '\\');
      command.append(slashes, '\\');
      slashes = 0;
      if (*c == 0) break;
      if (*c == '"') command += '\\';
      command += *c;
    }
    command += '"';
  }
  std::string desktop = argv[1];
  STARTUPINFOA start = {};
  start.cb = sizeof(start);
  start.lpDesktop = &desktop[0];
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(NULL, &command[0], NULL, NULL, TRUE, 0, NULL, NULL, &start, &process)) {
    fprintf(stderr, "desktop_run: cannot start %s (error %lu)\n", argv[2],
            (unsigned long)GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 2;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return (int)code;
}
