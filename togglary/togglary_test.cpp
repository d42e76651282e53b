// TOGGLARY against the real keyboard flags of the Linux console (/dev/tty0)
// and against a real X server (Xvfb), whose lock states are read back with
// xset. The console test sets a known state first and puts the flags back
// afterwards; each test is skipped where its keyboard cannot be reached.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/program_runner.h"
#include "testing/pty_driver.h"
#include "togglary_command_line.h"

namespace {

constexpr unsigned char kLockFlags = K_SCROLLLOCK | K_NUMLOCK | K_CAPSLOCK;

// The console on screen is one for the whole machine: the test holds a lock
// file while it uses it, so that two runs of the suite at once (two build
// directories) do not change its flags under each other.
class ConsoleFlags {
 public:
  ConsoleFlags() {
    lock_ = open("/tmp/brindle-console-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock_ >= 0) flock(lock_, LOCK_EX);
    fd_ = open("/dev/tty0", O_RDWR | O_NOCTTY);
    char flags = 0;
    int mode = KD_TEXT;
    // A console in graphics mode belongs to a display server: not ours to use.
    usable_ = fd_ >= 0 && ioctl(fd_, KDGKBLED, &flags) == 0 && ioctl(fd_, KDGETMODE, &mode) == 0 &&
              mode == KD_TEXT;
    saved_ = static_cast<unsigned char>(flags);
  }
  ~ConsoleFlags() {
    if (usable_) ioctl(fd_, KDSETMODE, KD_TEXT);
    if (usable_) ioctl(fd_, KDSKBLED, static_cast<unsigned long>(saved_));
    if (fd_ >= 0) close(fd_);
    if (lock_ >= 0) close(lock_);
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
  // The virtual console on screen, /dev/ttyN.
  std::string name() const {
    struct vt_stat state;
    if (ioctl(fd_, VT_GETSTATE, &state) != 0 || state.v_active == 0) return "/dev/tty0";
    return "/dev/tty" + std::to_string(state.v_active);
  }
  // Graphics mode, as a display server sets it; text mode is restored at the end.
  bool setGraphicsMode() { return ioctl(fd_, KDSETMODE, KD_GRAPHICS) == 0; }

 private:
  int lock_ = -1;
  int fd_ = -1;
  bool usable_ = false;
  unsigned char saved_ = 0;
};

const std::string kUsage = "TOGGLARY [/Help] [/Options[-|+]]\n";

// Without a display in the environment the console on screen is the keyboard.
RunOptions onTheConsole() {
  RunOptions options;
  options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"};
  return options;
}
const RunOptions kOnTheConsole = onTheConsole();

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
  // Run without a terminal, the change is not the user's own: it is named.
  const std::string changed = "togglary: the lock states were changed on the keyboard of the console on screen (" +
                              console.name() + "),\n  not on a terminal of this session.\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    console.setLocks(c.before);
    ProgramResult result = runProgram("togglary", c.args, kOnTheConsole);
    // Warnings and errors alike go to standard error.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, (c.before != c.after ? changed : "") + c.out);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(console.locks(), c.after);
  }

  // The help screen shows the states in force, as changed by the options
  // before it, and changes nothing. (One test for the console, which is one
  // device for the whole machine.)
  console.setLocks(K_NUMLOCK);
  ProgramResult result = runProgram("togglary", {"/c", "/?"}, kOnTheConsole);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "TOGGLARY  V1.00 Set the keyboard lock states.\n"
            "Copyright (c) 1993 The Brindle Tool Suite authors.\n"
            "\n" + kUsage + "\n"
            "Where the options are ('+' means currently enabled) :\n"
            " /n+ Alter the state of NUMLOCK          /c+ Alter the state of CAPS LOCK\n"
            " /s- Alter the state of SCROLL LOCK\n");
  EXPECT_EQ(console.locks(), K_NUMLOCK);

  // A display server that holds the console ignores its flags: they are left
  // alone and the failure says why.
  if (!console.setGraphicsMode()) return;
  result = runProgram("togglary", {"-n"}, kOnTheConsole);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "togglary: the keyboard lock states cannot be read: neither a console keyboard nor an X "
            "display was reached\n"
            "  There is no controlling terminal.\n"
            "  No X display is named (DISPLAY is not set).\n"
            "  The console on screen (/dev/tty0) is held by a display server, which ignores its flags.\n");
  EXPECT_EQ(console.locks(), K_NUMLOCK);
}

