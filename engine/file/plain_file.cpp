/*
 * plain_file.cpp - disk files, read directly or through a file-access thread.
 *
 * A direct file is read with the operating system's calls on the caller's
 * thread. A threaded file (cache or asynchronous flag given) is opened
 * exclusively by a thread of its own, which carries out one command at a
 * time: the caller waits for the idle event, writes the command, resets the
 * idle event and sets the command event; the thread resets both when it
 * takes the command and sets the idle event when it is done. With a cache,
 * the thread reads ahead into 128 KiB whenever 100 ms pass without a command;
 * only a read that begins exactly at the cache start uses those bytes.
 *
 * The position and end flag belong to the caller; the thread's file handle
 * and the cache belong to the thread.
 */
#include "plain_file.h"

#include <string.h>

#include "../core/log.h"
#include "../core/memory.h"
#include "../core/sys.h"

/* ---- the file-access thread ---- */

static void Plain_ReadAhead(PlainFile *f) {
  if (!f->threadHandle || f->cacheFill >= PLAIN_FILE_CACHE_SIZE) return;
  if (Sys_SeekFile(f->threadHandle, f->cacheStart + f->cacheFill) != 0) return;
  int32_t n =
      Sys_ReadFile(f->threadHandle, f->cache + f->cacheFill, PLAIN_FILE_CACHE_SIZE - f->cacheFill);
  if (n > 0) f->cacheFill += (uint32_t)n;
}

static void Plain_ThreadRead(PlainFile *f) {
  unsigned char *dst = (unsigned char *)f->readDestination;
  uint32_t left = f->readSize, done = 0;
  if (f->cache && f->readPosition == f->cacheStart && f->cacheFill != 0) {
    uint32_t n = left < f->cacheFill ? left : f->cacheFill;
    memcpy(dst, f->cache, n);
    dst += n;
    f->readPosition += n;
    f->cacheStart += n;
    left -= n;
    f->cacheFill -= n;
    done = n;
    memmove(f->cache, f->cache + n, f->cacheFill);
  }
  if (left != 0) {
    int32_t n = -1;
    if (f->threadHandle && Sys_SeekFile(f->threadHandle, f->readPosition) == 0)
      n = Sys_ReadFile(f->threadHandle, dst, left);
    if (n < 0) n = 0;
    done += (uint32_t)n;
    if (f->cache) {
      f->cacheStart = f->readPosition + (uint32_t)n;
      f->cacheFill = 0;
    }
  }
  f->readSize = done;
}

static void Plain_ThreadMain(void *arg) {
  PlainFile *f = (PlainFile *)arg;
  for (;;) {
    int wait = f->cache ? PLAIN_FILE_IDLE_SLICE_MS : -1;
    if (!Sys_WaitEvent(f->commandEvent, wait)) {
      Plain_ReadAhead(f);
      continue;
    }
    Sys_ResetEvent(f->commandEvent);
    Sys_ResetEvent(f->idleEvent);
    switch (f->command) {
      case PLAIN_OPEN:
        f->threadHandle = Sys_OpenFileForRead(f->path, 1);
        if (!f->threadHandle) {
          f->openFailed = 1;
          f->threadEnded = 1;
          Sys_SetEvent(f->idleEvent);
          return;
        }
        break;
      case PLAIN_READ:
        Plain_ThreadRead(f);
        break;
      case PLAIN_SEEK:
        if (f->threadHandle) Sys_SeekFile(f->threadHandle, f->seekPosition);
        if (f->cache) {
          f->cacheStart = f->seekPosition;
          f->cacheFill = 0;
        }
        break;
      case PLAIN_CLOSE_AND_END:
        if (f->threadHandle) Sys_CloseFile(f->threadHandle);
        f->threadHandle = NULL;
        f->threadEnded = 1;
        Sys_SetEvent(f->idleEvent);
        return;
    }
    Sys_SetEvent(f->idleEvent);
  }
}

/* Hands one command to the thread once the previous one has finished. */
static void Plain_Send(PlainFile *f, int32_t command) {
  Sys_WaitEvent(f->idleEvent, -1);
  f->command = command;
  Sys_ResetEvent(f->idleEvent);
  Sys_SetEvent(f->commandEvent);
}

static void Plain_FreeThreaded(PlainFile *f) {
  if (f->thread) Sys_JoinThread(f->thread);
  if (f->cache) TrackedFree(f->cache);
  if (f->idleEvent) Sys_CloseEvent(f->idleEvent);
  if (f->commandEvent) Sys_CloseEvent(f->commandEvent);
  TrackedFree(f);
}

/* ---- operations ---- */

