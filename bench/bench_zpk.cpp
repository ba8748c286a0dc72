/*
 * bench_zpk.cpp - decompressing ZPK blocks and LZS files made by our packers
 * against zlib's inflate producing the same bytes from the same data.
 *
 * Two data sets: "music", what archives and music files hold in this game
 * (16-bit stereo PCM built from a few bars of synthesized tones in a random
 * order with a little noise, plus bitmap-like rows), whose repeats lie far
 * apart, beyond zlib's 32 KiB window; and "text", words drawn from a small
 * vocabulary, whose repeats are all near, where zlib is at its best.
 */
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <vector>

#include "bench_common.h"
#include "file/zpk_format.h"
#include "lzs.h"
#include "lzs/lzs_pack.h"
#include "zpk/zpk_pack.h"

static std::vector<unsigned char> MakeData(size_t size) {
  enum { BAR_SAMPLES = 22050, BARS = 8 };
  std::vector<std::vector<int16_t>> bars(BARS);
  for (int b = 0; b < BARS; b++) {
    double f = 220.0 * pow(2.0, b / 12.0);
    for (int i = 0; i < BAR_SAMPLES; i++) {
      double env = 1.0 - (double)i / BAR_SAMPLES;
      bars[b].push_back((int16_t)(8000 * env * sin(i * f * 2 * M_PI / 44100)));
    }
  }
  std::vector<unsigned char> out;
  srand(3);
  while (out.size() < size * 3 / 4) {
    const std::vector<int16_t> &bar = bars[(size_t)rand() % BARS];
    for (int16_t s : bar) {
      int16_t v = s;
      if (rand() % 16 == 0) v = (int16_t)(v ^ 1);
      for (int ch = 0; ch < 2; ch++) {
        out.push_back((unsigned char)v);
        out.push_back((unsigned char)(v >> 8));
      }
    }
  }
  while (out.size() < size) { /* bitmap-like rows: gradients with sprites */
    size_t row = out.size() / 512;
    for (int x = 0; x < 512; x++)
      out.push_back((unsigned char)((x / 8 + row) % 64 + (x % 97 < 20 ? 128 : 0)));
  }
  out.resize(size);
  return out;
}

static std::vector<unsigned char> MakeText(size_t size) {
  static const char *const kWords[] = {
      "the",     "engine", "loads",   "an",       "image",  "from",  "archive", "file",
      "and",     "draws",  "it",      "on",       "screen", "while", "music",   "plays",
      "board",   "cell",   "player",  "computer", "wins",   "loses", "draw",    "title",
      "start",   "end",    "button",  "sound",    "font",   "glyph", "cache",   "texture",
      "surface", "window", "message", "input",    "mouse",  "key",   "joypad",  "timer"};
  const size_t kCount = sizeof(kWords) / sizeof(kWords[0]);
  std::vector<unsigned char> out;
  srand(5);
  while (out.size() < size) {
    const char *w = kWords[(size_t)rand() % kCount];
    out.insert(out.end(), w, w + strlen(w));
    out.push_back(rand() % 12 == 0 ? '\n' : ' ');
  }
  out.resize(size);
  return out;
}

static int Compare(const char *name, const std::vector<unsigned char> &data) {
  std::vector<unsigned char> out(data.size());

  uLongf zSize = compressBound((uLong)data.size());
  std::vector<unsigned char> z(zSize);
  compress2(z.data(), &zSize, data.data(), (uLong)data.size(), 6);
  double zlib = BestSeconds(7, [&] {
    uLongf n = (uLongf)out.size();
    uncompress(out.data(), &n, z.data(), zSize);
  });
  if (out != data) return fprintf(stderr, "bench_zpk: zlib gave other bytes (%s)\n", name), 1;

  std::vector<unsigned char> block = CompressArchiveBlock(data.data(), data.size());
  memset(out.data(), 0, out.size());
  double zpk = BestSeconds(7, [&] {
    DecompressArchiveBlock(block.data(), (uint32_t)block.size(), out.data(), (uint32_t)out.size());
  });
  if (out != data) return fprintf(stderr, "bench_zpk: ZPK block gave other bytes\n"), 1;

  std::vector<unsigned char> lzs = PackLzs(data.data(), data.size());
  memset(out.data(), 0, out.size());
  double lz = BestSeconds(7, [&] { ExpandLzs(lzs.data(), lzs.size(), out.data(), out.size()); });
  if (out != data) return fprintf(stderr, "bench_zpk: LZS gave other bytes\n"), 1;

  printf("%s sizes: data %zu, zlib-6 %lu, zpk %zu, lzs %zu\n", name, data.size(),
         (unsigned long)zSize, block.size(), lzs.size());
  char line[64];
  snprintf(line, sizeof(line), "zpk_decompress_%s_8MiB", name);
  PrintComparison(line, zpk, "zlib-inflate", zlib);
  snprintf(line, sizeof(line), "lzs_unpack_%s_8MiB", name);
  PrintComparison(line, lz, "zlib-inflate", zlib);
  return 0;
}

int main() {
  if (Compare("music", MakeData(8u << 20)) != 0) return 1;
  return Compare("text", MakeText(8u << 20));
}
