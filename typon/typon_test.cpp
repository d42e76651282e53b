// TYPON end to end: the real program over real files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "testing/program_runner.h"
#include "testing/pty_driver.h"

namespace {

const std::string kUsage = "TYPON [/Help] [/atf] [/v(stv)] Files ...";

// The options are written with the switch character of the help request.
std::string helpScreen(char s = '/') {
  const std::string o(1, s);
  return std::string("TYPON   V0.42 Protext \"run off\".\n") + kCopyrightLine + "\n\n" + kUsage +
         "\n\nThe options are :\n\n"
         " " + o + "a  Do not output ANSI control sequences.\n"
         " " + o + "t  Show the title of each document as it is formatted.\n"
         " " + o + "f  Do not use FormFeeds in the output.\n"
         " " + o + "v  Apply Protext View switches:\n"
         "     " + o + "vs  Show soft spaces and non-break spaces.\n"
         "     " + o + "vt  Show tabs and carriage returns.\n"
         "     " + o + "vv  Show and do not act on control codes.\n\n"
         "TYPON is a RunOff utility which converts files formatted by the Protext (tm)   \n"
         "wordprocessing system into plain text files.  It uses ANSI control sequences to\n"
         "convert embedded control codes, and requires an ANSI terminal or screen driver\n"
         "to operate effectively.  Optional support for LaserJet and Epson compatible\n"
         "printers is planned for a later version.\n\n"
         "Protext is available from Arnor Ltd of Peterborough, U.K..\n";
}

TEST(Typon, HelpScreen) {
  const std::pair<const char*, char> requests[] = {{"/?", '/'}, {"/help", '/'}, {"-?", '-'}, {"-HELP", '-'}};
  for (const auto& [request, switchCharacter] : requests) {
    ProgramResult result = runProgram("typon", {request});
    EXPECT_EQ(result.out, helpScreen(switchCharacter)) << request;
    EXPECT_EQ(result.status, 0) << request;
  }
  // Without a document the help screen (as after "/?") is a usage error.
  ProgramResult bare = runProgram("typon", {"-a"});
  EXPECT_EQ(bare.out, helpScreen());
  EXPECT_EQ(bare.status, 1);
}

TEST(Typon, OptionErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {{"-v", "x"}, "Option 'v' must be followed by at least one of 'stv'.\n" + kUsage, 1},
      {{"-V"}, "Option 'V' must be followed by at least one of 'stv'.\n" + kUsage, 1},
      {{"-av", "x"}, "Option 'v' must be on its own.\n" + kUsage + "\n", 1},
      {{"-vx", "x"}, "Unknown flag -vx.\n" + kUsage + "\n", 1},
      {{"-vsX"}, "Unknown flag -vX.\n" + kUsage + "\n", 1},
      {{"-a?"}, "Option '?' must be on its own.\n" + kUsage + "\n", 1},
      // With '-' as switch character, "a-" clears a and 'v' is inside the group.
      {{"-a-vt"}, "Option 'v' must be on its own.\n" + kUsage + "\n", 1},
      {{"-!", "x"}, "Option '!' is not supported.\n" + kUsage + "\n", 1},
      {{"-q", "x"}, "Unrecognised option 'q' in \"-q\".\n" + kUsage + "\n", 1},
  };
  for (const Case& c : cases) {
    ProgramResult result = runProgram("typon", c.args);
    EXPECT_EQ(result.out, "") << c.args[0];
    EXPECT_EQ(result.err, c.out) << c.args[0];
    EXPECT_EQ(result.status, c.status) << c.args[0];
  }
}

TEST(Typon, OptionsAndViewSwitches) {
  TempDir dir;
  // One line per page, no margins: a line shows exactly what it became.
  std::string document = dir.write("doc.pro", ">ZM\n>PL 1\n\x05\xe2" "a\t\x05\x90" "b\x05\xe2\n");
  struct Case {
    std::vector<std::string> options;
    std::string out;
  };
  const Case cases[] = {
      {{}, "\x1b[0m\x1b[1ma       b\x1b[0m\n\f"},
      {{"-a"}, "a       b\n\f"},
      {{"-f", "-a"}, "a       b\n"},
      {{"-af"}, "a       b\n"},
      // '+' sets a flag: ANSI output stays on.
      {{"-a+f-"}, "\x1b[0m\x1b[1ma       b\x1b[0m\n"},
      {{"-a", "-f", "-f"}, "a       b\n\f"},
      {{"-a", "-vst"}, "a\x10     \xfa" "b\x11\xd9\n\f"},
      {{"-a", "-vs+t-"}, "a      \xfa" "b\n\f"},
      {{"-a", "-vs", "-vS"}, "a       b\n\f"},
      {{"-a", "-VV"}, "ba       bb\n\f"},
      {{"/a/vt"}, "a\x10      b\x11\xd9\n\f"},
  };
  RunOptions cLocale;  // every byte as it is; a UTF-8 locale gets the glyphs' UTF-8
  cLocale.environment = {{"LC_ALL", "C"}};
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(document);
    ProgramResult result = runProgram("typon", args, cLocale);
    std::string name = c.options.empty() ? "defaults" : c.options.back();
    EXPECT_EQ(result.out, c.out) << name;
    EXPECT_EQ(result.status, 0) << name;
  }
}

