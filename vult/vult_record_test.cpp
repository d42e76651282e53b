/*
 * Checks typeClassOf's order of precedence over a table of attributes and extensions. It also
 * checks the split of names at the last dot, including names of dots alone and names with a
 * leading or trailing dot. The last test checks that fillRecord takes the stamp of the chosen date
 * kind and copies the sizes, the low attribute byte and the type.
 */
#include "vult_record.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TypeClassTest, FirstMatchingClassWins) {
  const struct {
    uint16_t attributes;
    const char* extension;
    TypeClass type;
  } cases[] = {
      {kAttrDirectory, "", kTypeDirectory},
      {kAttrDirectory, "EXE", kTypeDirectory},  // a directory called TOOLS.EXE
      {kAttrArchive, "exe", kTypeProgram},
      {kAttrArchive, "Com", kTypeProgram},
      {kAttrHidden | kAttrArchive, "EXE", kTypeProgram},  // a hidden program
      {kAttrArchive, "btm", kTypeBtm},
      {kAttrArchive, "BAT", kTypeBatch},
      {kAttrArchive, "cmd", kTypeBatch},
      {kAttrHidden | kAttrArchive, "txt", kTypeHidden},
      {kAttrSystem, "", kTypeHidden},
      {kAttrArchive, "txt", kTypeOther},
      {kAttrArchive, "exex", kTypeOther},
      {kAttrArchive, "", kTypeOther},
  };
  for (const auto& c : cases) {
    // The streamed extension and attributes identify the failing case.
    EXPECT_EQ(typeClassOf(c.attributes, c.extension), c.type)
        << c.extension << " attributes " << c.attributes;
  }
}

TEST(FileRecordTest, NameSplitsAtTheLastDot) {
  const struct {
    const char* name;
    const char* base;
    const char* extension;
  } cases[] = {
      {"README", "README", ""},
      {"NOTES.OLD.TXT", "NOTES.OLD", "TXT"},
      {"..", ".", ""},
      {".", "", ""},
      {".profile", "", "profile"},
      {"trail.", "trail", ""},
  };
  // Reusing one record shows that fillRecord overwrites every name field left by the previous
  // case.
  FileRecord record;  // reused, as the no-sort listing reuses its one slot
  for (const auto& c : cases) {
    FindEntry entry;
    // The record points into entry.name, which lives only for this iteration, through all of its
    // checks.
    snprintf(entry.name, sizeof entry.name, "%s", c.name);
    fillRecord(record, entry, entry.name, DateKind::write);
    EXPECT_STREQ(record.name, c.name);
    EXPECT_EQ(record.nameLength, strlen(c.name));
    // For "..", the last dot is at offset 1, so the base is "." and the extension empty; for
    // ".profile", the base is empty.
    EXPECT_EQ(record.base(), c.base) << c.name;
    EXPECT_EQ(record.extension(), c.extension) << c.name;
  }
}

TEST(FileRecordTest, DateKindPicksTheStampAndTheRestIsCopied) {
  FindEntry entry;
  snprintf(entry.name, sizeof entry.name, "%s", "x.y");
  entry.createDate = 1, entry.createTime = 2;
  entry.accessDate = 3, entry.accessTime = 4;
  entry.writeDate = 5, entry.writeTime = 6;
  // Twelve GiB lies above 32 bits, so this checks that the size is carried at full width.
  entry.size = 12ull << 30;
  entry.allocSize = 4096;
  // 0x100 lies outside the low byte, so the record must drop it.
  entry.attributes = kAttrReadOnly | kAttrArchive | 0x100;
  const struct {
    DateKind kind;
    uint16_t date, time;
  } cases[] = {{DateKind::create, 1, 2}, {DateKind::access, 3, 4}, {DateKind::write, 5, 6}};
  for (const auto& c : cases) {
    FileRecord record;
    fillRecord(record, entry, entry.name, c.kind);
    EXPECT_EQ(record.date, c.date);
    EXPECT_EQ(record.time, c.time);
    EXPECT_EQ(record.size, 12ull << 30);
    EXPECT_EQ(record.allocated, 4096u);
    EXPECT_EQ(record.attributes, kAttrReadOnly | kAttrArchive);  // the low byte only
    // With no directory bit, no program or batch extension and no hidden or system bit, "x.y"
    // falls to kTypeOther.
    EXPECT_EQ(record.type, kTypeOther);
  }
}

}  // namespace
