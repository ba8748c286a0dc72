/*
 * handle_table.cpp - slot choice, check numbers and validity for every
 * handle table of the engine.
 */
#include "handle_table.h"

#include "memory.h"

// Keeps records in a slot array and names each by an integer packing type code, check number and
// slot. Adding picks a slot and stamps the record; lookup and removal accept a handle only while
// that stamp matches. After a failed set-up or a free, Size is 0, so the table counts as full and
// adding returns -1.
int HandleTable_Init(HandleTable *t, int32_t typeCode, int32_t size) {
  t->Slots = (void **)TrackedAllocZeroed((int32_t)sizeof(void *) * size, "", 0);
  t->Size = t->Slots ? size : 0;
  t->TypeCode = typeCode;
  t->UsedCount = 0;
  t->SlotsInUse = 0;
  t->NextCheck = 0;
  return t->Slots ? 0 : -1;
}

void HandleTable_Free(HandleTable *t) {
  for (int32_t i = 0; i < t->SlotsInUse; i++) TrackedFree(t->Slots[i]);
  TrackedFree(t->Slots);
  t->Slots = nullptr;
  t->Size = t->UsedCount = t->SlotsInUse = 0;
}

int HandleTable_IsFull(const HandleTable *t) { return t->UsedCount >= t->Size; }

int32_t HandleTable_Add(HandleTable *t, int32_t recordSize, void **record) {
  if (HandleTable_IsFull(t)) return -1;
  int32_t slot = t->SlotsInUse;
  // The mark has reached the end, so a gap is searched for; the full check above guarantees one,
  // which ends the loop.
  if (slot == t->Size) {
    slot = 0;
    while (t->Slots[slot]) slot++;
  }
  return HandleTable_AddAt(t, recordSize, slot, -1, record);
}

int32_t HandleTable_AddAt(HandleTable *t, int32_t recordSize, int32_t slot, int32_t check,
                          void **record) {
  if (slot < 0 || slot >= t->Size || t->Slots[slot]) return -1;
  if (check >= HANDLE_CHECK_LIMIT) return -1;
  HandleRecordHead *r = (HandleRecordHead *)TrackedAllocZeroed(recordSize, "", 0);
  if (!r) return -1;
  // Only automatic numbers advance the counter, which wraps from 2047 to 0.
  if (check < 0) {
    r->CheckNumber = t->NextCheck;
    t->NextCheck = (t->NextCheck + 1) % HANDLE_CHECK_LIMIT;
  } else {
    r->CheckNumber = check;
  }
  t->Slots[slot] = r;
  t->UsedCount++;
  // Lookup and the final free ignore slots at or past this mark, so it must cover the new record.
  if (slot >= t->SlotsInUse) t->SlotsInUse = slot + 1;
  if (record) *record = r;
  // Type 1, check 5 and slot 3 give 0x08050003.
  return (t->TypeCode << 27) | (r->CheckNumber << 16) | slot;
}

int32_t HandleTable_Handle(const HandleTable *t, int32_t slot) {
  if (slot < 0 || slot >= t->SlotsInUse || !t->Slots[slot]) return -1;
  const HandleRecordHead *r = (const HandleRecordHead *)t->Slots[slot];
  return (t->TypeCode << 27) | (r->CheckNumber << 16) | slot;
}

void *HandleTable_Get(const HandleTable *t, int32_t handle) {
  if (handle < 0 || ((handle >> 27) & 0xF) != t->TypeCode) return nullptr;
  int32_t slot = HandleTable_Slot(handle);
  if (slot >= t->SlotsInUse) return nullptr;
  HandleRecordHead *r = (HandleRecordHead *)t->Slots[slot];
  // A reused slot normally carries another check number, which rejects handles to its former
  // record.
  if (!r || r->CheckNumber != ((handle >> 16) & (HANDLE_CHECK_LIMIT - 1))) return nullptr;
  return r;
}

int HandleTable_Remove(HandleTable *t, int32_t handle) {
  if (!HandleTable_Get(t, handle)) return -1;
  int32_t slot = HandleTable_Slot(handle);
  TrackedFree(t->Slots[slot]);
  // Null marks the slot empty for lookup, reuse and the lowering of the mark below.
  t->Slots[slot] = nullptr;
  t->UsedCount--;
  /* Lower the mark past trailing empty slots when the highest one went. */
  if (slot == t->SlotsInUse - 1) {
    while (t->SlotsInUse > 0 && !t->Slots[t->SlotsInUse - 1]) t->SlotsInUse--;
  }
  return 0;
}
