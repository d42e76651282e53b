#include "testing/pty_driver.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

TEST(PtyDriver, RunsAProgramUnderATerminalOfTheGivenSize) {
  PtyDriver pty;
  PtyOptions options;
  options.rows = 30;
  options.columns = 100;
  options.environment = {{"PTY_TEST", "set"}};
  ASSERT_TRUE(pty.start("/bin/sh", {"-c", "stty size; tty -s && echo tty=$PTY_TEST; read x; echo got:$x; exit 3"},
                        options))
      << pty.error();
  ASSERT_TRUE(pty.waitFor("30 100"));
  ASSERT_TRUE(pty.waitFor("tty=set"));
  ASSERT_TRUE(pty.type("hello\r"));
  ASSERT_TRUE(pty.waitFor("got:hello"));
  EXPECT_EQ(pty.waitExit(), 3);
  EXPECT_FALSE(pty.running());
  // The mark moved past what was waited for; the rest is still there.
  EXPECT_EQ(pty.unread(), "\r\n");
  EXPECT_FALSE(pty.waitFor("more", 100)) << "the program's side is closed";
}

TEST(PtyDriver, ReportsAProgramThatCannotRun) {
  PtyDriver pty;
  EXPECT_FALSE(pty.start("/nonexistent/program"));
  EXPECT_NE(pty.error().find("No such file"), std::string::npos) << pty.error();
  PtyDriver suite;
  EXPECT_FALSE(suite.start("no_such_program_of_the_suite"));
}

TEST(PtyDriver, ReadsUntilQuietAndReportsTheEndingSignal) {
  PtyDriver pty;
  ASSERT_TRUE(pty.start("/bin/sh", {"-c", "echo one; echo two; exec sleep 30"})) << pty.error();
  std::string text;
  while (text.find("two") == std::string::npos && pty.running()) text += pty.readUntilQuiet(100);
  EXPECT_EQ(text, "one\r\ntwo\r\n");
  EXPECT_EQ(pty.readUntilQuiet(50), "");
  EXPECT_EQ(pty.waitExit(50), -1) << "still running";
  ASSERT_TRUE(pty.sendSignal(SIGTERM));
  EXPECT_EQ(pty.waitExit(), 128 + SIGTERM);
  EXPECT_FALSE(pty.sendSignal(SIGTERM));

  PtyDriver hungUp;
  ASSERT_TRUE(hungUp.start("/bin/sleep", {"30"})) << hungUp.error();
  hungUp.hangUp();
  EXPECT_FALSE(hungUp.type("x"));
  EXPECT_EQ(hungUp.waitExit(), 128 + SIGHUP);
}

TEST(PtyDriver, WaitsForTheProgramToReadKeys) {
  PtyDriver pty;
  ASSERT_TRUE(pty.start("/bin/sh", {"-c", "echo start; sleep 0.2; stty -icanon -echo; exec sleep 30"}))
      << pty.error();
  ASSERT_TRUE(pty.waitForKeyMode());
  EXPECT_NE(pty.output().find("start"), std::string::npos) << "output is read while waiting";
  termios mode{};
  ASSERT_TRUE(pty.terminalMode(mode));
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u);

  PtyDriver ends;
  ASSERT_TRUE(ends.start("/bin/sh", {"-c", "exit 4"})) << ends.error();
  EXPECT_FALSE(ends.waitForKeyMode());
  EXPECT_EQ(ends.waitExit(), 4);
}

// A console that draws a program's text in sequences of its own, as wine's
// does: each blank an erasure and a cursor move, lines ended "\r\r\n". What
// the screen shows is compared, the bytes are still there.
TEST(PtyDriver, ComparesWhatTheScreenShowsWhereAsked) {
  PtyDriver pty;
  PtyOptions options;
  options.comparesScreen = true;
  const std::string script =
      "stty -echo; printf 'Delete\\033[K\\033[1C(Y/N)\\033[K\\033[1C?\\033[K\\033[1C'; read a; "
      "printf '\\rDelete (Y/N) ? '; read b; printf 'Yes\\r\\r\\n\\tdone\\r\\r\\n'";
  ASSERT_TRUE(pty.start("/bin/sh", {"-c", script}, options)) << pty.error();
  ASSERT_TRUE(pty.waitFor("Delete (Y/N) ? ")) << pty.output();
  EXPECT_NE(pty.received().find("\x1b[K"), std::string::npos);
  // The same question drawn again over the first is new.
  ASSERT_TRUE(pty.type("\r"));
  ASSERT_TRUE(pty.waitFor("Delete (Y/N) ? ")) << pty.output();
  ASSERT_TRUE(pty.type("\r"));
  // A tab shows as the blanks it passes over.
  ASSERT_TRUE(pty.waitFor("Yes\r\n\tdone\r\n")) << pty.output();
  EXPECT_EQ(pty.waitExit(), 0);
  EXPECT_EQ(pty.output(), "Delete (Y/N) ? Yes\r\n        done\r\n");
  EXPECT_EQ(pty.asShown("a\tb"), "a       b");
  // What was waited for is behind the mark.
  EXPECT_FALSE(pty.waitFor("Delete", 100));
}

}  // namespace
