/*
 * zpk_pack.cpp - the zpk tool's library: compression, image building and
 * parsing, and the pack / list / extract commands.
 *
 * Image layout written: header, data area (each file's stored bytes one
 * after another), information block (name table, file table, directory
 * table). Directories are numbered breadth-first, root first; the entries
 * of one directory sit together in the file table, as the reader expects.
 */
#include "zpk_pack.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <set>

#include "../common/lz_match.h"
#include "file/file_sys.h"
#include "file/zpk_format.h"

// Turns a folder into archive bytes and back, with a tree of ZpkNode in the middle. Packing reads
// the disk into a tree, lays it out as a plain image and scrambles the finished bytes; reading
// unscrambles a copy, checks it and rebuilds the tree. Listing and extracting both work on that
// tree, with each file already unpacked, so archive and contents are in memory together. The
// builder and the parser must agree on what each offset is relative to. Failures travel up as -1
// with the reason in the caller's error string.
enum { ZPK_PACK_VERSION = 3, ZPK_MAX_DEPTH = 64 };

/* ---- compression ---- */

static unsigned char Pack_LeastFrequentByte(const unsigned char *data, size_t size) {
  // A literal equal to the key byte is written twice, so the rarest value costs least. Ties go to
  // the lowest value, and empty data gives 0.
  size_t count[256] = {0};
  for (size_t i = 0; i < size; i++) count[data[i]]++;
  unsigned best = 0;
  for (unsigned b = 1; b < 256; b++)
    if (count[b] < count[best]) best = b;
  return (unsigned char)best;
}

static void Pack_U32(std::vector<unsigned char> &out, uint32_t v) {
  // Low byte first: 0x12345678 is appended as 78 56 34 12.
  for (int i = 0; i < 4; i++) out.push_back((unsigned char)(v >> (8 * i)));
}

static void Pack_SetU16(std::vector<unsigned char> &out, size_t at, uint32_t v) {
  out[at] = (unsigned char)v;
  out[at + 1] = (unsigned char)(v >> 8);
}

static void Pack_SetU32(std::vector<unsigned char> &out, size_t at, uint32_t v) {
  // Overwrites bytes that must already exist, so callers resize the vector before setting fields.
  for (int i = 0; i < 4; i++) out[at + i] = (unsigned char)(v >> (8 * i));
}

static void Pack_SetU64(std::vector<unsigned char> &out, size_t at, uint64_t v) {
  Pack_SetU32(out, at, (uint32_t)v);
  Pack_SetU32(out, at + 4, (uint32_t)(v >> 32));
}

/* Bytes a copy token takes: key, code, extra length byte, distance bytes. */
static size_t Pack_CopyCost(size_t length, size_t distance) {
  // Distances are stored less one, so 256 still fits one byte and 257 needs two. A match 32 longer
  // than the minimum at distance 300 costs 2 + 1 + 2 = 5 bytes. This must stay in step with the
  // tokens written by CompressArchiveBlock.
  size_t d = distance - 1;
  return 2 + (length - ZPK_MIN_MATCH >= 32 ? 1 : 0) + (d < 0x100 ? 1 : d < 0x10000 ? 2 : 3);
}

