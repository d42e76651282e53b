// The four reports of CMOS over one snapshot, as code page 437 text.
#pragma once

#include <ctime>
#include <string>

#include "platform/platform.h"
#include "platform/platform_cmos.h"

// The date and time text of a clock or alarm time under `country`, or
// "Unavailable" when it does not fit the report's 32-character buffer.
std::string timeText(const std::tm& when, const CountryInfo& country);

// "Date and Time Information:": the clock with its doubt mark in 12-hour mode
// and the DST state, the alarm or "Off", and an empty line. In binary data
// mode, which is not decoded, both times show "Unavailable".
std::string dateTimeReport(const CmosImage& image, const CountryInfo& country);

// "Diagnostics' Status:": a star for each failure bit of the power-on self
// test's status byte, and an empty line.
std::string diagnosticsReport(const CmosImage& image);

// "Equipment Information:": display, coprocessor, diskette drives and the
// fixed-disk table, and an empty line.
std::string equipmentReport(const CmosImage& image);

// "Hex Dump of CMOS RAM:": the 64 bytes, sixteen to a line.
std::string hexDumpReport(const CmosImage& image);

// The 58-character row of the fixed-disk type table for a type number: the
// "None" row for 0, the type's own row, or the "Unknwn" row for a type the
// table does not know.
std::string fixedDiskRow(int type);

// Why no snapshot could be taken, as the line's reason shows it.
std::string readFailureReason(const CmosReadError& failure);

// Whether the failure was the chip's ports, so that a saved image would help.
bool portsFailed(const CmosReadError& failure);
