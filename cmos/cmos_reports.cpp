// The reports of CMOS.
#include "cmos_reports.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cmos_decode.h"
#include "cmos_snapshot.h"
#include "cmos_texts.h"
#include "printf_format.h"
#include "prompts.h"

namespace {

void appendFormat(std::string& text, const char* format, ...) BRINDLE_PRINTF_FORMAT(2, 3);

// Appends printf-style text in two passes: vsnprintf first only measures, then writes into the
// grown string. Each pass spends a va_list, hence the copy taken before the first. An empty result
// or a failure (negative length) appends nothing.
void appendFormat(std::string& text, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int length = vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  if (length > 0) {
    const size_t start = text.size();
    // The extra byte holds vsnprintf's NUL; the next resize drops it.
    text.resize(start + static_cast<size_t>(length) + 1);
    vsnprintf(text.data() + start, static_cast<size_t>(length) + 1, format, again);
    text.resize(start + static_cast<size_t>(length));
  }
  va_end(again);
}

// '*' when any bit of `mask` is set, else a space, so each column keeps its width.
char failureMark(uint8_t status, uint8_t mask) { return (status & mask) ? '*' : ' '; }

// Each heading line goes behind kFrameIndent, joined by newlines, with none after the last.
std::string frameHead() {
  std::string head;
  for (const char* line : {kFrameTop, kFrameHead1, kFrameHead2, kFrameSeparator}) {
    if (!head.empty()) head += '\n';
    head += kFrameIndent;
    head += line;
  }
  return head;
}

}  // namespace

std::string timeText(const std::tm& when, const CountryInfo& country) {
  char buffer[kTimeTextSize];
  if (!formatDateTime(when, country, buffer, sizeof buffer)) return kUnavailable;
  return buffer;
}

std::string dateTimeReport(const CmosImage& image, const CountryInfo& country) {
  const uint8_t statusB = image[kStatusB];
  std::tm clock{};
  std::tm alarm{};
  // When decoding fails, as in binary data mode, both times read Unavailable; DST and alarm-enable
  // still come straight from status B.
  const bool decoded = decodeClockAndAlarm(image, clock, alarm);
  // In 12-hour mode the hours are still read as 0-23, so the times are doubtful.
  const char* doubt = (statusB & kTwentyFourHour) ? "" : kDoubtMark;

  std::string text = kDateTimeHeading;
  text += kDateTimeLabel;
  text += decoded ? timeText(clock, country) : kUnavailable;
  text += doubt;
  appendFormat(text, kDstFormat, (statusB & kDaylightSaving) ? kOn : kOff);

  text += kAlarmLabel;
  if (statusB & kAlarmInterrupt) {
    text += decoded ? timeText(alarm, country) : kUnavailable;
    text += doubt;
  } else {
    text += kOff;
  }
  text += "\n\n";
  return text;
}

std::string diagnosticsReport(const CmosImage& image) {
  const uint8_t status = image[kDiagnosticStatus];
  std::string text = kDiagnosticsHeading;
  // Marks go to the format from bit 2 up to bit 7; bits 0 and 1 are never shown. Status 0x44 stars
  // the first and fifth, Time and Chksum.
  appendFormat(text, kDiagnosticsFormat, failureMark(status, 0x04), failureMark(status, 0x08),
               failureMark(status, 0x10), failureMark(status, 0x20), failureMark(status, 0x40),
               failureMark(status, 0x80));
  text += '\n';
  return text;
}

std::string equipmentReport(const CmosImage& image) {
  const uint8_t equipment = image[kEquipment];
  std::string text = kEquipmentHeading;
  appendFormat(text, kDisplayFormat, displayName(equipment));
  appendFormat(text, kCoprocessorFormat, (equipment & kCoprocessorInstalled) ? "" : kCoprocessorMissing);

  text += kFloppiesLabel;
  const int diskettes = disketteCount(image);
  if (diskettes == 0) {
    text += kNone;
    text += '\n';
  } else {
    appendFormat(text, "%d\n", diskettes);
    // The high nibble is drive 0's type and the low nibble drive 1's: 0x47 gives types 4 and 7.
    // Only these two are listed, even when the count is four.
    const uint8_t types = image[kDisketteTypes];
    appendFormat(text, kDriveFormat, 0, disketteTypeName(types >> 4).c_str());
    appendFormat(text, kDriveFormat, 1, disketteTypeName(types & 0x0F).c_str());
  }

  text += kHardDrivesLabel;
  // Zero means no fixed disk, whatever the extended type bytes hold.
  if (image[kFixedDiskTypes] == 0) {
    text += kNone;
    text += '\n';
  } else {
    const FixedDiskTypes disks = fixedDiskTypes(image);
    // The bottom line gets the same kFrameIndent that frameHead puts before each heading line, so
    // the frame's edges line up.
    appendFormat(text, kHardDrivesFormat, frameHead().c_str(), 0x80, fixedDiskRow(disks.first).c_str(),
                 0x81, fixedDiskRow(disks.second).c_str(), (std::string(kFrameIndent) + kFrameBottom).c_str());
  }
  text += '\n';
  return text;
}

std::string hexDumpReport(const CmosImage& image) {
  std::string text = kDumpHeading;
  for (size_t address = 0; address < kCmosImageSize; ++address) {
    appendFormat(text, kDumpByteFormat, image[address]);
    // Sixteen to a line: 64 bytes make four lines, the last ending in a newline.
    if (address % 16 == 15) text += '\n';
  }
  return text;
}

std::string fixedDiskRow(int type) {
  // Type 0 and kFixedDiskTypeWithOwnRow are answered before the table is searched.
  if (type == 0) return kRowNone;
  if (type == kFixedDiskTypeWithOwnRow) return kRowType15;
  // Linear search; a number the table lacks, such as 24, falls through to the Unknwn row.
  for (const FixedDiskType& known : kFixedDiskTypeTable) {
    if (known.type != type) continue;
    std::string row;
    appendFormat(row, kRowFormat, known.type, known.cylinders, known.heads, known.precompensation,
                 known.landingZone, known.sectors, known.megabytes);
    return row;
  }
  return kRowUnknown;
}

std::string readFailureReason(const CmosReadError& failure) {
  std::string reason;
  const char* image = failure.imagePath.c_str();
  // kNone yields an empty reason; the saved errno becomes text through strerror, and a short image
  // reports the bytes it had against kCmosImageSize.
  switch (failure.failure) {
    case CmosFailure::kNone:
      break;
    case CmosFailure::kImageUnreadable:
      appendFormat(reason, kImageError, image, strerror(failure.error));
      break;
    case CmosFailure::kImageNotRegular:
      appendFormat(reason, kImageNotRegular, image);
      break;
    case CmosFailure::kImageTooShort:
      appendFormat(reason, kImageTooShort, image, failure.imageBytes, kCmosImageSize);
      break;
    case CmosFailure::kPortsUnusable:
      reason = failure.portsReason;
      break;
    case CmosFailure::kChipUnsettled:
      appendFormat(reason, kChipUnsettled, kCmosReadingTries);
      break;
  }
  return reason;
}

bool portsFailed(const CmosReadError& failure) { return failure.failure == CmosFailure::kPortsUnusable; }
