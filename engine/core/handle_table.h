/*
 * handle_table.h - the fixed-size tables behind every engine handle.
 *
 * A handle is a non-negative int32: type code in bits 27-30, check number
 * in bits 16-26, slot in bits 0-15. It is valid when it carries the table's
 * type code, names a used slot below the table size, and the record there
 * holds the same check number. Records are zeroed tracked allocations that
 * start with a HandleRecordHead; the table owns them.
 *
 * New entries go to the slot after the highest one in use; only once the
 * table has been filled to its end is the lowest empty slot searched, so a
 * stale handle is not handed a new record straight away.
 */
#ifndef ZEMLO_CORE_HANDLE_TABLE_H
#define ZEMLO_CORE_HANDLE_TABLE_H

#include <stdint.h>

enum {
  HANDLE_TYPE_GRAPH = 1,
  HANDLE_TYPE_SOUND = 2,
  HANDLE_TYPE_FONT = 4,
  HANDLE_TYPE_SURFACE2D = 5,
  HANDLE_TYPE_TEXTURE_PIECE = 6,
  HANDLE_TYPE_SURFACE_IMAGE = 7,
  HANDLE_TYPE_MUSIC = 8,
  HANDLE_CHECK_LIMIT = 2048 /* check numbers 0..2047 */
};

/* The first field of every record kept in a handle table. */
struct HandleRecordHead {
  int32_t CheckNumber;
};

struct HandleTable {
  void **Slots;
  int32_t Size; /* at most 65,536 */
  int32_t TypeCode;
  int32_t UsedCount;  /* records in the table */
  int32_t SlotsInUse; /* one past the highest slot in use */
  int32_t NextCheck;  /* 0..2047, wrapping */
};

/* 0, or -1 when the slot array cannot be allocated. */
int HandleTable_Init(HandleTable *t, int32_t typeCode, int32_t size);
/* Frees every record and the slot array. */
void HandleTable_Free(HandleTable *t);

int HandleTable_IsFull(const HandleTable *t);
/* Creates a zeroed record of recordSize bytes; returns its handle and the
 * record through *record, or -1 when the table is full or memory ran out. */
int32_t HandleTable_Add(HandleTable *t, int32_t recordSize, void **record);
/* The same at a given empty slot, with a given check number (-1: the next
 * one), for records re-created under their old handle; -1 when the slot is
 * out of range or taken. */
int32_t HandleTable_AddAt(HandleTable *t, int32_t recordSize, int32_t slot, int32_t check,
                          void **record);
/* The record a handle names, or null for any invalid handle. */
void *HandleTable_Get(const HandleTable *t, int32_t handle);
/* Frees the record; 0, or -1 for an invalid handle. */
int HandleTable_Remove(HandleTable *t, int32_t handle);
/* The handle of the record in a slot, or -1 for an empty slot. */
int32_t HandleTable_Handle(const HandleTable *t, int32_t slot);
/* Slot of a handle (no validity check). */
static inline int32_t HandleTable_Slot(int32_t handle) { return handle & 0xFFFF; }

#endif
