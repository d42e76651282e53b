// Test fixtures: small EXE files built byte by byte.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exe_header.h"
#include "testing/program_runner.h"

namespace fixtures {

struct Relocation {
  uint16_t offset;
  uint16_t segment;
};

// An EXE file whose load image is `image`: the header's own fields come from
// `header`, the layout fields (pages, header size, relocation table) are
// filled in to fit, the relocation table follows the 64-byte header.
inline std::string exeFile(const std::string& image, ExeHeader header = {},
                           const std::vector<Relocation>& relocations = {}) {
  size_t headerSize = kExeHeaderSize + relocations.size() * 4;
  headerSize = (headerSize + 15) / 16 * 16;
  uint32_t total = uint32_t(headerSize + image.size());
  header.signature = kExeSignature;
  header.headerParagraphs = uint16_t(headerSize / 16);
  header.pageCount = uint16_t((total + 511) / 512);
  header.lastPageBytes = uint16_t(total % 512);
  header.relocationCount = uint16_t(relocations.size());
  header.relocationOffset = uint16_t(kExeHeaderSize);
  uint8_t bytes[kExeHeaderSize];
  encodeExeHeader(header, bytes);
  std::string file(reinterpret_cast<const char*>(bytes), sizeof bytes);
  for (const Relocation& item : relocations) {
    file += char(item.offset & 0xFF);
    file += char(item.offset >> 8);
    file += char(item.segment & 0xFF);
    file += char(item.segment >> 8);
  }
  file.resize(headerSize, '\0');
  return file + image;
}

// The header with the given initial IP (0: a BIN image, 0x100: a COM program).
inline ExeHeader withIp(uint16_t ip) {
  ExeHeader header;
  header.initialIP = ip;
  return header;
}

// `count` bytes counting up from `first`, so that every position is told apart.
inline std::string pattern(size_t count, unsigned first = 0) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = char((first + i * 7 + i / 256) & 0xFF);
  return bytes;
}

// Overwrites the little-endian word at `at`.
inline void putWord(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = char(value & 0xFF);
  bytes[at + 1] = char(value >> 8);
}

// Runs a program of the suite in `dir`.
inline ProgramResult runIn(const TempDir& dir, const std::string& program, const std::vector<std::string>& args) {
  RunOptions options;
  options.workingDirectory = dir.path();
  return runProgram(program, args, options);
}

// Whether anything, a dangling symbolic link included, is at `path`.
inline bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace fixtures
