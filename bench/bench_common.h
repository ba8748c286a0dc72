/*
 * bench_common.h - timing and the comparison line shared by the benchmarks.
 */
#ifndef ZEMLO_BENCH_COMMON_H
#define ZEMLO_BENCH_COMMON_H

#ifdef _WIN32
#include <windows.h>
#endif

#include <stdio.h>
#include <time.h>

#include <string>

/* A steady clock in seconds: the performance counter on Windows (10 MHz
 * under Wine), the monotonic clock elsewhere. */
inline double BenchSeconds(void) {
#ifdef _WIN32
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return (double)t.QuadPart / (double)f.QuadPart;
#else
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
#endif
}

/* Best of `rounds` timings of fn(), in seconds: the least disturbed run. */
template <typename Fn>
double BestSeconds(int rounds, Fn fn) {
  double best = 1e30;
  for (int r = 0; r < rounds; r++) {
    const double a = BenchSeconds();
    fn();
    const double s = BenchSeconds() - a;
    if (s < best) best = s;
  }
  return best;
}

/* The whole of a file into out; false (with a line on stderr) when it
 * cannot be opened. */
inline bool BenchReadFile(const char *path, std::string *out) {
  FILE *f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "cannot open %s\n", path);
    return false;
  }
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) out->append(buf, n);
  fclose(f);
  return true;
}

/* R = the peer's time / our time: above 1 means we are faster. */
/* Times under a tenth of a millisecond are shown in microseconds. */
inline void PrintComparison(const char *name, double ours, const char *peer, double theirs) {
  const bool micro = ours < 1e-4 && theirs < 1e-4;
  const double unit = micro ? 1e6 : 1e3;
  printf("%s: speed ratio %.2f (ours %.3f %s, %s %.3f %s)\n", name, theirs / ours, ours * unit,
         micro ? "us" : "ms", peer, theirs * unit, micro ? "us" : "ms");
}

#endif
