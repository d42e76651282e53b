#include "swaf_console.h"

#include <gtest/gtest.h>

namespace {

// Each of the four ranges of the byte count, with their truncations.
TEST(SwafConsoleTest, PercentDone) {
  struct Case {
    uint32_t done;
    uint32_t total;
    unsigned percent;
  } cases[] = {
      {0, 0, 0},
      {5, 0, 0},
      {995, 1000, 99},              // (995000 + 5) / 1000 / 10
      {999, 1000, 99},
      {1000, 1000, 100},
      {4294967, 4294967, 100},      // the last count of the first range
      {4294968, 8589936, 50},       // second range: done * 100 / total
      {42949672, 42949673, 99},
      {42949673, 85899346, 50},     // third range: done * 10 / (total / 10)
      {429496729, 429496730, 99},   // 4294967290 / 42949673
      {429496730, 858993460, 50},   // fourth range: done / (total / 100)
      {4294967295u, 4294967295u, 100},
      {4294967295u, 100, 100},      // more than the whole: no division by zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(percentDone(c.done, c.total), c.percent) << c.done << " of " << c.total;
  }
}

}  // namespace
