/*
 * clock.h - the millisecond clock, the fine clock and the local date.
 */
#ifndef ZEMLO_CORE_CLOCK_H
#define ZEMLO_CORE_CLOCK_H

#include <stdint.h>

struct DateTimeFields {
  int32_t Year, Month, Day, Hour, Minute, Second;
};

extern int UsePerformanceCounter;
extern int64_t PerformanceFrequency;

void SelectTimeSource(void);
uint64_t GetMicroseconds(void);
void GetLocalDateTime(DateTimeFields *out);
/* counter * 1,000,000 / frequency without overflow. */
uint64_t Clock_CountsToMicroseconds(uint64_t counter, uint64_t frequency);

#endif
