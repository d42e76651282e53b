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

}  // namespace
