/*
 * bench_lzs.cpp - expanding a music-sized LZS image against zlib's inflate
 * producing the same bytes. The LZS stream is made here directly as tokens
 * (literals, escapes, short and long back-references) over a sampled tone,
 * the kind of data the game's music files hold.
 */
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <vector>

#include "bench_common.h"
#include "lzs.h"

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

  std::vector<unsigned char> out(expected.size());
  double ours =
      BestSeconds(7, [&] { ExpandLzs(image.data(), image.size(), out.data(), out.size()); });
  if (out != expected) {
    fprintf(stderr, "bench_lzs: expansion differs from the expected bytes\n");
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
  PrintComparison("lzs_expand_8MiB", ours, "zlib-inflate", zlib);
  return 0;
}
