// The suite's exit-status rule, end to end: every program of the suite run
// as a child process in a fresh directory, one row of the rule at a time.
#include "exit_status.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/program_runner.h"
#include "testing/pty_driver.h"

namespace {

// Where standard output goes.
enum class Output { kPipe, kFull, kClosed };

struct StatusCase {
  const char* rule;
  const char* program;
  std::vector<std::string> args;
  int status;
  Output output = Output::kPipe;
  const char* errorSays = "";  // a text standard error must hold
};

// A small EXE whose load image starts at IP 0: KANTREL makes a BIN of it.
std::string smallExe() {
  std::string header(64, '\0');
  const std::string image(16, '\x90');
  const unsigned total = 64 + image.size();
  auto word = [&](size_t at, unsigned value) {
    header[at] = char(value & 0xFF);
    header[at + 1] = char(value >> 8);
  };
  header[0] = 'M';
  header[1] = 'Z';
  word(2, total % 512);
  word(4, (total + 511) / 512);
  word(8, 64 / 16);      // header paragraphs
  word(12, 0xFFFF);      // most memory
  word(24, 64);          // relocation table offset
  return header + image;
}

// The same few files for every row: a document, two files to delete, a
// read-only one, a directory that is not empty, programs to convert, a CMOS
// image and an empty medium directory.
void writeFixture(const TempDir& dir) {
  dir.write("doc.txt", "hello\n");
  dir.write("a.bak", "");
  dir.write("b.bak", "");
  chmod(dir.write("ro.bak", "").c_str(), 0444);
  dir.write("full/x/f", "x\n");
  dir.write("prog.exe", smallExe());
  dir.write("prog.com", std::string(16, '\x90'));
  dir.write("cmos.bin", std::string(128, '\0'));
  dir.write("media/.keep", "");
  dir.write("put/doc.swa", "");  // SWAF GET finds a medium file but asks first
}

ProgramResult runCase(const StatusCase& c, const TempDir& dir) {
  RunOptions options;
  options.workingDirectory = dir.path();
  options.environment["BRINDLE_CMOS_IMAGE"] = dir.file("cmos.bin");
  if (c.output == Output::kPipe) return runProgram(c.program, c.args, options);
  std::vector<std::string> args = {"-c",
                                   c.output == Output::kFull ? "exec \"$0\" \"$@\" > /dev/full"
                                                             : "exec \"$0\" \"$@\" >&-",
                                   programPath(c.program)};
  args.insert(args.end(), c.args.begin(), c.args.end());
  return runProgram("/bin/sh", args, options);
}

TEST(ExitStatusTest, EveryProgramFollowsTheRule) {
  const char* kOptionError = "an option error";
  const char* kHelp = "a help screen or the version lines";
  const char* kDone = "everything asked for was done";
  const char* kNothing = "an operand that matched nothing or could not be opened";
  const char* kLost = "output that could not be written";
  const char* kNoKeyboard = "a question answered for lack of a keyboard";
  const StatusCase cases[] = {
      {kDone, "klir", {"/y", "a.bak", "b.bak"}, 0},
      {kNothing, "klir", {"/y", "none.bak", "a.bak"}, 1, Output::kPipe, "File not found \"none.bak\""},
      {"an entry skipped (read-only without /r)", "klir", {"/y/v-", "ro.bak"}, 1},
      {kDone, "klir", {"/y/r", "ro.bak"}, 0},
      {"a directory that could not be removed", "klir", {"/y/d", "full"}, 1},
      {"no action asked for, none done", "klir", {"/y/n", "a.bak"}, 0},
      {kNoKeyboard, "klir", {"a.bak"}, 1, Output::kPipe,
       "klir: no keyboard to answer \"Is this what you wish to delete (Y/N) ?\"; taken as No.\n"},
      {kOptionError, "klir", {"/x", "a.bak"}, 1},
      {kOptionError, "klir", {"/!", "a.bak"}, 1},
      {"no operand", "klir", {}, 1},
      {kHelp, "klir", {"/?"}, 0},
      {kHelp, "klir", {"--help"}, 0},
      {kHelp, "klir", {"--version"}, 0},
      {kLost, "klir", {"/y", "a.bak"}, 1, Output::kFull, "\"standard output\""},
      {kLost, "klir", {"/y", "a.bak"}, 1, Output::kClosed, "\"standard output\""},
      {kLost, "klir", {"/?"}, 1, Output::kFull},

      {kDone, "vult", {"*.bak"}, 0},
      {kNothing, "vult", {"*.nothing"}, 1},
      {kNothing, "vult", {"/n", "*.bak", "none.*"}, 1},
      {kOptionError, "vult", {"/q"}, 1},
      {"a missing sort list, though the listing follows", "vult", {"/o"}, 1},
      {kHelp, "vult", {"-help"}, 0},
      {kHelp, "vult", {"--version"}, 0},
      {kLost, "vult", {"/?"}, 1, Output::kFull},
      {kLost, "vult", {"--version"}, 1, Output::kClosed},

      {kDone, "glimmera", {"doc.txt"}, 0},
      {kNothing, "glimmera", {"nothere"}, 1},
      {"a directory cannot be shown", "glimmera", {"/a", "full"}, 1},
      {kOptionError, "glimmera", {"/sa", "doc.txt"}, 1},
      {kHelp, "glimmera", {"/?"}, 0},
      {kHelp, "glimmera", {"--version"}, 0},
      {kLost, "glimmera", {"doc.txt"}, 1, Output::kFull},

      {kDone, "swaf", {"/put", "doc.txt", "media"}, 0},
      {kNothing, "swaf", {"/put", "none.txt", "media"}, 1},
      {kNoKeyboard, "swaf", {"/get", "doc.txt", "put"}, 1, Output::kPipe, "taken as Quit.\n"},
      {kOptionError, "swaf", {"/putx", "doc.txt"}, 1},
      {kOptionError, "swaf", {"/!"}, 1},
      {kHelp, "swaf", {"/?"}, 0},
      {kHelp, "swaf", {"--version"}, 0},
      {kLost, "swaf", {"/?"}, 1, Output::kFull},

      {kDone, "typon", {"doc.txt"}, 0},
      {kNothing, "typon", {"none.txt", "doc.txt"}, 1},
      {kOptionError, "typon", {"-q", "doc.txt"}, 1},
      {kHelp, "typon", {"/?"}, 0},
      {kHelp, "typon", {"--version"}, 0},
      {kLost, "typon", {"/?"}, 1, Output::kFull},

      {kDone, "cmos", {"-a"}, 0},
      {kOptionError, "cmos", {"-q"}, 1},
      {kHelp, "cmos", {"/?"}, 0},
      {kHelp, "cmos", {"--version"}, 0},
      {kLost, "cmos", {"-a"}, 1, Output::kFull},

      {kDone, "kantrel", {"prog.exe"}, 0},
      {kNothing, "kantrel", {"none.exe"}, 1},
      {kOptionError, "kantrel", {"-x", "prog.exe"}, 1},
      {kOptionError, "kantrel", {"-!", "prog.exe"}, 1},
      {kHelp, "kantrel", {"/?"}, 0},
      {kHelp, "kantrel", {"--version"}, 0},
      {kLost, "kantrel", {"--version"}, 1, Output::kFull},

      {kDone, "loftrim", {"prog.com"}, 0},
      {kNothing, "loftrim", {"none.com"}, 1},
      {kOptionError, "loftrim", {"-?x", "prog.com"}, 1},
      {kHelp, "loftrim", {"/?"}, 0},
      {kHelp, "loftrim", {"--version"}, 0},
      {kLost, "loftrim", {"/?"}, 1, Output::kClosed},

      {kOptionError, "togglary", {"-x"}, 1},
      {kOptionError, "togglary", {"-n!"}, 1},
      {kHelp, "togglary", {"/?"}, 0},
      {kHelp, "togglary", {"--version"}, 0},
      {kLost, "togglary", {"/?"}, 1, Output::kFull},
  };
  for (const StatusCase& c : cases) {
    std::string line = c.program;
    for (const std::string& arg : c.args) line += " " + arg;
    if (c.output == Output::kFull) line += " > /dev/full";
    if (c.output == Output::kClosed) line += " >&-";
    SCOPED_TRACE(line + " (" + c.rule + ")");
    TempDir dir;
    writeFixture(dir);
    const ProgramResult result = runCase(c, dir);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_NE(result.err.find(c.errorSays), std::string::npos) << result.err;
  }
}

// Every file below `dir` with its mode and contents, one line each, by name.
std::string treeOf(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat info;
    lstat(entry.path().c_str(), &info);
    const std::string name = entry.path().lexically_relative(dir).string();
    entries[name] = std::to_string(info.st_mode) + " " +
                    (S_ISREG(info.st_mode) ? TempDir::read(entry.path().string()) : "");
  }
  std::string tree;
  for (const auto& [name, value] : entries) tree += name + ": " + value + "\n";
  return tree;
}

