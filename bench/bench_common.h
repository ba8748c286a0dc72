/*
 * bench_common.h - timing and the comparison line shared by the benchmarks.
 */
#ifndef ZEMLO_BENCH_COMMON_H
#define ZEMLO_BENCH_COMMON_H

#include <stdio.h>
#include <time.h>

/* Best of `rounds` timings of fn(), in seconds: the least disturbed run. */
template <typename Fn>
double BestSeconds(int rounds, Fn fn) {
  double best = 1e30;
  for (int r = 0; r < rounds; r++) {
    timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    fn();
    clock_gettime(CLOCK_MONOTONIC, &b);
    double s = (double)(b.tv_sec - a.tv_sec) + (double)(b.tv_nsec - a.tv_nsec) * 1e-9;
    if (s < best) best = s;
  }
  return best;
}

/* R = the peer's time / our time: above 1 means we are faster. */
inline void PrintComparison(const char *name, double ours, const char *peer, double theirs) {
  printf("%s: speed ratio %.2f (ours %.3f ms, %s %.3f ms)\n", name, theirs / ours, ours * 1e3, peer,
         theirs * 1e3);
}

#endif
