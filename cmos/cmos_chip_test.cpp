// The cmos program on a real clock chip: an emulated PC (QEMU, TCG) boots
// Debian's generic kernel, which offers /dev/port, and runs the program as
// built over the chip, with and without diskette drives and fixed disks, in
// the clock's 12-hour, binary and DST modes, and while the kernel's own
// clock driver polls the chip for an alarm. The guest
// is made and booted by qemu/boot-guest; these tests read what it wrote.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/program_runner.h"

namespace {

// The time the chip starts at: 14 March 2026, 15:09:26.
constexpr char kRtcBase[] = "2026-03-14T15:09:26";
constexpr char kRtcDate[] = "03/14/26";
constexpr int kRtcSecondOfDay = 15 * 3600 + 9 * 60 + 26;
// How many dumps the guest takes while the kernel polls the chip.
constexpr int kRaceDumps = 500;

// One command the guest ran: its output (standard output and error) and status.
struct GuestStep {
  std::vector<std::string> lines;
  int status = -1;
};

struct GuestRun {
  bool skipped = false;
  std::string message;  // why it was skipped, or what went wrong
  std::map<std::string, GuestStep> steps;
  int seconds = 0;  // how long the guest ran, as the host's clock saw it
};

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// "@@ begin NAME", the output, "@@ end NAME STATUS".
std::map<std::string, GuestStep> parseSteps(const std::string& results) {
  std::map<std::string, GuestStep> steps;
  GuestStep* current = nullptr;
  for (const std::string& line : splitLines(results)) {
    if (line.rfind("@@ begin ", 0) == 0) {
      current = &steps[line.substr(9)];
    } else if (line.rfind("@@ end ", 0) == 0 && current != nullptr) {
      current->status = std::stoi(line.substr(line.rfind(' ') + 1));
      current = nullptr;
    } else if (current != nullptr) {
      current->lines.push_back(line);
    }
  }
  return steps;
}

GuestRun bootGuest(const std::string& scenario, int dumps) {
  GuestRun run;
  if (programsUnderWine()) {
    run.skipped = true;
    run.message = "CMOS on Windows reads saved images only: user programs get no port access there";
    return run;
  }
  TempDir work;
  const auto start = std::chrono::steady_clock::now();
  const ProgramResult boot = runProgram(
      BRINDLE_CMOS_GUEST_SCRIPT, {work.path(), programPath("cmos"), scenario, kRtcBase, std::to_string(dumps)});
  run.seconds = int(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
  run.skipped = boot.status == 77;
  run.message = boot.out + boot.err;
  if (boot.status == 0) run.steps = parseSteps(TempDir::read(work.file("results.txt")));
  return run;
}

bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines) {
    if (line == wanted) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The 64 bytes of the dump that follows line `heading` (4 lines of 16).
std::vector<int> dumpBytes(const std::vector<std::string>& lines, size_t heading) {
  std::vector<int> bytes;
  for (size_t line = heading + 1; line < lines.size() && line <= heading + 4; ++line) {
    std::istringstream fields(lines[line]);
    std::string field;
    while (fields >> field) bytes.push_back(std::stoi(field, nullptr, 16));
  }
  return bytes;
}

int bcd(int byte) { return (byte >> 4) * 10 + (byte & 0x0F); }

// The second of the day of a "HH:MM:SS" text.
int secondOfDay(const std::string& time) {
  return std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(3, 2)) * 60 + std::stoi(time.substr(6, 2));
}

// What a guest's equipment report and dump show for the drives attached.
struct Machine {
  const char* scenario;
  std::vector<std::string> equipmentLines;
  std::map<int, int> dumpBytes;  // address -> value
};

const char kDiskType47Row[] = "\xB3  47  \xB3    699   \xB3    7  \xB3  256 \xB3  700 \xB3   17    \xB3 40.6 \xB3";

const Machine kBare = {
    "bare",
    {"Display : EGA/VGA", " Coproc : Installed", "Floppies: None", "Hard Drv: None"},
    // No drive; a coprocessor and a mouse; no fixed disk.
    {{0x10, 0x00}, {0x12, 0x00}, {0x14, 0x06}},
};
const Machine kDisks = {
    "disks",
    {"Display : EGA/VGA", " Coproc : Installed", "Floppies: 2", "Drive 00: 1.4M 3.5-inch", "Drive 01: 1.2M 5.25-inch",
     "Hard Drv: ", std::string("Drive 80: ") + kDiskType47Row, std::string("Drive 81: ") + kDiskType47Row},
    // Types 4 and 2; two drives; both fixed disks of the extended type 47.
    {{0x10, 0x42}, {0x12, 0xFF}, {0x14, 0x47}, {0x19, 47}, {0x1A, 47}},
};

// Checks each report option's run against the time set and the drives attached.
void checkReports(const GuestRun& run, const Machine& machine) {
  const struct {
    const char* step;
    bool dateTime, status, equipment, dump;
  } options[] = {
      {"report-a", true, true, true, true},    {"report-d-", false, true, true, false},
      {"report-s-", true, false, true, false}, {"report-e-", true, true, false, false},
      {"report-x", true, true, true, true},
  };
  for (const auto& option : options) {
    SCOPED_TRACE(std::string(machine.scenario) + " " + option.step);
    ASSERT_EQ(run.steps.count(option.step), 1u);
    const GuestStep& step = run.steps.at(option.step);
    const std::string shown = joined(step.lines);
    EXPECT_EQ(step.status, 0) << shown;
    EXPECT_EQ(contains(step.lines, "Date and Time Information:"), option.dateTime) << shown;
    EXPECT_EQ(contains(step.lines, "Diagnostics' Status: ([*] bad    [ ] OK)"), option.status) << shown;
    EXPECT_EQ(contains(step.lines, "Equipment Information:"), option.equipment) << shown;
    EXPECT_EQ(contains(step.lines, "Hex Dump of CMOS RAM:"), option.dump) << shown;

    int clock = -1;
    for (size_t line = 0; line < step.lines.size(); ++line) {
      const std::string& text = step.lines[line];
      if (text.rfind("DateTime: ", 0) == 0) {
        // The date set, a time between the boot and now, 24-hour mode, no DST.
        ASSERT_EQ(text.size(), 40u) << text;
        EXPECT_EQ(text.substr(10, 8), kRtcDate) << text;
        EXPECT_EQ(text.substr(27), "     DST: Off") << text;
        clock = secondOfDay(text.substr(19, 8));
        EXPECT_GE(clock, kRtcSecondOfDay) << text;
        EXPECT_LE(clock, kRtcSecondOfDay + run.seconds + 2) << text;
      }
      if (text == "Hex Dump of CMOS RAM:") {
        const std::vector<int> bytes = dumpBytes(step.lines, line);
        ASSERT_EQ(bytes.size(), 64u) << shown;
        for (const auto& [address, value] : machine.dumpBytes) EXPECT_EQ(bytes[address], value) << address;
        // The dump is the snapshot the clock line was decoded from.
        if (clock >= 0) {
          EXPECT_EQ(bcd(bytes[4]) * 3600 + bcd(bytes[2]) * 60 + bcd(bytes[0]), clock);
        }
        EXPECT_EQ(bytes[0x32], 0x20);
      }
    }
    if (option.status) {
      EXPECT_TRUE(contains(
          step.lines, "          Time [ ] Hard Drv [ ] Memory [ ] Config [ ] Chksum [ ] Power [ ]")) << shown;
    }
    if (option.equipment) {
      for (const std::string& line : machine.equipmentLines) EXPECT_TRUE(contains(step.lines, line)) << line;
    }
  }
}

// The clock in the forms status register B chooses (the emulated chip
// converts its time to the form in force when it is read).
void checkClockModes(const GuestRun& run) {
  const struct {
    const char* step;
    int registerB;
    const char* dateTimeStart;  // the line up to the minutes
    const char* dateTimeEnd;    // from behind the seconds
    std::map<int, int> dumpBytes;
  } modes[] = {
      // 24-hour BCD with DST: 15 o'clock.
      {"mode-dst", 0x03, "DateTime: 03/14/26 15:", "     DST: On", {{0x04, 0x15}, {0x09, 0x26}, {0x32, 0x20}}},
      // 12-hour BCD: 3 p.m. is 0x83, which the report takes as BCD 83 with
      // its doubt mark.
      {"mode-12-hour", 0x01, "DateTime: 03/14/26 83:", " (bad ?)     DST: On", {{0x04, 0x83}}},
      // Binary: not decoded; the dump shows the binary fields.
      {"mode-binary", 0x07, "DateTime: Unavailable", "     DST: On",
       {{0x04, 15}, {0x07, 14}, {0x08, 3}, {0x09, 26}, {0x32, 20}}},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.step);
    ASSERT_EQ(run.steps.count(mode.step), 1u);
    const GuestStep& step = run.steps.at(mode.step);
    const std::string shown = joined(step.lines);
    EXPECT_EQ(step.status, 0) << shown;
    ASSERT_EQ(step.lines.size(), 9u) << shown;
    const std::string& dateTime = step.lines[1];
    EXPECT_EQ(dateTime.rfind(mode.dateTimeStart, 0), 0u) << dateTime;
    const std::string end = mode.dateTimeEnd;
    ASSERT_GE(dateTime.size(), end.size());
    EXPECT_EQ(dateTime.substr(dateTime.size() - end.size()), end) << dateTime;
    EXPECT_EQ(step.lines[2], "   Alarm: Off");
    const std::vector<int> bytes = dumpBytes(step.lines, 4);
    ASSERT_EQ(bytes.size(), 64u) << shown;
    EXPECT_EQ(bytes[0x0B], mode.registerB);
    for (const auto& [address, value] : mode.dumpBytes) EXPECT_EQ(bytes[address], value) << address;
  }
}

