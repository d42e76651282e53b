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
#include <cstring>
#include <thread>

#include "testing/program_runner.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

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

}  // namespace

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
  std::string path = program.find('/') == std::string::npos ? programPath(program) : program;

  // Everything the child needs is built before the fork: after it, the child
  // only calls async-signal-safe functions.
  std::vector<std::string> argTexts{path};
  argTexts.insert(argTexts.end(), args.begin(), args.end());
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
  return true;
}

bool PtyDriver::type(const std::string& bytes) {
  if (master_ < 0) return false;
  size_t done = 0;
  auto deadline = Clock::now() + std::chrono::milliseconds(kDefaultTimeoutMs);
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
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<size_t>(n));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    // EIO (or 0): every slave descriptor is closed, the program is gone.
    closed_ = true;
    break;
  }
  return got;
}

bool PtyDriver::waitFor(const std::string& text, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    size_t found = output_.find(text, mark_);
    if (found != std::string::npos) {
      mark_ = found + text.size();
      return true;
    }
    int left = millisecondsLeft(deadline);
    if (left == 0 || closed_) return false;
    readSome(left);
  }
}

bool PtyDriver::waitUntil(const std::function<bool(const std::string&)>& shown, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (shown(output_)) return true;
    int left = millisecondsLeft(deadline);
    if (left == 0 || closed_) return false;
    readSome(left);
  }
}

std::string PtyDriver::readUntilQuiet(int quietMs, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!closed_) {
    int left = millisecondsLeft(deadline);
    if (left == 0 || !readSome(std::min(quietMs, left))) break;
  }
  std::string result = output_.substr(mark_);
  mark_ = output_.size();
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
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!reap(false)) {
    int left = millisecondsLeft(deadline);
    if (left == 0) return -1;
    // Keep reading, so that a program writing much output is not blocked.
    if (closed_ || !readSome(std::min(left, 10))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 2)));
    }
  }
  // The last output may still sit in the terminal after the exit.
  while (readSome(0)) {
  }
  return status_;
}

bool PtyDriver::terminalMode(termios& mode) const {
  return master_ >= 0 && tcgetattr(master_, &mode) == 0;
}

bool PtyDriver::waitForKeyMode(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  termios mode{};
  while (terminalMode(mode) && (mode.c_lflag & (ICANON | ECHO)) != 0) {
    int left = millisecondsLeft(deadline);
    if (left == 0 || reap(false)) return false;
    // The mode change gives no event to wait for: look again shortly,
    // reading what the program writes in the meantime.
    if (closed_ || !readSome(std::min(left, 2))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return master_ >= 0;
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
