/*
 * lzs_pack.h - packing the game's LZS music files (the lzs tool).
 *
 * The escape byte is the least frequent byte value of the input; matches
 * are found with hash chains and never overlap the bytes they produce, so
 * any expander, also one that copies a reference as one block move, gives
 * the input back.
 */
#ifndef ZEMLO_TOOLS_LZS_PACK_H
#define ZEMLO_TOOLS_LZS_PACK_H

#include <stddef.h>

#include <string>
#include <vector>

enum { LZS_MAX_DISTANCE = 254, LZS_MAX_COUNT = 255, LZS_MIN_COUNT = 4 };

/* The complete file image (12-byte header and token stream). */
std::vector<unsigned char> PackLzs(const unsigned char *data, size_t size);

/* The two tool commands; 0 or -1 with a one-line reason. */
int LzsPackFile(const std::string &in, const std::string &out, std::string *error);
int LzsUnpackFile(const std::string &in, const std::string &out, std::string *error);

#endif
