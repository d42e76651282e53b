/*
 * Checks how records are ordered: the comb sort's gap sequence, where it leaves equal elements,
 * and the comparator built from the sort keys, tried key by key, in chains and under the default
 * keys. makeRecord turns a FindEntry into a record through fillRecord. sorted comb-sorts a copy
 * with a RecordComparator for the given keys and returns the names in their new order.
 */
#include "vult_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A record of `name` (a text that outlives the record) with these fields.
FileRecord makeRecord(const char* name, uint32_t size = 0, uint16_t date = 0, uint16_t time = 0,
                      uint16_t attributes = kAttrArchive) {
  FindEntry entry;
  entry.writeDate = date;
  entry.writeTime = time;
  entry.size = size;
  entry.attributes = attributes;
  FileRecord record;
  fillRecord(record, entry, name, DateKind::write);
  return record;
}

std::vector<std::string> namesOf(const std::vector<FileRecord>& records) {
  std::vector<std::string> names;
  for (const FileRecord& record : records) names.push_back(record.name);
  return names;
}

// Takes the records by value, so each case in a loop sorts its own copy of the same starting
// order.
std::vector<std::string> sorted(std::vector<FileRecord> records, std::vector<SortKey> keys) {
  combSort(records.data(), static_cast<uint32_t>(records.size()),
           RecordComparator(keys.data(), static_cast<int>(keys.size())));
  return namesOf(records);
}

// Worked cases: 11 gives 110 / 13 = 8; 13 gives 130 / 13 = 10, which becomes 11; 0xFFFFFFFF is
// divided first, so 330382099 * 10 = 3303820990.
TEST(CombGapTest, ShrinksByTenThirteenthsWithTheElevenRule) {
  const struct {
    uint32_t gap, next;
  } cases[] = {
      {0, 1},     {1, 1},      {2, 1},         {11, 8},  {12, 11},  // 9 becomes 11
      {13, 11},   {14, 11},    {15, 11},       {16, 12}, {100, 76},
      {1999, 1537},
      {0x0CCCCCCCu, 0x0CCCCCCCu * 10u / 13u},           // the last gap multiplied first
      {0x0CCCCCCDu, 0x0CCCCCCDu / 13u * 10u},           // divided first: no overflow
      {0xFFFFFFFFu, 3303820990u},
  };
  for (const auto& c : cases) EXPECT_EQ(nextCombGap(c.gap), c.next) << "gap " << c.gap;
}

// The gap-2 swap leaves c, b, a. The gap-1 pass then finds 0 before 1 and two equal 1s, swaps
// nothing, and the sort ends.
TEST(CombSortTest, EqualElementsEndInTheOrderTheCombSortLeaves) {
  // Keys 1, 1, 0: the gap-2 pass swaps the first 1 behind the second, which
  // a stable sort would not do.
  struct Item {
    int key;
    char tag;
  };
  std::vector<Item> items = {{1, 'a'}, {1, 'b'}, {0, 'c'}};
  combSort(items.data(), 3, [](const Item& x, const Item& y) { return x.key - y.key; });
  std::string order;
  for (const Item& item : items) order += item.tag;
  EXPECT_EQ(order, "cba");
}

TEST(CombSortTest, SortsAnyInputAndHandlesEmptyAndSingle) {
  std::vector<int> none;
  // With no elements, gap 0 becomes 1, the pass touches nothing, and with no swap at gap 1 the
  // loop ends at once; one element goes the same way.
  combSort(none.data(), 0, [](int x, int y) { return x - y; });
  std::vector<int> one = {5};
  combSort(one.data(), 1, [](int x, int y) { return x - y; });
  EXPECT_EQ(one, std::vector<int>{5});

  std::vector<int> many;
  uint32_t seed = 12345;
  for (int i = 0; i < 1999; ++i) {
    // A fixed-seed generator in 32-bit unsigned arithmetic, so every run sorts the same 1999
    // values, with many repeats among 500 possible ones.
    seed = seed * 1103515245u + 12345u;
    many.push_back(static_cast<int>((seed >> 8) % 500));
  }
  combSort(many.data(), static_cast<uint32_t>(many.size()), [](int x, int y) { return x - y; });
  EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));
}

TEST(RecordComparatorTest, EachKeyAscendingAndDescending) {
  // Distinct in every key: name, extension, date, size.
  const std::vector<FileRecord> records = {
      makeRecord("b.zz", 30, 0x2A21, 0), makeRecord("a.yy", 10, 0x2E21, 0),
      makeRecord("c.xx", 20, 0x2C21, 0)};
  const struct {
    SortKey key;
    std::vector<std::string> order;
  } cases[] = {
      {{'N', false}, {"a.yy", "b.zz", "c.xx"}}, {{'N', true}, {"c.xx", "b.zz", "a.yy"}},
      {{'E', false}, {"c.xx", "a.yy", "b.zz"}}, {{'E', true}, {"b.zz", "a.yy", "c.xx"}},
      {{'D', false}, {"b.zz", "c.xx", "a.yy"}}, {{'D', true}, {"a.yy", "c.xx", "b.zz"}},
      {{'S', false}, {"a.yy", "c.xx", "b.zz"}}, {{'S', true}, {"b.zz", "c.xx", "a.yy"}},
      {{'U', false}, {"b.zz", "a.yy", "c.xx"}}, {{'U', true}, {"b.zz", "a.yy", "c.xx"}},
      {{'Y', true}, {"b.zz", "a.yy", "c.xx"}},
  };
  // U and Y give no step, so the comparator returns -1 for every pair and nothing is swapped. The
  // given order b, a, c stays, whichever direction is asked.
  for (const auto& c : cases) {
    EXPECT_EQ(sorted(records, {c.key}), c.order) << c.key.letter << (c.key.descending ? "-" : "+");
  }
}

