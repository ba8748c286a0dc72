/*
 * test_dodge_scores.cpp - Dodge's high-score file read and written, scores
 * put into their rows, and names typed byte by byte: damaged files of every
 * kind read as an empty table with a reason, and a name never holds half a
 * double-byte character.
 */
#include <doctest/doctest.h>

#include <string.h>

#include <string>
#include <vector>

#include "dodge_scores.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// The rows are copied in as given, with no check of order, score or name, so the cases can also
// build tables that the code under test has to refuse. The caller keeps the rows and the names
// within their fields.
ScoreTable MakeTable(std::vector<std::pair<int, std::string>> rows) {
  ScoreTable t;
  // Zeroing sets Count to 0 for the loop and supplies what memcpy leaves out: the 0 byte after
  // each name, and the empty rows behind the last one.
  memset(&t, 0, sizeof(t));
  for (const auto &row : rows) {
    t.Entries[t.Count].Score = row.first;
    memcpy(t.Entries[t.Count].Name, row.second.data(), row.second.size());
    t.Count++;
  }
  return t;
}

/* Three rows: ASCII, a double-byte name (Shift-JIS あい), half-width kana. */
const std::string kAi = "\x82\xA0\x82\xA2";
// The two rows of 900 show that a tie is valid in a file. The damage cases count on these rows:
// "ZEMLO" is 5 bytes long, the other two names 4 bytes each, and row 3 is the first unused one.
ScoreTable Sample(void) { return MakeTable({{900, "ZEMLO"}, {900, kAi}, {12, "\xB1\xB2 Q"}}); }

// REQUIRE ends the test case when the full size is not returned, so callers can index every byte
// up to SCORE_FILE_SIZE.
Bytes Serialised(const ScoreTable &t) {
  Bytes b(SCORE_FILE_SIZE);
  REQUIRE(Scores_Serialise(&t, b.data(), (int)b.size()) == SCORE_FILE_SIZE);
  return b;
}

/* The check value written from the format's description (FNV-1a, 32 bits,
 * over everything before it), for files changed on purpose. */
void Resign(Bytes &b) {
  unsigned h = 2166136261u;
  // The byte is mixed in before the multiplication, which is what makes this FNV-1a and not FNV-1.
  // The unsigned product wraps at 32 bits, as the sum needs.
  for (int i = 0; i < SCORE_FILE_SIZE - 4; i++) h = (h ^ b[i]) * 16777619u;
  // The sum fills the last four bytes, lowest byte first, and is itself left out of the loop
  // above.
  for (int i = 0; i < 4; i++) b[SCORE_FILE_SIZE - 4 + i] = (unsigned char)(h >> (8 * i));
}

int EntryAt(int row) { return SCORE_HEADER_SIZE + row * SCORE_ENTRY_SIZE; }

void CheckSame(const ScoreTable &a, const ScoreTable &b) {
  // A different count has to stop the case here, or the loop would compare rows that one of the
  // tables does not have.
  REQUIRE(a.Count == b.Count);
  for (int i = 0; i < a.Count; i++) {
    CHECK(a.Entries[i].Score == b.Entries[i].Score);
    CHECK(std::string(a.Entries[i].Name) == b.Entries[i].Name);
  }
}

}  // namespace

TEST_CASE("a table is written in the documented layout and read back the same") {
  const ScoreTable t = Sample();
  const Bytes b = Serialised(t);
  CHECK(memcmp(b.data(), "ZDHS", 4) == 0);
  CHECK(b[4] == SCORE_FILE_VERSION);
  CHECK(b[5] == 3);
  // A row is a four-byte score, low byte first, then the name's length, then the name. 900 is
  // 0x0384, so the bytes are 0x84, 0x03, 0, 0; the length 4 follows at offset 4 and the name at
  // offset 5.
  const int second = EntryAt(1);
  CHECK(b[second] == (900 & 0xFF));
  CHECK(b[second + 1] == (900 >> 8));
  CHECK(b[second + 2] == 0);
  CHECK(b[second + 4] == 4);
  CHECK(memcmp(&b[second + 5], kAi.data(), 4) == 0);
  for (int i = EntryAt(3); i < SCORE_FILE_SIZE - 4; i++) CHECK(b[i] == 0);

  ScoreTable back;
  const char *reason = "unset";
  REQUIRE(Scores_Parse(b.data(), (int)b.size(), &back, &reason) == 0);
  CHECK(std::string(reason).empty());
  CheckSame(back, t);
  // Writing the parsed table again has to give identical bytes, so nothing in the file is lost or
  // altered by reading it.
  CHECK(Serialised(back) == b);

  const ScoreTable none = MakeTable({});
  const Bytes empty = Serialised(none);
  // The target holds three old rows before the parse, so a count of 0 afterwards shows that an
  // empty file replaces them.
  back = Sample();
  REQUIRE(Scores_Parse(empty.data(), (int)empty.size(), &back, nullptr) == 0);
  CHECK(back.Count == 0);
}

