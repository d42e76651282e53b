#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "testing/program_runner.h"
#include "testing/pty_driver.h"

namespace {

struct KeyCase {
  std::string typed;
  const char* codes;
};

TEST(KeyboardTest, DecodesKeysAsTwoCodeKeysAndDropsTerminalReplies) {
  const KeyCase cases[] = {
      {"a", "key 97\r\n"},
      {"\r", "key 13\r\n"},
      {"\n", "key 13\r\n"},
      {"\x7f", "key 8\r\n"},
      {std::string("\0", 1), "key 0\r\nkey 3\r\n"},
      {"\x1b[A", "key 224\r\nkey 72\r\n"},
      {"\x1bOB", "key 224\r\nkey 80\r\n"},
      {"\x1b[5~", "key 224\r\nkey 73\r\n"},
      {"\x1b[3~", "key 224\r\nkey 83\r\n"},
      {"\x1bOP", "key 0\r\nkey 59\r\n"},
      {"\x1b[21~", "key 0\r\nkey 68\r\n"},
      {"\x1b[24~", "key 0\r\nkey 134\r\n"},
      {"\x1b[[A", "key 0\r\nkey 59\r\n"},
      // Replies the terminal sends on its own are never keys.
      {"\x1b[12;40Rx", "key 120\r\n"},
      {"\x1b[?1;2cy", "key 121\r\n"},
      {"\x1b[>0;95;0cz", "key 122\r\n"},
      {"\x1b]11;rgb:0000/0000/0000\x1b\\a", "key 97\r\n"},  // a colour report, ST
      {"\x1b]10;rgb:ffff/ffff/ffff\x07b", "key 98\r\n"},     // ended by BEL
      {"\x1bP1$r0m\x1b\\c", "key 99\r\n"},                  // device control
      {"\x1b_Gi=1;OK\x1b\\d", "key 100\r\n"},               // application command
      {"\x1b^pm\x1b\\\x1bXsos\x1b\\e", "key 101\r\n"},     // privacy message, string
      // A string cut by a new sequence ends there.
      {"\x1b]11;rgb\x1b[A", "key 224\r\nkey 72\r\n"},
  };
  PtyDriver pty;
  ASSERT_TRUE(pty.start("key_probe")) << pty.error();
  ASSERT_TRUE(pty.waitFor("ready\r\n"));
  ASSERT_TRUE(pty.waitForKeyMode());
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.codes);
    ASSERT_TRUE(pty.type(c.typed));
    std::string expected = c.codes;
    ASSERT_TRUE(pty.waitFor(expected)) << pty.unread();
  }
  // A lone Esc is Esc once nothing follows it.
  ASSERT_TRUE(pty.type("\x1b"));
  ASSERT_TRUE(pty.waitFor("key 27\r\n"));
  // Alt-] is typed by hand: nothing ends it, so it is Esc and ']'.
  ASSERT_TRUE(pty.type("\x1b]"));
  ASSERT_TRUE(pty.waitFor("key 27\r\nkey 93\r\n"));
  ASSERT_TRUE(pty.type("q"));
  EXPECT_EQ(pty.waitExit(), 0);
}

TEST(KeyboardTest, KeyWaitingSeesKeysButNotReplies) {
  PtyDriver pty;
  ASSERT_TRUE(pty.start("key_probe", {"wait"})) << pty.error();
  ASSERT_TRUE(pty.waitFor("ready\r\n"));
  ASSERT_TRUE(pty.waitForKeyMode());
  ASSERT_TRUE(pty.type("\x1b[3;7R"));
  EXPECT_EQ(pty.readUntilQuiet(300), "");
  ASSERT_TRUE(pty.type("\x1b[B"));
  ASSERT_TRUE(pty.waitFor("key 224\r\n"));
  ASSERT_TRUE(pty.waitFor("key 80\r\n"));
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
    ASSERT_TRUE(pty.start("key_probe", {c.probeMode})) << pty.error();
    ASSERT_TRUE(pty.waitFor("ready\r\n"));
    ASSERT_TRUE(pty.waitForKeyMode());
    ASSERT_TRUE(pty.type("a"));
    ASSERT_TRUE(pty.waitFor("key 97"));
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
  ASSERT_TRUE(pty.start("key_probe")) << pty.error();
  ASSERT_TRUE(pty.waitFor("ready\r\n"));
  ASSERT_TRUE(pty.waitForKeyMode());
  ASSERT_TRUE(pty.type("a"));
  ASSERT_TRUE(pty.waitFor("key 97"));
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
  ASSERT_TRUE(pty.type("b"));
  ASSERT_TRUE(pty.waitFor("key 98"));
  ASSERT_TRUE(pty.terminalMode(mode));
  EXPECT_EQ(mode.c_lflag & ICANON, 0u);
  ASSERT_TRUE(pty.type("q"));
  EXPECT_EQ(pty.waitExit(), 0);
}

TEST(KeyboardTest, CtrlCInterruptsAndRestores) {
  PtyDriver pty;
  ASSERT_TRUE(pty.start("key_probe")) << pty.error();
  ASSERT_TRUE(pty.waitFor("ready\r\n"));
  ASSERT_TRUE(pty.waitForKeyMode());
  ASSERT_TRUE(pty.type("a"));
  ASSERT_TRUE(pty.waitFor("key 97"));
  ASSERT_TRUE(pty.type("\x03"));
  EXPECT_EQ(pty.waitExit(), 128 + SIGINT);
  termios after;
  ASSERT_TRUE(pty.terminalMode(after));
  EXPECT_NE(after.c_lflag & ICANON, 0u);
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
