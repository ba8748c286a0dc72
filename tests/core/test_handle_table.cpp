/*
 * Pins down how handles are composed and how slots are given out and freed. A handle holds the
 * type code from bit 27 up, an 11-bit check number from bit 16 and the slot in the low 16 bits,
 * and a lookup succeeds only when these match the record in the slot. Each test sets up its own
 * table and frees it at the end, which releases the records still in it.
 */
#include <doctest/doctest.h>

#include <vector>

#include "core/handle_table.h"
#include "core/memory.h"

namespace {
// The head is the first member, so a record pointer taken from a slot can be cast to Thing to read
// its check number.
struct Thing {
  HandleRecordHead head;
  int value;
};
}  // namespace

TEST_CASE("handles carry type code, check number and slot; stale handles are refused") {
  HandleTable t;
  REQUIRE(HandleTable_Init(&t, HANDLE_TYPE_SOUND, 8) == 0);
  Thing *a = nullptr;
  int32_t h = HandleTable_Add(&t, sizeof(Thing), (void **)&a);
  REQUIRE(a);
  // Type code 2 shifted left by 27 gives 0x10000000; the first check number and the first slot are
  // both 0.
  CHECK(h == 0x10000000);
  CHECK(HandleTable_Get(&t, h) == a);
  int32_t h2 = HandleTable_Add(&t, sizeof(Thing), nullptr);
  CHECK(h2 == (0x10000000 | (1 << 16) | 1));

  const int32_t invalid[] = {-1,
                             h | (1 << 27) /* other type */,
                             h ^ (1 << 16) /* check */,
                             h + 5 /* unused slot */,
                             h + 0x1000 /* beyond the table */,
                             0};
  for (int32_t bad : invalid) CHECK(HandleTable_Get(&t, bad) == nullptr);

  CHECK(HandleTable_Remove(&t, h) == 0);
  CHECK(HandleTable_Get(&t, h) == nullptr);
  CHECK(HandleTable_Remove(&t, h) == -1);
  HandleTable_Free(&t);
}

TEST_CASE("new entries append after the highest slot until the table end is reached") {
  HandleTable t;
  REQUIRE(HandleTable_Init(&t, HANDLE_TYPE_GRAPH, 4) == 0);
  int32_t h[4];
  for (int i = 0; i < 4; i++) h[i] = HandleTable_Add(&t, sizeof(Thing), nullptr);
  CHECK(HandleTable_IsFull(&t));
  CHECK(HandleTable_Add(&t, sizeof(Thing), nullptr) == -1);

  /* Removing the highest slot lowers the mark: the next entry takes it again. */
  HandleTable_Remove(&t, h[3]);
  CHECK(t.SlotsInUse == 3);
  CHECK(HandleTable_Slot(HandleTable_Add(&t, sizeof(Thing), nullptr)) == 3);

  /* With the end reached, the lowest empty slot is searched. */
  HandleTable_Remove(&t, h[1]);
  // SlotsInUse is one past the highest used slot, not a count of entries: with slot 1 empty and
  // slot 3 used it stays 4.
  CHECK(t.SlotsInUse == 4);
  CHECK(HandleTable_Slot(HandleTable_Add(&t, sizeof(Thing), nullptr)) == 1);
  HandleTable_Free(&t);

  /* Below the end, a lower hole is not reused. */
  REQUIRE(HandleTable_Init(&t, HANDLE_TYPE_GRAPH, 4) == 0);
  int32_t a = HandleTable_Add(&t, sizeof(Thing), nullptr);
  HandleTable_Add(&t, sizeof(Thing), nullptr);
  HandleTable_Remove(&t, a);
  // Slot 0 is free here, but the mark stands at 2 and the table has 4 slots, so slot 2 is taken.
  CHECK(HandleTable_Slot(HandleTable_Add(&t, sizeof(Thing), nullptr)) == 2);

  /* Removing everything from the top brings the mark back to 0. */
  for (int32_t s = 3; s >= 0; s--) {
    // The later handles were not kept, so each is rebuilt from the type, the record's check number
    // and the slot.
    Thing *r = (Thing *)t.Slots[s];
    if (r) HandleTable_Remove(&t, (HANDLE_TYPE_GRAPH << 27) | (r->head.CheckNumber << 16) | s);
  }
  CHECK(t.SlotsInUse == 0);
  CHECK(t.UsedCount == 0);
  HandleTable_Free(&t);
}

TEST_CASE("check numbers wrap to 0 after 2047") {
  HandleTable t;
  REQUIRE(HandleTable_Init(&t, HANDLE_TYPE_SURFACE_IMAGE, 65536) == 0);
  int32_t last = -1;
  // 2049 additions use check numbers 0 to 2047 and then 0 again, while the slot runs on to 2048.
  for (int i = 0; i <= 2048; i++) {
    last = HandleTable_Add(&t, sizeof(Thing), nullptr);
    if (i == 2047) CHECK(((last >> 16) & 0x7FF) == 2047);
  }
  CHECK(((last >> 16) & 0x7FF) == 0);
  CHECK(HandleTable_Slot(last) == 2048);
  CHECK((uint32_t)last >= 0x38000000u);
  CHECK(HandleTable_Get(&t, last) != nullptr);
  int32_t blocks = TrackedMemory.blockCount;
  HandleTable_Free(&t);
  // The 2049 records and one further block belonging to the table are released.
  CHECK(TrackedMemory.blockCount == blocks - 2050);
}

TEST_CASE("HandleTable_Handle gives back the handle of a used slot, -1 for others") {
  HandleTable t;
  REQUIRE(HandleTable_Init(&t, HANDLE_TYPE_GRAPH, 8) == 0);
  int32_t a = HandleTable_Add(&t, sizeof(Thing), nullptr);
  int32_t b = HandleTable_Add(&t, sizeof(Thing), nullptr);
  int32_t c = HandleTable_Add(&t, sizeof(Thing), nullptr);
  HandleTable_Remove(&t, b);
  CHECK(HandleTable_Handle(&t, 0) == a);
  CHECK(HandleTable_Handle(&t, 1) == -1);
  CHECK(HandleTable_Handle(&t, 2) == c);
  CHECK(HandleTable_Handle(&t, 3) == -1);
  CHECK(HandleTable_Handle(&t, -1) == -1);
  HandleTable_Free(&t);
}