TEST(CmosOnTheChip, WithDisketteDrivesAndFixedDisksAttached) {
  const GuestRun run = bootGuest(kDisks.scenario, 0);
  if (run.skipped) GTEST_SKIP() << run.message;
  ASSERT_FALSE(run.steps.empty()) << run.message;
  checkReports(run, kDisks);
  checkClockModes(run);
}

// The guest's dumps taken while the kernel polled the chip: each one's bytes.
std::vector<std::vector<int>> raceDumps(const GuestStep& race) {
  std::vector<std::vector<int>> dumps;
  for (size_t line = 0; line < race.lines.size(); ++line) {
    if (race.lines[line] == "Hex Dump of CMOS RAM:") {
      dumps.push_back(dumpBytes(race.lines, line));
      line += 4;
    } else {
      ADD_FAILURE() << "the race printed: " << race.lines[line];
    }
  }
  return dumps;
}

std::string hexLine(const std::vector<int>& bytes) {
  std::string text;
  char byte[4];
  for (int value : bytes) {
    snprintf(byte, sizeof byte, "%02x ", value);
    text += byte;
  }
  return text;
}

// Whether a dump's bytes are one chip's: the same as every other dump's
// where nothing ticks, and a clock that reads valid BCD and never runs back.
bool dumpIsConsistent(const std::vector<int>& bytes, const std::vector<int>& usual, int& lastClock) {
  if (bytes.size() != 64) return false;
  for (int address = 0x0A; address < 64; ++address) {
    const int mask = address == 0x0A ? 0x7F : address == 0x0C ? 0 : 0xFF;
    if ((bytes[address] & mask) != (usual[address] & mask)) return false;
  }
  for (int address : {0x00, 0x02, 0x04, 0x07, 0x08, 0x09}) {
    if ((bytes[address] & 0x0F) > 9 || (bytes[address] >> 4) > 9) return false;
  }
  const int clock = bcd(bytes[4]) * 3600 + bcd(bytes[2]) * 60 + bcd(bytes[0]);
  if (clock < lastClock || bytes[7] != 0x14 || bytes[8] != 0x03 || bytes[9] != 0x26) return false;
  lastClock = clock;
  return true;
}

