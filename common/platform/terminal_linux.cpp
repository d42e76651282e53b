// The host layer's console on Linux: keys from the controlling terminal,
// direct console output, the beep, the screen size and code page 437 in a
// UTF-8 locale.
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/terminal.h"
#include "platform/platform_console.h"

#include "code_page_437.h"
#include "terminal_modes.h"

namespace {

// ---------------------------------------------------------------- the terminal device

int ttyFd = -2;               // -2: not tried yet, -1: there is none
bool keyboardGone = false;    // the terminal hung up or cannot be read
struct termios savedMode;
volatile sig_atomic_t rawModeActive = 0;
// The times the program went on after a stop (continuesAfterStop()).
volatile sig_atomic_t continues = 0;
// The key mode was on when the program stopped: going on takes it again.
volatile sig_atomic_t keyModeAtStop = 0;
// A wait for a key ends when the program goes on after a stop: `continues`
// is no longer continuesAtWait. It waits with waitMask, which lets the
// handler that counts run only there (see readKeyUnlessContinued()).
bool wakeOnContinue = false;
uint32_t continuesAtWait = 0;
sigset_t waitMask;

int terminalFd() {
  if (ttyFd == -2) ttyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  return ttyFd;
}

void applyKeyMode() {
  struct termios mode = savedMode;
  // Keys one at a time, no echo, CR and LF as they come; signals stay on so
  // Ctrl-C still interrupts.
  mode.c_lflag &= ~(ICANON | ECHO | ECHONL);
  mode.c_lflag |= ISIG;
  mode.c_iflag &= ~(ICRNL | INLCR | IGNCR);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  // Marked first: a signal that comes while the mode changes must find it
  // marked, or the handler would leave the terminal without echo.
  rawModeActive = 1;
  tcsetattr(ttyFd, TCSANOW, &mode);
}

void restoreOnSignal(int signalNumber);

// A stop is no failure: a write or read it interrupts goes on afterwards
// rather than failing (a write to a full pipe would lose its text).
void installSignal(int signalNumber, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

// Going on after a stop takes the key mode again only where it was on: a
// program that had not taken the keys yet, or had handed the terminal to
// someone else, leaves the terminal as the shell gives it back.
void retakeKeyModeOnContinue(int) {
  if (keyModeAtStop != 0 && rawModeActive == 0 && ttyFd >= 0) applyKeyMode();
  keyModeAtStop = 0;
  continues = static_cast<sig_atomic_t>((static_cast<uint32_t>(continues) + 1) & 0x7FFFFFFF);
  installSignal(SIGTSTP, restoreOnSignal);
}

// Signals whose default action ends the program (SIGKILL cannot be caught);
// the real-time signals too.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT,   SIGPIPE, SIGALRM,
                                  SIGTERM, SIGUSR1,   SIGUSR2,   SIGSTKFLT, SIGXCPU,
                                  SIGXFSZ, SIGVTALRM, SIGPROF,   SIGIO,   SIGPWR};
// Faults: the program cannot go on from where it stands.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

// What each signal did before the terminal's handler took it, and whether
// that has had the signal once already.
struct sigaction earlierActions[NSIG];
volatile sig_atomic_t passedOn[NSIG];

// The action that stood before takes the signal next (another part's
// handler, a sanitizer's report, the default action). Should that hand the
// signal back here, the default action ends the program.
void passOn(int signalNumber) {
  if (passedOn[signalNumber] != 0) {
    installSignal(signalNumber, SIG_DFL);
    return;
  }
  passedOn[signalNumber] = 1;
  sigaction(signalNumber, &earlierActions[signalNumber], nullptr);
}

// Puts the terminal back before the signal takes its usual course; after a
// stop, the key mode is taken again when the program continues.
void restoreOnSignal(int signalNumber) {
  int savedErrno = errno;
  const sig_atomic_t keyMode = rawModeActive;
  restoreTerminal();
  if (signalNumber == SIGTSTP) {
    keyModeAtStop = keyMode;
    installSignal(SIGTSTP, SIG_DFL);
    installSignal(SIGCONT, retakeKeyModeOnContinue);
  } else {
    passOn(signalNumber);
  }
  raise(signalNumber);
  errno = savedErrno;
}

// A fault restores the terminal too (tcsetattr is async-signal-safe), on a
// stack of its own so that even a stack overflow does. A fault comes again
// when the handler returns, now to the earlier action; one sent by kill or
// raise is sent again.
void restoreOnFault(int signalNumber, siginfo_t* info, void*) {
  int savedErrno = errno;
  restoreTerminal();
  passOn(signalNumber);
  if (info == nullptr || info->si_code <= 0) raise(signalNumber);
  errno = savedErrno;
}

void prepareFaultStack() {
  static char stackSpace[64 * 1024];
  stack_t current;
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t stack = {};
  stack.ss_sp = stackSpace;
  stack.ss_size = sizeof stackSpace;
  sigaltstack(&stack, nullptr);
}

// Takes `signalNumber` with `action` unless the program ignores it, keeping
// what it did before.
void takeSignal(int signalNumber, struct sigaction& action) {
  struct sigaction& earlier = earlierActions[signalNumber];
  if (sigaction(signalNumber, nullptr, &earlier) != 0 || earlier.sa_handler == SIG_IGN) return;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

// From the first key read on, every signal that ends the program restores
// the terminal first.
void takeEndingSignals() {
  struct sigaction ending = {};
  ending.sa_handler = restoreOnSignal;
  for (int signalNumber : kEndingSignals) takeSignal(signalNumber, ending);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    takeSignal(signalNumber, ending);
  }
  struct sigaction stop = ending;
  stop.sa_flags = SA_RESTART;  // as installSignal()
  takeSignal(SIGTSTP, stop);
  prepareFaultStack();
  struct sigaction fault = {};
  fault.sa_sigaction = restoreOnFault;
  fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int signalNumber : kFaultSignals) takeSignal(signalNumber, fault);
}

