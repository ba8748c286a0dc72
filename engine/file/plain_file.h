/*
 * plain_file.h - an open disk file, read directly or by a file-access thread.
 */
#ifndef ZEMLO_FILE_PLAIN_FILE_H
#define ZEMLO_FILE_PLAIN_FILE_H

#include <stdint.h>

#include "file_sys.h"

struct SysEvent;
struct SysThread;

enum {
  PLAIN_FILE_CACHE_SIZE = 0x20000,  /* read-ahead cache, 128 KiB */
  PLAIN_FILE_IDLE_SLICE_MS = 100,   /* the thread reads ahead after this long without a command */
  PLAIN_FILE_STACK_BYTES = 0x40000, /* the thread's stack: it only waits and reads (512 open
                                       archives fit a 32-bit address space) */
};

enum PlainFileCommand { PLAIN_OPEN = 1, PLAIN_READ, PLAIN_SEEK, PLAIN_CLOSE_AND_END };

struct PlainFile {
  SysFile *osHandle; /* direct mode; null when threaded */
  int32_t threaded;
  int32_t cacheFlag;
  int32_t asyncFlag;
  int32_t endFlag;
  uint32_t position;
  uint32_t size; /* low 32 bits, taken at open */
  SysThread *thread;
  SysFile *threadHandle; /* opened and owned by the thread */
  SysEvent *commandEvent;
  SysEvent *idleEvent;
  int32_t command;
  int32_t threadEnded;
  int32_t openFailed;
  char path[SYS_PATH_SIZE];
  void *readDestination;
  uint32_t readPosition;
  uint32_t readSize; /* bytes asked for; the thread stores the count actually read */
  uint32_t seekPosition;
  unsigned char *cache;
  uint32_t cacheStart;
  uint32_t cacheFill;
};

PlainFile *OpenPlainFile(const char *path, int32_t cacheFlag, int32_t asyncFlag);
int32_t ClosePlainFile(PlainFile *file);
int32_t TellPlainFile(PlainFile *file);
int32_t SeekPlainFile(PlainFile *file, int32_t offset, int32_t origin);
int32_t ReadPlainFile(void *destination, int32_t elementSize, int32_t elementCount,
                      PlainFile *file);
int32_t IsPlainFileAtEnd(PlainFile *file);
int32_t IsPlainFileIdle(PlainFile *file);

#endif
