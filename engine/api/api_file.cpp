/*
 * api_file.cpp - public files over the file layer: reading, and save data.
 *
 * The file layer's own handles name a slot and nothing more, so a handle
 * kept after its file was closed would reach whichever file opens next in
 * that slot. The game gets handles of this table instead: type code, check
 * number and slot like every engine handle, each standing for one open
 * input file. A file that cannot be opened gets a log line here (the file
 * layer opens disk files quietly), so that the game can show why.
 */
#include <stdio.h>

#include "../core/apilock.h"
#include "../core/log.h"
#include "../file/input_file.h"
#include "../file/save_file.h"
#include "api.h"
#include "zemlo.h"

struct ApiFileSlot {
  uint32_t Inner; /* input file handle; 0 when the slot is free */
  int32_t Check;
};

struct ApiFileTable {
  ApiFileSlot Slots[API_FILE_SLOTS];
  int32_t NextCheck;
  int32_t Open;
};

static ApiFileTable ApiFiles;

static int32_t Api_FileHandle(int32_t slot, int32_t check) {
  return API_FILE_TYPE_CODE << 27 | check << 16 | slot;
}

/* The input file a public handle stands for, or 0. */
static uint32_t Api_FileInner(int32_t handle) {
  if (handle < 0 || (handle >> 27 & 0xF) != API_FILE_TYPE_CODE) return 0;
  const int32_t slot = handle & 0xFFFF;
  if (slot >= API_FILE_SLOTS) return 0;
  const ApiFileSlot *s = &ApiFiles.Slots[slot];
  return s->Inner && s->Check == (handle >> 16 & 0x7FF) ? s->Inner : 0;
}

static int32_t Api_OpenFile(const char *path) {
  if (!path) return -1;
  int32_t slot = 0;
  while (slot < API_FILE_SLOTS && ApiFiles.Slots[slot].Inner) slot++;
  if (slot == API_FILE_SLOTS) return WriteLog("同時に開けるファイルの数が限界を超えました\n");
  const uint32_t inner = OpenInputFile(path, 0, 0);
  if (!inner) return WriteLogFormat("右記のファイルのオープンに失敗しました：%s", path);
  ApiFileSlot *s = &ApiFiles.Slots[slot];
  s->Inner = inner;
  s->Check = ApiFiles.NextCheck;
  ApiFiles.NextCheck = (ApiFiles.NextCheck + 1) & 0x7FF;
  ApiFiles.Open++;
  return Api_FileHandle(slot, s->Check);
}

int OpenFileToRead(const char *path) {
  EnterApiLock();
  int r = Api_EngineRunning() ? Api_OpenFile(path) : -1;
  return Api_Leave(r, __func__);
}

static int Api_CloseFile(int32_t handle) {
  const uint32_t inner = Api_FileInner(handle);
  if (!inner) return -1;
  ApiFiles.Slots[handle & 0xFFFF].Inner = 0;
  ApiFiles.Open--;
  return CloseInputFile(inner);
}

int CloseFileHandle(int fileHandle) {
  EnterApiLock();
  int r = Api_EngineRunning() ? Api_CloseFile(fileHandle) : -1;
  return Api_Leave(r, __func__);
}

void Api_End(void) {
  for (int32_t slot = 0; slot < API_FILE_SLOTS; slot++)
    if (ApiFiles.Slots[slot].Inner) Api_CloseFile(Api_FileHandle(slot, ApiFiles.Slots[slot].Check));
}

int32_t Api_OpenFileCount(void) { return ApiFiles.Open; }

int ReadFileData(int fileHandle, void *buffer, int size) {
  EnterApiLock();
  int r = -1;
  const uint32_t inner = Api_EngineRunning() ? Api_FileInner(fileHandle) : 0;
  if (inner && buffer && size >= 0) r = size == 0 ? 0 : ReadInputFile(buffer, 1, size, inner);
  return Api_Leave(r, __func__);
}

int SeekFile(int fileHandle, int offset, int origin) {
  EnterApiLock();
  int r = -1;
  const uint32_t inner = Api_EngineRunning() ? Api_FileInner(fileHandle) : 0;
  if (inner && origin >= SEEK_SET && origin <= SEEK_END)
    r = SeekInputFile(inner, offset, origin) < 0 ? -1 : 0;
  return Api_Leave(r, __func__);
}

int TellFile(int fileHandle) {
  EnterApiLock();
  const uint32_t inner = Api_EngineRunning() ? Api_FileInner(fileHandle) : 0;
  int r = inner ? TellInputFile(inner) : -1;
  return Api_Leave(r, __func__);
}

static int32_t Api_FileLength(uint32_t inner) {
  const int32_t here = TellInputFile(inner);
  if (here < 0 || SeekInputFile(inner, 0, SEEK_END) < 0) return -1;
  const int32_t length = TellInputFile(inner);
  SeekInputFile(inner, here, SEEK_SET);
  return length;
}

int GetFileLength(int fileHandle) {
  EnterApiLock();
  const uint32_t inner = Api_EngineRunning() ? Api_FileInner(fileHandle) : 0;
  int r = inner ? Api_FileLength(inner) : -1;
  return Api_Leave(r, __func__);
}

int IsFileAtEnd(int fileHandle) {
  EnterApiLock();
  const uint32_t inner = Api_EngineRunning() ? Api_FileInner(fileHandle) : 0;
  int r = -1;
  if (inner) r = IsInputFileAtEnd(inner) != 0 ? 1 : 0;
  return Api_Leave(r, __func__);
}

int SaveFileData(const char *path, const void *data, int size) {
  EnterApiLock();
  int r = -1;
  if (Api_EngineRunning() && path && data && size >= 0) r = File_SaveWholeFile(path, data, size);
  return Api_Leave(r, __func__);
}
