// Linux side of platform_console.h.
#include "platform/platform_console.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"
#include "platform/platform_internal_linux.h"
#include "platform/terminal.h"

bool terminalMapsLineFeed(FILE* stream) {
  struct termios mode;
  if (tcgetattr(fileno(stream), &mode) != 0) return true;
  return (mode.c_oflag & OPOST) != 0 && (mode.c_oflag & ONLCR) != 0;
}

bool streamIsKeyboardTerminal(FILE* stream) {
  // Only the controlling terminal tells its session; any other terminal
  // refuses to.
  pid_t session = tcgetsid(fileno(stream));
  return session != -1 && session == getsid(0);
}

bool streamIsRegularFile(FILE* stream) {
  struct stat status;
  return fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode);
}

namespace {

// The device of the terminal under `fd`. /dev/tty (and /dev/console) are
// devices of their own to stat, standing for another terminal: the kernel
// names the one behind them.
bool terminalDevice(int fd, dev_t& device) {
  unsigned int number = 0;
  if (ioctl(fd, TIOCGDEV, &number) == 0) {
    device = makedev(major(number), minor(number));
    return true;
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  device = status.st_rdev;
  return true;
}

}  // namespace

bool streamsShareTerminal(FILE* first, FILE* second) {
  if (!streamIsTerminal(first) || !streamIsTerminal(second)) return false;
  // A terminal opened by another name (/dev/tty, a second open of the same
  // /dev/pts/N) is the same device.
  dev_t one;
  dev_t other;
  return terminalDevice(fileno(first), one) && terminalDevice(fileno(second), other) && one == other;
}

long readAvailable(FILE* stream, char* buffer, size_t size) {
  // glibc's read window: bytes taken from the descriptor or pushed back, not
  // yet read from the stream.
  size_t held = static_cast<size_t>(stream->_IO_read_end - stream->_IO_read_ptr);
  if (held > 0 && size > 0) return static_cast<long>(fread(buffer, 1, std::min(held, size), stream));
  int fd = fileno(stream);
  for (;;) {
    ssize_t count = read(fd, buffer, size);
    if (count >= 0) return static_cast<long>(count);
    if (errno == EINTR) continue;
    return setErrorFromErrno();
  }
}

bool readStreamEnd(FILE* stream, char* buffer, size_t size, uint64_t& remaining) {
  int fd = fileno(stream);
  size_t held = static_cast<size_t>(stream->_IO_read_end - stream->_IO_read_ptr);
  off_t at = lseek(fd, 0, SEEK_CUR);
  struct stat status;
  if (at < 0 || fstat(fd, &status) != 0) {
    setErrorFromErrno();
    return false;
  }
  off_t from = at - static_cast<off_t>(held);
  remaining = status.st_size > from ? static_cast<uint64_t>(status.st_size - from) : 0;
  size_t want = static_cast<size_t>(std::min<uint64_t>(size, remaining));
  off_t tail = static_cast<off_t>(from + static_cast<off_t>(remaining - want));
  for (size_t got = 0; got < want;) {
    ssize_t count = pread(fd, buffer + got, want - got, tail + static_cast<off_t>(got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      setErrorFromErrno();
      return false;
    }
    if (count == 0) return false;  // shortened meanwhile
    got += static_cast<size_t>(count);
  }
  return true;
}

long readStreamAt(FILE* stream, uint64_t offset, char* buffer, size_t size) {
  for (;;) {
    ssize_t count = pread(fileno(stream), buffer, size, static_cast<off_t>(offset));
    if (count >= 0) return static_cast<long>(count);
    if (errno != EINTR) return setErrorFromErrno();
  }
}

// ---------------------------------------------------------------- keyboard locks

namespace {

// The keyboard flags of a Linux virtual console: K_SCROLLLOCK 1, K_NUMLOCK 2,
// K_CAPSLOCK 4 in the low bits; the high nibble holds the default flags and
// is written back as read.
class ConsoleKeyboardLocks : public KeyboardLocks {
 public:
  // Takes the controlling terminal when it is a virtual console.
  bool openTerminal(LinuxKeyboardSearch& search) {
    int tty = consoleDescriptor();
    search.hasTerminal = tty >= 0;
    if (tty < 0 || !isVirtualConsole(tty)) return false;
    fd_ = tty;
    return true;
  }

  // Takes the console on screen, /dev/tty0 (usually root's only), when it
  // shows text: a display server that holds it (graphics mode) ignores its
  // flags, so changing them there would change nothing a user sees.
  bool openForeground(LinuxKeyboardSearch& search) {
    int fd = ::open("/dev/tty0", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = ::open("/dev/tty0", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      search.console = ConsoleProblem::kCannotOpen;
      search.consoleError = errno;
      return false;
    }
    int mode = KD_TEXT;
    if (ioctl(fd, KDGETMODE, &mode) == 0 && mode != KD_TEXT) {
      close(fd);
      search.console = ConsoleProblem::kHeldByDisplayServer;
      return false;
    }
    fd_ = fd;
    search.onForegroundConsole = true;
    struct vt_stat state;
    if (ioctl(fd, VT_GETSTATE, &state) == 0 && state.v_active > 0) {
      snprintf(search.consoleName, sizeof search.consoleName, "/dev/tty%u", state.v_active);
    }
    return true;
  }

  bool read(uint16_t& shiftState, const char*& reason) override {
    char flags = 0;
    if (ioctl(fd_, KDGKBLED, &flags) != 0) {
      reason = strerror(errno);
      return false;
    }
    flags_ = static_cast<unsigned char>(flags);
    shiftState = 0;
    if (flags_ & K_SCROLLLOCK) shiftState |= kScrollLock;
    if (flags_ & K_NUMLOCK) shiftState |= kNumLock;
    if (flags_ & K_CAPSLOCK) shiftState |= kCapsLock;
    return true;
  }

  bool write(uint16_t shiftState, const char*& reason) override {
    unsigned char flags = flags_ & ~(K_SCROLLLOCK | K_NUMLOCK | K_CAPSLOCK);
    if (shiftState & kScrollLock) flags |= K_SCROLLLOCK;
    if (shiftState & kNumLock) flags |= K_NUMLOCK;
    if (shiftState & kCapsLock) flags |= K_CAPSLOCK;
    if (ioctl(fd_, KDSKBLED, static_cast<unsigned long>(flags)) != 0) {
      reason = strerror(errno);
      return false;
    }
    return true;
  }

 private:
  static bool isVirtualConsole(int fd) {
    char probe = 0;
    return ioctl(fd, KDGKBLED, &probe) == 0;
  }

  int fd_ = -1;
  unsigned char flags_ = 0;
};

}  // namespace

namespace {

// The search's report, in this host's words.
constexpr char kNothingReached[] = "neither a console keyboard nor an X display was reached";
constexpr char kNoTerminal[] = "  There is no controlling terminal.\n";
constexpr char kNotAConsole[] = "  The terminal is not a Linux virtual console.\n";
constexpr char kNoDisplayNamed[] = "  No X display is named (DISPLAY is not set).\n";
constexpr char kNoXLibrary[] = "  The X library for the display \"%s\" cannot be loaded: %s.\n";
constexpr char kDisplayCannotOpen[] = "  The X display \"%s\" cannot be opened.\n";
constexpr char kNoKeyboardExtension[] = "  The X display \"%s\" has no X keyboard extension.\n";
constexpr char kDisplayNoAnswer[] =
    "  The X display \"%s\" took the connection but did not answer within %d seconds.\n";
constexpr char kConsoleCannotOpen[] = "  The console on screen (/dev/tty0) cannot be opened: %s.\n";
constexpr char kConsoleHint[] =
    "  Only root may change it from another terminal: run togglary at a virtual console,\n"
    "  in an X session, or as root.\n";
constexpr char kConsoleHeld[] =
    "  The console on screen (/dev/tty0) is held by a display server, which ignores its flags.\n";
constexpr char kWaylandTried[] =
    "  WAYLAND_DISPLAY is set: Wayland gives programs no common way to change the lock\n"
    "  states; through XWayland (the display in DISPLAY) only X programs see them.\n";
// After a change made on the console on screen, which is not the user's own
// terminal (a remote login as root, a job without one).
constexpr char kConsoleChanged[] =
    "the lock states were changed on the keyboard of the console on screen (%s),\n"
    "  not on a terminal of this session.\n";
// After a change made through XWayland.
constexpr char kWaylandNote[] =
    "WAYLAND_DISPLAY is set: the lock states were changed on the X display \"%s\"\n"
    "  (XWayland), which only X programs see.\n";

template <typename... Arguments>
void append(std::string& text, const char* format, Arguments... arguments) {
  const int length = snprintf(nullptr, 0, format, arguments...);
  if (length <= 0) return;
  const size_t start = text.size();
  text.resize(start + static_cast<size_t>(length) + 1);
  snprintf(text.data() + start, static_cast<size_t>(length) + 1, format, arguments...);
  text.pop_back();
}

// Each place tried, in the order tried, and why it was not taken.
std::string placesTried(const LinuxKeyboardSearch& search) {
  std::string places = search.hasTerminal ? kNotAConsole : kNoTerminal;
  switch (search.display) {
    case DisplayProblem::kNotNamed:
      places += kNoDisplayNamed;
      break;
    case DisplayProblem::kNoLibrary:
      append(places, kNoXLibrary, search.displayName, search.libraryError);
      break;
    case DisplayProblem::kCannotOpen:
      append(places, kDisplayCannotOpen, search.displayName);
      break;
    case DisplayProblem::kNoKeyboardExtension:
      append(places, kNoKeyboardExtension, search.displayName);
      break;
    case DisplayProblem::kNoAnswer:
      append(places, kDisplayNoAnswer, search.displayName, search.displayWaitSeconds);
      break;
    case DisplayProblem::kNone:
      break;
  }
  if (search.console == ConsoleProblem::kCannotOpen) {
    append(places, kConsoleCannotOpen, strerror(search.consoleError));
    if (search.consoleError == EACCES || search.consoleError == EPERM) places += kConsoleHint;
  } else if (search.console == ConsoleProblem::kHeldByDisplayServer) {
    places += kConsoleHeld;
  }
  if (search.wayland) places += kWaylandTried;
  return places;
}

KeyboardLocks* searchKeyboards(LinuxKeyboardSearch& search) {
  static ConsoleKeyboardLocks console;
  if (console.openTerminal(search)) return &console;
  const char* wayland = getenv("WAYLAND_DISPLAY");
  search.wayland = wayland != nullptr && *wayland != '\0';
  if (KeyboardLocks* display = displayKeyboardLocks(search)) {
    search.onDisplay = true;
    return display;
  }
  if (search.display == DisplayProblem::kNoAnswer) return nullptr;
  if (console.openForeground(search)) return &console;
  return nullptr;
}

}  // namespace

KeyboardLocks* findKeyboardLocks(KeyboardSearch& report) {
  LinuxKeyboardSearch search;
  KeyboardLocks* locks = searchKeyboards(search);
  report = KeyboardSearch();
  if (locks == nullptr) {
    report.notReached = kNothingReached;
    report.placesTried = placesTried(search);
    return nullptr;
  }
  if (search.onForegroundConsole) append(report.afterChange, kConsoleChanged, search.consoleName);
  if (search.onDisplay && search.wayland) append(report.afterWrite, kWaylandNote, search.displayName);
  return locks;
}
