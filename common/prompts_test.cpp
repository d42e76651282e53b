#include "prompts.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "testing/program_runner.h"
#include "testing/pty_driver.h"

namespace {

// ---------------------------------------------------------------- errorText

struct ErrorCase {
  uint16_t code;
  const char* text;
};

TEST(ErrorText, GivesTheTablesAndNumbersTheRest) {
  const ErrorCase cases[] = {
      {0, "No Error"},
      {2, "File not found"},
      {13, "Invalid data"},
      {14, "Error number #14"},  // a gap in the first table
      {18, "No (more) files"},
      {35, "FCB not available"},
      {36, "Error number #36"},
      {39, "Error number #39"},
      {40, "Argument list too big\n"},
      {43, "No more processe slots\n"},
      {45, "No space left on device\n"},
      {80, "Already exists\n"},
      {81, "Error number #81"},
      {83, "Fail on Physical Error\n"},
      {7, "Memory arena corrupted"},
      {113, "Error number 113"},
      {1234, "Error number1234"},   // four digits run over the blank
      {65535, "Error numbe65535"},  // and five into the word
      {9, "Invalid memory address"},  // a later call does not disturb a constant
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(errorText(c.code), c.text) << "code " << c.code;
  }
}

TEST(ErrorText, NumberedTextDoesNotKeepDigitsOfAnEarlierCode) {
  errorText(65535);
  EXPECT_STREQ(errorText(5), "Access denied");
  EXPECT_STREQ(errorText(7 * 2), "Error number #14");
}

std::string reportText(uint16_t code, const char* name) {
  FILE* file = std::tmpfile();
  setCurrentError(code);
  reportFailure(file, name);
  std::string text(256, '\0');
  std::rewind(file);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

TEST(ReportFailure, WritesTheErrorTextAndTheQuotedName) {
  EXPECT_EQ(reportText(2, "a.txt"), "File not found \"a.txt\"\n");
  // The run-time texts carry a line end, so the name goes on the next line.
  EXPECT_EQ(reportText(80, "b"), "Already exists\n \"b\"\n");
  // Not a terminal: the name keeps its bytes.
  EXPECT_EQ(reportText(5, "x\x1b[2Jy"), "Access denied \"x\x1b[2Jy\"\n");
}

// ---------------------------------------------------------------- date and time

uint16_t packDate(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

uint16_t packTime(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

const CountryInfo kUs{0, '/', ':', true};
const CountryInfo kGerman{1, '.', ':', false};
const CountryInfo kIso{2, '-', ':', false};
const CountryInfo kC{};

struct DateCase {
  CountryInfo country;
  uint16_t date;
  uint16_t time;
  const char* text;
};

TEST(FormatDateTime, FollowsTheCountryInformation) {
  const uint16_t june21 = packDate(1993, 6, 21);
  const DateCase cases[] = {
      {kUs, june21, packTime(22, 30, 0), "06/21/93 10:30:00 pm"},
      {kGerman, june21, packTime(22, 30, 0), "21.06.93 22:30:00"},
      {kIso, june21, packTime(22, 30, 0), "93-06-21 22:30:00"},
      {kC, june21, packTime(22, 30, 0), "06/21/93 22:30:00"},
      {{0, '-', '.', false}, june21, packTime(9, 5, 7), "06-21-93 09.05.06"},
      // The 12-hour clock: 12 o'clock is 12, noon on is pm.
      {kUs, june21, packTime(12, 5, 0), "06/21/93 12:05:00 pm"},
      {kUs, june21, packTime(0, 5, 0), "06/21/93 12:05:00 am"},
      {kUs, june21, packTime(11, 59, 58), "06/21/93 11:59:58 am"},
      {kUs, june21, packTime(13, 0, 0), "06/21/93 01:00:00 pm"},
      {kUs, june21, packTime(23, 59, 58), "06/21/93 11:59:58 pm"},
      // Other date orders: the month's abbreviation and the whole year.
      {{3, '/', ':', false}, june21, packTime(22, 30, 0), "Jun 21 1993 22:30:00"},
      {{-1, '/', ':', true}, packDate(2107, 12, 31), packTime(0, 0, 0), "Dec 31 2107 12:00:00 am"},
      {{3, '/', ':', false}, packDate(1980, 13, 1), 0, "??? 01 1980 00:00:00"},
      // Values outside their range keep their own digits.
      {kC, packDate(2000, 0, 0), packTime(24, 60, 62), "00/00/00 24:60:62"},
      {kUs, packDate(2000, 15, 31), packTime(31, 63, 0), "15/31/00 31:63:00 pm"},
      {kGerman, packDate(2107, 1, 1), 0, "01.01.07 00:00:00"},
  };
  for (const auto& c : cases) {
    char buffer[64];
    ASSERT_TRUE(formatDateTime(c.date, c.time, c.country, buffer, sizeof buffer)) << c.text;
    EXPECT_STREQ(buffer, c.text);
  }
}

TEST(FormatDateTime, FailsWhenTheTextAndItsNulDoNotFit) {
  const uint16_t date = packDate(1993, 6, 21);
  const uint16_t time = packTime(22, 30, 0);
  char buffer[32];
  // 20 characters: the listing's 22 and exactly 21 fit, 20 does not.
  EXPECT_TRUE(formatDateTime(date, time, kUs, buffer, kListingDateSize));
  EXPECT_TRUE(formatDateTime(date, time, kUs, buffer, 21));
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(formatDateTime(date, time, kUs, buffer, 20));
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[20], 'x');  // nothing written past the given size
  // The month-abbreviation form with the 12-hour clock is 23 characters.
  EXPECT_FALSE(formatDateTime(date, time, {3, '/', ':', true}, buffer, kListingDateSize));
  EXPECT_TRUE(formatDateTime(date, time, {3, '/', ':', true}, buffer, 32));
  EXPECT_FALSE(formatDateTime(date, time, kUs, buffer, 0));
}

TEST(FormatDateTime, TakesACalendarTime) {
  std::tm when{};
  when.tm_year = 2024 - 1900;
  when.tm_mon = 1;
  when.tm_mday = 29;
  when.tm_hour = 0;
  when.tm_min = 7;
  when.tm_sec = 59;  // odd seconds survive here: no packing
  char buffer[32];
  ASSERT_TRUE(formatDateTime(when, kUs, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "02/29/24 12:07:59 am");
  ASSERT_TRUE(formatDateTime(when, kGerman, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "29.02.24 00:07:59");
}

// ---------------------------------------------------------------- promptChoice

// The prompt as a user meets it: prompt_probe asks "Choose (<keys>) ? "
// through promptChoice and prints the index of the answer as "[n]".

// Waits until the probe waits for a key, and checks that Ctrl-C still
// interrupts then.
void waitForKeyMode(PtyDriver& pty) {
  ASSERT_TRUE(pty.waitForKeyMode()) << "the probe never read a key: " << pty.output();
  termios mode{};
  ASSERT_TRUE(pty.terminalMode(mode));
  EXPECT_TRUE(mode.c_lflag & ISIG);
}

void startProbe(PtyDriver& pty, const std::vector<std::string>& args = {}) {
  ASSERT_TRUE(pty.start("prompt_probe", args)) << pty.error();
  ASSERT_TRUE(pty.waitFor(") ? "));
  ASSERT_NO_FATAL_FAILURE(waitForKeyMode(pty));
}

class PromptChoice : public ::testing::Test {
 protected:
  // Types `keys` and waits for one beep each.
  void typeRefused(const std::string& keys) {
    for (char key : keys) {
      ASSERT_TRUE(pty.type(std::string(1, key)));
      ASSERT_TRUE(pty.waitFor("\a")) << "no beep for key " << int(key);
    }
  }

  PtyDriver pty;
};

struct KeyCase {
  const char* key;
  const char* answer;
};

TEST_F(PromptChoice, AcceptsEitherCaseAndEchoesTheKeyInPlace) {
  const KeyCase cases[] = {{"y", "[1]"}, {"Y", "[1]"}, {"n", "[0]"}, {"N", "[0]"}};
  for (const auto& c : cases) {
    PtyDriver probe;
    ASSERT_TRUE(probe.start("prompt_probe")) << probe.error();
    ASSERT_TRUE(probe.waitFor("Choose (ny) ? "));
    ASSERT_TRUE(probe.type(c.key));
    ASSERT_TRUE(probe.waitFor(c.answer)) << "key " << c.key << " gave: " << probe.output();
    // The key is echoed and the cursor goes back onto it, so the answer
    // covers it.
    EXPECT_NE(probe.output().find(std::string(c.key) + "\b" + c.answer), std::string::npos)
        << probe.output();
    EXPECT_EQ(probe.waitExit(), 0);
  }
}

TEST_F(PromptChoice, OtherKeysBeepAndWait) {
  ASSERT_NO_FATAL_FAILURE(startProbe(pty));
  // A letter, a digit, Enter, Escape and Backspace.
  typeRefused("x5\r");
  // Escape waits a moment for a sequence behind it before it is a key.
  typeRefused("\x1b\x7f");
  EXPECT_EQ(pty.readUntilQuiet(100).find('['), std::string::npos) << "the prompt ended early";
  ASSERT_TRUE(pty.type("y"));
  ASSERT_TRUE(pty.waitFor("[1]"));
  EXPECT_EQ(pty.waitExit(), 0);
  // Printable keys are echoed; control keys never reach the screen, so the
  // cursor stays where the answer goes.
  const std::string& shown = pty.output();
  EXPECT_NE(shown.find("x\b"), std::string::npos);
  EXPECT_NE(shown.find("5\b"), std::string::npos);
  size_t prompt = shown.find(") ? ") + 4;
  for (char control : {'\r', '\x1b', '\b', '\x7f'}) {
    size_t answer = shown.find("[1]");
    std::string between = shown.substr(prompt, answer - prompt);
    EXPECT_EQ(std::count(between.begin(), between.end(), control),
              control == '\b' ? 3 : 0)  // one backspace for each echo: x, 5, y
        << "code " << int(control) << " in " << between;
  }
}

TEST_F(PromptChoice, CursorKeyBeepsForBothCodesAndWaits) {
  ASSERT_NO_FATAL_FAILURE(startProbe(pty));
  // Up arrives as 0xE0 then 0x48 ('H'): neither is an accepted key.
  ASSERT_TRUE(pty.type("\x1b[A"));
  ASSERT_TRUE(pty.waitFor("\a"));
  ASSERT_TRUE(pty.waitFor("\a"));
  ASSERT_TRUE(pty.type("n"));
  ASSERT_TRUE(pty.waitFor("[0]"));
  EXPECT_EQ(pty.waitExit(), 0);
}

TEST_F(PromptChoice, FunctionKeyRefusesAndLeavesItsSecondCodeToTheNextRead) {
  ASSERT_NO_FATAL_FAILURE(startProbe(pty, {"ny", "2"}));
  // F1 arrives as 0 then 0x3B: the 0 ends the prompt with the number of
  // keys, a refusal; the 0x3B is the first key of the next prompt, which
  // beeps at it without echo.
  ASSERT_TRUE(pty.type("\x1bOP"));
  ASSERT_TRUE(pty.waitFor("[2]"));
  ASSERT_TRUE(pty.waitFor(") ? "));
  ASSERT_TRUE(pty.waitFor("\a"));
  ASSERT_TRUE(pty.type("Y"));
  ASSERT_TRUE(pty.waitFor("[1]"));
  EXPECT_EQ(pty.waitExit(), 0);
  EXPECT_EQ(pty.output().find(';'), std::string::npos) << pty.output();
}

TEST(PromptChoiceWithoutKeyboard, Refuses) {
  struct Case {
    const char* keys;
    const char* answer;
  };
  for (const Case& c : {Case{"ny", "[0]"}, Case{"yn", "[1]"}, Case{"abc", "[3]"}}) {
    ProgramResult result = runProgram("prompt_probe", {c.keys});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, std::string("Choose (") + c.keys + ") ? " + c.answer + "\n");
  }
}

// The mode a new terminal starts in, which the probe must leave behind.
termios freshTerminalMode() {
  int master = -1;
  int slave = -1;
  termios mode{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &mode);
    close(slave);
    close(master);
  }
  return mode;
}

void expectModeRestored(const PtyDriver& pty) {
  termios expected = freshTerminalMode();
  termios mode{};
  ASSERT_TRUE(pty.terminalMode(mode));
  EXPECT_EQ(mode.c_lflag, expected.c_lflag);
  EXPECT_EQ(mode.c_iflag, expected.c_iflag);
  EXPECT_EQ(mode.c_oflag, expected.c_oflag);
  EXPECT_EQ(mode.c_cc[VMIN], expected.c_cc[VMIN]);
  EXPECT_EQ(mode.c_cc[VTIME], expected.c_cc[VTIME]);
}

TEST_F(PromptChoice, RestoresTheTerminalModeWhenTheProgramEnds) {
  ASSERT_NO_FATAL_FAILURE(startProbe(pty));
  ASSERT_TRUE(pty.type("n"));
  EXPECT_EQ(pty.waitExit(), 0);
  expectModeRestored(pty);
}

TEST(PromptChoiceSignals, RestoreTheTerminalMode) {
  struct Case {
    const char* how;
    int signal;
    bool typed;  // Ctrl-C at the keyboard rather than kill()
  };
  for (const Case& c : {Case{"Ctrl-C", SIGINT, true}, Case{"SIGINT", SIGINT, false},
                        Case{"SIGTERM", SIGTERM, false}}) {
    SCOPED_TRACE(c.how);
    PtyDriver pty;
    ASSERT_NO_FATAL_FAILURE(startProbe(pty));
    if (c.typed) {
      ASSERT_TRUE(pty.type("\x03"));
    } else {
      ASSERT_TRUE(pty.sendSignal(c.signal));
    }
    EXPECT_EQ(pty.waitExit(), 128 + c.signal);
    EXPECT_EQ(pty.output().find('['), std::string::npos);
    expectModeRestored(pty);
  }
}

}  // namespace
