/*
 * Derives once, from a directory entry, everything a record needs. The name is split at its last
 * dot, and the starts of the base and extension become big-endian keys for the sort. The record
 * also takes the stamp that the date kind picks and a type class. typeClassOf tests the classes in
 * a fixed order, so the directory bit and program or batch extensions win over the hidden and
 * system bits.
 */
#include "vult_record.h"

#include <cstring>

#include "letter_case.h"

TypeClass typeClassOf(uint16_t attributes, const char* extension) {
  // Checked first, so a directory named TOOLS.EXE stays a directory.
  if (attributes & kAttrDirectory) return kTypeDirectory;
  if (isWordInAnyCase(extension, "exe") || isWordInAnyCase(extension, "com")) return kTypeProgram;
  if (isWordInAnyCase(extension, "btm")) return kTypeBtm;
  if (isWordInAnyCase(extension, "bat") || isWordInAnyCase(extension, "cmd")) return kTypeBatch;
  // Reached only when no program or batch extension matched.
  if (attributes & (kAttrHidden | kAttrSystem)) return kTypeHidden;
  return kTypeOther;
}

namespace {

// The first `width` bytes of `text` as a big-endian number, zero-padded: two
// keys order as the bytes they hold, and a shorter text before a longer one
// it begins (names hold no NUL).
template <typename Key>
Key keyOf(std::string_view text) {
  Key key = 0;
  for (size_t i = 0; i < sizeof(Key); ++i) {
    // Shifting before each OR puts the first byte highest, and bytes past the text stay zero. "AB"
    // as a 32-bit key is 0x41420000, below "ABC" at 0x41424300.
    key <<= 8;
    if (i < text.size()) key |= static_cast<unsigned char>(text[i]);
  }
  return key;
}

}  // namespace

void fillRecord(FileRecord& record, const FindEntry& entry, const char* name, DateKind dateKind) {
  const char* lastDot = strrchr(name, '.');
  const size_t length = strlen(name);
  record.name = name;
  record.nameLength = static_cast<uint8_t>(length);
  // The base ends at the last dot's offset; without a dot, it is the whole name.
  record.baseLength = static_cast<uint8_t>(lastDot == nullptr ? length : lastDot - name);
  record.baseKey = keyOf<uint64_t>(record.base());
  record.extensionKey = keyOf<uint32_t>(record.extension());
  switch (dateKind) {
    case DateKind::write:
      record.date = entry.writeDate;
      record.time = entry.writeTime;
      break;
    case DateKind::create:
      record.date = entry.createDate;
      record.time = entry.createTime;
      break;
    case DateKind::access:
      record.date = entry.accessDate;
      record.time = entry.accessTime;
      break;
  }
  // Only the low byte is stored, while the type class below is given the full attribute word.
  record.attributes = static_cast<uint8_t>(entry.attributes & 0xFF);
  record.size = entry.size;
  record.allocated = entry.allocSize;
  // The extension passed is the text after the last dot, or empty without one.
  record.type = typeClassOf(entry.attributes, lastDot == nullptr ? "" : lastDot + 1);
}
