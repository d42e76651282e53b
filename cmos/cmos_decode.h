// What the program reads out of a CMOS RAM snapshot: the clock and alarm, the
// status bytes, the equipment byte, the diskette and fixed-disk types.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/platform_cmos.h"

// Addresses of the bytes the program interprets.
enum CmosAddress : uint8_t {
  kClockSeconds = 0x00,
  kAlarmSeconds = 0x01,
  kClockMinutes = 0x02,
  kAlarmMinutes = 0x03,
  kClockHours = 0x04,
  kAlarmHours = 0x05,
  kDayOfWeek = 0x06,
  kDayOfMonth = 0x07,
  kMonth = 0x08,
  kYear = 0x09,
  kStatusB = 0x0B,
  kDiagnosticStatus = 0x0E,
  kDisketteTypes = 0x10,
  kFixedDiskTypes = 0x12,
  kEquipment = 0x14,
  kFirstDiskExtendedType = 0x19,
  kSecondDiskExtendedType = 0x1A,
  kCentury = 0x32,
};

// Bits of status register B.
enum StatusBBit : uint8_t {
  kDaylightSaving = 0x01,
  kTwentyFourHour = 0x02,   // clear: 12-hour mode, which the decoding does not follow
  kBinaryMode = 0x04,       // set: the clock counts in binary, which is not decoded
  kAlarmInterrupt = 0x20,
};

// Bits of the equipment byte.
enum EquipmentBit : uint8_t {
  kDiskettesInstalled = 0x01,
  kCoprocessorInstalled = 0x02,
};

// The value of a byte's two BCD digits: high nibble times 10 plus low nibble.
// Digits are not checked, so 0x1A gives 20 and 0xFF gives 165.
int bcdValue(uint8_t byte);

// Fills the clock time and the alarm time from the image's BCD bytes. The
// clock's daylight-saving flag is bit 0 of register B; the alarm takes the
// clock's date, since the chip keeps only the alarm's time of day. Nothing is
// validated: fields may lie outside their usual ranges (hour 81, month 164).
// Returns false, leaving both untouched, when register B says the chip counts
// in binary: only BCD is decoded.
bool decodeClockAndAlarm(const CmosImage& image, std::tm& clock, std::tm& alarm);

// The number of diskette drives: 0 when the equipment byte's bit 0 is clear,
// else bits 7-6 plus one.
int disketteCount(const CmosImage& image);

// The type numbers of the two fixed disks (0 for none): each nibble of byte
// 0x12, a nibble of 0xF standing for the whole byte at 0x19 or 0x1A.
struct FixedDiskTypes {
  int first;   // the drive the BIOS numbers 0x80
  int second;  // 0x81
};
FixedDiskTypes fixedDiskTypes(const CmosImage& image);

// The name of the primary display of bits 5-4 of the equipment byte.
const char* displayName(uint8_t equipment);

// The name of a diskette drive type (a nibble of byte 0x10). Types without a
// name in the table show as "Unknown (type N)".
std::string disketteTypeName(int type);