// From the first key read, or the first bytes whose modes are followed, every
// way out restores the terminal.
void prepareWaysOut() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  atexit(restoreTerminal);
  takeEndingSignals();
}

// Enters the key mode once; from then on every way out restores the mode.
bool enterKeyMode() {
  if (rawModeActive) return true;
  if (terminalFd() < 0 || keyboardGone) return false;
  static bool modeSaved = false;
  if (!modeSaved) {
    if (tcgetattr(ttyFd, &savedMode) != 0) {
      keyboardGone = true;
      return false;
    }
    modeSaved = true;
    prepareWaysOut();
  }
  applyKeyMode();
  return true;
}

// ---------------------------------------------------------------- key decoding

std::string input;          // bytes read from the terminal, not yet decoded
std::deque<int> pending;    // decoded codes not yet returned

// Reads more bytes into `input`, waiting at most timeoutMs (-1: for ever).
// False when nothing came in time or the terminal is gone.
bool readMore(int timeoutMs) {
  struct pollfd poller = {ttyFd, POLLIN, 0};
  for (;;) {
    const bool endsOnContinue = timeoutMs < 0 && wakeOnContinue;
    int ready = endsOnContinue ? ppoll(&poller, 1, nullptr, &waitMask) : poll(&poller, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) {
      if (endsOnContinue && static_cast<uint32_t>(continues) != continuesAtWait) return false;
      continue;
    }
    if (ready <= 0) return false;
    char buffer[64];
    ssize_t count = read(ttyFd, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) {
      keyboardGone = true;
      return false;
    }
    input.append(buffer, static_cast<size_t>(count));
    return true;
  }
}

constexpr int kEscapeWaitMs = 50;

void pushTwoCode(int first, int second) {
  pending.push_back(first);
  pending.push_back(second);
}