// A program started with descriptor 0, 1 or 2 closed (or all three) does on
// disk exactly what it does with them open: no file it opens takes the
// closed number, so nothing meant for the terminal lands in a file. Writing
// to a closed standard output still ends the run with status 1.
TEST(ExitStatusTest, ClosedStandardDescriptorsChangeNothingOnDisk) {
  struct ClosedCase {
    const char* program;
    std::vector<std::string> args;
    std::vector<std::string> prepare;  // SWAF arguments run first, as usual
  };
  const ClosedCase cases[] = {
      {"klir", {"/y", "a.bak", "none.bak"}, {}},
      {"vult", {"/s"}, {}},
      {"glimmera", {"doc.txt"}, {}},
      {"swaf", {"/put", "doc.txt", "media"}, {}},
      // GET writes its progress lines while the hidden new file is open.
      {"swaf", {"/get", "/over", "doc.txt", "media"}, {"/put", "doc.txt", "media"}},
      {"typon", {"doc.txt"}, {}},
      {"cmos", {"-a"}, {}},
      {"kantrel", {"prog.exe", "out.com"}, {}},
      {"loftrim", {"prog.com", "out.exe"}, {}},
      {"togglary", {"/?"}, {}},
  };
  const std::pair<const char*, const char*> closings[] = {
      {"<&-", "0"}, {">&-", "1"}, {"2>&-", "2"}, {"<&- >&- 2>&-", "0, 1 and 2"}};
  for (const ClosedCase& c : cases) {
    std::string line = c.program;
    for (const std::string& arg : c.args) line += " " + arg;
    RunOptions options;
    options.environment["BRINDLE_CMOS_IMAGE"] = "cmos.bin";
    // No display: TOGGLARY looks for the console on screen, which it must not
    // open in a closed descriptor's place.
    options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"};

    // Every run starts from a copy of the same prepared fixture.
    TempDir prepared;
    writeFixture(prepared);
    options.workingDirectory = prepared.path();
    if (!c.prepare.empty()) runProgram(c.program, c.prepare, options);
    const auto time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    const auto copyPrepared = [&](const TempDir& dir) {
      std::filesystem::copy(prepared.path(), dir.path(),
                            std::filesystem::copy_options::recursive |
                                std::filesystem::copy_options::overwrite_existing);
      // One time for every entry, so listings of both runs agree.
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        std::filesystem::last_write_time(entry.path(), time);
      }
      options.workingDirectory = dir.path();
    };
    TempDir open;
    copyPrepared(open);
    const ProgramResult expected = runProgram(c.program, c.args, options);
    for (const auto& [closing, closed] : closings) {
      SCOPED_TRACE(line + " " + closing);
      TempDir dir;
      copyPrepared(dir);
      std::vector<std::string> args = {"-c", std::string("exec \"$0\" \"$@\" ") + closing,
                                       programPath(c.program)};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const ProgramResult result = runProgram("/bin/sh", args, options);
      EXPECT_EQ(treeOf(dir.path()), treeOf(open.path()));
      const bool outputClosed = std::string(closed).find('1') != std::string::npos;
      const bool errorClosed = std::string(closed).find('2') != std::string::npos;
      EXPECT_EQ(result.status, outputClosed ? 1 : expected.status) << result.err;
      if (!outputClosed) {
        EXPECT_EQ(result.out, expected.out);
      }
      if (!outputClosed && !errorClosed) {
        EXPECT_EQ(result.err, expected.err);
      }
    }
  }
}

