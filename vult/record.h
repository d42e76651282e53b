// One listed file: what the listing shows and the sort compares, taken from
// the directory entry once, so that nothing is derived while sorting.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "settings.h"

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

struct FileRecord {
  const std::string* directory = nullptr;     // drive and directory of the file specification
  const std::string* subdirectory = nullptr;  // path below it, '\' after each level
  std::string name;       // as reported, extension included
  std::string base;       // up to the last dot; the whole name without a dot
  std::string extension;  // behind the last dot; empty without a dot
  uint8_t attributes = 0;
  uint16_t time = 0;      // the stamp the date kind picks
  uint16_t date = 0;
  uint32_t size = 0;
  uint32_t allocated = 0;
  uint8_t type = kTypeOther;
};

// Fills `record` from a directory entry: name, base and extension copies
// (reusing the record's storage), the stamp of `dateKind`, attributes, sizes
// and type. The two shared texts are the caller's to set.
void fillRecord(FileRecord& record, const FindEntry& entry, DateKind dateKind);
