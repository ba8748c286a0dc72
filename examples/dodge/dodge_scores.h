/*
 * dodge_scores.h - Dodge's high-score table and the name typed into it:
 * plain records and functions that touch no window, no file and no engine,
 * so they are tested on their own.
 *
 * The table keeps the SCORES_MAX best scores, best first, each with the
 * name its player typed (Shift-JIS, up to SCORE_NAME_MAX bytes, never half
 * a double-byte character). On disk it is SCORE_FILE_SIZE bytes, all
 * numbers little-endian:
 *
 *   0  "ZDHS"                    magic
 *   4  version                   1 byte, SCORE_FILE_VERSION
 *   5  count                     1 byte, 0-SCORES_MAX
 *   6  SCORES_MAX entries of 17 bytes:
 *        score                   4 bytes, 0-SCORE_LIMIT
 *        name length             1 byte, 1-SCORE_NAME_MAX
 *        name                    SCORE_NAME_MAX bytes, zeros after the name
 *      (entries past count are all zero)
 *  91  check                     4 bytes, FNV-1a of bytes 0-90
 *
 * A file that is short, long, of another version, fails its check or holds
 * anything the game could not have written reads as an empty table and a
 * reason; the reason is for the game's log line, never for a crash.
 */
#ifndef DODGE_SCORES_H
#define DODGE_SCORES_H

enum {
  SCORES_MAX = 5,
  SCORE_NAME_MAX = 12,
  SCORE_LIMIT = 999999,
  SCORE_FILE_VERSION = 1,
  SCORE_ENTRY_SIZE = 4 + 1 + SCORE_NAME_MAX,
  SCORE_HEADER_SIZE = 6,
  SCORE_FILE_SIZE = SCORE_HEADER_SIZE + SCORES_MAX * SCORE_ENTRY_SIZE + 4
};

struct ScoreEntry {
  int Score;
  char Name[SCORE_NAME_MAX + 1]; /* zero-terminated */
};

struct ScoreTable {
  int Count;
  ScoreEntry Entries[SCORES_MAX]; /* best first; equal scores oldest first */
};

/* Reads a score file's bytes into *table. 0, or -1 with *table empty and
 * *reason (when reason is not null) a short English text saying what was
 * wrong. */
int Scores_Parse(const unsigned char *bytes, int size, ScoreTable *table, const char **reason);
/* Writes the table as SCORE_FILE_SIZE bytes into out; -1 (nothing written)
 * when capacity is smaller or the table holds what Scores_Parse refuses. */
int Scores_Serialise(const ScoreTable *table, unsigned char *out, int capacity);
/* The row (0 = best) a score would take, or -1 when it does not get into
 * the table (0 and below never do; a tie goes below the older entries). */
int Scores_Rank(const ScoreTable *table, int score);
/* Puts the score with its name (a valid name, see Name_IsValid) into its
 * row, dropping the last entry when the table is full; the row, or -1 (the
 * table stays as it was). Scores above SCORE_LIMIT are kept as
 * SCORE_LIMIT. */
int Scores_Insert(ScoreTable *table, int score, const char *name);

/* 1 for a name of 1 to SCORE_NAME_MAX bytes of printable single-byte
 * characters (ASCII 0x20-0x7E, half-width kana 0xA1-0xDF) and whole
 * double-byte characters, else 0. */
int Name_IsValid(const char *name, int length);

/* ---- typing a name, one GetTypedChar byte at a time ---------------------- */
struct NameEdit {
  char Text[SCORE_NAME_MAX + 1]; /* zero-terminated, always whole characters */
  int Length;
  int Lead; /* a lead byte waiting for its second byte, or 0 */
};
enum { NAME_GOING_ON = 0, NAME_DONE = 1, NAME_CANCELLED = 2 };

/* Empties the name. */
void Name_Start(NameEdit *edit);
/* Takes one typed byte (1-255): a printable character is appended when it
 * fits whole; a lead byte waits for its second byte, and the pair is
 * appended only when both fit (else both are dropped; a lead byte followed
 * by a byte that cannot end a character is dropped, and that byte is taken
 * on its own); backspace 8 removes the last whole character; return 13
 * ends a name of at least one byte (NAME_DONE), escape 27 gives
 * NAME_CANCELLED; everything else is ignored. NAME_GOING_ON otherwise. */
int Name_Type(NameEdit *edit, int code);

#endif