// Walks the data once and at each position writes either a copy token or a literal. The result can
// be larger than the input, and for empty input it is the 9-byte header alone; BuildArchiveImage
// decides whether to use it.
std::vector<unsigned char> CompressArchiveBlock(const unsigned char *data, size_t size) {
  const unsigned char key = Pack_LeastFrequentByte(data, size);
  std::vector<unsigned char> out;
  out.reserve(size / 2 + 64);
  Pack_U32(out, (uint32_t)size);
  Pack_U32(out, 0); /* block size, set at the end */
  out.push_back(key);
  LzMatcher m;
  LzStart(&m, data, size, ZPK_MAX_DISTANCE, ZPK_MAX_MATCH, 1);
  size_t i = 0;
  while (i < size) {
    // i can jump over a whole match, so the matcher is brought up to the new position before each
    // search.
    LzInsertUpTo(&m, i);
    LzMatch best = LzFind(&m, i);
    // A copy is taken only when it is shorter than the bytes it replaces, counted as one byte per
    // literal.
    if (best.length && best.length > Pack_CopyCost(best.length, best.distance)) {
      size_t L = best.length - ZPK_MIN_MATCH, d = best.distance - 1;
      unsigned form = d < 0x100 ? 0 : d < 0x10000 ? 1 : 2;
      // Bits 3-7 hold the low five bits of L, bit 2 announces the extra length byte and bits 0-1
      // give the distance form. With L = 37 and d = 299 this is 40 + 4 + 1 = 45, followed by
      // length byte 1 and distance bytes 2B 01.
      unsigned c = (unsigned)((L & 31) << 3) | (L >= 32 ? 4u : 0u) | form;
      out.push_back(key);
      // Key followed by key means a literal, so a code must never equal the key. Codes from the
      // key upwards move up by one: with key 40, code 39 stays and 40 becomes 41. The largest code
      // is 254, so the result still fits a byte.
      out.push_back((unsigned char)(c < key ? c : c + 1));
      if (L >= 32) out.push_back((unsigned char)(L >> 5));
      for (unsigned k = 0; k <= form; k++) out.push_back((unsigned char)(d >> (8 * k)));
      i += best.length;
      continue;
    }
    out.push_back(data[i]);
    if (data[i] == key) out.push_back(key);
    i++;
  }
  // The block size counts the header too.
  Pack_SetU32(out, 4, (uint32_t)out.size());
  return out;
}

/* ---- building an image ---- */

void ScrambleArchiveImage(std::vector<unsigned char> *image) {
  unsigned char key[ZPK_KEY_SIZE];
  DeriveArchiveKey(NULL, key);
  ScrambleArchiveBytes(key, 0, image->data(), (uint32_t)image->size());
}

// Appends one name record: word count, checksum, the normalised name in words * 4 bytes, then the
// name as written with a final zero. With two words the written name starts 12 bytes into the
// record. The returned offset also counts from the information block, because the name table comes
// first there.
static uint32_t Pack_AddName(std::vector<unsigned char> &names, const std::string &name) {
  ZpkSearchName n;
  NormalizeArchiveName(name.c_str(), &n);
  uint32_t at = (uint32_t)names.size();
  names.resize(at + 4);
  Pack_SetU16(names, at, n.words);
  Pack_SetU16(names, at + 2, n.checkSum);
  names.insert(names.end(), n.bytes, n.bytes + (size_t)n.words * 4);
  names.insert(names.end(), name.begin(), name.end());
  names.push_back(0);
  return at;
}