PlainFile *OpenPlainFile(const char *path, int32_t cacheFlag, int32_t asyncFlag) {
  PlainFile *f = (PlainFile *)TrackedAllocZeroed(sizeof(PlainFile), "plain_file", __LINE__);
  if (!f) return NULL;
  f->cacheFlag = cacheFlag ? 1 : 0;
  f->asyncFlag = asyncFlag ? 1 : 0;
  f->threaded = f->cacheFlag | f->asyncFlag;

  SysFile *h = Sys_OpenFileForRead(path, 0);
  if (!h) {
    TrackedFree(f);
    return NULL;
  }
  f->size = (uint32_t)Sys_FileSize(h);
  if (!f->threaded) {
    f->osHandle = h;
    return f;
  }
  Sys_CloseFile(h);
  /* The thread opens the file by this copy; a longer path would name another file. */
  if (strlen(path) >= sizeof(f->path)) {
    TrackedFree(f);
    return NULL;
  }

  if (f->cacheFlag) {
    f->cache = (unsigned char *)TrackedAlloc(PLAIN_FILE_CACHE_SIZE, "plain_file", __LINE__);
    if (!f->cache) {
      TrackedFree(f);
      WriteLog("ファイル読み込みキャッシュ用メモリの確保に失敗しました\n");
      return NULL;
    }
  }
  /* Without both events the thread could neither wait for a command nor
   * report one done: no events, no thread. */
  f->commandEvent = Sys_CreateEvent();
  f->idleEvent = Sys_CreateEvent();
  if (f->idleEvent) Sys_SetEvent(f->idleEvent);
  if (f->commandEvent && f->idleEvent) f->thread = Sys_StartThread(Plain_ThreadMain, f, PLAIN_FILE_STACK_BYTES);
  if (!f->thread) {
    Plain_FreeThreaded(f);
    WriteLog("ファイルアクセス専用スレッドの作成に失敗しました\n");
    return NULL;
  }

  strcpy(f->path, path);
  Plain_Send(f, PLAIN_OPEN);
  Sys_WaitEvent(f->idleEvent, -1);
  if (f->openFailed) {
    Plain_FreeThreaded(f);
    WriteLog("ファイルのオープンに失敗しました\n");
    return NULL;
  }
  return f;
}

int32_t ClosePlainFile(PlainFile *f) {
  if (!f->threaded) {
    int r = Sys_CloseFile(f->osHandle);
    TrackedFree(f);
    return r == 0 ? 0 : -1;
  }
  Plain_Send(f, PLAIN_CLOSE_AND_END);
  Sys_WaitEvent(f->idleEvent, -1);
  Plain_FreeThreaded(f);
  return 0;
}

int32_t TellPlainFile(PlainFile *f) { return (int32_t)f->position; }

/* A position before the start or beyond 4 GiB cannot be reached; both modes
 * refuse it and keep the position. */
int32_t SeekPlainFile(PlainFile *f, int32_t offset, int32_t origin) {
  int64_t base = origin == 1 ? (int64_t)f->position : origin == 2 ? (int64_t)f->size : 0;
  int64_t p = base + offset;
  if (p < 0 || p > (int64_t)0xFFFFFFFF) return -1;
  if (f->threaded) {
    Sys_WaitEvent(f->idleEvent, -1);
    f->seekPosition = (uint32_t)p;
    Plain_Send(f, PLAIN_SEEK);
  } else if (Sys_SeekFile(f->osHandle, (uint32_t)p) != 0) {
    return -1;
  }
  f->position = (uint32_t)p;
  f->endFlag = 0;
  return 0;
}

int32_t ReadPlainFile(void *destination, int32_t elementSize, int32_t elementCount, PlainFile *f) {
  if (elementSize <= 0 || elementCount < 0) return 0;
  if (f->position >= f->size) {
    f->endFlag = 1;
    return 0;
  }
  uint32_t left = f->size - f->position;
  int64_t count = elementCount;
  if ((int64_t)elementSize * count > (int64_t)left) count = left / (uint32_t)elementSize;
  if (count == 0) {
    f->endFlag = 1;
    return 0;
  }
  uint32_t bytes = (uint32_t)(elementSize * count);
  int32_t result;
  if (f->threaded) {
    Sys_WaitEvent(f->idleEvent, -1);
    f->readDestination = destination;
    f->readPosition = f->position;
    f->readSize = bytes;
    Plain_Send(f, PLAIN_READ);
    if (!f->asyncFlag) Sys_WaitEvent(f->idleEvent, -1);
    result = (int32_t)count;
  } else {
    int32_t n = Sys_ReadFile(f->osHandle, destination, bytes);
    result = n < 0 ? 0 : n / elementSize;
  }
  f->position += bytes;
  return result;
}

int32_t IsPlainFileAtEnd(PlainFile *f) { return f->endFlag ? -1 : 0; }

int32_t IsPlainFileIdle(PlainFile *f) {
  if (!f->threaded) return 1;
  return Sys_WaitEvent(f->idleEvent, 0) ? 1 : 0;
}
