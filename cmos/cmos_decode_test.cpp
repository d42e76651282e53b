/*
 * Checks the snapshot decoding against images built by hand, where each case sets only the bytes
 * it needs and compares the decoded fields with values worked out from them. The cases cover
 * nibbles above 9, a zero century byte, 12-hour and binary modes, the drive count of the equipment
 * byte, the fixed-disk types behind a 0xF nibble, and the display and diskette names.
 */
#include "cmos_decode.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

// An image with the given bytes set and every other byte zero.
CmosImage imageWith(std::initializer_list<std::pair<uint8_t, uint8_t>> bytes) {
  CmosImage image;
  for (const auto& [address, value] : bytes) image.bytes[address] = value;
  return image;
}

TEST(BcdValue, TakesEachNibbleAsADigitUnchecked) {
  const struct {
    uint8_t byte;
    int value;
  } cases[] = {{0x00, 0}, {0x09, 9}, {0x10, 10}, {0x59, 59}, {0x93, 93}, {0x1A, 20}, {0xA0, 100},
               {0x81, 81}, {0xFF, 165}};
  // Nibbles are not checked as digits: 0x1A gives 1 * 10 + 10 = 20 and 0xA0 gives 100. A failure
  // prints the byte in hex.
  for (const auto& c : cases) EXPECT_EQ(bcdValue(c.byte), c.value) << std::hex << int(c.byte);
}

// The expected values are in tm's own form: the year counts from 1900 and the month from 0.
struct ClockCase {
  const char* name;
  CmosImage image;
  int year, month, day, weekday, hour, minute, second, dst;
  int alarmHour, alarmMinute, alarmSecond;
};

