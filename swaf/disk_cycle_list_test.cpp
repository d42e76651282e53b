#include "disk_cycle_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Run {
  uint32_t offset;
  uint32_t length;
};

// Inserts diskettes of a set (runs[k] is disk k + 1) in the given order the
// way GET does, and writes down the prompt before each insertion and every
// message.
std::vector<std::string> insertInOrder(DiskCycleList& list, const std::vector<Run>& runs,
                                       uint32_t totalSize, const std::vector<uint32_t>& order) {
  std::vector<std::string> log;
  for (uint32_t disk : order) {
    uint32_t expected = list.expectedDisk();
    log.push_back("ask " + std::to_string(expected));
    const Run& run = runs[disk - 1];
    std::string message;
    Admission admission = admitDisk(list, expected, disk, run.offset, run.length, message);
    if (!message.empty()) log.push_back(message);
    if (admission != Admission::kRefused) {
      EXPECT_TRUE(recordDisk(list, disk, run.offset, run.length, totalSize));
    }
  }
  log.push_back(list.complete() ? "complete" : "ask " + std::to_string(list.expectedDisk()));
  return log;
}

// The entries tile 0 to 0xFFFFFFFF without gaps or overlaps.
void expectTiled(const DiskCycleList& list) {
  uint64_t at = 0;
  for (const DiskCycle& e : list.entries()) {
    EXPECT_EQ(e.offset, at);
    at += e.length;
  }
  EXPECT_EQ(at, 0xFFFFFFFFu);
}

const std::vector<Run> kFourDisks = {{0, 100}, {100, 150}, {250, 50}, {300, 100}};

struct OrderCase {
  const char* title;
  std::vector<Run> runs;
  uint32_t totalSize;
  std::vector<uint32_t> order;
  std::vector<std::string> log;
};

const OrderCase kOrderCases[] = {
    {"in order", kFourDisks, 400, {1, 2, 3, 4},
     {"ask 1", "ask 2", "ask 3", "ask 4", "complete"}},
    {"reversed", kFourDisks, 400, {4, 3, 2, 1},
     {"ask 1", "Q: Processing disk 4 out of order (was expecting 1).\n", "ask 3", "ask 2", "ask 1",
      "complete"}},
    {"three one two four", kFourDisks, 400, {3, 1, 2, 4},
     {"ask 1", "Q: Processing disk 3 out of order (was expecting 1).\n", "ask 2",
      "Q: Processing disk 1 out of order (was expecting 2).\n", "ask 2", "ask 4", "complete"}},
    {"a disk given twice", kFourDisks, 400, {1, 2, 2, 3, 1, 4},
     {"ask 1", "ask 2", "ask 3", "Q: Disk 2 has already been read.\n", "ask 3", "ask 4",
      "Q: Disk 1 has already been read.\n", "ask 4", "complete"}},
    {"zero-length disk in the middle", {{0, 100}, {100, 0}, {100, 100}}, 200, {1, 2, 3},
     {"ask 1", "ask 2", "ask 3", "complete"}},
    {"first disk is the last of five", {{0, 10}, {10, 10}, {20, 10}, {30, 10}, {40, 10}}, 50,
     {5, 4, 3, 2, 1},
     {"ask 1", "Q: Processing disk 5 out of order (was expecting 1).\n", "ask 4", "ask 3", "ask 2",
      "ask 1", "complete"}},
    // A run that overlaps one already restored (a medium of another split):
    // copying it would overwrite restored bytes.
    {"a run over part of a restored one", {{0, 100}, {50, 100}, {100, 100}}, 200, {1, 2, 3},
     {"ask 1", "ask 2", "Q: Disk 2 has already been read.\n", "ask 2",
      "Q: Processing disk 3 out of order (was expecting 2).\n", "complete"}},
    {"one disk", {{0, 1000}}, 1000, {1}, {"ask 1", "complete"}},
    {"empty file", {{0, 0}}, 0, {1}, {"ask 1", "complete"}},
    {"file of 4 GiB less one byte", {{0, 0x80000000u}, {0x80000000u, 0x7FFFFFFFu}}, 0xFFFFFFFFu,
     {2, 1},
     {"ask 1", "Q: Processing disk 2 out of order (was expecting 1).\n", "ask 1", "complete"}},
};

