/*
 * fuzz_folder.h - the private folder a file harness keeps its files in.
 *
 * The engine upper-cases full paths and finds a component that is not on
 * disk as written by trying lower case, then by listing its folder. A name
 * with no lower-case letters, under a lower-case base such as /tmp, is
 * found without a listing: a busy /tmp would otherwise be read on every
 * open and set the harness's rate.
 */
#ifndef ZEMLO_FUZZ_FOLDER_H
#define ZEMLO_FUZZ_FOLDER_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

/* Makes TMPDIR/ZEMLO-FUZZ-TAG-PID-N (TMPDIR when set and shorter than
 * maxBase, else /tmp); aborts when it cannot. */
static inline std::string Fuzz_MakeFolder(const char *tag, size_t maxBase) {
  const char *base = getenv("TMPDIR");
  if (!base || !*base || strlen(base) >= maxBase) base = "/tmp";
  char name[128];
  for (int n = 0; n < 1000; n++) {
    snprintf(name, sizeof(name), "%s/ZEMLO-FUZZ-%s-%ld-%d", base, tag, (long)getpid(), n);
    if (mkdir(name, 0700) == 0) return name;
  }
  abort();
}

#endif
