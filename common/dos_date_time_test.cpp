#include "dos_date_time.h"

#include <gtest/gtest.h>

namespace {

// A packed date and time give back the local moment they were packed from
// (to two seconds); fields that are no date are told.
TEST(DosDateTimeTest, UnpackGivesBackWhatWasPacked) {
  struct tm moment = {};
  moment.tm_year = 2001 - 1900;
  moment.tm_mon = 1;
  moment.tm_mday = 3;
  moment.tm_hour = 4;
  moment.tm_min = 5;
  moment.tm_sec = 7;
  moment.tm_isdst = -1;
  const time_t when = mktime(&moment);
  uint16_t date = 0;
  uint16_t time = 0;
  packDosDateTime(when, date, time);
  struct tm local;
  ASSERT_TRUE(unpackDosDateTime(date, time, local));
  EXPECT_EQ(mktime(&local), when - 1);  // seconds in steps of two

  struct Case {
    uint16_t date;
    bool isDate;
  } cases[] = {
      {0, false},                              // no date at all
      {(21 << 9) | (0 << 5) | 3, false},       // month 0
      {(21 << 9) | (13 << 5) | 3, false},      // month 13
      {(21 << 9) | (2 << 5) | 0, false},       // day 0
      {(127 << 9) | (12 << 5) | 31, true},     // the last DOS day
      {(0 << 9) | (1 << 5) | 1, true},         // the first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unpackDosDateTime(c.date, 0, local), c.isDate) << c.date;
  }
}

}  // namespace