// Run as nobody, who may not open the console on screen, from no terminal:
// the message names each place tried and why it failed.
TEST(TogglaryTest, AStateThatCannotBeReachedIsAFailure) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  if (!programReachableBy(65534, "togglary")) GTEST_SKIP() << "the build is out of reach of nobody";
  // A libX11 that cannot be loaded, where nobody can read it.
  TempDir fakeLibrary;
  std::string library = fakeLibrary.write("libX11.so.6", "not a library\n");
  chmod(fakeLibrary.path().c_str(), 0755);
  chmod(library.c_str(), 0644);

  const std::string head =
      "togglary: the keyboard lock states cannot be read: neither a console keyboard nor an X "
      "display was reached\n"
      "  There is no controlling terminal.\n";
  const std::string console =
      "  The console on screen (/dev/tty0) cannot be opened: Permission denied.\n"
      "  Only root may change it from another terminal: run togglary at a virtual console,\n"
      "  in an X session, or as root.\n";
  const std::string wayland =
      "  WAYLAND_DISPLAY is set: Wayland gives programs no common way to change the lock\n"
      "  states; through XWayland (the display in DISPLAY) only X programs see them.\n";
  struct UnreachableCase {
    std::map<std::string, std::string> environment;
    std::string err;
  };
  const UnreachableCase cases[] = {
      {{}, head + "  No X display is named (DISPLAY is not set).\n" + console},
      {{{"DISPLAY", ":4093"}}, head + "  The X display \":4093\" cannot be opened.\n" + console},
      {{{"DISPLAY", ":4093"}, {"LD_LIBRARY_PATH", fakeLibrary.path()}},
       head + "  The X library for the display \":4093\" cannot be loaded: " + library +
           ": file too short.\n" + console},
      {{{"WAYLAND_DISPLAY", "wayland-0"}},
       head + "  No X display is named (DISPLAY is not set).\n" + console + wayland},
  };
  for (const UnreachableCase& c : cases) {
    RunOptions options;
    options.userId = 65534;  // nobody: the console is not theirs
    options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.environment = c.environment;
    ProgramResult result = runProgram("togglary", {"-n", "extra"}, options);
    SCOPED_TRACE(c.err);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}

// An X server of the test's own, on a display number the server picks
// (-displayfd). It ends with the object, and dies with the test process
// should that be killed first. -noreset keeps the server and its keyboard
// state when the last client leaves.
class XServer {
 public:
  XServer() {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(126);
      int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      // The server's end of the pipe as descriptor 3, open across exec.
      if (ready[1] == 3) {
        fcntl(3, F_SETFD, 0);
      } else {
        dup2(ready[1], 3);
      }
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    close(ready[1]);
    display_ = readDisplayNumber(ready[0]);
    close(ready[0]);
  }
  ~XServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);  // lets the server remove its socket and lock file
    for (int waited = 0; waited < 50; ++waited) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      usleep(100000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& display() const { return display_; }

  // The lock indicators as xset reports them: N, C and S for those on, in
  // that order ("NCS", "C", ""); "?" when xset cannot read them.
  std::string locks() const {
    RunOptions options;
    options.environment = {{"DISPLAY", display_}};
    ProgramResult result = runProgram("/usr/bin/xset", {"q"}, options);
    std::string on;
    for (const char* indicator : {"Num Lock:", "Caps Lock:", "Scroll Lock:"}) {
      size_t at = result.out.find(indicator);
      if (result.status != 0 || at == std::string::npos) return "?";
      size_t value = result.out.find_first_not_of(' ', at + strlen(indicator));
      if (result.out.compare(value, 2, "on") == 0) on += indicator[0];
    }
    return on;
  }

 private:
  // The server writes its display number and a newline once it takes clients.
  static std::string readDisplayNumber(int fd) {
    std::string number;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, 20000) == 1) {
      char c;
      if (read(fd, &c, 1) != 1) break;
      if (c == '\n') return ":" + number;
      number += c;
    }
    return "";
  }

  pid_t pid_ = -1;
  std::string display_;
};

