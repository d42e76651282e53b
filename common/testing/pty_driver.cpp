#include "testing/pty_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "screen_model.h"
#include "testing/program_runner.h"

extern char** environ;

// The text of the rows that scrolled off the top of the screen, each row
// without its trailing blanks and ended by "\r\n"; and whether the cells of
// a row in front of a column (the mark's) were written again since asked.
class ShownHistory : public ScreenWatcher {
 public:
  explicit ShownHistory(const ScreenModel& model) : model_(model) {}
  void changed(int row, int first, int) override {
    if (rows_ + static_cast<size_t>(row) == watchedRow_ && first < watchedColumns_) redrawn = true;
  }
  void scrolledOff(const std::vector<std::vector<ScreenCell>>& rows) override {
    for (const auto& cells : rows) {
      std::string row = model_.cellsText(cells);
      row.erase(row.find_last_not_of(' ') + 1);
      text += row + "\r\n";
      ++rows_;
    }
  }
  // `row` counts from the first row shown, scrolled off or not.
  void watch(size_t row, int columns) {
    watchedRow_ = row;
    watchedColumns_ = columns;
    redrawn = false;
  }

  std::string text;
  bool redrawn = false;

 private:
  const ScreenModel& model_;
  size_t rows_ = 0;
  size_t watchedRow_ = SIZE_MAX;
  int watchedColumns_ = 0;
};

namespace {

using Clock = std::chrono::steady_clock;

// The end of a wait. Under wine every write of the program passes through
// wine's console and its server, a character at a time where the runtime
// writes so: on a loaded machine with two cores a screenful took over ten
// seconds. There the waits allow three times as long.
Clock::time_point deadlineIn(int timeoutMs) {
  const int64_t allowed = programsUnderWine() ? 3 * int64_t{timeoutMs} : timeoutMs;
  return Clock::now() + std::chrono::milliseconds(allowed);
}

constexpr size_t kMostReadAtOnce = 64 * 1024;

int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The child's environment: the test's own with the additions and removals.
std::vector<std::string> childEnvironment(const PtyOptions& options) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals) merged[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
  }
  merged["TERM"] = "xterm";
  for (const auto& name : options.unsetEnvironment) merged.erase(name);
  for (const auto& [name, value] : options.environment) merged[name] = value;
  std::vector<std::string> result;
  for (const auto& [name, value] : merged) result.push_back(name + "=" + value);
  return result;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

bool blank(const ScreenCell& cell) { return cell.text.empty() || cell.text == U" "; }

// The text of a row up to its last character that is not blank, but at
// least `columns` cells of it (where a cursor stands after blanks written).
std::string shownRow(const ScreenModel& screen, int row, int columns) {
  int end = columns;
  for (int column = screen.columns() - 1; column >= end; --column) {
    if (!blank(screen.cell(row, column))) {
      end = column + 1;
      break;
    }
  }
  std::vector<ScreenCell> cells;
  for (int column = 0; column < end; ++column) cells.push_back(screen.cell(row, column));
  return screen.cellsText(cells);
}

// The rows of the screen down to the cursor's (the cursor's row up to the
// cursor at least) and any below it that show something, joined by "\r\n".
std::string shownScreen(const ScreenModel& screen) {
  const ScreenPosition cursor = screen.cursor();
  std::vector<std::string> rows;
  for (int row = 0; row < screen.rows(); ++row) rows.push_back(shownRow(screen, row, row == cursor.row ? cursor.column : 0));
  size_t last = static_cast<size_t>(cursor.row);
  for (size_t row = last + 1; row < rows.size(); ++row) {
    if (!rows[row].empty()) last = row;
  }
  std::string text;
  for (size_t row = 0; row <= last; ++row) text += (row == 0 ? "" : "\r\n") + rows[row];
  return text;
}

// What `bytes` show on a blank screen `columns` wide, in the form of
// shownScreen.
std::string shownForm(const std::string& bytes, int columns) {
  const int lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n') + bytes.size() / columns);
  ScreenModel screen(lines + 2, columns, true);
  screen.feed(bytes);
  const ScreenPosition cursor = screen.cursor();
  std::string text;
  for (int row = 0; row <= cursor.row; ++row) {
    text += (row == 0 ? "" : "\r\n") + shownRow(screen, row, row == cursor.row ? cursor.column : 0);
  }
  return text;
}

}  // namespace

PtyDriver::PtyDriver() = default;