TEST(DiskCycleListTest, InsertionOrders) {
  for (const OrderCase& c : kOrderCases) {
    SCOPED_TRACE(c.title);
    DiskCycleList list;
    ASSERT_TRUE(list.reset());
    EXPECT_EQ(insertInOrder(list, c.runs, c.totalSize, c.order), c.log);
    expectTiled(list);
  }
}

TEST(DiskCycleListTest, ResetGivesOneMissingRangeForDiskOne) {
  DiskCycleList list;
  ASSERT_TRUE(list.reset());
  ASSERT_EQ(list.entries().size(), 1u);
  DiskCycle e = list.entries()[0];
  EXPECT_FALSE(e.restored);
  EXPECT_EQ(e.disk, 1u);
  EXPECT_EQ(e.offset, 0u);
  EXPECT_EQ(e.length, 0xFFFFFFFFu);
  EXPECT_TRUE(list.empty());
  // Reset again after use: back to the same single entry.
  ASSERT_TRUE(list.record(3, 10, 10));
  ASSERT_TRUE(list.reset());
  EXPECT_EQ(list.entries().size(), 1u);
}

// After disk 3 of the four-disk set arrives first, the list holds the
// missing range in front (guess disk 2), disk 3, the missing range behind
// (guess disk 4) and the range beyond the file, held by no disk.
TEST(DiskCycleListTest, ListAfterAMiddleDiskArrivesFirst) {
  DiskCycleList list;
  ASSERT_TRUE(list.reset());
  insertInOrder(list, kFourDisks, 400, {3});
  std::vector<DiskCycle> e = list.entries();
  ASSERT_EQ(e.size(), 4u);
  auto expect = [](const DiskCycle& entry, bool restored, uint32_t disk, uint32_t offset,
                   uint32_t length) {
    EXPECT_EQ(entry.restored, restored);
    EXPECT_EQ(entry.disk, disk);
    EXPECT_EQ(entry.offset, offset);
    EXPECT_EQ(entry.length, length);
  };
  expect(e[0], false, 2, 0, 250);
  expect(e[1], true, 3, 250, 50);
  expect(e[2], false, 4, 300, 100);
  expect(e[3], true, kNoDisk, 400, 0xFFFFFFFFu - 400);
  EXPECT_EQ(list.expectedDisk(), 2u);
}

// A header that claims disk 0 leaves the range in front of it expecting
// disk 0 - 1, which reads as "no disk": the list is still incomplete.
TEST(DiskCycleListTest, AGapInFrontOfDiskZeroIsStillMissing) {
  DiskCycleList list;
  ASSERT_TRUE(list.reset());
  std::string message;
  ASSERT_EQ(admitDisk(list, 1, 0, 100, 100, message), Admission::kOutOfOrder);
  ASSERT_TRUE(recordDisk(list, 0, 100, 100, 300));
  EXPECT_EQ(list.expectedDisk(), kNoDisk);
  EXPECT_FALSE(list.complete());
  EXPECT_FALSE(list.entries()[0].restored);
}

TEST(DiskCycleListTest, RecordOutsideEveryMissingRangeChangesNothing) {
  DiskCycleList list;
  ASSERT_TRUE(list.reset());
  ASSERT_TRUE(list.record(1, 0, 100));
  std::vector<DiskCycle> before = list.entries();
  ASSERT_TRUE(list.record(7, 20, 30));  // inside the restored range
  EXPECT_EQ(list.entries().size(), before.size());
  EXPECT_FALSE(list.accepts(7, 20, 30));
  EXPECT_TRUE(list.accepts(2, 50, 100));  // its last byte is still missing
}

}  // namespace