std::vector<unsigned char> BuildArchiveImage(const ZpkNode &root, int compress) {
  // folders is the queue of the breadth-first walk; parents and selves run parallel to it and hold
  // each folder's parent record and its own file table entry. It stores pointers into the tree,
  // which must not change meanwhile.
  std::vector<const ZpkNode *> folders = {&root};
  std::vector<uint32_t> parents = {ZPK_NO_PARENT}, selves = {ZPK_NO_PARENT};
  std::vector<unsigned char> image(ZPK_HEADER_SIZE), names, files, directories;
  // The loop appends to folders, so the size is read afresh on each pass.
  for (size_t f = 0; f < folders.size(); f++) {
    const ZpkNode &folder = *folders[f];
    size_t record = directories.size();
    directories.resize(record + ZPK_DIRECTORY_SIZE);
    Pack_SetU32(directories, record + ZPK_D_SELF, selves[f]);
    Pack_SetU32(directories, record + ZPK_D_PARENT, parents[f]);
    Pack_SetU32(directories, record + ZPK_D_COUNT, (uint32_t)folder.children.size());
    // Children's entries follow from here without a gap, because a subfolder is only queued now
    // and its own entries are added on a later pass.
    Pack_SetU32(directories, record + ZPK_D_FIRST, (uint32_t)files.size());
    for (const ZpkNode &child : folder.children) {
      size_t e = files.size();
      files.resize(e + ZPK_ENTRY_SIZE);
      Pack_SetU32(files, e + ZPK_E_NAME, Pack_AddName(names, child.name));
      Pack_SetU32(files, e + ZPK_E_ATTRIBUTES, child.attributes);
      Pack_SetU64(files, e + ZPK_E_CREATION, child.creation);
      Pack_SetU64(files, e + ZPK_E_ACCESS, child.access);
      Pack_SetU64(files, e + ZPK_E_WRITE, child.write);
      if (child.IsFolder()) {
        /* its record comes after those of the folders already queued */
        Pack_SetU32(files, e + ZPK_E_DATA, (uint32_t)(folders.size() * ZPK_DIRECTORY_SIZE));
        Pack_SetU32(files, e + ZPK_E_SIZE, 0);
        Pack_SetU32(files, e + ZPK_E_PACKED, ZPK_STORED);
        // Queued after its record offset was computed: with only the root in the queue the size is
        // 1, so this child gets the second record.
        folders.push_back(&child);
        parents.push_back((uint32_t)record);
        selves.push_back((uint32_t)e);
        continue;
      }
      // File data goes straight to the end of the image, so the offset is taken before the insert.
      // It counts from the end of the header, which makes it 0 for the first file.
      Pack_SetU32(files, e + ZPK_E_DATA, (uint32_t)(image.size() - ZPK_HEADER_SIZE));
      Pack_SetU32(files, e + ZPK_E_SIZE, (uint32_t)child.data.size());
      std::vector<unsigned char> block;
      if (compress && !child.data.empty())
        block = CompressArchiveBlock(child.data.data(), child.data.size());
      // A block of equal size gains nothing and the file is stored. Empty files also end here,
      // since they are never compressed.
      if (!block.empty() && block.size() < child.data.size()) {
        Pack_SetU32(files, e + ZPK_E_PACKED, (uint32_t)block.size());
        image.insert(image.end(), block.begin(), block.end());
      } else {
        Pack_SetU32(files, e + ZPK_E_PACKED, ZPK_STORED);
        image.insert(image.end(), child.data.begin(), child.data.end());
      }
    }
  }
  // Taken before the tables are appended. Table offsets count from this point: 100 bytes of names
  // and 88 of entries put the file table at 100 and the directory table at 188.
  uint32_t infoOffset = (uint32_t)image.size();
  image.insert(image.end(), names.begin(), names.end());
  image.insert(image.end(), files.begin(), files.end());
  image.insert(image.end(), directories.begin(), directories.end());
  image[0] = 'Z';
  image[1] = 'P';
  Pack_SetU16(image, ZPK_H_VERSION, ZPK_PACK_VERSION);
  Pack_SetU32(image, ZPK_H_INFO_SIZE, (uint32_t)(image.size() - infoOffset));
  Pack_SetU32(image, ZPK_H_DATA_START, ZPK_HEADER_SIZE);
  Pack_SetU32(image, ZPK_H_INFO_OFFSET, infoOffset);
  Pack_SetU32(image, ZPK_H_FILE_TABLE, (uint32_t)names.size());
  Pack_SetU32(image, ZPK_H_DIRECTORY_TABLE, (uint32_t)(names.size() + files.size()));
  return image;
}

/* ---- parsing an image ---- */

struct ParseState {
  const unsigned char *image;
  size_t imageSize;
  // Points into the image. fileTable and directoryTable count from here, while dataStart counts
  // from the start of the image.
  const unsigned char *info;
  uint32_t infoSize, fileTable, directoryTable, dataStart, entrySize, version;
  std::set<uint32_t> seen; /* directory records already read */
  std::string *error;
};

static int Parse_Fail(ParseState *s, const char *reason) {
  *s->error = reason;
  return -1;
}

static int Parse_In(uint64_t offset, uint64_t size, uint64_t limit) {
  // Subtracting instead of adding keeps a huge size from wrapping around. With limit 100 and
  // offset 90, size 10 passes and 11 fails; an offset past the limit fails before the subtraction.
  return offset <= limit && size <= limit - offset;
}

