// Every question of the suite takes the keyboard before it is shown: a key
// typed the moment the question appears is its answer, never echoed by the
// terminal nor held back by its line editing. Which comes first is read from
// the real program's system calls (strace): the terminal's key mode set, or
// the question written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/program_runner.h"
#include "testing/pty_driver.h"

namespace {

struct QuestionCase {
  const char* program;
  std::vector<std::string> args;
  const char* shown;    // a piece of the question as the program writes it
  const char* answer;   // typed as soon as the question shows
  int rows;             // the terminal's height
};

// The line numbers in strace's log of the first terminal mode set and of the
// first write that holds `text` (SIZE_MAX where there is none).
struct TraceOrder {
  size_t keyMode = SIZE_MAX;
  size_t question = SIZE_MAX;
};

TraceOrder readTrace(const std::string& path, const std::string& text) {
  TraceOrder order;
  std::ifstream log(path);
  std::string line;
  for (size_t number = 0; std::getline(log, line); ++number) {
    const bool setsMode = line.find("ioctl(") != std::string::npos && line.find("TCSETS") != std::string::npos;
    if (setsMode && order.keyMode == SIZE_MAX) order.keyMode = number;
    if (line.find("write(") != std::string::npos && line.find(text) != std::string::npos &&
        order.question == SIZE_MAX) {
      order.question = number;
    }
  }
  return order;
}

TEST(KeyboardFirstTest, EveryQuestionTakesTheKeyboardBeforeItShows) {
  if (programsUnderWine()) GTEST_SKIP() << "the console's modes are no Linux system calls";
  const QuestionCase cases[] = {
      {"klir", {"gone.txt"}, "Is this what you wish to delete", "n", 25},
      {"klir", {"/p", "gone.txt"}, " (Y/N) ? ", "n", 25},
      {"vult", {"/b", "*.txt"}, "More: ", "\x1b", 8},
      {"glimmera", {"tall.txt"}, "ANSI More", "\x1b", 8},
      {"swaf", {"/put", "gone.txt"}, "Insert disk 1 in A:", "\x03", 25},
      {"swaf", {"/get", "/over", "gone.txt"}, "Insert disk 1 in A:", "\x03", 25},
  };
  for (const QuestionCase& c : cases) {
    std::string title = c.program;
    for (const std::string& arg : c.args) title += " " + arg;
    SCOPED_TRACE(title);
    TempDir dir;
    dir.write("gone.txt", "bytes");
    for (int i = 0; i < 20; ++i) dir.write("f" + std::to_string(i) + ".txt", "");
    std::string tall;
    for (int i = 0; i < 30; ++i) tall += "row " + std::to_string(i) + "\r\n";
    dir.write("tall.txt", tall);
    std::filesystem::create_directory(dir.file("A"));

    PtyOptions options;
    options.rows = c.rows;
    options.workingDirectory = dir.path();
    options.environment["LC_ALL"] = "C.UTF-8";
    options.environment["BRINDLE_DRIVE_A"] = dir.file("A");
    // A sanitizer's leak check cannot run in a program that is being traced.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    options.environment["ASAN_OPTIONS"] = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
    const std::string trace = dir.file("trace.log");
    std::vector<std::string> args = {"-f", "-qq", "-s", "256", "-e", "trace=write,ioctl", "-o", trace, "--"};
    args.push_back(programPath(c.program));
    args.insert(args.end(), c.args.begin(), c.args.end());

    PtyDriver pty;
    ASSERT_TRUE(pty.start("/usr/bin/strace", args, options)) << pty.error();
    ASSERT_TRUE(pty.waitFor(c.shown)) << pty.output();
    pty.type(c.answer);
    EXPECT_NE(pty.waitExit(), -1) << pty.output();

    const TraceOrder order = readTrace(trace, c.shown);
    ASSERT_NE(order.question, SIZE_MAX) << "the question was not written";
    EXPECT_LT(order.keyMode, order.question) << "the keyboard was taken after the question showed";
  }
}

}  // namespace
