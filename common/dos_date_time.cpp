// Host times packed the DOS way.
#include "dos_date_time.h"

#include <algorithm>

#include "platform/platform.h"

void packDosDateTime(time_t when, uint16_t& date, uint16_t& time) {
  constexpr uint16_t kFirstDate = (0 << 9) | (1 << 5) | 1;                // 1980-01-01
  constexpr uint16_t kLastDate = (127 << 9) | (12 << 5) | 31;             // 2107-12-31
  constexpr uint16_t kLastTime = (23 << 11) | (59 << 5) | (58 / 2);       // 23:59:58
  struct tm local;
  if (!localTime(when, local)) {
    // When local time cannot be worked out, a negative time is clamped to the first DOS moment and
    // any other to the last.
    date = when < 0 ? kFirstDate : kLastDate;
    time = when < 0 ? 0 : kLastTime;
  } else if (local.tm_year < 1980 - 1900) {
    date = kFirstDate;
    time = 0;
  } else if (local.tm_year > 2107 - 1900) {
    date = kLastDate;
    time = kLastTime;
  } else {
    date = static_cast<uint16_t>(((local.tm_year - (1980 - 1900)) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // Seconds are halved and rounded down: 04:05:07 packs to 3 and unpacks as 04:05:06. A second
    // of 60 is counted as 59.
    time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (std::min(local.tm_sec, 59) / 2));
  }
}

bool unpackDosDateTime(uint16_t date, uint16_t time, struct tm& local) {
  // Zeroing first leaves every field that is not set below, such as the weekday, at 0.
  local = {};
  local.tm_year = (date >> 9) + 1980 - 1900;
  local.tm_mon = ((date >> 5) & 15) - 1;
  local.tm_mday = date & 31;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 63;
  local.tm_sec = (time & 31) * 2;
  local.tm_isdst = -1;
  // Only the month and day are checked; the hour and minute are not.
  return local.tm_mon >= 0 && local.tm_mon < 12 && local.tm_mday != 0;
}
