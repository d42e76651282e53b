// PUT: stores one file on a set of media as SWA files, filling each medium
// before asking for the next.
#pragma once

#include <string>

// Stores `file` as `swaPath` on one medium after the other, asking for each
// in `drive`; `namePart` is the file's last path component. Returns the
// exit status: 0 when the whole file is stored, 1 otherwise.
int swafPut(const char* file, const std::string& swaPath, const char* drive, const char* namePart);