TEST_CASE("every single changed byte of a file is noticed") {
  const Bytes good = Serialised(Sample());
  // The four check bytes are included. A change further forward cannot cancel out: each FNV step
  // maps different states to different states, so one changed byte still leaves a different sum at
  // the end.
  for (int i = 0; i < SCORE_FILE_SIZE; i++)
    for (int flip : {0x01, 0x80}) {
      Bytes b = good;
      b[i] ^= (unsigned char)flip;
      // Filled first, so the count of 0 below comes from the failed parse and not from a table
      // that was empty anyway.
      ScoreTable t = Sample();
      CAPTURE(i);
      CHECK(Scores_Parse(b.data(), (int)b.size(), &t, nullptr) == -1);
      CHECK(t.Count == 0);
    }
}

TEST_CASE("damaged, short, long and foreign files read as an empty table with a reason") {
  const Bytes good = Serialised(Sample());
  auto cut = [&](int n) { return Bytes(good.begin(), good.begin() + n); };
  // With resign set, the check value is made to fit the changed bytes, so the parse gets as far as
  // the rule the case is about. Without it, the wrong check value is the damage itself.
  auto changed = [&](int at, std::vector<unsigned char> bytes, bool resign) {
    Bytes b = good;
    for (size_t i = 0; i < bytes.size(); i++) b[at + i] = bytes[i];
    if (resign) Resign(b);
    return b;
  };
  Bytes longer = good;
  longer.push_back(0);
  const int e0 = EntryAt(0), e1 = EntryAt(1), e2 = EntryAt(2), e3 = EntryAt(3);
  // The version counts before the length: six bytes with version 2 give "unknown version", not
  // "file too short". Scores are low byte first, so 0x40 0x42 0x0F is 1000000, over the limit, and
  // 0xFF 0xFF is 65535, higher than the 900 above it. Length 3 cuts the second name after 0x82, a
  // lead byte without its partner.
  struct Case {
    const char *what;
    Bytes file;
    const char *reason;
  } cases[] = {
      {"empty", {}, "file too short"},
      {"cut inside the magic", cut(3), "file too short"},
      {"the header alone", cut(SCORE_HEADER_SIZE), "file too short"},
      {"cut before the check", cut(SCORE_FILE_SIZE - 1), "file too short"},
      {"a byte too many", longer, "file too long"},
      {"another magic", changed(0, {'Z', 'D', 'H', 'X'}, true), "not a score file"},
      {"a later version", changed(4, {2}, true), "unknown version"},
      {"a short file of a later version", Bytes{'Z', 'D', 'H', 'S', 2, 0}, "unknown version"},
      {"check value off", changed(SCORE_FILE_SIZE - 1, {(unsigned char)~good.back()}, false),
       "check value does not match"},
      {"count above the table", changed(5, {SCORES_MAX + 1}, true), "too many entries"},
      {"count below the rows written", changed(5, {2}, true), "data after the last entry"},
      {"score 0", changed(e2, {0, 0, 0, 0}, true), "score out of range"},
      {"score above the limit", changed(e0, {0x40, 0x42, 0x0F, 0}, true), "score out of range"},
      {"scores out of order", changed(e2, {0xFF, 0xFF, 0, 0}, true), "scores out of order"},
      {"name of length 0", changed(e0 + 4, {0}, true), "bad name"},
      {"name longer than the field", changed(e0 + 4, {SCORE_NAME_MAX + 1}, true), "bad name"},
      {"name ends in half a character", changed(e1 + 4, {3}, true), "bad name"},
      {"a control code in a name", changed(e0 + 5, {'\n'}, true), "bad name"},
      {"a lead byte before a byte that cannot end it", changed(e1 + 6, {0x20}, true), "bad name"},
      {"bytes after a name", changed(e0 + 5 + 5, {'X'}, true), "bytes after a name"},
      {"an unused row not zero", changed(e3 + 2, {1}, true), "data after the last entry"},
  };
  for (const Case &c : cases) {
    CAPTURE(c.what);
    ScoreTable t = Sample();
    // Starts as null so that the REQUIRE below proves the parse set it; building a std::string
    // from null would be undefined.
    const char *reason = nullptr;
    CHECK(Scores_Parse(c.file.data(), (int)c.file.size(), &t, &reason) == -1);
    CHECK(t.Count == 0);
    CHECK(t.Entries[0].Score == 0);
    REQUIRE(reason != nullptr);
    CHECK(std::string(reason) == c.reason);
  }
  ScoreTable t = Sample();
  CHECK(Scores_Parse(nullptr, SCORE_FILE_SIZE, &t, nullptr) == -1);
  CHECK(t.Count == 0);
}