// Reads one directory record, then its entries, calling itself for subfolders. On failure the tree
// may be partly filled, so callers drop it.
static int Parse_Folder(ParseState *s, uint32_t record, ZpkNode *folder, int depth) {
  // A record may be read once, which stops loops as well as two entries sharing a folder. The
  // depth limit bounds the recursion; the root is depth 0.
  if (depth > ZPK_MAX_DEPTH || !s->seen.insert(record).second)
    return Parse_Fail(s, "folders refer back to themselves");
  uint64_t at = (uint64_t)s->directoryTable + record;
  if (!Parse_In(at, ZPK_DIRECTORY_SIZE, s->infoSize)) return Parse_Fail(s, "bad folder record");
  uint32_t count = ZpkU32(s->info + at + ZPK_D_COUNT), first = ZpkU32(s->info + at + ZPK_D_FIRST);
  // The whole run of entries is checked at once, in 64 bits, so the loop below can index them
  // without further tests.
  if (!Parse_In((uint64_t)s->fileTable + first, (uint64_t)count * s->entrySize, s->infoSize))
    return Parse_Fail(s, "file table entries past the information block");
  for (uint32_t i = 0; i < count; i++) {
    const unsigned char *e = s->info + s->fileTable + first + (uint64_t)i * s->entrySize;
    ZpkNode node;
    uint32_t name = ZpkU32(e + ZPK_E_NAME);
    if (!Parse_In(name, 4, s->infoSize)) return Parse_Fail(s, "name record past the block");
    uint64_t words = ZpkU16(s->info + name);
    uint64_t written = (uint64_t)name + 4 + words * 4;
    // The search for a zero byte proves that the name ends inside the block; without it the string
    // assignment below could read past the end.
    if (words == 0 || written >= s->infoSize ||
        !memchr(s->info + written, 0, s->infoSize - written))
      return Parse_Fail(s, "name record past the block");
    node.name = (const char *)s->info + written;
    node.attributes = ZpkU32(e + ZPK_E_ATTRIBUTES);
    node.creation = ZpkU64(e + ZPK_E_CREATION);
    node.access = ZpkU64(e + ZPK_E_ACCESS);
    node.write = ZpkU64(e + ZPK_E_WRITE);
    uint32_t data = ZpkU32(e + ZPK_E_DATA), size = ZpkU32(e + ZPK_E_SIZE);
    if (node.IsFolder()) {
      // For a folder the data field is an offset into the directory table, not into the file data.
      if (Parse_Folder(s, data, &node, depth + 1) != 0) return -1;
    } else {
      // Below version 2 the packed field is not read and each file counts as stored.
      uint32_t packed = s->version >= 2 ? ZpkU32(e + ZPK_E_PACKED) : ZPK_STORED;
      uint64_t start = (uint64_t)s->dataStart + data;
      uint32_t stored = packed == ZPK_STORED ? size : packed;
      if (!Parse_In(start, stored, s->imageSize)) return Parse_Fail(s, "file data past the end");
      std::vector<unsigned char> bytes(s->image + start, s->image + start + stored);
      if (packed == ZPK_STORED) {
        node.data = bytes;
      } else {
        // Bounds the claimed size by what the packed bytes could yield, before memory is allocated
        // for it. A copy token takes at least three bytes and gives at most ZPK_MAX_MATCH; the
        // added one covers the rounding of the division.
        if ((uint64_t)size > (uint64_t)packed * (ZPK_MAX_MATCH / 3 + 1))
          return Parse_Fail(s, "compressed block claims too much");
        node.data.resize(size);
        if (DecompressArchiveBlock(bytes.data(), (uint32_t)bytes.size(), node.data.data(), size))
          return Parse_Fail(s, "damaged compressed block");
      }
    }
    folder->children.push_back(std::move(node));
  }
  return 0;
}

