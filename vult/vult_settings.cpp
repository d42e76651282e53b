/*
 * Defines the run's settings and resets them, lower case by mode.
 */
#include "vult_settings.h"

#include "platform/platform.h"

VultSettings vultSettings;

void resetVultSettings() {
  vultSettings = VultSettings{};
  vultSettings.lowerCase = isProtectedMode() ? 0 : 1;
}