TEST_CASE("a table that could not be read back is not written") {
  // The 0xEE filling shows any byte written before a refusal: every refused table in the loop must
  // leave the whole buffer as it was.
  Bytes out(SCORE_FILE_SIZE, 0xEE);
  struct Case {
    const char *what;
    ScoreTable table;
    int capacity;
  } cases[] = {
      {"too little room", Sample(), SCORE_FILE_SIZE - 1},
      {"rows out of order", MakeTable({{5, "A"}, {6, "B"}}), SCORE_FILE_SIZE},
      {"a score of 0", MakeTable({{0, "A"}}), SCORE_FILE_SIZE},
      {"an empty name", MakeTable({{5, ""}}), SCORE_FILE_SIZE},
      {"half a character", MakeTable({{5, "AB\x82"}}), SCORE_FILE_SIZE},
  };
  for (const Case &c : cases) {
    CAPTURE(c.what);
    CHECK(Scores_Serialise(&c.table, out.data(), c.capacity) == -1);
    CHECK(out == Bytes(SCORE_FILE_SIZE, 0xEE));
  }
  ScoreTable tooMany = Sample();
  // Only the count is wrong here. The buffer is large enough, so the refusal has to come from the
  // table.
  tooMany.Count = SCORES_MAX + 1;
  CHECK(Scores_Serialise(&tooMany, out.data(), (int)out.size()) == -1);
}

TEST_CASE("a score goes into its row: better first, ties below the older rows") {
  // Five rows fill the table: a score of 60 pushes out E, and 10 ties with E and is not taken. The
  // row is the number of scores that are at least as high, so 50 goes to row 1 and 11 to row 4.
  const ScoreTable full = MakeTable({{50, "A"}, {40, "B"}, {30, "C"}, {20, "D"}, {10, "E"}});
  struct Case {
    const char *what;
    ScoreTable table;
    int score;
    int row;                /* -1: not taken */
    const char *namesAfter; /* the rows' first letters */
  } cases[] = {
      {"first into an empty table", MakeTable({}), 3, 0, "N"},
      {"0 never", MakeTable({}), 0, -1, ""},
      {"below 0 never", MakeTable({}), -4, -1, ""},
      {"best of all", full, 60, 0, "NABCD"},
      {"a tie with the best goes below it", full, 50, 1, "ANBCD"},
      {"just above the last", full, 11, 4, "ABCDN"},
      {"a tie with the last of a full table", full, 10, -1, "ABCDE"},
      {"below the last of a full table", full, 9, -1, "ABCDE"},
      {"a tie at the end of a short table", MakeTable({{7, "A"}, {7, "B"}}), 7, 2, "ABN"},
  };
  for (const Case &c : cases) {
    CAPTURE(c.what);
    // Scores_Rank foretells the row without changing the table, and Scores_Insert must then agree
    // with it, also on -1.
    CHECK(Scores_Rank(&c.table, c.score) == c.row);
    ScoreTable t = c.table;
    CHECK(Scores_Insert(&t, c.score, "N") == c.row);
    std::string names;
    for (int i = 0; i < t.Count; i++) names += t.Entries[i].Name[0];
    CHECK(names == c.namesAfter);
    if (c.row >= 0) CHECK(t.Entries[c.row].Score == c.score);
  }

  ScoreTable t = MakeTable({});
  // A score over the limit is lowered to it and kept, not refused.
  CHECK(Scores_Insert(&t, SCORE_LIMIT + 5, "BIG") == 0);
  CHECK(t.Entries[0].Score == SCORE_LIMIT);
  // Empty, 13 bytes where 12 fit, ending in a lead byte, and holding a control code. A score of 7
  // would find room in this table, so each -1 is due to the name.
  for (const char *bad : {"", "THIRTEEN BYTE", "HALF\x82", "TAB\tX"}) {
    CAPTURE(bad);
    CHECK(Scores_Insert(&t, 7, bad) == -1);
    CHECK(t.Count == 1);
  }
  CHECK(Scores_Insert(&t, 7, nullptr) == -1);
}