int ParseArchiveImage(const std::vector<unsigned char> &scrambled, ZpkNode *root,
                      std::string *error) {
  std::vector<unsigned char> image = scrambled;
  ScrambleArchiveImage(&image);
  if (image.size() < ZPK_HEADER_SIZE || image[0] != 'Z' || image[1] != 'P') {
    // The first attempt altered the copy, so the fallback key starts again from the original
    // bytes.
    image = scrambled;
    unsigned char key[ZPK_KEY_SIZE];
    GetFallbackArchiveKey(key);
    ScrambleArchiveBytes(key, 0, image.data(), (uint32_t)image.size());
  }
  if (image.size() < ZPK_HEADER_SIZE || image[0] != 'Z' || image[1] != 'P') {
    *error = "not a ZPK archive";
    return -1;
  }
  ParseState s = {};
  s.error = error;
  s.image = image.data();
  s.imageSize = image.size();
  s.version = ZpkU16(&image[ZPK_H_VERSION]);
  if (s.version > ZPK_VERSION_MAX) return Parse_Fail(&s, "unknown archive version");
  s.infoSize = ZpkU32(&image[ZPK_H_INFO_SIZE]);
  s.dataStart = ZpkU32(&image[ZPK_H_DATA_START]);
  uint32_t infoOffset = ZpkU32(&image[ZPK_H_INFO_OFFSET]);
  s.fileTable = ZpkU32(&image[ZPK_H_FILE_TABLE]);
  s.directoryTable = ZpkU32(&image[ZPK_H_DIRECTORY_TABLE]);
  s.entrySize = s.version >= 2 ? ZPK_ENTRY_SIZE : ZPK_ENTRY_SIZE_OLD;
  // Only the file table's start is checked here; Parse_Folder checks each directory record and run
  // of entries when it reaches them.
  if (!Parse_In(infoOffset, s.infoSize, image.size()) || s.fileTable > s.infoSize)
    return Parse_Fail(&s, "information block past the end");
  s.info = image.data() + infoOffset;
  *root = ZpkNode();
  root->attributes = ZPK_ATTRIBUTE_DIRECTORY;
  // The root's record is the first one, at offset 0 of the directory table.
  return Parse_Folder(&s, 0, root, 0);
}

/* ---- disk ---- */

int ReadWholeFile(const std::string &path, std::vector<unsigned char> *out) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return -1;
  out->clear();
  unsigned char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) out->insert(out->end(), buffer, buffer + n);
  // fread returns 0 both at the end and on an error, so the stream is asked before it is closed.
  int bad = ferror(f);
  fclose(f);
  return bad ? -1 : 0;
}

int WriteWholeFile(const std::string &path, const std::vector<unsigned char> &data) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return -1;
  size_t n = data.empty() ? 0 : fwrite(data.data(), 1, data.size(), f);
  // fclose stands first so that the file is closed even after a short write.
  int bad = fclose(f) != 0 || n != data.size();
  return bad ? -1 : 0;
}

int ReadFolderTree(const std::string &folder, ZpkNode *root, std::string *error) {
  SysFindData d;
  SysFind *find = Sys_FindFirst((folder + "/*").c_str(), &d);
  if (!find) return 0; /* an empty folder */
  int r = 0;
  do {
    // continue goes to the loop condition, which fetches the next entry. Without this skip, "."
    // would make the function read the same folder again and again.
    if (strcmp(d.name, ".") == 0 || strcmp(d.name, "..") == 0) continue;
    ZpkNode node;
    node.name = d.name;
    node.attributes = d.attributes;
    node.creation = d.creationTime;
    node.access = d.lastAccessTime;
    node.write = d.lastWriteTime;
    std::string path = folder + "/" + d.name;
    if (node.IsFolder()) {
      r = ReadFolderTree(path, &node, error);
    } else if (ReadWholeFile(path, &node.data) != 0) {
      *error = "cannot read " + path;
      r = -1;
    }
    root->children.push_back(std::move(node));
  } while (r == 0 && Sys_FindNext(find, &d) == 0);
  Sys_FindClose(find);
  /* the listing order of the disk is not fixed; archives are */
  std::sort(root->children.begin(), root->children.end(),
            [](const ZpkNode &a, const ZpkNode &b) { return a.name < b.name; });
  return r;
}

/* ---- commands ---- */