// Where nobody can answer, the first question is named on standard error
// once, however many more follow.
TEST(ExitStatusTest, UnansweredQuestionsAreNamedOnce) {
  TempDir dir;
  writeFixture(dir);
  RunOptions options;
  options.workingDirectory = dir.path();
  const ProgramResult result = runProgram("klir", {"/p", "a.bak", "b.bak"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "klir: no keyboard to answer \"a.bak (Y/N) ?\"; taken as No.\n");
  EXPECT_TRUE(TempDir::read(dir.file("a.bak")).empty());
  struct stat info;
  EXPECT_EQ(stat(dir.file("b.bak").c_str(), &info), 0);
}

// At a terminal: an answer, Yes or No, is a choice and ends with 0; a signal
// ends the program as that signal's default would.
TEST(ExitStatusTest, AnswersAtATerminalAndSignals) {
  struct TerminalCase {
    const char* what;
    std::string keys;  // typed at the question; empty: a signal is sent
    int signal;
    int status;
  };
  const TerminalCase cases[] = {
      {"answered No", "n", 0, 0},
      {"answered Yes", "y", 0, 0},
      {"Ctrl-C typed", "\x03", 0, 128 + SIGINT},
      {"SIGTERM sent", "", SIGTERM, 128 + SIGTERM},
      {"SIGHUP sent", "", SIGHUP, 128 + SIGHUP},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFixture(dir);
    PtyDriver pty;
    ASSERT_TRUE(pty.start("klir", {"a.bak"}, {.rows = 25, .columns = 80, .environment = {}, .unsetEnvironment = {},
                                         .workingDirectory = dir.path()})) << pty.error();
    ASSERT_TRUE(pty.waitFor("(Y/N) ? ")) << pty.output();
    ASSERT_TRUE(pty.waitForKeyMode());
    if (c.keys.empty()) {
      pty.sendSignal(c.signal);
    } else {
      pty.type(c.keys);
    }
    EXPECT_EQ(pty.waitExit(), c.status) << pty.output();
  }
}

// endRun() ends with 1 once a failure was noted, whatever status it is given;
// a replaced run end (the fuzzer's) receives that final status.
TEST(ExitStatusTest, EndRunHandsTheFinalStatusToItsReplacement) {
  struct EndCase {
    bool failureNoted;
    int status;
    int finalStatus;
  };
  const EndCase cases[] = {{false, 0, 0}, {false, 1, 1}, {true, 0, 1}, {true, 1, 1}};
  for (const EndCase& c : cases) {
    const ProgramResult result = runInChild([&]() -> int {
      if (c.failureNoted) noteFailure();
      replaceRunEnd([](int status) { _exit(10 + status); });
      endRun(c.status);
    });
    EXPECT_EQ(result.status, 10 + c.finalStatus) << c.failureNoted << " " << c.status;
  }
}

TEST(ExitStatusTest, VersionAndHelpOfEveryProgram) {
  const std::string copyright = "Copyright (c) 1993 The Brindle Tool Suite authors.\n";
  const std::pair<const char*, const char*> cases[] = {
      {"klir", "KLIR    V1.23 Extended Delete.\n"},
      {"vult", "VULT    V2.04 Extended directory display.\n"},
      {"glimmera", "GLIMMERA V1.00 View ANSI files.\n"},
      {"swaf", "SWAF    V1.18 Transfer files using floppy disks.\n"},
      {"typon", "TYPON   V0.42 Protext \"run off\".\n"},
      {"cmos", "CMOS    V1.20 View the contents of the CMOS on an AT.\n"},
      {"kantrel", "KANTREL V1.21 Convert EXE files to BIN or COM format.\n"},
      {"loftrim", "LOFTRIM V1.20 Convert COM files to EXE format.\n"},
      {"togglary", "TOGGLARY  V1.00 Set the keyboard lock states.\n"},
  };
  for (const auto& [program, banner] : cases) {
    SCOPED_TRACE(program);
    // Nothing else is done: the operand behind it is not worked on.
    const ProgramResult result = runProgram(program, {"--version", "x"});
    EXPECT_EQ(result.out, banner + copyright);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // --help is still the help screen, which begins with the same lines.
    const ProgramResult help = runProgram(program, {"--help"});
    EXPECT_NE(help.out.find(banner + copyright), std::string::npos) << help.out;
    EXPECT_EQ(help.status, 0);
  }
}

}  // namespace
