// Decoding the CMOS RAM snapshot.
#include "cmos_decode.h"

#include <cstdio>
#include <iterator>

#include "cmos_texts.h"

// For example, 0x59 gives 5 * 10 + 9 = 59.
int bcdValue(uint8_t byte) { return (byte >> 4) * 10 + (byte & 0x0F); }

bool decodeClockAndAlarm(const CmosImage& image, std::tm& clock, std::tm& alarm) {
  const uint8_t statusB = image[kStatusB];
  // The mode is checked before anything is written, so a binary-mode image leaves both outputs as
  // the caller passed them.
  if (statusB & kBinaryMode) return false;

  // Zeroing first leaves every field not set below, such as tm_yday, at zero.
  clock = std::tm{};
  clock.tm_isdst = (statusB & kDaylightSaving) ? 1 : 0;
  // tm_year counts from 1900: century 0x20 and year 0x05 give 5 + (20 - 19) * 100 = 105; a zero
  // century byte gives year - 1900.
  clock.tm_year = bcdValue(image[kYear]) + (bcdValue(image[kCentury]) - 19) * 100;
  clock.tm_mon = bcdValue(image[kMonth]) - 1;
  clock.tm_mday = bcdValue(image[kDayOfMonth]);
  clock.tm_wday = bcdValue(image[kDayOfWeek]);
  clock.tm_hour = bcdValue(image[kClockHours]);
  clock.tm_min = bcdValue(image[kClockMinutes]);
  clock.tm_sec = bcdValue(image[kClockSeconds]);

  // Alarm bytes 0xC0-0xFF ("any value" to the chip) decode like any other.
  alarm = clock;
  alarm.tm_hour = bcdValue(image[kAlarmHours]);
  alarm.tm_min = bcdValue(image[kAlarmMinutes]);
  alarm.tm_sec = bcdValue(image[kAlarmSeconds]);
  return true;
}

int disketteCount(const CmosImage& image) {
  const uint8_t equipment = image[kEquipment];
  // Bit 0 times the count in bits 7-6 plus one: 0x41 gives 1 * (1 + 1) = 2, and 0x40 gives 0.
  return (equipment & kDiskettesInstalled) * ((equipment >> 6) + 1);
}

FixedDiskTypes fixedDiskTypes(const CmosImage& image) {
  const uint8_t types = image[kFixedDiskTypes];
  // A nibble of 0xF defers to the extended byte: 0x2F with 24 at 0x1A gives {2, 24}.
  FixedDiskTypes result{types >> 4, types & 0x0F};
  if (result.first == 0x0F) result.first = image[kFirstDiskExtendedType];
  if (result.second == 0x0F) result.second = image[kSecondDiskExtendedType];
  return result;
}

// Masking to two bits keeps the index in 0-3 whatever else the byte holds.
const char* displayName(uint8_t equipment) { return kDisplayNames[(equipment >> 4) & 0x03]; }

std::string disketteTypeName(int type) {
  // Types beyond the table are formatted with kUnknownDisketteType instead of indexing past its
  // end.
  if (type >= 0 && type < static_cast<int>(std::size(kDisketteTypeNames))) return kDisketteTypeNames[type];
  char unknown[32];
  snprintf(unknown, sizeof unknown, kUnknownDisketteType, type);
  return unknown;
}