TEST(Typon, OperandsTitlesAndFailures) {
  TempDir dir;
  std::string first = dir.write("first.pro", ">ZM\n>PL 1\none\n");
  std::string second = dir.write("second.pro", ">ZM\n>PL 1\ntwo\n");
  std::string missing = dir.file("missing.pro");
  RunOptions stdinOptions;
  stdinOptions.input = ">ZM\n>PL 1\nin\n";
  // Options after the operands apply to every operand.
  ProgramResult result = runProgram("typon", {first, missing, "-", second, "-ta"}, stdinOptions);
  EXPECT_EQ(result.out, "\nDocument " + first + ":\n\none\n\f" +
                            "\nDocument -:\n\nin\n\f" + "\nDocument " + second + ":\n\ntwo\n\f");
  EXPECT_EQ(result.err, "File not found \"" + missing + "\"\n");
  EXPECT_EQ(result.status, 1);  // missing.pro

  ProgramResult directory = runProgram("typon", {dir.path(), first, "-a"});
  EXPECT_EQ(directory.out, "one\n\f");
  EXPECT_EQ(directory.err, "Access denied \"" + dir.path() + "\"\n");
  EXPECT_EQ(directory.status, 1);
}

// No document makes TYPON wait: a FIFO that nothing writes into is reported
// (a shell wildcard may have named it), one with a writer or with data in it
// is read, as a process substitution gives.
TEST(Typon, FifoIsReadOnlyWhenSomethingWritesIntoIt) {
  if (programsUnderWine()) GTEST_SKIP() << "Windows has no FIFOs";
  TempDir dir;
  std::string fifo = dir.file("idle.pro");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string after = dir.write("after.pro", ">ZM\n>PL 1\nafter\n");
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const std::string document = ">ZM\n>PL 1\nsubstituted\n";
  ASSERT_EQ(write(pipeEnds[1], document.data(), document.size()), ssize_t(document.size()));
  close(pipeEnds[1]);
  std::string substituted = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(pipeEnds[0]);

  ProgramResult result = runProgram("typon", {fifo, substituted, after, "-a"});
  close(pipeEnds[0]);
  EXPECT_EQ(result.out, "substituted\n\fafter\n\f");
  EXPECT_EQ(result.err, "Device not ready \"" + fifo + "\"\n");
}

TEST(Typon, LostOutputIsAFailure) {
  if (programsUnderWine()) GTEST_SKIP() << "Windows has no full device like /dev/full";
  TempDir dir;
  std::string lines;
  for (int i = 0; i < 100000; ++i) lines += "line\n";
  // A short output is lost when standard output is flushed at the end, a long
  // one already while it is printed: both end with the suite's failure line
  // for standard output (the first with an error text that ends with a line
  // end of its own) and status 1.
  struct Case {
    std::string document;
    std::string err;  // empty: any error text
  };
  const Case cases[] = {
      {dir.write("short.pro", "line\n"), "No space left on device\n \"standard output\"\n"},
      {dir.write("long.pro", lines), ""},
  };
  const std::string name = " \"standard output\"\n";
  for (const Case& c : cases) {
    ProgramResult result =
        runProgram("/bin/sh", {"-c", programPath("typon") + " \"$0\" > /dev/full", c.document});
    EXPECT_EQ(result.status, 1) << c.document;
    if (!c.err.empty()) {
      EXPECT_EQ(result.err, c.err);
    }
    ASSERT_GT(result.err.size(), name.size()) << c.document;
    EXPECT_EQ(result.err.find('"'), result.err.size() - name.size() + 1) << result.err;
  }
}

TEST(Typon, LongLinesAndBinaryBytesPassThrough) {
  TempDir dir;
  std::string binary;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != 5 && byte != 9 && byte != 10 && byte != 13 && byte != 138) binary += char(byte);
  }
  std::string document = dir.write("doc.pro", ">ZM\n>PL 2\n" + std::string(2000, 'x') + "\n" + binary + "\n");
  RunOptions cLocale;
  cLocale.environment = {{"LC_ALL", "C"}};
  ProgramResult result = runProgram("typon", {"-a", document}, cLocale);
  EXPECT_EQ(result.out, std::string(1024, 'x') + "\n" + binary + "\n\f");
  // In a UTF-8 locale a pipe gets the glyphs' UTF-8 too on Linux; on
  // Windows only the console shows glyphs, files and pipes get the bytes.
  cLocale.environment = {{"LC_ALL", "en_US.UTF-8"}};
  std::string art = dir.write("art.pro", ">ZM\n>PL 1\n\xb0\xdb\n");
  EXPECT_EQ(runProgram("typon", {"-a", art}, cLocale).out,
            programsUnderWine() ? "\xb0\xdb\n\f" : "\u2591\u2588\n\f");
}

TEST(Typon, GlyphsOnAUtf8Terminal) {
  TempDir dir;
  std::string document = dir.write("d\u00f6c.pro", ">ZM\n>PL 1\na\t\x05\x90" "b\xe9\n");
  PtyDriver pty;
  PtyOptions options;
  options.environment = {{"LC_ALL", "en_US.UTF-8"}};
  ASSERT_TRUE(pty.start("typon", {"-a", "-vst", "-f", "-t", document}, options)) << pty.error();
  EXPECT_EQ(pty.waitExit(), 0);
  // The file name is the host's own text, shown as it is.
  EXPECT_NE(pty.output().find("Document " + document + ":"), std::string::npos) << pty.output();
  // The tab mark, the soft-space dot, byte 233 (theta) and the line-end marks as
  // their UTF-8 glyphs.
  EXPECT_NE(pty.output().find("a\u25ba     \u00b7b\u0398\u25c4\u2518"), std::string::npos) << pty.output();
}

}  // namespace
