/*
 * lzs_pack.cpp - the LZS packer and the lzs tool's commands. Unpacking uses
 * the game's own ExpandLzs.
 */
#include "lzs_pack.h"

#include <stdint.h>

#include "../common/lz_match.h"
#include "../zpk/zpk_pack.h"
#include "lzs.h"

// Turns bytes into a header and a stream of literals and three-byte references, and wraps both
// directions as file commands. PackLzs picks an escape byte, then walks the input greedily, taking
// the match LzFind reports or else one literal. The file commands hold whole files in memory and
// write only after the conversion succeeds, so rejected input leaves the output file alone.
std::vector<unsigned char> PackLzs(const unsigned char *data, size_t size) {
  size_t count[256] = {0};
  for (size_t i = 0; i < size; i++) count[data[i]]++;
  unsigned e = 0;
  // Ties keep the lowest value; empty input gives escape 0 and a bare header.
  for (unsigned b = 1; b < 256; b++)
    if (count[b] < count[e]) e = b;
  std::vector<unsigned char> out(LZS_HEADER_SIZE);
  out.reserve(size / 2 + 64);
  LzMatcher m;
  LzStart(&m, data, size, LZS_MAX_DISTANCE, LZS_MAX_COUNT, 0);
  size_t i = 0;
  while (i < size) {
    LzInsertUpTo(&m, i);
    LzMatch best = LzFind(&m, i);
    if (best.length >= LZS_MIN_COUNT) {
      /* the distance byte skips the escape value */
      unsigned d = (unsigned)best.distance;
      out.push_back((unsigned char)e);
      // With e = 10, distance 9 is stored as 9 and 10 as 11. This byte therefore never equals e,
      // which keeps a reference distinct from the doubled escape of a literal.
      out.push_back((unsigned char)(d < e ? d : d + 1));
      out.push_back((unsigned char)best.length);
      i += best.length;
      continue;
    }
    out.push_back(data[i]);
    if (data[i] == e) out.push_back((unsigned char)e);
    i++;
  }
  // The second field is the size of the whole image, header included, so it is known only now.
  uint32_t header[3] = {(uint32_t)size, (uint32_t)out.size(), e};
  for (int f = 0; f < 3; f++)
    for (int b = 0; b < 4; b++) out[f * 4 + b] = (unsigned char)(header[f] >> (8 * b));
  return out;
}

int LzsPackFile(const std::string &in, const std::string &out, std::string *error) {
  std::vector<unsigned char> data;
  if (ReadWholeFile(in, &data) != 0) {
    *error = "cannot read " + in;
    return -1;
  }
  if (data.size() > 0xFFFFFFF0u) {
    *error = "input too large for the format";
    return -1;
  }
  if (WriteWholeFile(out, PackLzs(data.data(), data.size())) != 0) {
    *error = "cannot write " + out;
    return -1;
  }
  return 0;
}

int LzsUnpackFile(const std::string &in, const std::string &out, std::string *error) {
  std::vector<unsigned char> image;
  if (ReadWholeFile(in, &image) != 0) {
    *error = "cannot read " + in;
    return -1;
  }
  LzsHeader h;
  if (ReadLzsHeader(image.data(), image.size(), &h) != 0) {
    *error = "not an LZS file: shorter than its header";
    return -1;
  }
  /* The stream can expand at most 255 bytes per 3-byte token. */
  if ((uint64_t)h.expandedSize > (uint64_t)image.size() * 86 + 1024) {
    *error = "damaged LZS file: expanded size out of proportion";
    return -1;
  }
  // Allocated after the proportion check because the size comes from the file: a 1000-byte image
  // may claim 87024 bytes at most.
  std::vector<unsigned char> data(h.expandedSize);
  if (ExpandLzs(image.data(), image.size(), data.data(), data.size()) != 0) {
    *error = "damaged LZS file";
    return -1;
  }
  if (WriteWholeFile(out, data) != 0) {
    *error = "cannot write " + out;
    return -1;
  }
  return 0;
}
