// Pieces that the host layer's own files share; nothing outside the host
// layer includes this.
#pragma once

#include <cstdint>
#include <sys/types.h>

// The DOS attribute bits of a host entry: its file type, whether its owner
// may write it, and its name (a leading dot hides it, "." and ".." aside).
uint16_t attributesOf(mode_t type, bool ownerMayWrite, const char* name);