PtyDriver::~PtyDriver() {
  if (running()) {
    // The program leads its own session and process group: take whatever it
    // started along with it.
    kill(-pid_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) close(master_);
}

bool PtyDriver::start(const std::string& program, const std::vector<std::string>& args,
                      const PtyOptions& options) {
  if (pid_ > 0) {
    error_ = "a program was already started";
    return false;
  }
  // Everything the child needs is built before the fork: after it, the child
  // only calls async-signal-safe functions.
  std::vector<std::string> argTexts =
      program.find('/') == std::string::npos ? programCommand(program) : std::vector<std::string>{program};
  argTexts.insert(argTexts.end(), args.begin(), args.end());
  const std::string path = argTexts[0];
  std::vector<std::string> envTexts = childEnvironment(options);
  std::vector<char*> argv = pointers(argTexts);
  std::vector<char*> envp = pointers(envTexts);
  const char* directory = options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();

  // The exec failure (or success: the pipe closes) comes back through a pipe.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return false;
  }

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    error_ = std::string("forkpty: ") + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pid == 0) {
    close(report[0]);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGPIPE, SIGQUIT, SIGCHLD}) signal(sig, SIG_DFL);
    int failure = 0;
    if (directory && chdir(directory) != 0) {
      failure = errno;
    } else {
      execve(argv[0], argv.data(), envp.data());
      failure = errno;
    }
    ssize_t ignored = write(report[1], &failure, sizeof failure);
    (void)ignored;
    _exit(127);
  }

  close(report[1]);
  master_ = master;
  pid_ = pid;
  int failure = 0;
  ssize_t got;
  do {
    got = read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    error_ = path + ": " + std::strerror(failure);
    reap(true);
    return false;
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (options.comparesScreen) {
    columns_ = options.columns;
    screen_ = std::make_unique<ScreenModel>(options.rows, options.columns, true);
    history_ = std::make_unique<ShownHistory>(*screen_);
    screen_->watch(history_.get());
  }
  return true;
}

bool PtyDriver::type(const std::string& bytes) {
  if (master_ < 0) return false;
  size_t done = 0;
  auto deadline = deadlineIn(kDefaultTimeoutMs);
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The terminal's input queue is full: let the program read, and drain
      // its output so that it is not blocked writing.
      if (millisecondsLeft(deadline) == 0) return false;
      readSome(10);
    } else {
      return false;
    }
  }
  return true;
}

bool PtyDriver::readSome(int timeoutMs) {
  if (master_ < 0 || closed_) return false;
  pollfd fd{master_, POLLIN, 0};
  int ready;
  do {
    ready = poll(&fd, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  bool got = false;
  const size_t before = received_.size();
  char buffer[4096];
  // At most a bounded amount a call, so that a program writing on and on is
  // never read out to its end behind a wait that needed only its start (a
  // test that holds a program stalled on a full terminal would lose the
  // stall).
  while (received_.size() - before < kMostReadAtOnce) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      received_.append(buffer, static_cast<size_t>(n));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    // EIO (or 0): every slave descriptor is closed, the program is gone.
    closed_ = true;
    break;
  }
  if (got && showsScreen()) {
    screen_->feed(received_.data() + before, received_.size() - before);
    shownStale_ = true;
  }
  return got;
}

const std::string& PtyDriver::shown() const {
  if (shownStale_) {
    shown_ = history_->text + shownScreen(*screen_);
    shownStale_ = false;
  }
  return shown_;
}

size_t PtyDriver::shownOffset(size_t row, size_t column) const {
  size_t start = 0;
  for (size_t r = 0; r < row; ++r) {
    const size_t end = shown().find("\r\n", start);
    if (end == std::string::npos) return shown().size();
    start = end + 2;
  }
  const size_t end = std::min(shown().find("\r\n", start), shown().size());
  return std::min(start + column, end);
}

void PtyDriver::markShownAt(size_t offset) {
  markRow_ = 0;
  size_t start = 0;
  for (size_t end = shown().find("\r\n"); end != std::string::npos && end + 2 <= offset;
       end = shown().find("\r\n", start)) {
    ++markRow_;
    start = end + 2;
  }
  markColumn_ = offset - start;
  // The cells in front of the mark: its characters (UTF-8 lead bytes).
  int cells = 0;
  for (size_t at = start; at < offset; ++at) cells += (static_cast<unsigned char>(shown()[at]) & 0xC0) != 0x80;
  history_->watch(markRow_, cells);
}

// The text is looked for from the mark's row on, and must end after the
// mark, unless the mark's row was written again in front of the mark since
// (a prompt drawn anew over the last, say): then the whole row is new.
bool PtyDriver::findShown(const std::string& text) {
  const std::string wanted = asShown(text);
  const size_t mark = history_->redrawn ? shownOffset(markRow_, 0) : shownOffset(markRow_, markColumn_);
  for (size_t at = shown().find(wanted, shownOffset(markRow_, 0)); at != std::string::npos;
       at = shown().find(wanted, at + 1)) {
    if (at + wanted.size() > mark || wanted.empty()) {
      markShownAt(at + wanted.size());
      return true;
    }
  }
  return false;
}

std::string PtyDriver::asShown(const std::string& bytes) const {
  return showsScreen() ? shownForm(bytes, columns_) : bytes;
}

std::string PtyDriver::unread() const {
  if (showsScreen()) return shown().substr(shownOffset(markRow_, markColumn_));
  return received_.substr(mark_);
}

bool PtyDriver::waitFor(const std::string& text, int timeoutMs) {
  auto deadline = deadlineIn(timeoutMs);
  for (;;) {
    if (showsScreen()) {
      if (findShown(text)) return true;
    } else if (size_t found = received_.find(text, mark_); found != std::string::npos) {
      mark_ = found + text.size();
      return true;
    }
    int left = millisecondsLeft(deadline);
    if (left == 0 || closed_) return false;
    readSome(left);
  }
}

bool PtyDriver::waitUntil(const std::function<bool(const std::string&)>& shown, int timeoutMs) {
  auto deadline = deadlineIn(timeoutMs);
  for (;;) {
    if (shown(output())) return true;
    int left = millisecondsLeft(deadline);
    if (left == 0 || closed_) return false;
    readSome(left);
  }
}

std::string PtyDriver::readUntilQuiet(int quietMs, int timeoutMs) {
  auto deadline = deadlineIn(timeoutMs);
  while (!closed_) {
    int left = millisecondsLeft(deadline);
    if (left == 0 || !readSome(std::min(quietMs, left))) break;
  }
  std::string result = unread();
  if (showsScreen()) {
    markShownAt(shown().size());
  } else {
    mark_ = received_.size();
  }
  return result;
}

bool PtyDriver::sendSignal(int signal) {
  if (!running()) return false;
  return kill(pid_, signal) == 0;
}

bool PtyDriver::reap(bool wait) {
  if (pid_ <= 0) return false;
  if (exited_) return true;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, wait ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done != pid_) return false;
  exited_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

int PtyDriver::waitExit(int timeoutMs) {
  if (pid_ <= 0) return -1;
  auto deadline = deadlineIn(timeoutMs);
  while (!reap(false)) {
    int left = millisecondsLeft(deadline);
    if (left == 0) return -1;
    // Keep reading, so that a program writing much output is not blocked.
    if (closed_ || !readSome(std::min(left, 10))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 2)));
    }
  }
  // The last output may still sit in the terminal after the exit. Wine's
  // console draws it after the program ended, and closes the terminal when
  // it is done.
  if (showsScreen()) {
    while (!closed_ && millisecondsLeft(deadline) > 0) readSome(std::min(millisecondsLeft(deadline), 100));
  }
  while (readSome(0)) {
  }
  return status_;
}

