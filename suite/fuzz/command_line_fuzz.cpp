// libFuzzer target over the command line and the option protocol, with the
// option table of every program of the suite (built and run by scripts/fuzz).
//
// Input: the first byte picks the program, the rest split at NUL bytes is
// its argument list. A help screen, the version lines or an option error end
// a real run; here the end of the run is replaced by one that unwinds back to
// this function, so one process goes on through every input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cmos_command_line.h"
#include "exit_status.h"
#include "glimmera_command_line.h"
#include "kantrel_conversion.h"
#include "klir_command_line.h"
#include "klir_settings.h"
#include "loftrim_conversion.h"
#include "swaf_command_line.h"
#include "swaf_console.h"
#include "togglary_command_line.h"
#include "typon_command_line.h"
#include "vult_options.h"
#include "vult_settings.h"

namespace {

struct RunEnded {
  int status;
};

[[noreturn]] void unwindToTheFuzzer(int status) { throw RunEnded{status}; }

// The scan must leave a null-ended list of operands, each one of the
// arguments, never more than there are.
void checkOperands(const CommandLine& line, const std::vector<char*>& argv) {
  if (line.argCount < 0 || line.argCount >= static_cast<int>(argv.size())) __builtin_trap();
  if (line.args.size() < static_cast<size_t>(line.argCount) + 1) __builtin_trap();
  if (line.args[line.argCount] != nullptr) __builtin_trap();
  for (int i = 0; i < line.argCount; ++i) {
    bool isArgument = false;
    for (size_t j = 1; j + 1 < argv.size(); ++j) isArgument = isArgument || line.args[i] == argv[j];
    if (!isArgument) __builtin_trap();
  }
}

template <class Line, class... Extra>
void scan(std::vector<char*>& argv, Extra&... extra) {
  Line line(static_cast<int>(argv.size()) - 1, argv.data(), extra...);
  try {
    line.scanOptions();
  } catch (const RunEnded& ended) {
    if (ended.status != 0 && ended.status != 1) __builtin_trap();
    return;
  }
  checkOperands(line, argv);
}

void scanAs(unsigned program, std::vector<char*>& argv) {
  switch (program % 9) {
    case 0:
      klirSettings = KlirSettings{};
      return scan<KlirCommandLine>(argv);
    case 1:
      resetVultSettings();
      return scan<VultCommandLine>(argv);
    case 2:
      resetGlimmeraSettings();
      return scan<GlimmeraCommandLine>(argv);
    case 3:
      overwriteAll = 0;
      return scan<SwafCommandLine>(argv);
    case 4:
      typonSettings = TyponSettings{};
      return scan<TyponCommandLine>(argv, typonSettings);
    case 5:
      resetReportSwitches();
      return scan<CmosCommandLine>(argv);
    case 6:
      kantrel::segmentBase = 0;
      return scan<KantrelCommandLine>(argv);
    case 7:
      return scan<LoftrimCommandLine>(argv);
    default: {
      LockSwitches switches;
      return scan<TogglaryCommandLine>(argv, switches);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Help screens and messages by the million are of no interest.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  replaceRunEnd(unwindToTheFuzzer);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> texts{"program"};
  texts.emplace_back();
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == '\0') {
      texts.emplace_back();
    } else {
      texts.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  scanAs(data[0], argv);
  return 0;
}
