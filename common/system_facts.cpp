// What the programs ask about the system they run on, where every host of
// the suite gives the same answer: each is a long-name system, and none runs
// the programs in DOS real mode.
#include "platform/platform.h"

uint16_t systemVersion() { return 0x1400; }

bool isProtectedMode() { return true; }