int ZpkPack(const std::string &folder, const std::string &archive, std::string *error) {
  ZpkNode root;
  root.attributes = ZPK_ATTRIBUTE_DIRECTORY;
  SysFindData d;
  // ReadFolderTree takes a failed listing for an empty folder, so a top folder that cannot be
  // listed has to be caught here.
  SysFind *probe = Sys_FindFirst((folder + "/*").c_str(), &d);
  if (!probe) {
    *error = "cannot read folder " + folder;
    return -1;
  }
  Sys_FindClose(probe);
  if (ReadFolderTree(folder, &root, error) != 0) return -1;
  std::vector<unsigned char> image = BuildArchiveImage(root, 1);
  // Offsets in the image are 32-bit and would have been cut short beyond this size, so nothing is
  // written.
  if (image.size() > 0xFFFFFFFFu) {
    *error = "archive would exceed 4 GiB";
    return -1;
  }
  ScrambleArchiveImage(&image);
  if (WriteWholeFile(archive, image) != 0) {
    *error = "cannot write " + archive;
    return -1;
  }
  return 0;
}

static void List_Folder(const ZpkNode &folder, const std::string &prefix,
                        std::vector<std::string> *lines) {
  for (const ZpkNode &n : folder.children) {
    char line[64];
    if (n.IsFolder()) {
      snprintf(line, sizeof(line), "%10s  ", "<DIR>");
    } else {
      snprintf(line, sizeof(line), "%10zu  ", n.data.size());
    }
    lines->push_back(line + prefix + n.name);
    if (n.IsFolder()) List_Folder(n, prefix + n.name + "\\", lines);
  }
}

int ZpkList(const std::string &archive, std::vector<std::string> *lines, std::string *error) {
  std::vector<unsigned char> image;
  if (ReadWholeFile(archive, &image) != 0) {
    *error = "cannot read " + archive;
    return -1;
  }
  ZpkNode root;
  if (ParseArchiveImage(image, &root, error) != 0) return -1;
  List_Folder(root, "", lines);
  return 0;
}

int IsSafeArchiveName(const std::string &name) {
  if (name.empty() || name == "." || name == "..") return 0;
  for (size_t i = 0; i < name.size(); i++) {
    unsigned char c = (unsigned char)name[i];
    // The bytes 83 5C are passed over as one character, while 5C on its own is refused. A lead
    // byte at the very end has no partner and goes through the single-byte test.
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < name.size()) {
      i++; /* the second byte of a pair may be 0x5C */
      continue;
    }
    if (c < 0x20 || c == '/' || c == '\\' || c == ':') return 0;
  }
  return 1;
}

// Creates each folder before going into it and stops at the first failure, leaving what was
// already written.
static int Extract_Folder(const ZpkNode &folder, const std::string &path, std::string *error) {
  for (const ZpkNode &n : folder.children) {
    if (!IsSafeArchiveName(n.name)) {
      *error = "refusing unsafe name in archive: " + n.name;
      return -1;
    }
    std::string target = path + "/" + n.name;
    if (n.IsFolder()) {
      if (Sys_MakeFolder(target.c_str()) != 0) {
        *error = "cannot create folder " + target;
        return -1;
      }
      if (Extract_Folder(n, target, error) != 0) return -1;
    } else if (WriteWholeFile(target, n.data) != 0) {
      *error = "cannot write " + target;
      return -1;
    }
    // Times are set after a folder's contents are written, because adding files to it would change
    // its write time again.
    Sys_SetFileTimes(target.c_str(), n.creation, n.access, n.write);
    // Attributes are put back only when bit 0x01, the Windows read-only flag, is set, and last,
    // once contents and times are done.
    if (n.attributes & 0x01) Sys_SetFileAttributes(target.c_str(), n.attributes);
  }
  return 0;
}

int ZpkExtract(const std::string &archive, const std::string &folder, std::string *error) {
  std::vector<unsigned char> image;
  if (ReadWholeFile(archive, &image) != 0) {
    *error = "cannot read " + archive;
    return -1;
  }
  ZpkNode root;
  // The whole archive is parsed before the target folder is made, so a damaged one leaves the disk
  // untouched.
  if (ParseArchiveImage(image, &root, error) != 0) return -1;
  if (Sys_MakeFolder(folder.c_str()) != 0) {
    *error = "cannot create folder " + folder;
    return -1;
  }
  return Extract_Folder(root, folder, error);
}
