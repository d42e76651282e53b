// The mode of openShared ("rb,dwr"): a C mode followed by a sharing part,
// read the same way on every host; each host then opens as it says.
#pragma once

// What the others may do while the file is open.
enum class Sharing {
  kDenyNone,       // ",dno" or no sharing part
  kDenyWrite,      // ",dwr": others may read
  kDenyRead,       // ",drd": others may write
  kDenyReadWrite,  // ",drw": others may do neither
};

struct OpenMode {
  char kind = 'r';           // 'r' open, 'w' create or empty, 'a' create or append
  bool update = false;       // '+': read and write
  bool createOnly = false;   // 'x': fails when the file exists
  bool regularOnly = false;  // 'n': regular files only, never waiting
  Sharing sharing = Sharing::kDenyNone;
};

// Reads `modeAndSharing`; false for a mode the suite does not know.
bool parseOpenMode(const char* modeAndSharing, OpenMode& mode);