// The lock states of an X display, changed with each option form, one run
// after another from a fresh server (all off); each result is read back
// with xset, the desktop's own tool.
TEST(TogglaryTest, ChangesTheLockStatesOfAnXDisplay) {
  if (access("/usr/bin/xset", X_OK) != 0) GTEST_SKIP() << "xset is not installed";
  XServer server;
  if (server.display().empty()) GTEST_SKIP() << "no X server (Xvfb) can start here";
  ASSERT_EQ(server.locks(), "");

  struct XCase {
    std::vector<std::string> args;
    std::string after;
  };
  const XCase cases[] = {
      {{"-n"}, "N"},
      {{"-c"}, "NC"},
      {{"-s"}, "NCS"},
      {{"-n-"}, "CS"},
      {{"-c-"}, "S"},
      {{"-s-"}, ""},
      {{"-s-"}, ""},
      {{"-n+"}, "N"},
      {{"-n+"}, "N"},
      {{"-c+"}, "NC"},
      {{"-s+"}, "NCS"},
      {{"-n", "-c", "-s"}, ""},
      {{"/N+C+S+"}, "NCS"},
      {{"-n-c-s-"}, ""},
      {{"-s"}, "S"},
      {{"/s"}, ""},
      {{}, ""},
  };
  RunOptions options;
  options.environment = {{"DISPLAY", server.display()}};
  options.unsetEnvironment = {"WAYLAND_DISPLAY"};
  for (const XCase& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    ProgramResult result = runProgram("togglary", c.args, options);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(server.locks(), c.after);
  }

  // The help screen shows the display's states in force and changes nothing.
  runProgram("togglary", {"-n+c-s+"}, options);
  ProgramResult help = runProgram("togglary", {"/?"}, options);
  EXPECT_EQ(help.status, 0);
  for (const char* entry : {"/n+ Alter the state of NUMLOCK", "/c- Alter the state of CAPS LOCK",
                            "/s+ Alter the state of SCROLL LOCK"}) {
    EXPECT_NE(help.out.find(entry), std::string::npos) << help.out;
  }
  EXPECT_EQ(server.locks(), "NS");

  // In a terminal window: a pseudo-terminal is not a console, so the display
  // is the keyboard.
  PtyOptions terminal;
  terminal.environment = options.environment;
  terminal.unsetEnvironment = options.unsetEnvironment;
  PtyDriver pty;
  ASSERT_TRUE(pty.start("togglary", {"-c"}, terminal)) << pty.error();
  EXPECT_EQ(pty.waitExit(), 0);
  EXPECT_EQ(pty.output(), "");
  EXPECT_EQ(server.locks(), "NCS");

  // Through XWayland the change reaches X programs only, and says so.
  options.environment["WAYLAND_DISPLAY"] = "wayland-0";
  ProgramResult wayland = runProgram("togglary", {"-c-"}, options);
  EXPECT_EQ(wayland.status, 0);
  EXPECT_EQ(wayland.err, "togglary: WAYLAND_DISPLAY is set: the lock states were changed on the X display \"" +
                             server.display() + "\"\n  (XWayland), which only X programs see.\n");
  EXPECT_EQ(server.locks(), "NS");
}

// A display whose socket takes the connection and then never says a word, as
// a stale forwarded display does: the kernel completes the connection from
// the listening socket's backlog, and nothing ever answers.
class SilentDisplay {
 public:
  SilentDisplay() {
    mkdir("/tmp/.X11-unix", 01777);
    for (int number = 4000; number < 4100 && display_.empty(); ++number) {
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
      const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      if (access(path.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0) continue;
      fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
      if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 4) == 0) {
        path_ = path;
        display_ = ":" + std::to_string(number);
      } else {
        close(fd_);
        fd_ = -1;
      }
    }
  }
  ~SilentDisplay() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  const std::string& display() const { return display_; }

 private:
  int fd_ = -1;
  std::string path_;
  std::string display_;
};

// TOGGLARY gives up on such a display after a few seconds, names it, and
// does not change the console on screen in its stead. (The outer time limit
// only keeps a hanging program from hanging the test.)
TEST(TogglaryTest, GivesUpOnADisplayThatNeverAnswers) {
  if (access("/usr/bin/timeout", X_OK) != 0) GTEST_SKIP() << "timeout(1) is not installed";
  SilentDisplay silent;
  if (silent.display().empty()) GTEST_SKIP() << "no socket can be made in /tmp/.X11-unix";
  ConsoleFlags console;
  if (console.usable()) console.setLocks(0);
  RunOptions options;
  options.environment = {{"DISPLAY", silent.display()}};
  options.unsetEnvironment = {"WAYLAND_DISPLAY"};
  ProgramResult result = runProgram("/usr/bin/timeout", {"30", programPath("togglary"), "-n"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "togglary: the keyboard lock states cannot be read: neither a console keyboard nor an X "
            "display was reached\n"
            "  There is no controlling terminal.\n"
            "  The X display \"" + silent.display() +
                "\" took the connection but did not answer within 5 seconds.\n");
  if (console.usable()) {
    EXPECT_EQ(console.locks(), 0);
  }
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
