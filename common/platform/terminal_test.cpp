#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <termios.h>
#include <vector>
#include <unistd.h>

#include "testing/program_runner.h"
#include "testing/pty_driver.h"
#include "testing/shown_lines.h"

namespace {

// The key probe prints one line for each code it reads; the tests look at
// the lines the terminal shows. Its screen is tall enough that none of them
// scrolls away.
constexpr int kProbeRows = 60;
constexpr int kProbeColumns = 80;
PtyOptions probeTerminal() {
  PtyOptions options;
  options.rows = kProbeRows;
  options.columns = kProbeColumns;
  return options;
}

struct KeyCase {
  std::string typed;
  std::vector<std::string> codes;
  // Wine's console reads the keys typed at its terminal itself: it passes a
  // terminal's replies on as keys, a NUL as no key, and keeps a lone Esc.
  bool underWine = true;
};

// Starts the probe (with `mode`) and waits until it reads keys.
::testing::AssertionResult startProbe(PtyDriver& pty, ShownLines& shown, const std::string& mode = "") {
  if (!pty.start("key_probe", mode.empty() ? std::vector<std::string>{} : std::vector<std::string>{mode},
                 probeTerminal())) {
    return ::testing::AssertionFailure() << pty.error();
  }
  if (!shown.waitForLines({"ready"})) return ::testing::AssertionFailure() << "no ready line";
  if (!pty.waitForKeyMode()) return ::testing::AssertionFailure() << "no key mode";
  return ::testing::AssertionSuccess();
}

TEST(KeyboardTest, DecodesKeysAsTwoCodeKeysAndDropsTerminalReplies) {
  const KeyCase cases[] = {
      {"a", {"key 97"}},
      {"\r", {"key 13"}},
      {"\n", {"key 13"}},
      {"\x7f", {"key 8"}},
      {std::string("\0", 1), {"key 0", "key 3"}, false},
      {"\x1b[A", {"key 224", "key 72"}},
      {"\x1bOB", {"key 224", "key 80"}},
      {"\x1b[5~", {"key 224", "key 73"}},
      {"\x1b[3~", {"key 224", "key 83"}},
      {"\x1bOP", {"key 0", "key 59"}},
      {"\x1b[21~", {"key 0", "key 68"}},
      {"\x1b[24~", {"key 0", "key 134"}},
      {"\x1b[[A", {"key 0", "key 59"}, false},
      // Replies the terminal sends on its own are never keys.
      {"\x1b[12;40Rx", {"key 120"}, false},
      {"\x1b[?1;2cy", {"key 121"}, false},
      {"\x1b[>0;95;0cz", {"key 122"}, false},
      {"\x1b]11;rgb:0000/0000/0000\x1b\\a", {"key 97"}, false},  // a colour report, ST
      {"\x1b]10;rgb:ffff/ffff/ffff\x07" "b", {"key 98"}, false},  // ended by BEL
      {"\x1bP1$r0m\x1b\\c", {"key 99"}, false},                  // device control
      {"\x1b_Gi=1;OK\x1b\\d", {"key 100"}, false},               // application command
      {"\x1b^pm\x1b\\\x1bXsos\x1b\\e", {"key 101"}, false},     // privacy message, string
      // A string cut by a new sequence ends there.
      {"\x1b]11;rgb\x1b[A", {"key 224", "key 72"}, false},
  };
  PtyDriver pty;
  ShownLines shown(pty, kProbeRows, kProbeColumns);
  ASSERT_TRUE(startProbe(pty, shown));
  for (const KeyCase& c : cases) {
    if (programsUnderWine() && !c.underWine) continue;
    SCOPED_TRACE(c.codes.front());
    ASSERT_TRUE(pty.type(c.typed));
    ASSERT_TRUE(shown.waitForLines(c.codes)) << ::testing::PrintToString(shown.untaken());
  }
  if (!programsUnderWine()) {
    // A lone Esc is Esc once nothing follows it.
    ASSERT_TRUE(pty.type("\x1b"));
    ASSERT_TRUE(shown.waitForLines({"key 27"}));
    // Alt-] is typed by hand: nothing ends it, so it is Esc and ']'.
    ASSERT_TRUE(pty.type("\x1b]"));
    ASSERT_TRUE(shown.waitForLines({"key 27", "key 93"}));
  }
  ASSERT_TRUE(pty.type("q"));
  EXPECT_EQ(pty.waitExit(), 0);
  EXPECT_EQ(shown.untaken(), std::vector<std::string>{"key 113"}) << "no code more than the keys give";
}

TEST(KeyboardTest, KeyWaitingSeesKeysButNotReplies) {
  PtyDriver pty;
  ShownLines shown(pty, kProbeRows, kProbeColumns);
  ASSERT_TRUE(startProbe(pty, shown, "wait"));
  ASSERT_TRUE(pty.type("\x1b[3;7R"));
  pty.readUntilQuiet(300);
  EXPECT_EQ(shown.untaken(), std::vector<std::string>{});
  ASSERT_TRUE(pty.type("\x1b[B"));
  ASSERT_TRUE(shown.waitForLines({"key 224", "key 80"}));
  ASSERT_TRUE(pty.type("q"));
  EXPECT_EQ(pty.waitExit(), 0);
}

// Ways out: the q key (0), a signal sent, or a second key that makes the
// probe fault or overflow its stack.
TEST(KeyboardTest, TerminalModeIsRestoredOnEveryWayOut) {
  struct Case {
    int signalNumber;
    const char* probeMode;
  };
  const Case cases[] = {
      {0, ""},       {SIGINT, ""},  {SIGTERM, ""}, {SIGHUP, ""},  {SIGPIPE, ""},
      {SIGQUIT, ""}, {SIGALRM, ""}, {SIGUSR1, ""}, {SIGRTMIN, ""}, {SIGSEGV, ""},
      {SIGABRT, ""}, {SIGSEGV, "fault"}, {SIGSEGV, "overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.signalNumber) + c.probeMode);
    PtyDriver pty;
    ShownLines shown(pty, kProbeRows, kProbeColumns);
    ASSERT_TRUE(startProbe(pty, shown, c.probeMode));
    ASSERT_TRUE(pty.type("a"));
    ASSERT_TRUE(shown.waitForLines({"key 97"}));
    termios during;
    ASSERT_TRUE(pty.terminalMode(during));
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
    if (c.signalNumber == 0) {
      ASSERT_TRUE(pty.type("q"));
    } else if (*c.probeMode != 0) {
      ASSERT_TRUE(pty.type("x"));
    } else {
      ASSERT_TRUE(pty.sendSignal(c.signalNumber));
    }
    int status = pty.waitExit();
    if (c.signalNumber == 0) {
      EXPECT_EQ(status, 0);
    } else if (c.signalNumber != SIGSEGV) {
      EXPECT_EQ(status, 128 + c.signalNumber);
    } else {
      EXPECT_NE(status, 0);  // a sanitizer's report of a fault ends it its own way
    }
    termios after;
    ASSERT_TRUE(pty.terminalMode(after));
    // A new terminal starts in the usual line mode with echo.
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
  }
}

TEST(KeyboardTest, AStoppedProgramGivesTheTerminalBackAndTakesItAgain) {
  PtyDriver pty;
  ShownLines shown(pty, kProbeRows, kProbeColumns);
  ASSERT_TRUE(startProbe(pty, shown));
  ASSERT_TRUE(pty.type("a"));
  ASSERT_TRUE(shown.waitForLines({"key 97"}));
  // The program's group has no parent in its session here, so the kernel
  // drops the stop itself: only the mode shows that the terminal was given
  // back, and only while the program still waits in its read, which it
  // re-enters right after printing.
  usleep(200000);
  ASSERT_TRUE(pty.sendSignal(SIGTSTP));
  termios mode;
  for (int tries = 0; tries < 100; ++tries) {
    ASSERT_TRUE(pty.terminalMode(mode));
    if (mode.c_lflag & ICANON) break;
    usleep(20000);
  }
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
  ASSERT_TRUE(pty.sendSignal(SIGCONT));
  // A key typed before the mode is taken again would be echoed by the
  // terminal itself.
  ASSERT_TRUE(pty.waitForKeyMode());
  ASSERT_TRUE(pty.type("b"));
  ASSERT_TRUE(shown.waitForLines({"key 98"})) << ::testing::PrintToString(shown.untaken());
  ASSERT_TRUE(pty.terminalMode(mode));
  EXPECT_EQ(mode.c_lflag & ICANON, 0u);
  ASSERT_TRUE(pty.type("q"));
  EXPECT_EQ(pty.waitExit(), 0);
}

TEST(KeyboardTest, CtrlCInterruptsAndRestores) {
  PtyDriver pty;
  ShownLines shown(pty, kProbeRows, kProbeColumns);
  ASSERT_TRUE(startProbe(pty, shown));
  ASSERT_TRUE(pty.type("a"));
  ASSERT_TRUE(shown.waitForLines({"key 97"}));
  ASSERT_TRUE(pty.type("\x03"));
  const int status = pty.waitExit();
  if (programsUnderWine()) {
    // Ctrl-C reaches a Windows program as its console's control event, which
    // restores the console's modes and ends it with a failure status; the
    // console (and its modes) goes with its last program, so only the end
    // can be seen.
    EXPECT_EQ(status, kWineStatusAfterCtrlC);
    return;
  }
  EXPECT_EQ(status, 128 + SIGINT);
  termios after;
  ASSERT_TRUE(pty.terminalMode(after));
  EXPECT_NE(after.c_lflag & ICANON, 0u);
}

// A name beyond ASCII that a program writes to the terminal shows whole,
// whichever call writes it and however its bytes are cut between calls.
TEST(ConsoleTextTest, NamesBeyondAsciiShowWhole) {
  const std::string name = "n\u00e9\u2500\u0398.txt";
  PtyDriver pty;
  PtyOptions options = probeTerminal();
  options.environment = {{"LC_ALL", "C.UTF-8"}};
  ASSERT_TRUE(pty.start("text_probe", {name}, options)) << pty.error();
  EXPECT_EQ(pty.waitExit(), 0);
  ShownLines shown(pty, kProbeRows, kProbeColumns);
  std::vector<std::string> expected;
  for (const char* call : {"printf", "stderr", "fputs", "puts", "fputc", "putchar", "fwrite", "putc"}) {
    expected.push_back(call + (" " + name));
  }
  EXPECT_TRUE(shown.waitForLines(expected)) << ::testing::PrintToString(shown.untaken());
}

TEST(KeyboardTest, WithoutATerminalThereIsNoKeyboard) {
  ProgramResult result = runProgram("key_probe", {});
  EXPECT_EQ(result.out, "ready\nkey -1\n");
  EXPECT_EQ(result.status, 0);
}

// The encoding of text follows the locale, whatever standard output is.
TEST(CodePageTest, TextFollowsTheLocaleToAPipeAndToAFile) {
  const std::string raw = "\xDA\xC4\xBF\x1b[1m\x01\xB3x\n";
  const std::string utf8 = "\u250C\u2500\u2510\x1b[1m\u263A\u2502x\n";
  struct Case {
    const char* locale;
    const std::string& out;
  };
  const Case cases[] = {{"C", raw}, {"POSIX", raw}, {"C.UTF-8", utf8}, {"en_US.UTF-8", utf8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    TempDir dir;
    RunOptions options;
    options.environment = {{"LC_ALL", c.locale}};
    EXPECT_EQ(runProgram("cp437_probe", {}, options).out, c.out);
    runProgram("/bin/sh", {"-c", "exec \"$0\" > " + dir.file("out"), programPath("cp437_probe")},
               options);
    EXPECT_EQ(TempDir::read(dir.file("out")), c.out);
  }
}

}  // namespace
