// One listed file: what the listing shows and the sort compares, taken from
// the directory entry once, so that nothing is derived while sorting.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/platform.h"
#include "vult_settings.h"

// The type classes, in the order the type key sorts them.
enum TypeClass : uint8_t {
  kTypeDirectory = 0,
  kTypeProgram = 1,   // .EXE, .COM
  kTypeBtm = 2,       // .BTM
  kTypeBatch = 3,     // .BAT, .CMD
  kTypeHidden = 4,    // hidden or system
  kTypeOther = 5,
};

// The type class of an entry with these attribute bits and extension
// (compared without regard to case); the first class that fits wins.
TypeClass typeClassOf(uint16_t attributes, const char* extension);

// A record is kept for every file of a sorted listing, so it holds nothing
// twice: the name once (base and extension are lengths into it), the
// directory as an index into the listing's shared directory texts. The first
// bytes of base and extension are kept beside it as numbers that order as
// the bytes do, so that most comparisons of a sort read no name at all.
struct FileRecord {
  const char* name = nullptr;  // as reported, extension included; nameLength bytes
  uint64_t baseKey = 0;        // the first 8 bytes of the base, big-endian, zero-padded
  uint64_t size = 0;
  uint64_t allocated = 0;
  uint32_t extensionKey = 0;   // the first 4 bytes of the extension, the same way
  uint32_t directory = 0;      // drive, directory and subdirectory path: see DirectoryTexts
  uint16_t time = 0;           // the stamp the date kind picks
  uint16_t date = 0;
  uint8_t nameLength = 0;
  uint8_t baseLength = 0;      // up to the last dot; the whole name without a dot
  uint8_t attributes = 0;
  uint8_t type = kTypeOther;

  static constexpr size_t kBaseKeyBytes = 8;
  static constexpr size_t kExtensionKeyBytes = 4;

  std::string_view base() const { return {name, baseLength}; }
  // Behind the last dot; empty without a dot.
  std::string_view extension() const {
    if (baseLength == nameLength) return {};
    return {name + baseLength + 1, static_cast<size_t>(nameLength - baseLength - 1)};
  }
};

// Records are moved as plain bytes: the workspace grows with realloc.
static_assert(std::is_trivially_copyable_v<FileRecord>);

// Fills `record` from a directory entry: the name (pointing at `name`, which
// holds the entry's name and must live as long as the record), base and
// extension, the stamp of `dateKind`, attributes, sizes and type. The
// directory is the caller's to set.
void fillRecord(FileRecord& record, const FindEntry& entry, const char* name, DateKind dateKind);
