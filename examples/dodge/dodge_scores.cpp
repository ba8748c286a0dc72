/*
 * dodge_scores.cpp - Dodge's high-score table: the file's bytes read and
 * written (the layout is in dodge_scores.h), a score put into its row, and
 * a name typed byte by byte in Shift-JIS.
 *
 * Reading trusts nothing: the length, magic, version and check come first,
 * then every entry is held to what Scores_Serialise could have written
 * (counts, score range, order, whole characters, zero padding), so any
 * table the game accepts it can also write back unchanged.
 */
#include "dodge_scores.h"

#include <string.h>

// Parsing and serialising share the layout constants, the check function and the name rules, so
// each accepts the same tables. Insertion takes its row from the ranking code, and typed names
// pass through an edit state that holds half a character apart from the text.
static const unsigned char kMagic[4] = {'Z', 'D', 'H', 'S'};
// 95 - 4 = 91, so the check covers bytes 0-90 and never its own four bytes.
enum { CHECK_OFFSET = SCORE_FILE_SIZE - 4 };

/* ---- bytes ------------------------------------------------------------------ */

static unsigned Scores_GetLe32(const unsigned char *p) {
  // The casts come before the shifts: a byte of 0x80 or more shifted left by 24 as a plain int
  // would not fit. Building from single bytes also makes the result independent of the machine's
  // byte order.
  return (unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24;
}

static void Scores_PutLe32(unsigned char *p, unsigned value) {
  for (int i = 0; i < 4; i++) p[i] = (unsigned char)(value >> (8 * i));
}

/* FNV-1a, 32 bits: a flipped bit or a swapped pair of bytes changes it. */
static unsigned Scores_Check(const unsigned char *bytes, int size) {
  unsigned hash = 2166136261u;
  for (int i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

/* ---- Shift-JIS ------------------------------------------------------------------ */

static int Name_IsLead(int c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// This range overlaps both the lead and the single-byte ranges, which do not overlap each other. A
// byte's role is therefore known only by walking from the start of the text.
static int Name_IsTrail(int c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }
static int Name_IsSingle(int c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF); }

int Name_IsValid(const char *name, int length) {
  if (length < 1 || length > SCORE_NAME_MAX) return 0;
  const unsigned char *p = (const unsigned char *)name;
  for (int i = 0; i < length; i++) {
    if (Name_IsSingle(p[i])) continue;
    // The length test must come before p[i + 1] is read; a lead byte in last place is refused as
    // half a character.
    if (!Name_IsLead(p[i]) || i + 1 >= length || !Name_IsTrail(p[i + 1])) return 0;
    i++;
  }
  return 1;
}

/* ---- the table ---------------------------------------------------------------- */

static int Scores_Fail(ScoreTable *table, const char **reason, const char *text) {
  memset(table, 0, sizeof(*table));
  if (reason) *reason = text;
  return -1;
}

static int Scores_IsZero(const unsigned char *p, int size) {
  for (int i = 0; i < size; i++)
    if (p[i] != 0) return 0;
  return 1;
}

int Scores_Parse(const unsigned char *bytes, int size, ScoreTable *table, const char **reason) {
  if (!bytes || size < SCORE_HEADER_SIZE) return Scores_Fail(table, reason, "file too short");
  if (memcmp(bytes, kMagic, 4) != 0) return Scores_Fail(table, reason, "not a score file");
  // The version is judged before the exact length, so a file of another version is reported as
  // such even when its size differs too.
  if (bytes[4] != SCORE_FILE_VERSION) return Scores_Fail(table, reason, "unknown version");
  if (size < SCORE_FILE_SIZE) return Scores_Fail(table, reason, "file too short");
  if (size > SCORE_FILE_SIZE) return Scores_Fail(table, reason, "file too long");
  if (Scores_GetLe32(bytes + CHECK_OFFSET) != Scores_Check(bytes, CHECK_OFFSET))
    return Scores_Fail(table, reason, "check value does not match");
  const int count = bytes[5];
  if (count > SCORES_MAX) return Scores_Fail(table, reason, "too many entries");

  // Entries are gathered in a zeroed local copy and handed over only once all have passed. The
  // zeroing also terminates each name, since only its length in bytes is copied.
  ScoreTable read;
  memset(&read, 0, sizeof(read));
  read.Count = count;
  for (int i = 0; i < SCORES_MAX; i++) {
    const unsigned char *entry = bytes + SCORE_HEADER_SIZE + i * SCORE_ENTRY_SIZE;
    if (i >= count) {
      if (!Scores_IsZero(entry, SCORE_ENTRY_SIZE))
        return Scores_Fail(table, reason, "data after the last entry");
      continue;
    }
    const unsigned score = Scores_GetLe32(entry);
    const int length = entry[4];
    const char *name = (const char *)entry + 5;
    // Tested while still unsigned: 0xFFFFFFFF is refused here, whereas as an int it would turn
    // negative. The casts below rely on this.
    if (score == 0 || score > SCORE_LIMIT) return Scores_Fail(table, reason, "score out of range");
    if (i > 0 && (int)score > read.Entries[i - 1].Score)
      return Scores_Fail(table, reason, "scores out of order");
    // The length byte can be as high as 255; this call limits it to 1-12, which keeps
    // SCORE_NAME_MAX - length below from going negative.
    if (!Name_IsValid(name, length)) return Scores_Fail(table, reason, "bad name");
    if (!Scores_IsZero(entry + 5 + length, SCORE_NAME_MAX - length))
      return Scores_Fail(table, reason, "bytes after a name");
    read.Entries[i].Score = (int)score;
    memcpy(read.Entries[i].Name, name, (size_t)length);
  }
  *table = read;
  if (reason) *reason = "";
  return 0;
}

int Scores_Serialise(const ScoreTable *table, unsigned char *out, int capacity) {
  if (!table || !out || capacity < SCORE_FILE_SIZE) return -1;
  if (table->Count < 0 || table->Count > SCORES_MAX) return -1;
  for (int i = 0; i < table->Count; i++) {
    const ScoreEntry *e = &table->Entries[i];
    // A name without a terminator measures 13 here and fails Name_IsValid, so the strlen further
    // down stays within the array.
    const int length = (int)strnlen(e->Name, SCORE_NAME_MAX + 1);
    if (e->Score < 1 || e->Score > SCORE_LIMIT || !Name_IsValid(e->Name, length)) return -1;
    if (i > 0 && e->Score > table->Entries[i - 1].Score) return -1;
  }
  memset(out, 0, SCORE_FILE_SIZE);
  memcpy(out, kMagic, 4);
  out[4] = SCORE_FILE_VERSION;
  out[5] = (unsigned char)table->Count;
  for (int i = 0; i < table->Count; i++) {
    unsigned char *entry = out + SCORE_HEADER_SIZE + i * SCORE_ENTRY_SIZE;
    const int length = (int)strlen(table->Entries[i].Name);
    Scores_PutLe32(entry, (unsigned)table->Entries[i].Score);
    entry[4] = (unsigned char)length;
    memcpy(entry + 5, table->Entries[i].Name, (size_t)length);
  }
  // Written last, because it covers every byte before it.
  Scores_PutLe32(out + CHECK_OFFSET, Scores_Check(out, CHECK_OFFSET));
  return SCORE_FILE_SIZE;
}

int Scores_Rank(const ScoreTable *table, int score) {
  if (score <= 0) return -1;
  // Capped before comparing, since stored scores are capped too: 1000000 ties with an older 999999
  // and goes below it.
  if (score > SCORE_LIMIT) score = SCORE_LIMIT;
  int row = 0;
  while (row < table->Count && table->Entries[row].Score >= score) row++;
  return row < SCORES_MAX ? row : -1;
}

int Scores_Insert(ScoreTable *table, int score, const char *name) {
  const int length = name ? (int)strnlen(name, SCORE_NAME_MAX + 1) : 0;
  if (!name || !Name_IsValid(name, length)) return -1;
  const int row = Scores_Rank(table, score);
  if (row < 0) return -1;
  // The slot that the shift fills. In a full table it is 4, so inserting at row 1 moves entries
  // 1-3 to 2-4 and overwrites the old last one.
  const int last = table->Count < SCORES_MAX ? table->Count : SCORES_MAX - 1;
  memmove(&table->Entries[row + 1], &table->Entries[row],
          (size_t)(last - row) * sizeof(ScoreEntry));
  // The shift leaves the old entry's bytes behind; clearing them gives the new name its
  // terminator.
  memset(&table->Entries[row], 0, sizeof(ScoreEntry));
  table->Entries[row].Score = score > SCORE_LIMIT ? SCORE_LIMIT : score;
  memcpy(table->Entries[row].Name, name, (size_t)length);
  if (table->Count < SCORES_MAX) table->Count++;
  return row;
}

/* ---- typing a name ------------------------------------------------------------ */

void Name_Start(NameEdit *edit) { memset(edit, 0, sizeof(*edit)); }

/* The length of the name without its last whole character. */
static int Name_CutLast(const NameEdit *edit) {
  // Walks forward because the last byte alone is ambiguous: 0x41 may be "A" or the end of a pair.
  // For "A" followed by a pair, start goes 0, then 1, and 1 is returned; an empty name gives 0.
  const unsigned char *p = (const unsigned char *)edit->Text;
  int i = 0, start = 0;
  while (i < edit->Length) {
    start = i;
    i += Name_IsLead(p[i]) ? 2 : 1;
  }
  return start;
}

int Name_Type(NameEdit *edit, int code) {
  if (edit->Lead) {
    const int lead = edit->Lead;
    edit->Lead = 0;
    // Backspace, return and escape lie below 0x40, so they are never taken as second bytes and
    // still reach their handling below.
    if (Name_IsTrail(code)) {
      // With 11 bytes typed, a pair would need 13, so both bytes are dropped.
      if (edit->Length + 2 <= SCORE_NAME_MAX) {
        edit->Text[edit->Length++] = (char)lead;
        edit->Text[edit->Length++] = (char)code;
        edit->Text[edit->Length] = 0;
      }
      return NAME_GOING_ON;
    }
    /* The second byte never came: the lead byte goes, the code counts alone. */
  }
  if (code == 13) return edit->Length > 0 ? NAME_DONE : NAME_GOING_ON;
  if (code == 27) return NAME_CANCELLED;
  if (code == 8) {
    edit->Length = Name_CutLast(edit);
    edit->Text[edit->Length] = 0;
    return NAME_GOING_ON;
  }
  if (Name_IsLead(code)) {
    // Held outside Text, which so keeps only whole characters. It is held even when the name is
    // full, so that its second byte is dropped with it instead of being taken as a character of
    // its own.
    edit->Lead = code;
  } else if (Name_IsSingle(code) && edit->Length < SCORE_NAME_MAX) {
    edit->Text[edit->Length++] = (char)code;
  }
  edit->Text[edit->Length] = 0;
  return NAME_GOING_ON;
}