TEST(CmosOnTheChip, BareAndWhileTheKernelPollsTheChip) {
  const GuestRun run = bootGuest(kBare.scenario, kRaceDumps);
  if (run.skipped) GTEST_SKIP() << run.message;
  ASSERT_FALSE(run.steps.empty()) << run.message;
  checkReports(run, kBare);

  // The alarm the kernel set, one hour ahead, as the seconds since 1970.
  ASSERT_EQ(run.steps.count("alarm"), 1u);
  const GuestStep& alarm = run.steps.at("alarm");
  ASSERT_EQ(alarm.status, 0) << joined(alarm.lines);
  ASSERT_EQ(alarm.lines.size(), 1u);
  const long alarmSecond = std::stol(alarm.lines[0]) % 86400;

  // Every dump taken meanwhile is one chip's bytes.
  ASSERT_EQ(run.steps.count("race"), 1u);
  const std::vector<std::vector<int>> dumps = raceDumps(run.steps.at("race"));
  ASSERT_EQ(dumps.size(), size_t(kRaceDumps));
  // The value most dumps hold at each address stands for the chip's.
  std::vector<int> usual(64);
  for (int address = 0; address < 64; ++address) {
    std::map<int, int> counts;
    for (const auto& dump : dumps) counts[dump[address]]++;
    for (const auto& [value, count] : counts) {
      if (count > counts[usual[address]]) usual[address] = value;
    }
  }
  int lastClock = 0;
  int wrong = 0;
  for (const auto& dump : dumps) {
    if (!dumpIsConsistent(dump, usual, lastClock)) {
      ++wrong;
      ADD_FAILURE() << "a dump that is not the chip's: " << hexLine(dump);
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << dumps.size();
  // The alarm the kernel set is in the chip and in the report, interrupt on.
  EXPECT_EQ(usual[0x0B] & 0x20, 0x20);
  EXPECT_EQ(bcd(usual[5]) * 3600 + bcd(usual[3]) * 60 + bcd(usual[1]), alarmSecond);
  ASSERT_EQ(run.steps.count("after-race"), 1u);
  const GuestStep& after = run.steps.at("after-race");
  EXPECT_EQ(after.status, 0);
  char alarmLine[64];
  snprintf(alarmLine, sizeof alarmLine, "   Alarm: %s %02ld:%02ld:%02ld", kRtcDate, alarmSecond / 3600,
           alarmSecond / 60 % 60, alarmSecond % 60);
  EXPECT_TRUE(contains(after.lines, alarmLine)) << alarmLine << "\n" << joined(after.lines);

  // The reasons a user can act on when the ports are out of reach.
  const struct {
    const char* step;
    const char* reason;
  } refusals[] = {
      {"not-root", "/dev/port is open to root only"},
      {"lockdown",
       "the kernel's lockdown (integrity, as under Secure Boot) forbids port access; see "
       "/sys/kernel/security/lockdown"},
  };
  for (const auto& refusal : refusals) {
    ASSERT_EQ(run.steps.count(refusal.step), 1u) << refusal.step;
    const GuestStep& step = run.steps.at(refusal.step);
    EXPECT_EQ(step.status, 1) << refusal.step;
    EXPECT_EQ(joined(step.lines),
              std::string("CMOS RAM cannot be read on this machine: ") + refusal.reason +
                  "\nA saved image of the chip's first 64 bytes can be read instead: name its file in "
                  "BRINDLE_CMOS_IMAGE.\n");
  }
}

}  // namespace
