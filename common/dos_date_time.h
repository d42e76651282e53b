// Dates and times packed the DOS way, as directory entries carry them.
#pragma once

#include <cstdint>
#include <ctime>

// DOS packed date (bits 9-15 year - 1980, 5-8 month, 0-4 day) and time
// (bits 11-15 hour, 5-10 minute, 0-4 seconds / 2) of a host time in local
// time; earlier than 1980-01-01 and later than 2107-12-31 23:59:58 are clamped.
void packDosDateTime(time_t when, uint16_t& date, uint16_t& time);