// Scan codes of the cursor keys named by a CSI or SS3 final letter.
int cursorScanCode(char final) {
  switch (final) {
    case 'A': return 0x48;  // Up
    case 'B': return 0x50;  // Down
    case 'C': return 0x4D;  // Right
    case 'D': return 0x4B;  // Left
    case 'H': return 0x47;  // Home
    case 'F': return 0x4F;  // End
    default: return 0;
  }
}

// The key of "ESC [ n ~": editing keys and F1 to F12.
void pushTildeKey(int number) {
  switch (number) {
    case 1: case 7: pushTwoCode(kKeyExtended, 0x47); return;
    case 4: case 8: pushTwoCode(kKeyExtended, 0x4F); return;
    case 2: pushTwoCode(kKeyExtended, 0x52); return;
    case 3: pushTwoCode(kKeyExtended, 0x53); return;
    case 5: pushTwoCode(kKeyExtended, 0x49); return;
    case 6: pushTwoCode(kKeyExtended, 0x51); return;
    case 11: case 12: case 13: case 14: case 15: pushTwoCode(kKeyFunction, 0x3B + number - 11); return;
    case 17: case 18: case 19: case 20: case 21: pushTwoCode(kKeyFunction, 0x40 + number - 17); return;
    case 23: pushTwoCode(kKeyFunction, 0x85); return;
    case 24: pushTwoCode(kKeyFunction, 0x86); return;
    default: return;  // a key the programs have no code for
  }
}

// Decodes a complete control sequence "ESC [ params final" (input[0..end)).
// Replies the terminal sends on its own are dropped: cursor position reports
// (ESC [ row ; col R) and device attributes (ESC [ ? ... c, ESC [ > ... c).
void decodeControlSequence(const std::string& params, char final) {
  if (final == 'R' || final == 'c' || final == 'n' || final == 'y' || final == 't') return;
  if (!params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '<')) return;
  if (final == '~') {
    pushTildeKey(atoi(params.c_str()));
    return;
  }
  if (int scan = cursorScanCode(final)) {
    pushTwoCode(kKeyExtended, scan);
    return;
  }
  if (params == "[" ) return;
  if (final >= 'P' && final <= 'S') pushTwoCode(kKeyFunction, 0x3B + (final - 'P'));
}

// Bytes behind ESC that begin a string: an operating system command (a
// colour or title report), device control, application program command,
// privacy message, start of string. A terminal sends these only as replies.
constexpr char kStringIntroducers[] = "]P_^X";
// A reply comes in one piece; a key typed by hand does not follow this soon.
constexpr int kReplyWaitMs = 200;

// Drops a string at the front of `input` up to its end, BEL or ST (ESC \);
// an ESC that does not begin ST ends it too and stays, beginning what comes
// next. False, with `input` as it was, when the end does not come in time.
bool skipTerminalString() {
  size_t at = 2;
  for (;;) {
    for (; at < input.size(); ++at) {
      if (input[at] == '\a') {
        input.erase(0, at + 1);
        return true;
      }
      if (input[at] == 27) {
        if (at + 1 == input.size()) break;  // ST or not: the next byte tells
        input.erase(0, input[at + 1] == '\\' ? at + 2 : at);
        return true;
      }
    }
    if (!readMore(kReplyWaitMs)) return false;
  }
}

