// libFuzzer target: the follower of terminal modes (built and run by
// scripts/fuzz). The input is the bytes a terminal receives. Fed whole and
// fed a byte at a time, they must leave the same modes on; the bytes that
// switch those off must fit in their buffer, and once followed themselves
// they must leave nothing on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "terminal_modes.h"

namespace {

std::string takeReset() {
  char bytes[kTerminalModesResetSize];
  return std::string(bytes, takeTerminalModesReset(bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  forgetTerminalModes();
  followTerminalModes("\x1b[0m", 4);  // the follower between sequences
  followTerminalModes(bytes, size);
  std::string whole = takeReset();

  forgetTerminalModes();
  followTerminalModes("\x1b[0m", 4);
  for (size_t i = 0; i < size; ++i) followTerminalModes(bytes + i, 1);
  std::string single = takeReset();
  if (whole != single) abort();
  if (whole.size() >= kTerminalModesResetSize) abort();  // cut short: something left on

  // The reset is taken once; and it switches off everything it names.
  if (!takeReset().empty()) abort();
  followTerminalModes(bytes, size);
  std::string again = takeReset();
  followTerminalModes(again.data(), again.size());
  if (!takeReset().empty()) abort();
  return 0;
}
