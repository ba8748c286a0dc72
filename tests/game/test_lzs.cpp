/*
 * Runs ExpandLzs over images built by hand, each a 12-byte header and a token stream. The helpers
 * write those bytes, and the case tables pair images with the output or the refusal they should
 * give. In a stream the escape byte E opens a token: E twice stands for the literal E, otherwise a
 * distance and a count follow. Output blocks are sized to the case, so writing past the expanded
 * size leaves the block.
 */
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "lzs.h"

namespace {

typedef std::vector<unsigned char> Bytes;

void PutU32(Bytes &b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back((unsigned char)(v >> (8 * i)));
}

/* A file image: header (file size from the stream unless given) + stream. */
Bytes Image(uint32_t expanded, uint32_t escape, const Bytes &stream, long fileSize = -1) {
  // fileSize -1 stands for the true length, 12 + stream.size(); 0 or more is written as given, so
  // a header can disagree with its data.
  Bytes b;
  PutU32(b, expanded);
  PutU32(b, fileSize < 0 ? (uint32_t)(12 + stream.size()) : (uint32_t)fileSize);
  PutU32(b, escape);
  b.insert(b.end(), stream.begin(), stream.end());
  return b;
}

/* Literal bytes 0..n-1 written as tokens with E = 0x40 (0x40 doubled). */
Bytes Literals(int n) {
  Bytes s;
  for (int i = 0; i < n; i++) {
    s.push_back((unsigned char)i);
    // Matters once n exceeds 64: a single 0x40 would open a reference instead of standing for
    // itself.
    if (i == 0x40) s.push_back(0x40);
  }
  return s;
}

Bytes Concat(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Sequence(int from, int n) {
  Bytes b;
  for (int i = 0; i < n; i++) b.push_back((unsigned char)(from + i));
  return b;
}

}  // namespace

TEST_CASE("tokens expand as the format says") {
  // With E = 0x40, stored 0x41 means distance 64, so copying starts at byte 0. Stored 0x10 is
  // below E and stays 16, so copying starts at 64 - 16 = 48.
  struct Case {
    const char *what;
    Bytes image;
    Bytes expected;
  } cases[] = {
      {"doubled escape is one literal", Image(1, 0x40, {0x40, 0x40}), {0x40}},
      {"no escape: copied literally", Image(3, 0x40, {1, 2, 3}), {1, 2, 3}},
      {"distance above E is stored one higher",
       Image(69, 0x40, Concat(Literals(64), {0x40, 0x41, 5})),
       Concat(Sequence(0, 64), Sequence(0, 5))},
      {"distance below E", Image(67, 0x40, Concat(Literals(64), {0x40, 0x10, 3})),
       Concat(Sequence(0, 64), Sequence(48, 3))},
      {"count above distance repeats the pattern",
       Image(8, 0x40, {'a', 'b', 0x40, 2, 6}),
       {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'}},
      {"run of one byte", Image(5, 0x40, {'z', 0x40, 1, 4}), {'z', 'z', 'z', 'z', 'z'}},
      {"zero count copies nothing", Image(1, 0x40, {'z', 0x40, 1, 0}), {'z'}},
      {"escape 0 and 255", Image(3, 0, {0, 0, 7, 0, 2, 1}), {0, 7, 7}},
      {"escape 255", Image(3, 255, {255, 255, 9, 255, 1, 1}), {255, 9, 9}},
  };
  for (const Case &c : cases) {
    CAPTURE(c.what);
    // No expected output holds 0xEE, so a byte left unwritten fails the comparison.
    Bytes out(c.expected.size(), 0xEE);
    CHECK(ExpandLzs(c.image.data(), c.image.size(), out.data(), out.size()) == 0);
    CHECK(out == c.expected);
  }
}

TEST_CASE("a header without a stream leaves the output untouched") {
  // None of these sizes leaves a byte after the header; the result is 0, not an error.
  for (uint32_t fileSize : {0u, 5u, 12u}) {
    Bytes image = Image(4, 0x40, {1, 2, 3}, fileSize);
    Bytes out(4, 0xAA);
    CHECK(ExpandLzs(image.data(), image.size(), out.data(), out.size()) == 0);
    CHECK(out == Bytes(4, 0xAA));
  }
}

TEST_CASE("damaged streams are refused without touching memory outside the blocks") {
  // Stored 0x50 means distance 0x4F = 79, with only 10 bytes written so far.
  struct Case {
    const char *what;
    Bytes image;
    size_t outputSize;
  } cases[] = {
      {"escape as the last byte", Image(4, 0x40, {1, 0x40}), 4},
      {"reference cut after its distance", Image(4, 0x40, {1, 0x40, 1}), 4},
      {"literal past the expanded size", Image(2, 0x40, {1, 2, 3}), 2},
      {"doubled escape past the expanded size", Image(1, 0x40, {1, 0x40, 0x40}), 1},
      {"reference past the expanded size", Image(4, 0x40, {1, 0x40, 1, 4}), 4},
      {"distance before the start", Image(8, 0x40, {1, 2, 0x40, 3, 1}), 8},
      {"distance before the start, above E", Image(80, 0x40, Concat(Literals(10), {0x40, 0x50, 1})),
       80},
      {"distance zero", Image(4, 0x40, {1, 0x40, 0, 2}), 4},
      {"header promises more than the file holds", Image(4, 0x40, {1, 2}, 40), 4},
      {"escape above a byte", Image(4, 0x140, {1, 2}), 4},
      {"image shorter than its header", Bytes{1, 0, 0, 0, 14}, 1},
  };
  for (const Case &c : cases) {
    CAPTURE(c.what);
    /* Exact-size heap blocks, so the sanitizer sees any stray access. */
    std::vector<unsigned char> image(c.image);
    std::vector<unsigned char> out(c.outputSize);
    CHECK(ExpandLzs(image.data(), image.size(), out.data(), out.size()) == -1);
  }
}