// Decodes what stands at the front of `input` into `pending`, reading more
// bytes where a sequence is unfinished. False when the terminal is gone.
bool decodeNext() {
  if (input.empty() && !readMore(-1)) return false;
  unsigned char first = static_cast<unsigned char>(input[0]);
  if (first == 0) {
    // Ctrl-@ (Ctrl-Space): a two-code key, as the PC keyboard gives it, so a
    // reader that takes 0 as the start of a function key gets its second code.
    input.erase(0, 1);
    pushTwoCode(kKeyFunction, 3);
    return true;
  }
  if (first != 27) {
    input.erase(0, 1);
    if (first == 10) first = kKeyEnter;
    if (first == 127) first = kKeyBackspace;
    pending.push_back(first);
    return true;
  }
  if (input.size() < 2 && !readMore(kEscapeWaitMs)) {
    input.erase(0, 1);
    pending.push_back(kKeyEscape);
    return true;
  }
  char introducer = input[1];
  if (introducer != 0 && strchr(kStringIntroducers, introducer) != nullptr) {
    if (skipTerminalString()) return true;
    // Not a reply after all: Alt with that key, taken as Esc and the key.
    input.erase(0, 1);
    pending.push_back(kKeyEscape);
    return true;
  }
  if (introducer != '[' && introducer != 'O') {
    // ESC followed by an ordinary key: the Esc key, then that key.
    input.erase(0, 1);
    pending.push_back(kKeyEscape);
    return true;
  }
  // Parameter and intermediate bytes run up to a final byte 0x40-0x7E; the
  // Linux console's "ESC [ [ A" (F1-F5) carries one more '['.
  size_t end = 2;
  for (;;) {
    while (end >= input.size()) {
      if (!readMore(kEscapeWaitMs)) {
        // An unfinished sequence: Esc, and the rest as keys.
        input.erase(0, 1);
        pending.push_back(kKeyEscape);
        return true;
      }
    }
    unsigned char c = static_cast<unsigned char>(input[end]);
    bool linuxFunctionPrefix = introducer == '[' && end == 2 && c == '[';
    if (!linuxFunctionPrefix && c >= 0x40 && c <= 0x7E) break;
    ++end;
  }
  std::string params = input.substr(2, end - 2);
  char final = input[end];
  input.erase(0, end + 1);
  if (introducer == 'O') {
    if (int scan = cursorScanCode(final)) {
      pushTwoCode(kKeyExtended, scan);
    } else if (final >= 'P' && final <= 'S') {
      pushTwoCode(kKeyFunction, 0x3B + (final - 'P'));
    }
  } else if (params == "[") {
    if (final >= 'A' && final <= 'E') pushTwoCode(kKeyFunction, 0x3B + (final - 'A'));
  } else {
    decodeControlSequence(params, final);
  }
  return true;
}

bool localeIsUtf8() {
  static int utf8 = -1;
  if (utf8 < 0) {
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    const char* codeset = locale ? nl_langinfo_l(CODESET, locale) : "";
    utf8 = (strcmp(codeset, "UTF-8") == 0) ? 1 : 0;
    if (locale) freelocale(locale);
  }
  return utf8 == 1;
}

void writeAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

// ---------------------------------------------------------------- modes left behind

volatile sig_atomic_t modesDescriptor = -1;  // where the followed bytes went

// Switches off what followTerminalModes() found on; safe in a signal handler.
void switchModesOff() {
  int fd = modesDescriptor;
  if (fd < 0) return;
  char bytes[kTerminalModesResetSize];
  writeAll(fd, bytes, takeTerminalModesReset(bytes));
}

}  // namespace

// ---------------------------------------------------------------- keyboard

int readKey() {
  if (!enterKeyMode()) return kNoKeyboard;
  while (pending.empty()) {
    if (!decodeNext()) return kNoKeyboard;
  }
  int code = pending.front();
  pending.pop_front();
  return code;
}

uint32_t continuesAfterStop() {
  prepareWaysOut();
  return static_cast<uint32_t>(continues);
}

