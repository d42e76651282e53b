// Host services for programs that fill removable media (SWAF): the
// last-write stamp of an open file, and the process's file-size limit taken
// as the end of a medium.
#pragma once

#include <cstdint>
#include <cstdio>

// The last-write stamp of an open file, packed the DOS way (local time,
// clamped like every other stamp). Returns false with the current error
// number set when the system cannot tell.
bool lastWriteStamp(FILE* stream, uint16_t& date, uint16_t& time);

// Makes a write beyond the process's file-size limit (ulimit -f) fail with
// code 45, as on a full medium, instead of ending the process with SIGXFSZ.
void treatFileSizeLimitAsFull();
