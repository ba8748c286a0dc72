/*
 * zpk_pack.h - building, listing and unpacking ZPK archives (the zpk tool).
 *
 * The packer writes version 3: each file is compressed when that makes it
 * smaller and stored otherwise; names keep their case and Shift-JIS bytes;
 * attributes and file times are kept. The image is built unscrambled and
 * scrambled as a whole, with the key the engine's reader derives.
 */
#ifndef ZEMLO_TOOLS_ZPK_PACK_H
#define ZEMLO_TOOLS_ZPK_PACK_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

/* A file or folder of an archive, in memory. */
struct ZpkNode {
  std::string name; /* as written, one component */
  uint32_t attributes = 0;
  uint64_t creation = 0, access = 0, write = 0; /* Windows file times */
  std::vector<unsigned char> data;              /* files */
  std::vector<ZpkNode> children;                /* folders */
  bool IsFolder() const { return (attributes & 0x10) != 0; }
};

/* The compressed block (9-byte header included) of a file's bytes, with the
 * least frequent byte value as key byte. */
std::vector<unsigned char> CompressArchiveBlock(const unsigned char *data, size_t size);

/* The unscrambled archive image of a tree (root's children at the top).
 * compress = 0 stores every file. */
std::vector<unsigned char> BuildArchiveImage(const ZpkNode &root, int compress);
/* Scrambles (or unscrambles) a whole image with the format's key. */
void ScrambleArchiveImage(std::vector<unsigned char> *image);

/* Reads a scrambled archive image into a tree; -1 with a reason when it is
 * damaged. Folders that refer back to a folder already read are refused. */
int ParseArchiveImage(const std::vector<unsigned char> &image, ZpkNode *root, std::string *error);

/* Reads a folder from disk (recursively). */
int ReadFolderTree(const std::string &folder, ZpkNode *root, std::string *error);

/* The three tool commands; 0 or -1 with a one-line reason. */
int ZpkPack(const std::string &folder, const std::string &archive, std::string *error);
int ZpkList(const std::string &archive, std::vector<std::string> *lines, std::string *error);
int ZpkExtract(const std::string &archive, const std::string &folder, std::string *error);

/* 1 when a name from an archive may be written below a folder: not empty,
 * not "." or "..", no separator, colon or drive letter. */
int IsSafeArchiveName(const std::string &name);

/* Whole-file helpers shared by the tools. */
int ReadWholeFile(const std::string &path, std::vector<unsigned char> *out);
int WriteWholeFile(const std::string &path, const std::vector<unsigned char> &data);

#endif
