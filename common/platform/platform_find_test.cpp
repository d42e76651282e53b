/*
 * Tests the directory search (findFirst, findNext, findClose) and packDosDateTime on a fresh
 * temporary tree. Each search runs until it finds nothing more and is then closed, and its entries
 * are compared by name and attribute bits: 0x01 read-only, 0x02 hidden, 0x04 system, 0x10
 * directory, 0x20 archive. The date tests set TZ to UTC so that local time equals UTC, and unset
 * it afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <cstring>
#include <map>
#include <set>
#include <vector>
#include <string>

#include "dos_date_time.h"
#include "platform/platform.h"
#include "testing/program_runner.h"

namespace {

// A directory with one entry of every kind the host has.
class FindTest : public ::testing::Test {
 protected:
  // Each entry exercises one rule of attributesOf: "locked" loses owner write and is read-only,
  // ".hidden" starts with a dot, "link" is a symbolic link that is never followed, and the fifo
  // counts as system.
  void SetUp() override {
    tree.write("README", "");
    tree.write("abc", "");
    tree.write("abc.txt", "0123456789");
    tree.write("a.b.c", "");
    tree.write(".hidden", "");
    tree.write("locked", "");
    chmod(tree.file("locked").c_str(), 0444);
    mkdir(tree.file("sub").c_str(), 0755);
    symlink("sub", tree.file("link").c_str());
    mkfifo(tree.file("fifo").c_str(), 0644);
  }

  // name -> attributes of every entry a search returns.
  std::map<std::string, uint16_t> found(const std::string& pathAndForm, uint16_t include) {
    std::map<std::string, uint16_t> entries;
    FindEntry entry;
    int handle;
    if (findFirst(pathAndForm.c_str(), include, handle, entry) != 0) return entries;
    do {
      EXPECT_EQ(entry.nameLength, strlen(entry.name));
      entries[entry.name] = entry.attributes;
    } while (findNext(handle, entry) == 0);
    // A search that has run out keeps its slot until it is closed, so the close below must still
    // succeed.
    EXPECT_EQ(currentError(), kErrorNoMoreFiles);
    EXPECT_EQ(findClose(handle), 0);
    return entries;
  }

  TempDir tree;
};

TEST_F(FindTest, AttributesAndTheIncludeSet) {
  const std::map<std::string, uint16_t> everything = {
      {".", 0x10},      {"..", 0x10},     {"README", 0x20}, {"abc", 0x20},  {"abc.txt", 0x20},
      {"a.b.c", 0x20},  {".hidden", 0x22}, {"locked", 0x21}, {"sub", 0x10}, {"link", 0x20},
      {"fifo", 0x24},
  };
  // 0x16 admits hidden, system and directory entries, so every entry comes back. "link" shows
  // 0x20, not 0x10, because its own status is read rather than its target's.
  EXPECT_EQ(found(tree.file("*"), 0x16), everything);

  // Entries with hidden, system or directory bits come only when included.
  struct Case {
    uint16_t include;
    uint16_t shown;  // the bits an entry may carry
  } cases[] = {{0x00, 0x21}, {0x02, 0x23}, {0x04, 0x25}, {0x10, 0x31}, {0x37, 0x37}};
  for (const Case& c : cases) {
    std::map<std::string, uint16_t> expected;
    for (const auto& [name, attributes] : everything) {
      if ((attributes & ~c.shown) == 0) expected[name] = attributes;
    }
    EXPECT_EQ(found(tree.file("*"), c.include), expected) << "include " << c.include;
  }
  const std::map<std::string, uint16_t> directories = {{".", 0x10}, {"..", 0x10}, {"sub", 0x10}};
  EXPECT_EQ(found(tree.file("*"), 0x16 | kFindDirectoriesOnly), directories);
}

TEST_F(FindTest, SearchFormsUseTheSystemWildcards) {
  struct Case {
    const char* form;
    std::set<std::string> names;
  };
  // Include 0 keeps out directories, ".hidden" and the fifo. A '.' in the form may also match the
  // end of a name, so "*." takes dotless names and "abc." takes "abc".
  const Case cases[] = {
      {"*.*", {"README", "abc", "abc.txt", "a.b.c", "locked", "link"}},
      {"abc.*", {"abc", "abc.txt"}},
      {"ABC.TXT", {"abc.txt"}},
      {"?bc", {"abc"}},
      {"a*c", {"abc", "a.b.c"}},
      {"abc.", {"abc"}},
      {"*.", {"README", "abc", "abc.txt", "a.b.c", "locked", "link"}},
      {"a?", {}},
      {"*.t?t", {"abc.txt"}},
      {"r*e", {"README"}},
      {"[ab]*", {}},                 // brackets are ordinary characters to the system
  };
  for (const Case& c : cases) {
    std::set<std::string> names;
    for (const auto& entry : found(tree.file(c.form), 0)) names.insert(entry.first);
    EXPECT_EQ(names, c.names) << c.form;
  }
  std::set<std::string> dots;
  for (const auto& entry : found(tree.file(".*"), 0x12)) dots.insert(entry.first);
  EXPECT_EQ(dots, (std::set<std::string>{".", "..", ".hidden"}));
}

TEST_F(FindTest, DosPathsAreTranslated) {
  std::string dosPath = "c:" + tree.path() + "\\abc.*";
  for (char& c : dosPath) c = c == '/' ? '\\' : c;
  EXPECT_EQ(found(dosPath, 0).size(), 2u);

  unsetenv("BRINDLE_DRIVE_Q");
  FindEntry entry;
  int handle;
  EXPECT_EQ(findFirst("Q:\\*", 0, handle, entry), -1);
  EXPECT_EQ(currentError(), kErrorNoDriver);
  setenv("BRINDLE_DRIVE_Q", tree.path().c_str(), 1);
  // The form ".." also matches ".", because its second dot matches the end of the name.
  EXPECT_EQ(found("Q:\\sub\\..", 0x10).size(), 2u);  // "." and ".."
  EXPECT_EQ(found("Q:ab*", 0).size(), 2u);
  unsetenv("BRINDLE_DRIVE_Q");
}

TEST_F(FindTest, EntryData) {
  // 315532800 is 1980-01-01 00:00:00 UTC, so the access time's 3 seconds pack to 3 / 2 = 1. The
  // write date's year is 2023 - 1980 = 43, and its 20 seconds pack to 10.
  const timespec times[2] = {{315532800 + 86400 + 3, 0}, {1700000000, 0}};  // access, write
  setenv("TZ", "UTC", 1);
  tzset();
  ASSERT_EQ(utimensat(AT_FDCWD, tree.file("abc.txt").c_str(), times, 0), 0);
  FindEntry entry;
  int handle;
  ASSERT_EQ(findFirst(tree.file("abc.txt").c_str(), 0, handle, entry), 0);
  findClose(handle);
  EXPECT_STREQ(entry.name, "abc.txt");
  EXPECT_EQ(entry.size, 10u);
  EXPECT_EQ(entry.accessDate, (0 << 9) | (1 << 5) | 2);   // 1980-01-02
  EXPECT_EQ(entry.accessTime, 1);                         // 00:00:02
  EXPECT_EQ(entry.writeDate, (43 << 9) | (11 << 5) | 14);  // 2023-11-14
  EXPECT_EQ(entry.writeTime, (22 << 11) | (13 << 5) | 10);  // 22:13:20
  EXPECT_NE(entry.createDate, 0);
  unsetenv("TZ");
  tzset();

  // A sparse file past 4 GiB: its real size, and the little it takes.
  ASSERT_EQ(truncate(tree.file("abc.txt").c_str(), 12ll << 30), 0);
  // A size past 32 bits comes back whole, while allocSize, which is 512 times the blocks held,
  // stays small because truncate writes no data.
  ASSERT_EQ(findFirst(tree.file("abc.txt").c_str(), 0, handle, entry), 0);
  findClose(handle);
  EXPECT_EQ(entry.size, 12ull << 30);
  EXPECT_LT(entry.allocSize, 1ull << 20);
}

TEST(PackDosDateTimeTest, ClampsToTheDosRange) {
  setenv("TZ", "UTC", 1);
  tzset();
  // 315532800 + 59 is 00:00:59, packed as 59 / 2 = 29. 1 << 60 gives the last moment whether
  // localtime_r fails or yields a year past 2107.
  struct Case {
    time_t when;
    uint16_t date, time;
  } cases[] = {
      {0, 0x21, 0},                                                  // 1970: the first DOS moment
      {315532799, 0x21, 0},
      {315532800 + 59, 0x21, 29},
      {4354819199, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},  // 2107-12-31 23:59:59
      {4354819200, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {-5000000000, 0x21, 0},
      {int64_t{1} << 60, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
  };
  for (const Case& c : cases) {
    uint16_t date = 0, time = 0;
    packDosDateTime(c.when, date, time);
    EXPECT_EQ(date, c.date) << c.when;
    EXPECT_EQ(time, c.time) << c.when;
  }
  unsetenv("TZ");
  tzset();
}

TEST_F(FindTest, ErrorCodes) {
  FindEntry entry;
  int handle;
  // A form that matches nothing still opens its directory; a missing directory, or a regular file
  // such as "abc", gives path-not-found instead.
  EXPECT_EQ(findFirst(tree.file("nothing*").c_str(), 0x37, handle, entry), -1);
  EXPECT_EQ(currentError(), kErrorFileNotFound);
  EXPECT_EQ(findFirst(tree.file("missing/*").c_str(), 0x37, handle, entry), -1);
  EXPECT_EQ(currentError(), kErrorPathNotFound);
  EXPECT_EQ(findFirst(tree.file("abc/*").c_str(), 0x37, handle, entry), -1);
  EXPECT_EQ(currentError(), kErrorPathNotFound);

  EXPECT_EQ(findNext(-1, entry), -1);
  EXPECT_EQ(currentError(), kErrorSearchNotOpen);
  EXPECT_EQ(findClose(4000), -1);
  EXPECT_EQ(currentError(), kErrorSearchNotOpen);

  // 128 searches at once; the next is refused until one is closed.
  std::vector<int> handles;
  // Once all slots are taken, closing one frees it, its handle then counts as not open, and the
  // next findFirst takes the freed slot.
  for (int k = 0; k < 128; ++k) {
    ASSERT_EQ(findFirst(tree.file("*").c_str(), 0, handle, entry), 0) << k;
    handles.push_back(handle);
  }
  EXPECT_EQ(findFirst(tree.file("*").c_str(), 0, handle, entry), -1);
  EXPECT_EQ(currentError(), kErrorTooManySearches);
  EXPECT_EQ(findClose(handles.back()), 0);
  EXPECT_EQ(findNext(handles.back(), entry), -1);
  EXPECT_EQ(currentError(), kErrorSearchNotOpen);
  handles.pop_back();
  EXPECT_EQ(findFirst(tree.file("*").c_str(), 0, handle, entry), 0);
  handles.push_back(handle);
  for (int h : handles) EXPECT_EQ(findClose(h), 0);
}

}  // namespace
