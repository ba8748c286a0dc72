/*
 * sys_posix.h - helpers the POSIX platform files of several subsystems
 * share, and the fault switches the native tests set; included only by
 * *_posix.cpp files and native tests.
 */
#ifndef ZEMLO_CORE_SYS_POSIX_H
#define ZEMLO_CORE_SYS_POSIX_H

#include <stdint.h>

struct DateTimeFields;

/* Seconds since 1970 as local date and time. */
void Sys_UnixTimeToLocal(int64_t seconds, DateTimeFields *out);

/* The next count calls of Sys_CreateEvent fail, as CreateEvent may. */
void Sys_FailEventCreations(int count);

/* Timer-period raises not yet lowered. */
int Sys_RaisedTimerPeriods(void);

#endif