bool PtyDriver::terminalMode(termios& mode) const {
  return master_ >= 0 && tcgetattr(master_, &mode) == 0;
}

bool PtyDriver::waitForMode(bool keyMode, int timeoutMs) {
  auto deadline = deadlineIn(timeoutMs);
  termios mode{};
  auto reached = [&] {
    return keyMode ? (mode.c_lflag & (ICANON | ECHO)) == 0 : (mode.c_lflag & ICANON) != 0;
  };
  while (terminalMode(mode) && !reached()) {
    int left = millisecondsLeft(deadline);
    // A program that ended leaves the terminal as it will stay.
    if (left == 0 || (keyMode && reap(false))) return false;
    // The mode change gives no event to wait for: look again shortly,
    // reading what the program writes in the meantime.
    if (closed_ || !readSome(std::min(left, 2))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return master_ >= 0;
}

bool PtyDriver::waitForKeyMode(int timeoutMs) { return waitForMode(true, timeoutMs); }

bool PtyDriver::waitForLineMode(int timeoutMs) { return waitForMode(false, timeoutMs); }

bool PtyDriver::bringBackJob(int timeoutMs) {
  // What the program wrote before it stopped is behind the mark.
  readUntilQuiet(100, timeoutMs);
  return type("\n") && waitFor("\r\n", timeoutMs) && waitFor("\r\n", timeoutMs);
}

bool PtyDriver::startAsJob(const std::string& program, const std::vector<std::string>& args,
                           const PtyOptions& options, const std::string& redirections) {
  // A job that stops has the status 128 + SIGTSTP, at the start and after
  // each `fg`; one that ends gives the shell its own.
  const std::string line = "set -m; \"$0\" \"$@\" " + redirections +
                           "; status=$?; while [ $status = 148 ]; do read line; fg; status=$?; done; exit $status";
  std::vector<std::string> shellArgs = {"-c", line, programPath(program)};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return start("/bin/sh", shellArgs, options);
}

void PtyDriver::hangUp() {
  if (master_ < 0) return;
  readSome(0);
  close(master_);
  master_ = -1;
  closed_ = true;
}

bool PtyDriver::resize(int rows, int columns) {
  if (master_ < 0) return false;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  return ioctl(master_, TIOCSWINSZ, &size) == 0;
}

// ---------------------------------------------------------------- OtherTerminal

OtherTerminal::OtherTerminal(int rows, int columns) {
  int slave = -1;
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
  const char* name = ttyname(slave);
  if (name != nullptr) path_ = name;
  close(slave);  // the program opens it by its name
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

OtherTerminal::~OtherTerminal() {
  if (master_ >= 0) close(master_);
}

std::string OtherTerminal::received() {
  char buffer[4096];
  ssize_t count;
  while ((count = read(master_, buffer, sizeof buffer)) > 0) received_.append(buffer, static_cast<size_t>(count));
  return received_;
}
