// GET: restores a file from the SWA files of its set, the media given in
// any order.
#pragma once

#include <string>

// Restores `file` from `swaPath` on each medium of the set, asking for the
// media in `drive`. Returns the exit status: 0 when the file is restored or
// the user declined to overwrite it, 1 otherwise.
int swafGet(const char* file, const std::string& swaPath, const char* drive);
