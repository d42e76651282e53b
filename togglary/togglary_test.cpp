// TOGGLARY against the real keyboard flags of the Linux console (/dev/tty0).
// The test sets a known state first and puts the flags back afterwards; it
// is skipped where the console cannot be reached.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/kd.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "testing/program_runner.h"
#include "togglary_command_line.h"

namespace {

constexpr unsigned char kLockFlags = K_SCROLLLOCK | K_NUMLOCK | K_CAPSLOCK;

class ConsoleFlags {
 public:
  ConsoleFlags() : fd_(open("/dev/tty0", O_RDWR | O_NOCTTY)) {
    char flags = 0;
    usable_ = fd_ >= 0 && ioctl(fd_, KDGKBLED, &flags) == 0;
    saved_ = static_cast<unsigned char>(flags);
  }
  ~ConsoleFlags() {
    if (usable_) ioctl(fd_, KDSKBLED, static_cast<unsigned long>(saved_));
    if (fd_ >= 0) close(fd_);
  }
  bool usable() const { return usable_; }
  unsigned char locks() const {
    char flags = 0;
    ioctl(fd_, KDGKBLED, &flags);
    return static_cast<unsigned char>(flags) & kLockFlags;
  }
  void setLocks(unsigned char locks) {
    ioctl(fd_, KDSKBLED, static_cast<unsigned long>((saved_ & ~kLockFlags) | locks));
  }

 private:
  int fd_;
  bool usable_ = false;
  unsigned char saved_ = 0;
};

const std::string kUsage = "TOGGLARY [/Help] [/Options[-|+]]\n";

struct Case {
  unsigned char before;
  std::vector<std::string> args;
  unsigned char after;
  std::string out;
  int status;
};

TEST(TogglaryTest, ChangesTheConsoleLockStatesAsTheOptionsSay) {
  ConsoleFlags console;
  if (!console.usable()) GTEST_SKIP() << "no Linux console keyboard here";
  const unsigned char N = K_NUMLOCK, C = K_CAPSLOCK, S = K_SCROLLLOCK;
  const Case cases[] = {
      {N | C, {}, N | C, "", 0},
      {N, {"-n"}, 0, "", 0},
      {N, {"-n+"}, N, "", 0},
      {0, {"-n+"}, N, "", 0},
      {N, {"-n", "-n"}, N, "", 0},
      {N, {"-N"}, 0, "", 0},
      {N | S, {"-n-c+s"}, C, "", 0},
      {N, {"-n-c+s"}, C | S, "", 0},
      {0, {"/c", "extra"}, C, "Extraneous parts of the command line have been ignored.\n", 0},
      {N, {"-c?"}, N, "Option '?' must be on its own.\n" + kUsage, 1},
      {N, {"-x"}, N, "Unrecognised option 'x' in \"-x\".\n" + kUsage, 1},
      {N, {"-n!"}, N, "Unrecognised option '!' in \"-n!\".\n" + kUsage, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    console.setLocks(c.before);
    ProgramResult result = runProgram("togglary", c.args);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(console.locks(), c.after);
  }

  // The help screen shows the states in force, as changed by the options
  // before it, and changes nothing. (One test for the console, which is one
  // device for the whole machine.)
  console.setLocks(K_NUMLOCK);
  ProgramResult result = runProgram("togglary", {"/c", "/?"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "TOGGLARY  V1.00 Change file attributes.\n"
            "Copyright (c) 1993 The Brindle Tool Suite authors.\n"
            "\n" + kUsage + "\n"
            "Where the options are ('+' means currently enabled) :\n"
            " /n+ Alter the state of NUMLOCK          /c+ Alter the state of CAPS LOCK\n"
            " /s- Alter the state of SCROLL LOCK\n");
  EXPECT_EQ(console.locks(), K_NUMLOCK);
}

TEST(TogglaryTest, AStateThatCannotBeReachedIsAFailure) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  if (!programReachableBy(65534, "togglary")) GTEST_SKIP() << "the build is out of reach of nobody";
  RunOptions options;
  options.userId = 65534;  // nobody: the console is not theirs
  ProgramResult result = runProgram("togglary", {"-n"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("togglary: the keyboard lock states cannot be read: "), std::string::npos)
      << result.err;
}

TEST(TogglaryTest, WritesBackEveryOtherBitOfTheShiftStateAsRead) {
  struct StateCase {
    uint16_t read;
    LockSwitches switches;
    uint16_t written;
  };
  const StateCase cases[] = {
      {0x0000, {1, 0, 0}, 0x0020},
      {0xFFFF, {0, 0, 0}, 0xFF8F},
      {0x8F8F, {1, 1, 1}, 0x8FFF},
      {0x0070, {0, 1, 0}, 0x0040},
      {0x129A, {0, 0, 1}, 0x129A},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.read);
    EXPECT_EQ(shiftStateWithSwitches(c.read, c.switches), c.written);
    LockSwitches back = switchesFromShiftState(c.written);
    EXPECT_EQ(back.numLock, c.switches.numLock);
    EXPECT_EQ(back.capsLock, c.switches.capsLock);
    EXPECT_EQ(back.scrollLock, c.switches.scrollLock);
  }
}

TEST(TogglaryTest, CarriesItsIdentification) {
  std::string binary = TempDir::read(programPath("togglary"));
  EXPECT_NE(binary.find("@(#) TOGGLARY\t1.00 (Brindle Tool Suite) Jun 21 1993"), std::string::npos);
}

}  // namespace
