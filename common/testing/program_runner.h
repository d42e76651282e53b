// Test helpers: running a program of the suite as a child process, and
// temporary directories that clean up after themselves.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// The directory of the built programs: $BRINDLE_BIN_DIR, else the build's own.
// With BRINDLE_PROGRAM_RUNNER set (scripts/test-windows sets it to wine),
// the programs are the Windows build's <program>.exe, run through it.
std::string programPath(const std::string& program);

// True when the programs under test are the Windows build's, run under wine:
// tests whose expectations differ by host ask this once.
bool programsUnderWine();

// A path, written with '/', as the programs under test show it: with '\'
// under wine (Windows writes its paths so), as it is elsewhere. A '\' in it
// stays either way.
std::string shownPath(std::string path);
std::vector<std::string> shownPaths(std::vector<std::string> paths);

// The exit status that wine64 gives the Linux side for a Windows program that
// Ctrl-C ended: the low byte of the status Windows gives it
// (STATUS_CONTROL_C_EXIT, 0xC000013A).
constexpr int kWineStatusAfterCtrlC = 0xC000013A & 0xFF;

// The command that runs the suite's `program`: its path, preceded by the
// runner where there is one.
std::vector<std::string> programCommand(const std::string& program);

// True when the tests are built with the address sanitizer, whose own
// reservations fit under no memory limit: tests that set one skip.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct ProgramResult {
  std::string out;    // standard output
  std::string err;    // standard error
  int status = -1;    // exit status, or 128 + signal number
};

struct RunOptions {
  std::string input;                          // fed to standard input
  std::string workingDirectory;               // empty: the test's own
  std::map<std::string, std::string> environment;  // added to (or replacing in) the test's
  std::vector<std::string> unsetEnvironment;  // removed from the child's environment
  bool detachTerminal = true;  // new session, so the child has no controlling terminal
  int userId = -1;             // >= 0: the child drops to this user (the test must be root)
};

// Runs build/bin/<program> with `args` and collects its output and status.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options = {});

// True when the user `userId` can run build/bin/<program>: a test that runs
// a program as another user skips where the build lies in a directory that
// user cannot enter (a checkout under /root, say).
bool programReachableBy(int userId, const std::string& program);

// Runs `body` in a forked child with its standard output and error collected,
// for code that ends the program (exit) on its way; the child's status is the
// value `body` returns, unless it exits first.
ProgramResult runInChild(const std::function<int()>& body);

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string file(const std::string& relative) const;
  // Writes a file (creating its directories) and returns its full path.
  std::string write(const std::string& relative, const std::string& contents) const;
  // Reads a whole file; empty when it cannot be read.
  static std::string read(const std::string& fullPath);

 private:
  std::string path_;
};