int readKeyUnlessContinued(uint32_t continuesSeen) {
  // SIGCONT waits while the count is looked at and runs its handler only
  // inside the wait, which it then ends: going on just before the wait
  // cannot leave it waiting for a key under a stale screen.
  sigset_t continueSignal;
  sigset_t before;
  sigemptyset(&continueSignal);
  sigaddset(&continueSignal, SIGCONT);
  sigprocmask(SIG_BLOCK, &continueSignal, &before);
  int key = kContinuedAfterStop;
  if (static_cast<uint32_t>(continues) == continuesSeen) {
    waitMask = before;
    sigdelset(&waitMask, SIGCONT);
    continuesAtWait = continuesSeen;
    wakeOnContinue = true;
    key = readKey();
    wakeOnContinue = false;
    // The wait gave up without a key and with the terminal still there.
    if (key == kNoKeyboard && static_cast<uint32_t>(continues) != continuesSeen) key = kContinuedAfterStop;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return key;
}

int readKeyOrContinued() {
  static uint32_t seen = 0;
  const int key = readKeyUnlessContinued(seen);
  if (key == kContinuedAfterStop) seen = static_cast<uint32_t>(continues);
  return key;
}

bool keyWaiting() {
  if (!pending.empty()) return true;
  if (!enterKeyMode()) return false;
  while (pending.empty()) {
    if (input.empty() && !readMore(0)) return false;
    if (!decodeNext()) return false;
  }
  return true;
}

bool hasKeyboard() { return terminalFd() >= 0 && !keyboardGone; }

bool takeKeyboard() { return enterKeyMode(); }

void restoreTerminalModesAt(int descriptor) {
  prepareWaysOut();
  modesDescriptor = descriptor;
}

void restoreTerminal() {
  switchModesOff();
  if (rawModeActive && ttyFd >= 0) {
    tcsetattr(ttyFd, TCSANOW, &savedMode);
    rawModeActive = 0;
  }
}

int consoleDescriptor() { return terminalFd(); }

// ---------------------------------------------------------------- console

void consoleWrite(const char* bytes, size_t length) {
  if (terminalFd() < 0 || length == 0) return;
  if (localeIsUtf8()) {
    writeCp437AsUtf8(bytes, length, [](const char* text, size_t size) {
      writeAll(ttyFd, text, size);
      return true;
    });
  } else {
    writeAll(ttyFd, bytes, length);
  }
}

void consoleWrite(const char* text) { consoleWrite(text, strlen(text)); }

void consoleWriteRaw(const char* bytes, size_t length) {
  if (terminalFd() >= 0) writeAll(ttyFd, bytes, length);
}

bool consoleUsesUtf8() { return localeIsUtf8(); }

void consolePutChar(char c) { consoleWrite(&c, 1); }

void beep(unsigned hertz, unsigned milliseconds) {
  if (terminalFd() < 0) return;
  // A Linux virtual console can sound the tone itself; any other terminal
  // gets the bell.
  unsigned period = hertz > 0 ? 1193180 / hertz : 0;
  if (ioctl(ttyFd, KDMKTONE, (milliseconds << 16) | (period & 0xFFFF)) != 0) writeAll(ttyFd, "\a", 1);
  struct timespec pause = {static_cast<time_t>(milliseconds / 1000),
                           static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

namespace {

ScreenSize sizeOfTerminal(int fd) {
  ScreenSize size;
  struct winsize window = {};
  if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
    size.rows = window.ws_row;
    size.columns = window.ws_col;
  }
  return size;
}

}  // namespace

ScreenSize screenSize() { return sizeOfTerminal(terminalFd()); }

ScreenSize terminalSizeOf(FILE* stream) { return sizeOfTerminal(fileno(stream)); }

void terminalWriteRaw(FILE* stream, const char* bytes, size_t length) {
  writeAll(fileno(stream), bytes, length);
}

// ---------------------------------------------------------------- code page 437

bool cp437NeedsTranslation(FILE* stream) { return stream != nullptr && localeIsUtf8(); }

// A carriage return and erase to the end of the line: a terminal moves over
// tabs without blanking what they pass.
void eraseTerminalLine(FILE* stream) { fputs("\r\033[K", stream); }

void eraseTerminalRowsFrom(FILE* stream, int rowsUp) { fprintf(stream, "\033[%dA\r\033[J", rowsUp); }

bool writeTranslatedCp437(FILE* stream, const char* text, size_t size) {
  return fwrite(text, 1, size, stream) == size;
}
