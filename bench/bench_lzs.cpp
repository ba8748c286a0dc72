/*
 * bench_lzs.cpp - expanding LZS images against zlib's inflate producing the
 * same bytes: a music-sized stream made here directly as tokens (literals,
 * escapes, short and long back-references) over a sampled tone, the kind of
 * data the game's music files hold; and text (sentences of a made-up
 * vocabulary) packed by the lzs tool's packer.
 */
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "bench_common.h"
#include "lzs.h"
#include "lzs/lzs_pack.h"

/* Expands image into expected's size, checks the bytes and prints the
 * comparison with zlib (level 6) on the same bytes. */
static int Compare(const char *name, const std::vector<unsigned char> &image,
                   const std::vector<unsigned char> &expected) {
  std::vector<unsigned char> out(expected.size());
  double ours =
      BestSeconds(7, [&] { ExpandLzs(image.data(), image.size(), out.data(), out.size()); });
  if (out != expected) {
    fprintf(stderr, "bench_lzs: %s: expansion differs from the expected bytes\n", name);
    return 1;
  }
  uLongf packedSize = compressBound((uLong)expected.size());
  std::vector<unsigned char> packed(packedSize);
  compress2(packed.data(), &packedSize, expected.data(), (uLong)expected.size(), 6);
  std::vector<unsigned char> inflated(expected.size());
  double zlib = BestSeconds(7, [&] {
    uLongf n = (uLongf)inflated.size();
    uncompress(inflated.data(), &n, packed.data(), packedSize);
  });
  PrintComparison(name, ours, "zlib-inflate", zlib);
  return 0;
}

/* Text: sentences of words built from syllables, with punctuation and line
 * breaks, about 4 MiB. */
static std::vector<unsigned char> MakeText(void) {
  static const char *syllables[] = {"ka", "to", "ri",  "men", "sa", "lo", "the", "an", "in",
                                    "or", "ed", "ing", "pe",  "da", "mu", "ne",  "sh", "st"};
  std::vector<std::string> words;
  uint32_t x = 2024;
  auto next = [&x](uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 16) % n;
  };
  for (int i = 0; i < 600; i++) {
    std::string w;
    for (uint32_t k = 1 + next(3); k > 0; k--) w += syllables[next(18)];
    words.push_back(w);
  }
  std::vector<unsigned char> text;
  while (text.size() < (4u << 20)) {
    uint32_t n = 4 + next(12);
    for (uint32_t i = 0; i < n; i++) {
      /* common words far more often than rare ones */
      const std::string &w = words[next(1 + next(600))];
      if (i == 0) {
        text.push_back((unsigned char)(w[0] - 32));
        text.insert(text.end(), w.begin() + 1, w.end());
      } else {
        text.insert(text.end(), w.begin(), w.end());
      }
      text.push_back(i + 1 == n ? (next(4) ? '.' : '?') : next(9) ? ' ' : ',');
      if (i + 1 != n && text.back() == ',') text.push_back(' ');
    }
    text.push_back(next(5) ? ' ' : '\n');
  }
  return text;
}

int main() {
  const unsigned char E = 0x5A;
  std::vector<unsigned char> stream, expected;
  srand(7);
  while (expected.size() < (8u << 20)) {
    if (expected.size() > 300 && rand() % 3 == 0) {
      int distance = 1 + rand() % 250, n = 4 + rand() % 200;
      if (distance == E) distance++;
      stream.push_back(E);
      stream.push_back((unsigned char)(distance > E ? distance + 1 : distance));
      stream.push_back((unsigned char)n);
      for (int i = 0; i < n; i++) expected.push_back(expected[expected.size() - distance]);
    } else {
      for (int i = 0; i < 32; i++) {
        unsigned char b = (unsigned char)(128 + 100 * sin((double)expected.size() * 0.05));
        stream.push_back(b);
        if (b == E) stream.push_back(E);
        expected.push_back(b);
      }
    }
  }
  std::vector<unsigned char> image(12);
  uint32_t header[3] = {(uint32_t)expected.size(), (uint32_t)(12 + stream.size()), E};
  memcpy(image.data(), header, 12);
  image.insert(image.end(), stream.begin(), stream.end());

  int status = Compare("lzs_expand_8MiB", image, expected);
  std::vector<unsigned char> text = MakeText();
  std::vector<unsigned char> textImage = PackLzs(text.data(), text.size());
  status |= Compare("lzs_expand_text_4MiB", textImage, text);
  return status;
}
