// Dates and times packed the DOS way, as directory entries carry them.
#pragma once

#include <cstdint>
#include <ctime>

// DOS packed date (bits 9-15 year - 1980, 5-8 month, 0-4 day) and time
// (bits 11-15 hour, 5-10 minute, 0-4 seconds / 2) of a host time in local
// time; earlier than 1980-01-01 and later than 2107-12-31 23:59:58 are clamped.
void packDosDateTime(time_t when, uint16_t& date, uint16_t& time);

// The local date and time that a DOS packed date and time stand for, in
// `local` (tm_isdst -1: as the local rules have it on that day). False when
// they are no date: a month or a day of 0, a month above 12.
bool unpackDosDateTime(uint16_t date, uint16_t time, struct tm& local);
