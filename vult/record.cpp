/*
 * Fills a FileRecord from a directory find entry. The name is split at its last dot into base and
 * extension. The date and time are taken from the write, creation or access fields, as asked. The
 * record keeps the low attribute byte and both sizes, plus a type class decided from the
 * attributes and the extension.
 */
#include "record.h"

#include <cstring>

#include "letter_case.h"

TypeClass typeClassOf(uint16_t attributes, const char* extension) {
  if (attributes & kAttrDirectory) return kTypeDirectory;
  if (isWordInAnyCase(extension, "exe") || isWordInAnyCase(extension, "com")) return kTypeProgram;
  if (isWordInAnyCase(extension, "btm")) return kTypeBtm;
  if (isWordInAnyCase(extension, "bat") || isWordInAnyCase(extension, "cmd")) return kTypeBatch;
  if (attributes & (kAttrHidden | kAttrSystem)) return kTypeHidden;
  return kTypeOther;
}

void fillRecord(FileRecord& record, const FindEntry& entry, DateKind dateKind) {
  const char* name = entry.name;
  const char* lastDot = strrchr(name, '.');
  record.name.assign(name);
  // "a.b.c" gives base "a.b" and extension "c". ".cfg" gives an empty base.
  if (lastDot == nullptr) {
    record.base.assign(name);
    record.extension.clear();
  } else {
    record.base.assign(name, lastDot - name);
    record.extension.assign(lastDot + 1);
  }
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
  // Only the low byte is stored, but typeClassOf below still receives the full attributes.
  record.attributes = static_cast<uint8_t>(entry.attributes & 0xFF);
  record.size = entry.size;
  record.allocated = entry.allocSize;
  record.type = typeClassOf(entry.attributes, record.extension.c_str());
}
