/*
 * Starts programs of the suite, or any given path, as child processes and collects their output
 * and exit status, and also runs a function in a forked child, checks whether another user can run
 * a program, and manages self-removing temporary directories. The runner variable decides
 * everything about paths: with it set, programPath adds ".exe", programCommand puts the runner
 * first, and shownPath turns '/' into '\'. runProgram builds argv and the environment before fork,
 * wires three pipes to the child's standard streams, then feeds input and drains output in one
 * poll loop before waiting. Every status is the exit code, or 128 plus the signal number.
 */
#include "testing/program_runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The program that runs the programs under test (wine), or empty.
std::string programRunner() {
  const char* runner = getenv("BRINDLE_PROGRAM_RUNNER");
  // An empty value counts as unset, so programsUnderWine() is false for it.
  return runner != nullptr ? runner : "";
}

}  // namespace

bool programsUnderWine() { return !programRunner().empty(); }

std::string shownPath(std::string path) {
  if (programsUnderWine()) std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::vector<std::string> shownPaths(std::vector<std::string> paths) {
  for (std::string& path : paths) path = shownPath(std::move(path));
  return paths;
}

std::string programPath(const std::string& program) {
  const char* directory = getenv("BRINDLE_BIN_DIR");
  // An empty BRINDLE_BIN_DIR also falls back to the build default; with "/b" under the runner,
  // "pager" becomes "/b/pager.exe".
  std::string base = (directory != nullptr && directory[0] != '\0') ? directory : BRINDLE_DEFAULT_BIN_DIR;
  return base + "/" + program + (programsUnderWine() ? ".exe" : "");
}

std::vector<std::string> programCommand(const std::string& program) {
  // execve does no PATH search, so the runner's value must be a path it can open.
  if (programsUnderWine()) return {programRunner(), programPath(program)};
  return {programPath(program)};
}

namespace {

// An entry that the options add or unset is dropped, then the added ones are appended, so each
// overridden name appears once. An entry without '=' uses its whole text as the name.
std::vector<std::string> childEnvironment(const RunOptions& options) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    std::string name = text.substr(0, text.find('='));
    bool dropped = options.environment.count(name) != 0;
    for (const std::string& unset : options.unsetEnvironment) dropped = dropped || unset == name;
    if (!dropped) result.push_back(text);
  }
  for (const auto& [name, value] : options.environment) result.push_back(name + "=" + value);
  return result;
}

// The pointers point into `texts`, which must stay unchanged until execve; the trailing null ends
// the array.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options) {
  ProgramResult result;
  // A name without '/' is a suite program, such as "key_probe"; anything else, such as "/bin/sh",
  // is run as given.
  const bool ofTheSuite = program.find('/') == std::string::npos;
  std::vector<std::string> argvTexts = ofTheSuite ? programCommand(program) : std::vector<std::string>{program};
  argvTexts.insert(argvTexts.end(), args.begin(), args.end());
  const std::string path = argvTexts[0];
  std::vector<std::string> environmentTexts = childEnvironment(options);
  std::vector<char*> argvPointers = pointers(argvTexts);
  std::vector<char*> environmentPointers = pointers(environmentTexts);

  // On pipe failure the result is returned with status -1 and empty output.
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    return result;
  }
  pid_t child = fork();
  if (child == 0) {
    // setsid leaves the child without a controlling terminal.
    if (options.detachTerminal) setsid();
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // Status 126 marks a failed chdir or user change, and 127 a failed exec, so a test can tell
    // them apart.
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    // The group is set first, because once the user id is dropped setgid is no longer permitted.
    if (options.userId >= 0 && (setgid(options.userId) != 0 || setuid(options.userId) != 0)) _exit(126);
    execve(path.c_str(), argvPointers.data(), environmentPointers.data());
    _exit(127);
  }
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);

  // Feed the input and drain both outputs together, so that neither side can
  // block the other on a full pipe.
  signal(SIGPIPE, SIG_IGN);
  // With SIGPIPE ignored, a child that closes its input makes write fail with an error instead of
  // killing the test.
  size_t fed = 0;
  int inFd = inPipe[1];
  // Empty input closes standard input at once, so the child reads end of file.
  if (options.input.empty()) {
    close(inFd);
    inFd = -1;
  }
  std::string* sinks[2] = {&result.out, &result.err};
  int outFds[2] = {outPipe[0], errPipe[0]};
  while (outFds[0] >= 0 || outFds[1] >= 0) {
    struct pollfd pollers[3];
    int count = 0;
    for (int fd : outFds) pollers[count++] = {fd, POLLIN, 0};
    // poll ignores negative descriptors, so closed slots stay in the array with their revents at
    // 0.
    pollers[count++] = {inFd, POLLOUT, 0};
    if (poll(pollers, count, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (outFds[i] < 0 || pollers[i].revents == 0) continue;
      char buffer[65536];
      ssize_t got = read(outFds[i], buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(outFds[i]);
        outFds[i] = -1;
      }
    }
    if (inFd >= 0 && pollers[2].revents != 0) {
      // A partial write advances `fed`, and the next POLLOUT resumes from there.
      ssize_t put = write(inFd, options.input.data() + fed, options.input.size() - fed);
      if (put > 0) fed += static_cast<size_t>(put);
      if (put < 0 || fed == options.input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
  }
  // The outputs can end before all input is fed; the input end is closed then.
  if (inFd >= 0) close(inFd);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by SIGKILL (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

namespace {

// Reads both pipes to their ends together, so neither can fill up and stall.
void drainPipes(int outFd, int errFd, ProgramResult& result) {
  std::string* sinks[2] = {&result.out, &result.err};
  int fds[2] = {outFd, errFd};
  while (fds[0] >= 0 || fds[1] >= 0) {
    struct pollfd pollers[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (poll(pollers, 2, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || pollers[i].revents == 0) continue;
      char buffer[65536];
      ssize_t got = read(fds[i], buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i]);
        fds[i] = -1;
      }
    }
  }
}

}  // namespace

// The user change happens in a forked child, so the test process keeps its own ids.
bool programReachableBy(int userId, const std::string& program) {
  const std::string path = programPath(program);
  pid_t child = fork();
  if (child == 0) {
    if (setgid(userId) != 0 || setuid(userId) != 0) _exit(1);
    // After setuid the real id is the user's, and access checks the real id.
    _exit(access(path.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ProgramResult runInChild(const std::function<int()>& body) {
  ProgramResult result;
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return result;
  // Flushing before fork keeps the parent's buffered output from being written a second time by
  // the child.
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    int status = body();
    // _exit skips stdio flushing, so what `body` printed is flushed here by hand.
    fflush(nullptr);
    _exit(status);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  drainPipes(outPipe[0], errPipe[0], result);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  // With TMPDIR unset or empty the pattern is "/tmp/brindle-XXXXXX".
  std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/brindle-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // If mkdtemp fails, path_ stays empty and the destructor removes nothing.
  if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Read-only entries (a test may protect files) must not stop the cleanup.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Symbolic links are skipped so that permissions are not changed on their targets.
    if (!it->is_symlink(ignored)) {
      // Owner read, write and search are added so that remove_all can enter protected directories
      // and delete their entries.
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& relative) const { return path_ + "/" + relative; }

std::string TempDir::write(const std::string& relative, const std::string& contents) const {
  std::string full = file(relative);
  // This overload of create_directories reports failure by throwing.
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream out(full, std::ios::binary);
  out << contents;
  return full;
}

std::string TempDir::read(const std::string& fullPath) {
  std::ifstream in(fullPath, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}