TEST(DecodeClockAndAlarm, ReadsTheBcdFieldsOfTheImage) {
  // In the last case, century 0x1F gives 25 and year 0x9A gives 100, so tm_year is 100 + (25 - 19)
  // * 100 = 700; month 0x1F gives 25 - 1 = 24. In the 12-hour case the zero month byte gives
  // tm_mon -1, and a zero century gives 93 - 1900.
  const ClockCase cases[] = {
      {"1993 in 24-hour mode with daylight saving",
       imageWith({{kYear, 0x93}, {kCentury, 0x19}, {kMonth, 0x06}, {kDayOfMonth, 0x21}, {kDayOfWeek, 0x02},
                  {kClockHours, 0x22}, {kClockMinutes, 0x30}, {kClockSeconds, 0x01}, {kStatusB, 0x03},
                  {kAlarmHours, 0x06}, {kAlarmMinutes, 0x45}, {kAlarmSeconds, 0x59}}),
       93, 5, 21, 2, 22, 30, 1, 1, 6, 45, 59},
      {"century 20 and year 05",
       imageWith({{kYear, 0x05}, {kCentury, 0x20}, {kMonth, 0x12}, {kDayOfMonth, 0x31}, {kStatusB, 0x02}}),
       105, 11, 31, 0, 0, 0, 0, 0, 0, 0, 0},
      {"century byte zero",
       imageWith({{kYear, 0x93}, {kMonth, 0x01}, {kDayOfMonth, 0x01}}),
       93 - 1900, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
      {"12-hour mode: the hour byte is still plain BCD, p.m. bit and all",
       imageWith({{kClockHours, 0x81}, {kCentury, 0x19}, {kStatusB, 0x00}}),
       0, -1, 0, 0, 81, 0, 0, 0, 0, 0, 0},
      {"nibbles above 9 and the alarm's any-value bytes",
       imageWith({{kYear, 0x9A}, {kCentury, 0x1F}, {kMonth, 0x1F}, {kDayOfMonth, 0x3F}, {kClockMinutes, 0xFF},
                  {kAlarmHours, 0xC0}, {kAlarmMinutes, 0xFF}, {kAlarmSeconds, 0xC5}, {kStatusB, 0x22}}),
       100 + (25 - 19) * 100, 24, 45, 0, 0, 165, 0, 0, 120, 165, 125},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::tm clock{};
    std::tm alarm{};
    ASSERT_TRUE(decodeClockAndAlarm(c.image, clock, alarm));
    EXPECT_EQ(clock.tm_year, c.year);
    EXPECT_EQ(clock.tm_mon, c.month);
    EXPECT_EQ(clock.tm_mday, c.day);
    EXPECT_EQ(clock.tm_wday, c.weekday);
    EXPECT_EQ(clock.tm_hour, c.hour);
    EXPECT_EQ(clock.tm_min, c.minute);
    EXPECT_EQ(clock.tm_sec, c.second);
    EXPECT_EQ(clock.tm_isdst, c.dst);
    // The decoding never sets the day of the year.
    EXPECT_EQ(clock.tm_yday, 0);
    // The alarm keeps only a time of day; it is shown on the clock's date.
    EXPECT_EQ(alarm.tm_hour, c.alarmHour);
    EXPECT_EQ(alarm.tm_min, c.alarmMinute);
    EXPECT_EQ(alarm.tm_sec, c.alarmSecond);
    EXPECT_EQ(alarm.tm_year, clock.tm_year);
    EXPECT_EQ(alarm.tm_mon, clock.tm_mon);
    EXPECT_EQ(alarm.tm_mday, clock.tm_mday);
  }
}

TEST(DecodeClockAndAlarm, BinaryModeLeavesBothTimesUntouched) {
  // Register B 0x06 has the binary bit 0x04 set.
  const CmosImage image = imageWith({{kYear, 0x93}, {kCentury, 0x19}, {kClockHours, 0x10}, {kStatusB, 0x06}});
  std::tm clock{};
  std::tm alarm{};
  // The 7 marks the hours, so the test can tell whether the decoding wrote to either time.
  clock.tm_hour = alarm.tm_hour = 7;
  EXPECT_FALSE(decodeClockAndAlarm(image, clock, alarm));
  EXPECT_EQ(clock.tm_hour, 7);
  EXPECT_EQ(alarm.tm_hour, 7);
}

TEST(DisketteCount, CountsOnlyWhenTheInstalledBitIsSet) {
  const struct {
    uint8_t equipment;
    int count;
  } cases[] = {{0x00, 0}, {0x01, 1}, {0x41, 2}, {0x81, 3}, {0xC1, 4}, {0x40, 0}, {0xFE, 0}, {0xFF, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(disketteCount(imageWith({{kEquipment, c.equipment}})), c.count) << std::hex << int(c.equipment);
  }
}

TEST(FixedDiskTypes, TakesNibblesAndTheExtendedBytesBehindF) {
  const struct {
    uint8_t types, extendedFirst, extendedSecond;
    int first, second;
  } cases[] = {
      {0x00, 0x30, 0x31, 0, 0},    // no fixed disk, whatever 0x19 and 0x1A hold
      {0x20, 0, 0, 2, 0},
      {0x2E, 0, 0, 2, 14},
      {0xF0, 47, 0, 47, 0},
      {0x2F, 0, 24, 2, 24},
      {0xFF, 35, 255, 35, 255},
  };
  for (const auto& c : cases) {
    // The extended bytes are set in every case, but they count only behind a 0xF nibble: 0x00 with
    // 0x30 and 0x31 still gives no disks.
    const FixedDiskTypes disks = fixedDiskTypes(imageWith(
        {{kFixedDiskTypes, c.types}, {kFirstDiskExtendedType, c.extendedFirst},
         {kSecondDiskExtendedType, c.extendedSecond}}));
    EXPECT_EQ(disks.first, c.first) << std::hex << int(c.types);
    EXPECT_EQ(disks.second, c.second) << std::hex << int(c.types);
  }
}

TEST(EquipmentNames, DisplayAndDisketteTypes) {
  EXPECT_STREQ(displayName(0x00), "EGA/VGA");
  // Only bits 5-4 are read: 0x13 selects entry 1 and 0xFF selects entry 3.
  EXPECT_STREQ(displayName(0x13), "40 column CGA");
  EXPECT_STREQ(displayName(0x20), "80 column CGA");
  EXPECT_STREQ(displayName(0xFF), "MDA");

  const char* const named[] = {"None", "360K 5.25-inch", "1.2M 5.25-inch", "720K 3.5-inch", "1.4M 3.5-inch"};
  for (int type = 0; type < 5; ++type) EXPECT_EQ(disketteTypeName(type), named[type]);
  // Types 5 through 15 lie past the five named types.
  EXPECT_EQ(disketteTypeName(5), "Unknown (type 5)");
  EXPECT_EQ(disketteTypeName(15), "Unknown (type 15)");
}

}  // namespace
