// Pieces that the Linux host's own files share; nothing but those files and
// their tests includes this.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "platform/platform_cmos.h"

// The DOS attribute bits of a host entry: its file type, whether its owner
// may write it, and its name (a leading dot hides it, "." and ".." aside).
uint16_t attributesOf(mode_t type, bool ownerMayWrite, const char* name);

// The permission bits of `mode` with the read-only attribute as given:
// read-only clears all three write bits, writable sets the owner's.
mode_t modeWithAttributes(mode_t mode, uint16_t attributes);

struct KeyboardSearch;
class KeyboardLocks;

// The lock states of the X display in DISPLAY through the X keyboard
// extension, or nullptr with the problem noted in `search`.
KeyboardLocks* displayKeyboardLocks(KeyboardSearch& search);

// Why /dev/port did not open, in the words of the failure's reason: from the
// error of open(), the effective user and the kernel's lockdown file
// ("none [integrity] ...", empty when there is none).
CmosReadError portOpenFailure(int error, bool root, const std::string& lockdownFile);
