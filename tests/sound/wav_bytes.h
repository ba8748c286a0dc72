/*
 * wav_bytes.h - RIFF WAVE files built byte by byte, for the sound tests'
 * crafted inputs.
 */
#ifndef ZEMLO_TESTS_WAV_BYTES_H
#define ZEMLO_TESTS_WAV_BYTES_H

#include <stdint.h>

#include <string>

inline std::string U32(uint32_t v) {
  const char b[4] = {(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)};
  return std::string(b, 4);
}
inline std::string U16(uint16_t v) {
  const char b[2] = {(char)v, (char)(v >> 8)};
  return std::string(b, 2);
}

/* A chunk: id, size, body, and the pad byte of an odd body. */
inline std::string Chunk(const char *id, const std::string &body) {
  std::string c = std::string(id, 4) + U32((uint32_t)body.size()) + body;
  if (body.size() & 1) c += '\0';
  return c;
}

/* A 16-byte format body with every figure given. */
inline std::string FmtFields(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t byteRate,
                             uint16_t align, uint16_t bits) {
  return U16(tag) + U16(channels) + U32(rate) + U32(byteRate) + U16(align) + U16(bits);
}

/* A 16-byte format body whose figures agree. */
inline std::string FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  uint16_t align = (uint16_t)(channels * bits / 8);
  return FmtFields(tag, channels, rate, rate * align, align, bits);
}

inline std::string Riff(const std::string &chunks) {
  return "RIFF" + U32((uint32_t)chunks.size() + 4) + "WAVE" + chunks;
}

#endif
