// The snapshot of CMOS RAM that CMOS reports on: a saved image named by
// BRINDLE_CMOS_IMAGE, else the chip itself, read until two readings agree.
#pragma once

#include "platform/platform_cmos.h"

// How many readings of the chip are taken at most while waiting for two
// consecutive ones to agree.
constexpr int kCmosReadingTries = 10;

// The environment variable that names a saved image to read instead of the chip.
extern const char kCmosImageVariable[];  // "BRINDLE_CMOS_IMAGE"

// Takes the snapshot through `ports`. A reading writes each address from 0 to
// 63 in ascending order to the index port (NMI-disable bit 7 clear) and reads
// the byte from the data port, back to back. The system's own clock driver
// may move the index port between the two, so one reading can hold a byte
// of another address: readings are taken until two consecutive ones agree
// (register C, whose flags a read clears, and the update-in-progress bit of
// register A aside), at most kCmosReadingTries of them, and the later one is
// the snapshot. Returns false with the failure when a port cannot be used or
// no two readings agreed; `image` is then not to be shown.
bool readCmosImage(CmosImage& image, CmosPorts& ports, CmosReadError& failure);

// Takes the snapshot the program reports on: the first 64 bytes of the file
// named by BRINDLE_CMOS_IMAGE when that variable is set and not empty (a
// shorter file, or one that is not a regular file, is an error; the chip is
// then not tried), else the chip through `ports`. Returns false with the
// failure when neither can be read. A privileged run ignores the variable
// (trustedEnvironment), so that it cannot be used to read files its user may
// not read.
bool readCmosImage(CmosImage& image, CmosReadError& failure, CmosPorts& ports = machineCmosPorts());