TEST(RecordComparatorTest, NamesCompareBytewiseWithCaseAndPrefixFirst) {
  const FileRecord upper = makeRecord("B"), lower = makeRecord("a"), prefix = makeRecord("ab"),
                   longer = makeRecord("abc"), high = makeRecord("\xe9t\xe9");
  const SortKey name{'N', false};
  const RecordComparator compare(&name, 1);
  EXPECT_LT(compare(upper, lower), 0);   // 'B' before 'a': case counts
  EXPECT_LT(compare(prefix, longer), 0);
  EXPECT_GT(compare(high, longer), 0);   // bytes compare unsigned
  // N compares only the bases, so x.bat and x.cmd are equal.
  EXPECT_EQ(compare(makeRecord("x.bat"), makeRecord("x.cmd")), 0);
}

TEST(RecordComparatorTest, LongBasesAndExtensionsCompareInFull) {
  // Bases of 8 bytes and extensions of 4 are where the kept first bytes end.
  const struct {
    const char* a;
    const char* b;
    char key;
    int sign;
  } cases[] = {
      {"abcdefgh", "abcdefgh", 'N', 0},     {"abcdefgh", "abcdefgh1", 'N', -1},
      {"abcdefghZ", "abcdefghA", 'N', 1},   {"abcdefgh\xff", "abcdefghi", 'N', 1},
      {"abcdefg", "abcdefgh", 'N', -1},     {"longer_than_eight.x", "longer_than_eight.y", 'N', 0},
      {"a.htm", "b.html", 'E', -1},         {"a.html", "b.htmlx", 'E', -1},
      {"a.htmlb", "b.htmla", 'E', 1},       {"a.html", "b.html", 'E', 0},
      {"a.txt", "b", 'E', 1},               {"a.", "b", 'E', 0},
  };
  // Past the kept bytes the texts compare in full: abcdefgh\xff follows abcdefghi since 0xFF is
  // above 'i', and a.txt follows b under E because a nonempty extension comes after an empty one.
  for (const auto& c : cases) {
    const SortKey key{c.key, false};
    const int result = RecordComparator(&key, 1)(makeRecord(c.a), makeRecord(c.b));
    // Reduces the result to -1, 0 or 1, since the comparator promises only a sign.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " " << c.key << " " << c.b;
  }
}

TEST(RecordComparatorTest, DateComparesTheTimeWhenTheDaysAreEqual) {
  const SortKey date{'D', false};
  const RecordComparator compare(&date, 1);
  // The date decides first: time 0xFFFF on one day still orders before time 0 on the next.
  EXPECT_LT(compare(makeRecord("a", 0, 0x2A21, 0xFFFF), makeRecord("b", 0, 0x2A22, 0)), 0);
  EXPECT_LT(compare(makeRecord("a", 0, 0x2A21, 0x0001), makeRecord("b", 0, 0x2A21, 0x8000)), 0);
}

TEST(RecordComparatorTest, LaterKeysDecideTiesAndUnsortEndsTheChain) {
  const FileRecord small = makeRecord("same.txt", 1), big = makeRecord("same.doc", 2);
  const SortKey nameThenSize[] = {{'N', false}, {'S', true}};
  // The bases are equal, so N ties and the descending S puts the 2-byte record first.
  EXPECT_LT(RecordComparator(nameThenSize, 2)(big, small), 0);
  const SortKey unsortThenSize[] = {{'U', false}, {'S', true}};
  EXPECT_LT(RecordComparator(unsortThenSize, 2)(small, big), 0);  // S never consulted
  // With U first there are no steps, so either order of the pair gives -1.
  EXPECT_LT(RecordComparator(unsortThenSize, 2)(big, small), 0);
  const SortKey nameOnly[] = {{'N', false}};
  // With only N and equal bases, the chain runs out and returns 0.
  EXPECT_EQ(RecordComparator(nameOnly, 1)(big, small), 0);
}

TEST(RecordComparatorTest, DefaultKeysGroupByTypeThenName) {
  const std::vector<FileRecord> records = {
      makeRecord("zed.txt"),
      makeRecord("hidden.txt", 0, 0, 0, kAttrArchive | kAttrHidden),
      makeRecord("run.bat"),
      makeRecord("go.btm"),
      makeRecord("tools.exe", 0, 0, 0, kAttrDirectory),
      makeRecord("b.exe"),
      makeRecord("a.com"),
      makeRecord("abc.txt"),
  };
  // A default VultSettings holds the keys G then N, so the class decides first and the base
  // decides only within a class, as a.com before b.exe shows.
  const VultSettings defaults;
  EXPECT_EQ(sorted(records, {defaults.sortKeys, defaults.sortKeys + defaults.sortKeyCount}),
            (std::vector<std::string>{"tools.exe", "a.com", "b.exe", "go.btm", "run.bat",
                                      "hidden.txt", "abc.txt", "zed.txt"}));
}

TEST(RecordComparatorTest, EqualRecordsUnderDefaultKeysFollowTheCombSort) {
  // x.cmd, x.bat and a.bat: the batch files x.* compare equal. Gap 2 swaps
  // x.cmd behind a.bat, gap 1 then finds nothing to swap.
  const std::vector<FileRecord> records = {makeRecord("x.cmd"), makeRecord("x.bat"),
                                           makeRecord("a.bat")};
  const VultSettings defaults;
  EXPECT_EQ(sorted(records, {defaults.sortKeys, defaults.sortKeys + defaults.sortKeyCount}),
            (std::vector<std::string>{"a.bat", "x.bat", "x.cmd"}));
}

}  // namespace
