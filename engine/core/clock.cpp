/*
 * clock.cpp - clocks: the system millisecond count for game timing and the
 * performance counter (or the millisecond count) in microseconds for display
 * timing.
 */
#include "clock.h"

#include "sys.h"

int UsePerformanceCounter;
int64_t PerformanceFrequency;

void SelectTimeSource(void) {
  PerformanceFrequency = Sys_PerformanceFrequency();
  UsePerformanceCounter = PerformanceFrequency != 0 ? 1 : 0;
}

uint64_t Clock_CountsToMicroseconds(uint64_t counter, uint64_t frequency) {
  /* Split so the product never needs more than 64 bits. */
  uint64_t whole = counter / frequency, rest = counter % frequency;
  return whole * 1000000u + rest * 1000000u / frequency;
}

uint64_t GetMicroseconds(void) {
  if (UsePerformanceCounter == 1)
    return Clock_CountsToMicroseconds((uint64_t)Sys_PerformanceCounter(),
                                      (uint64_t)PerformanceFrequency);
  return (uint64_t)Sys_Milliseconds() * 1000u;
}

void GetLocalDateTime(DateTimeFields *out) { Sys_LocalDateTime(out); }