TEST_CASE("a typed name keeps whole characters only") {
  // Twelve bytes fill a name, so a12 has no room left and a11 has room for one single byte but not
  // for a pair.
  const std::string a11(11, 'A'), a12(12, 'A');
  struct Case {
    const char *what;
    std::string before; /* typed first, each byte taken */
    // Keys arrive as codes. In 0x82 0x82 0x88 0x9F the first two bytes are one character, so the
    // backspace must take 0x88 0x9F together and leave 0x82 0x82. A lead byte waits outside the
    // text until its second byte comes, which is why "A" followed by 0x82 still reads "A".
    std::vector<int> typed;
    std::string name;
    int lastResult;
  } cases[] = {
      {"letters", "", {'Z', 'E', 'M'}, "ZEM", NAME_GOING_ON},
      {"backspace removes a letter", "", {'A', 'B', 'C', 8}, "AB", NAME_GOING_ON},
      {"backspace on nothing", "", {8, 8}, "", NAME_GOING_ON},
      {"a double-byte character", "", {'A', 0x82, 0xA0}, "A\x82\xA0", NAME_GOING_ON},
      {"backspace removes both of its bytes", "", {'A', 0x82, 0xA0, 8}, "A", NAME_GOING_ON},
      {"a second byte that looks like a lead byte",
       "",
       {0x82, 0x82, 0x88, 0x9F, 8},
       "\x82\x82",
       NAME_GOING_ON},
      {"half-width kana are single bytes", "", {0xB1, 0xDF, 8}, "\xB1", NAME_GOING_ON},
      {"full: one more letter is refused", a12, {'B'}, a12, NAME_GOING_ON},
      {"one byte left: a double-byte character is refused whole",
       a11,
       {0x82, 0xA0},
       a11,
       NAME_GOING_ON},
      {"one byte left: a letter after the refused pair fits",
       a11,
       {0x82, 0xA0, 'B'},
       a11 + "B",
       NAME_GOING_ON},
      {"a lead byte before a control code goes", "", {'A', 0x82, 9, 'B'}, "AB", NAME_GOING_ON},
      {"a lead byte before a backspace goes, the backspace counts",
       "",
       {'A', 'B', 0x82, 8},
       "A",
       NAME_GOING_ON},
      {"a lead byte at the end never shows", "", {'A', 0x82}, "A", NAME_GOING_ON},
      {"what is not printable is ignored",
       "",
       {0x7F, 0x80, 0xA0, 0xFD, 0xFF, 16, 28, 29, 30, 31, 9, 1, 'X'},
       "X",
       NAME_GOING_ON},
      {"return ends a name", "", {'A', 13}, "A", NAME_DONE},
      {"return on an empty name waits", "", {13}, "", NAME_GOING_ON},
      {"a lead byte before return goes, the name ends", "", {'A', 0x82, 13}, "A", NAME_DONE},
      {"escape cancels", "", {'A', 27}, "A", NAME_CANCELLED},
      {"a character after backspaces ends the name cleanly",
       "",
       {'A', 0x82, 0xA0, 8, 8, 0x82, 0xA2},
       "\x82\xA2",
       NAME_GOING_ON},
  };
  for (const Case &c : cases) {
    CAPTURE(c.what);
    NameEdit edit;
    Name_Start(&edit);
    // The cast matters where char is signed: 0x82 would otherwise arrive as a negative number.
    for (char ch : c.before) REQUIRE(Name_Type(&edit, (unsigned char)ch) == NAME_GOING_ON);
    int result = -1;
    for (int code : c.typed) result = Name_Type(&edit, code);
    CHECK(result == c.lastResult);
    CHECK(std::string(edit.Text) == c.name);
    CHECK(edit.Length == (int)c.name.size());
    // An empty text is skipped because it is no finished name; return on it just waits.
    if (edit.Length > 0) CHECK(Name_IsValid(edit.Text, edit.Length));
  }
}
