// Prints the date and time text of a packed date and time (decimal
// arguments) under the country information of the environment's locale,
// then a number with a fraction, which must keep its '.' whatever the locale.
#include <cstdio>
#include <cstdlib>

#include "prompts.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  auto date = static_cast<uint16_t>(std::strtoul(argv[1], nullptr, 0));
  auto time = static_cast<uint16_t>(std::strtoul(argv[2], nullptr, 0));
  char text[kListingDateSize];
  std::printf("%s\n", formatDateTime(date, time, text, sizeof text) ? text : kBadDateTime);
  std::printf("%.1f\n", 1.5);
  return 0;
}
