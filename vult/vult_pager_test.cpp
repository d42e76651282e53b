// The pager at a real terminal: VULT under a pseudo-terminal of 25 rows, keys
// typed as a user types them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "screen_model.h"
#include "testing/program_runner.h"
#include "testing/pty_driver.h"

namespace {

// The prompt as a UTF-8 terminal shows it: the code page 437 Enter key drawn
// as a left-pointing triangle, a horizontal line and a lower right corner.
const std::string kPromptUtf8 =
    "More: [\u25C4\u2500\u2518] = Screen,[ ] = One,[C]ontinuous,[Esc] ?\r";
const std::string kPromptBytes = "More: [\x11\xC4\xD9] = Screen,[ ] = One,[C]ontinuous,[Esc] ?\r";
const std::string kErase = std::string(51, ' ') + "\r";
const std::string kScanningErased = std::string(12, ' ') + "\r";

// Wine's console takes a lone Esc typed at the terminal for the start of a
// sequence and never passes it on.
const char kLoneEscUnderWine[] = "wine's console keeps a lone Esc";

// The words of a shell command that runs VULT, each quoted.
std::string vultCommand() {
  std::string command;
  for (const std::string& word : programCommand("vult")) command += (command.empty() ? "'" : " '") + word + "'";
  return command;
}

std::string fileName(int i) {
  char name[8];
  snprintf(name, sizeof name, "f%02d", i);
  return name;
}

// `count` empty files f00, f01, ... in a fresh directory.
void makeFiles(const TempDir& dir, int count) {
  for (int i = 0; i < count; ++i) dir.write(fileName(i), "");
}

// The lines f<first> to f<last> as the terminal shows them (or, with "\n",
// as a file holds them).
std::string linesOf(int first, int last, const char* lineEnd = "\r\n") {
  std::string text;
  for (int i = first; i <= last; ++i) text += fileName(i) + lineEnd;
  return text;
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool startVult(PtyDriver& pty, const TempDir& dir, const std::vector<std::string>& args,
               const char* locale = "C.UTF-8") {
  PtyOptions options;
  options.rows = 25;
  options.columns = 80;
  options.environment = {{"LC_ALL", locale}, {"TZ", "UTC"}};
  options.workingDirectory = dir.path();
  return pty.start("vult", args, options);
}

// Starts VULT and waits at its first prompt until it reads keys; `before` is
// what the terminal shows in front of the prompt.
::testing::AssertionResult startAtFirstPrompt(PtyDriver& pty, const TempDir& dir,
                                              const std::vector<std::string>& args,
                                              const std::string& before = linesOf(0, 23)) {
  if (!startVult(pty, dir, args)) return ::testing::AssertionFailure() << pty.error();
  if (!pty.waitFor(before + kPromptUtf8)) {
    return ::testing::AssertionFailure() << "no prompt after:\n" << pty.unread();
  }
  if (!pty.waitForKeyMode()) return ::testing::AssertionFailure() << "no key read";
  return ::testing::AssertionSuccess();
}

// The rows of the screen with trailing blanks cut off.
std::vector<std::string> screenRows(const ScreenModel& screen) {
  std::vector<std::string> rows;
  for (int row = 0; row < screen.rows(); ++row) {
    std::string text = screen.rowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

// True when `line` stands whole on `screen`, wrapped over rows that follow
// one another.
bool onScreen(const std::vector<std::string>& screen, const std::string& line) {
  for (size_t first = 0; first < screen.size(); ++first) {
    std::string joined;
    for (size_t row = first; row < screen.size() && joined.size() < line.size(); ++row) {
      joined += screen[row];
      if (joined == line) return true;
    }
  }
  return false;
}

// Runs VULT on a terminal of `rows` x `columns`, answering every prompt with
// Enter, and keeps each screen the user saw: the one at every prompt and the
// last one.
std::vector<std::vector<std::string>> screensSeen(const TempDir& dir, const std::vector<std::string>& args,
                                                  int rows, int columns, int& prompts) {
  std::vector<std::vector<std::string>> screens;
  PtyDriver pty;
  PtyOptions options;
  options.rows = rows;
  options.columns = columns;
  options.environment = {{"LC_ALL", "C.UTF-8"}};
  options.workingDirectory = dir.path();
  const auto screenNow = [&] {
    ScreenModel screen(rows, columns, true);
    screen.feed(pty.received());
    return screenRows(screen);
  };
  EXPECT_TRUE(pty.start("vult", args, options)) << pty.error();
  for (prompts = 0; pty.waitFor(kPromptUtf8); ++prompts) {
    EXPECT_TRUE(pty.waitForKeyMode());
    screens.push_back(screenNow());
    pty.type("\r");
  }
  EXPECT_EQ(pty.waitExit(), 0);
  screens.push_back(screenNow());
  return screens;
}

TEST(VultPagerTest, EveryRowOfWrappedLinesIsOnTheScreenAtSomePrompt) {
  // Names of many lengths, some in wide characters, on terminals where they
  // wrap. A name that fits a page must stand whole on some screen the user
  // saw; a longer one (on 30 columns, where the prompt itself takes two
  // rows) must have each of its rows seen. Letters in no repeating order
  // keep every row of a name distinct. Wine's console gives a wide character
  // one cell where the terminal (and the Windows console) gives it two, and
  // so draws rows other than the terminal shows: under wine the names beyond
  // ASCII hold letters one column wide.
  const std::string beyondAscii = programsUnderWine() ? "\u00e4\u00f6\u0398" : "\u65E5\u672C\u8A9E";
  TempDir dir;
  std::vector<std::string> names;
  unsigned letter = 7;
  for (int i = 0; i < 60; ++i) {
    char prefix[8];
    snprintf(prefix, sizeof prefix, "n%02d", i);
    const size_t lengths[] = {5, 57, 60, 61, 130, 200, 250};
    std::string name = prefix;
    while (name.size() < lengths[i % 7]) name += static_cast<char>('a' + (letter = letter * 1103515245 + 12345) / 65536 % 26);
    if (i % 9 == 4) name = prefix + beyondAscii + std::string(i, 'w');
    names.push_back(name);
    dir.write(name, "");
  }
  const struct {
    int rows, columns, pageLength;
  } terminals[] = {{25, 60, 24}, {25, 80, 24}, {10, 30, 8}, {6, 51, 5}};
  for (const auto& t : terminals) {
    SCOPED_TRACE(std::to_string(t.rows) + "x" + std::to_string(t.columns));
    int prompts = 0;
    const auto screens = screensSeen(dir, {"/b", "n*"}, t.rows, t.columns, prompts);
    EXPECT_GT(prompts, 1);
    const auto seen = [&](const std::string& text) {
      return std::any_of(screens.begin(), screens.end(),
                         [&](const auto& screen) { return onScreen(screen, text); });
    };
    for (const std::string& name : names) {
      if (name.size() <= static_cast<size_t>(t.pageLength * t.columns)) {
        EXPECT_TRUE(seen(name)) << name;
        continue;
      }
      for (size_t at = 0; at < name.size(); at += t.columns) {
        EXPECT_TRUE(seen(name.substr(at, t.columns))) << name << " from " << at;
      }
    }
  }
}

// Starts VULT on a terminal of 10 rows and 30 columns (eight rows a page,
// the prompt in two) and waits at its first prompt, after `before`, until it
// reads keys.
::testing::AssertionResult startAtNarrowPrompt(PtyDriver& pty, const TempDir& dir,
                                               const std::vector<std::string>& args,
                                               const std::string& before) {
  PtyOptions options;
  options.rows = 10;
  options.columns = 30;
  options.environment = {{"LC_ALL", "C.UTF-8"}};
  options.workingDirectory = dir.path();
  if (!pty.start("vult", args, options)) return ::testing::AssertionFailure() << pty.error();
  if (!pty.waitFor(before + kPromptUtf8)) {
    return ::testing::AssertionFailure() << "no prompt after:\n" << pty.unread();
  }
  if (!pty.waitForKeyMode()) return ::testing::AssertionFailure() << "no key read";
  return ::testing::AssertionSuccess();
}

TEST(VultPagerTest, ALineThatWouldPushUnseenRowsAwayWaitsForThePrompt) {
  // 10 x 30: eight rows a page, the prompt in two. Seven one-row lines, then
  // one of three rows: the prompt comes before it. Enter shows it; Esc
  // stops the listing after it, so it is shown and counted all the same.
  TempDir dir;
  for (int i = 1; i <= 7; ++i) dir.write("a" + std::to_string(i), "");
  const std::string wide = "b" + std::string(60, 'x');
  dir.write(wide, "");
  for (const char* key : {"\r", "\x1b"}) {
    if (programsUnderWine() && key[0] == '\x1b') continue;  // kLoneEscUnderWine
    PtyDriver pty;
    ASSERT_TRUE(startAtNarrowPrompt(pty, dir, {"/b", "a*", "b*"}, "a7\r\n"));
    ASSERT_TRUE(pty.type(key));
    EXPECT_EQ(pty.waitExit(), 0);
    // The prompt is cleared from its first row down: the wide line starts
    // there, and no trace of the prompt is left.
    ScreenModel screen(10, 30, true);
    screen.feed(pty.received());
    const std::vector<std::string> rows = screenRows(screen);
    const auto a7 = std::find(rows.begin(), rows.end(), "a7");
    ASSERT_NE(a7, rows.end()) << ::testing::PrintToString(rows);
    const std::vector<std::string> below(a7 + 1, std::min(a7 + 4, rows.end()));
    EXPECT_EQ(below, (std::vector<std::string>{wide.substr(0, 30), wide.substr(30, 30), wide.substr(60)}))
        << key << ::testing::PrintToString(rows);
    for (const std::string& row : rows) EXPECT_EQ(row.find("More"), std::string::npos) << row;
    EXPECT_NE(pty.output().find("  8 Files,"), std::string::npos) << pty.output();
  }
}

TEST(VultPagerTest, EscAtAPromptBeforeOrWithinALineStopsAfterThatLine) {
  if (programsUnderWine()) GTEST_SKIP() << kLoneEscUnderWine;
  // 10 x 30, eight rows a page. Before: seven one-row lines, then a
  // three-row line that waits for the prompt. Within: a line of nine rows,
  // longer than a page, shown a screenful, then the prompt. Esc at either
  // prompt shows the rest of the line, counts it and lists nothing more:
  // sorted, the totals follow; unsorted, the program ends with status 1.
  TempDir dir;
  for (int i = 1; i <= 7; ++i) dir.write("a" + std::to_string(i), "");
  const std::string wide = "b" + std::string(60, 'x') + "B";
  const std::string longer = "c" + std::string(248, 'y') + "C";
  dir.write(wide, "");
  dir.write(longer, "");
  dir.write("d1", "");
  const struct {
    const char* title;
    std::vector<std::string> args;
    std::string before;  // what precedes the prompt Esc answers
    std::string rest;    // what of the line Esc came at is still to show
    int files;           // counted (-1: no totals)
    int status;
  } cases[] = {
      {"before, sorted", {"/b", "a*", "b*", "d*"}, "a7\r\n", wide, 8, 0},
      {"before, unsorted", {"/b", "/n", "a*", "b*", "d*"}, "\r\n", wide, -1, 1},  // a* unsorted
      {"within, sorted", {"/b", "c*", "d*"}, longer.substr(0, 8 * 30) + "\r\n", longer.substr(8 * 30), 1, 0},
      {"within, unsorted", {"/b", "/n", "c*", "d*"}, longer.substr(0, 8 * 30) + "\r\n", longer.substr(8 * 30), -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    PtyDriver pty;
    ASSERT_TRUE(startAtNarrowPrompt(pty, dir, c.args, c.before));
    ASSERT_TRUE(pty.type("\x1b"));
    EXPECT_EQ(pty.waitExit(), c.status);
    const std::string after = pty.unread();
    // The rest of the line follows the cleared prompt, and nothing after it.
    EXPECT_EQ(after.rfind("\x1b[1A\r\x1b[J" + c.rest + "\r\n", 0), 0u) << after;
    EXPECT_EQ(after.find("d1"), std::string::npos) << after;
    EXPECT_EQ(countOf(pty.output(), kPromptUtf8), 1u);
    if (c.files < 0) {
      EXPECT_EQ(after.find("Files,"), std::string::npos) << after;
    } else {
      EXPECT_NE(after.find(std::to_string(c.files) + " File"), std::string::npos) << after;
    }
  }
}

TEST(VultPagerTest, PromptAfter24LinesThenEnterGivesAPageAndOtherKeysWait) {
  TempDir dir;
  makeFiles(dir, 30);
  PtyDriver pty;
  ASSERT_TRUE(startAtFirstPrompt(pty, dir, {"/b", "f*"}));
  // Ignored, without a sound: a letter, and cursor and function keys, whose
  // scan codes are no letters (F9's would be a C).
  ASSERT_TRUE(pty.type("x"));
  ASSERT_TRUE(pty.type("\x1b[20~"));  // F9
  ASSERT_TRUE(pty.type("\x1b[A"));    // Up
  ASSERT_TRUE(pty.type(std::string(1, '\0')));  // Ctrl-Space: a lone NUL, no second code
  EXPECT_EQ(pty.readUntilQuiet(300), "");
  ASSERT_TRUE(pty.type("\r"));
  ASSERT_TRUE(pty.waitFor(kErase + linesOf(24, 29) + " 30 Files,  30 files scanned.\r\n"));
  EXPECT_EQ(pty.waitExit(), 0);
  // Each prompt shown is erased: only the bytes still hold them all.
  if (!pty.showsScreen()) {
    EXPECT_EQ(countOf(pty.output(), kPromptUtf8), 1u);
  }
}

TEST(VultPagerTest, BlankGivesOneMoreLineAndThePromptAgain) {
  TempDir dir;
  makeFiles(dir, 30);
  PtyDriver pty;
  ASSERT_TRUE(startAtFirstPrompt(pty, dir, {"/b", "f*"}));
  ASSERT_TRUE(pty.type(" "));
  ASSERT_TRUE(pty.waitFor(kErase + linesOf(24, 24) + kPromptUtf8));
  ASSERT_TRUE(pty.type("\r"));
  ASSERT_TRUE(pty.waitFor(kErase + linesOf(25, 29)));
  EXPECT_EQ(pty.waitExit(), 0);
}

TEST(VultPagerTest, ContinuousRunsOnAndAKeyWhileRunningBringsThePromptBack) {
  TempDir dir;
  makeFiles(dir, 80);
  PtyDriver pty;
  ASSERT_TRUE(startAtFirstPrompt(pty, dir, {"/b", "f*"}));
  // The first C runs on; the second, waiting while it runs, switches the
  // pause back on, so the prompt comes after the next line.
  ASSERT_TRUE(pty.type("cc"));
  ASSERT_TRUE(pty.waitFor(kErase + linesOf(24, 25) + kPromptUtf8));
  ASSERT_TRUE(pty.type("C"));
  ASSERT_TRUE(pty.waitFor(kErase + linesOf(26, 79) + " 80 Files,  80 files scanned.\r\n"));
  EXPECT_EQ(pty.waitExit(), 0);
  if (!pty.showsScreen()) {
    EXPECT_EQ(countOf(pty.output(), kPromptUtf8), 2u);
  }
}

TEST(VultPagerTest, KeysWhileRunningOn) {
  // C at the first prompt runs on; the key typed with it is waiting at the
  // next line.
  const std::string totals = " 80 Files,  80 files scanned.\r\n";
  const struct {
    const char* keys;
    std::string then;  // what the terminal shows after the first prompt
    int status;
  } cases[] = {
      {"c ", kErase + linesOf(24, 25) + kPromptUtf8, -1},  // a blank: the prompt again
      {"cx", kErase + linesOf(24, 79) + totals, 0},        // any other key: ignored
      {"c\x1b", kErase + linesOf(24, 24) + " 25 Files,  80 files scanned.\r\n", 0},  // Esc: stop
  };
  for (const auto& c : cases) {
    if (programsUnderWine() && (c.status < 0 || strchr(c.keys, '\x1b') != nullptr)) continue;  // kLoneEscUnderWine
    TempDir dir;
    makeFiles(dir, 80);
    PtyDriver pty;
    ASSERT_TRUE(startAtFirstPrompt(pty, dir, {"/b", "f*"}));
    ASSERT_TRUE(pty.type(c.keys));
    EXPECT_TRUE(pty.waitFor(c.then)) << c.keys << "\n" << pty.unread();
    if (c.status < 0) {
      ASSERT_TRUE(pty.type("\x1b"));
    }
    EXPECT_EQ(pty.waitExit(), c.status < 0 ? 0 : c.status) << c.keys;
  }
}

TEST(VultPagerTest, EscWhileSortedStopsTheListingAndTheTotalsFollow) {
  if (programsUnderWine()) GTEST_SKIP() << kLoneEscUnderWine;
  TempDir dir;
  makeFiles(dir, 30);
  PtyDriver pty;
  ASSERT_TRUE(startAtFirstPrompt(pty, dir, {"/b", "f*"}));
  ASSERT_TRUE(pty.type("\x1b"));
  // The line the prompt came after is counted; no further line is printed.
  ASSERT_TRUE(pty.waitFor(kErase + " 24 Files,  30 files scanned.\r\n"));
  EXPECT_EQ(pty.waitExit(), 0);
}

TEST(VultPagerTest, EscWithoutSortingEndsTheProgramWithoutTotals) {
  if (programsUnderWine()) GTEST_SKIP() << kLoneEscUnderWine;
  TempDir dir;
  makeFiles(dir, 30);
  PtyDriver pty;
  ASSERT_TRUE(startAtFirstPrompt(pty, dir, {"/n", "/b", "f*"}, ""));
  ASSERT_TRUE(pty.type("\x1b"));
  EXPECT_EQ(pty.waitExit(), 1);
  EXPECT_EQ(pty.output().find("Files,"), std::string::npos);
  EXPECT_EQ(pty.output().find("Scanning"), std::string::npos);
  termios mode{};
  ASSERT_TRUE(pty.terminalMode(mode));
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), tcflag_t(ICANON | ECHO)) << "terminal mode restored";
}

TEST(VultPagerTest, ProgressTextsShowOnTheTerminalBeforeTheListing) {
  // The sorting message comes above 666 records and is overwritten by the
  // first line listed.
  TempDir dir;
  for (int i = 0; i < 667; ++i) dir.write("c" + std::to_string(1000 + i), "");
  ASSERT_EQ(chmod(dir.file("c1000").c_str(), 0444), 0);
  const struct {
    std::vector<std::string> args;
    std::string start;
  } cases[] = {
      {{"/b", "/p", "c*"}, "Scanning ...\r            \rSorting 667 files...\rc1000\r\n"},
      {{"/b", "/p", "/a-r", "c*"}, "Scanning ...\r            \rc1001\r\n"},
      {{"/b", "/p", "/n", "c*"}, "c1"},  // listed as found: nothing to wait for
  };
  for (const auto& c : cases) {
    PtyDriver pty;
    ASSERT_TRUE(startVult(pty, dir, c.args)) << pty.error();
    EXPECT_EQ(pty.waitExit(), 0);
    EXPECT_EQ(pty.output().rfind(pty.asShown(c.start), 0), 0u) << c.args[2] << "\n" << pty.output().substr(0, 80);
  }
}

TEST(VultPagerTest, OutputToAFileOrPipeFromATerminalHoldsTheListingAlone) {
  // Neither the prompt nor the progress texts: a script reading the listing
  // gets names, not carriage returns.
  TempDir dir;
  makeFiles(dir, 30);
  const std::string listing = linesOf(0, 29, "\n") + " 30 Files,  30 files scanned.\n";
  for (const std::string& command : {"exec " + vultCommand() + " /b 'f*' > out.txt", vultCommand() + " /b 'f*' | cat > out.txt"}) {
    PtyDriver pty;
    PtyOptions options;
    options.workingDirectory = dir.path();
    ASSERT_TRUE(pty.start("/bin/sh", {"-c", command}, options)) << pty.error();
    EXPECT_EQ(pty.waitExit(), 0) << command;
    EXPECT_EQ(pty.output(), "") << command;
    EXPECT_EQ(TempDir::read(dir.file("out.txt")), listing) << command;
  }

  // Running on (/p-) into a file as a background job of a shell with job
  // control: no key is read, so the job is not stopped for the terminal.
  PtyOptions options;
  options.workingDirectory = dir.path();
  PtyDriver background;
  ASSERT_TRUE(background.start(
      "/bin/sh",
      {"-c", "set -m; " + vultCommand() + " /b /p- 'f*' > bg.txt & wait $!; echo status=$?; kill -9 $! 2>/dev/null; exit 0"},
      options))
      << background.error();
  EXPECT_TRUE(background.waitFor("status=0\r\n")) << background.output();
  EXPECT_EQ(background.waitExit(), 0);
  EXPECT_EQ(TempDir::read(dir.file("bg.txt")), listing);
}

TEST(VultPagerTest, PromptBytesStayCodePage437OnANonUtf8TerminalAndNamesAreShownSafely) {
  if (programsUnderWine()) GTEST_SKIP() << "the Windows console takes UTF-16, whatever the terminal's locale";
  TempDir dir;
  makeFiles(dir, 23);
  dir.write("f99\x1b[2J", "");
  PtyDriver pty;
  ASSERT_TRUE(startVult(pty, dir, {"/b", "f*"}, "C")) << pty.error();
  ASSERT_TRUE(pty.waitFor(linesOf(0, 22) + "f99?[2J\r\n" + kPromptBytes));
  ASSERT_TRUE(pty.waitForKeyMode());
  ASSERT_TRUE(pty.type("\r"));
  EXPECT_EQ(pty.waitExit(), 0);
}

TEST(VultPagerTest, PauseOffListsWithoutPrompts) {
  TempDir dir;
  makeFiles(dir, 30);
  PtyDriver pty;
  ASSERT_TRUE(startVult(pty, dir, {"/b", "/p", "f*"})) << pty.error();
  ASSERT_TRUE(pty.waitFor(linesOf(0, 29) + " 30 Files,  30 files scanned.\r\n"));
  EXPECT_EQ(pty.waitExit(), 0);
  EXPECT_EQ(pty.output().find("More:"), std::string::npos);
}

// What a terminal received, to compare: as it is, or for a listing made as
// the files are found (/n), which come in the directory's order, its lines
// (each ended by "\r\n") sorted.
std::vector<std::string> comparable(const std::string& shown, bool asFound) {
  if (!asFound) return {shown};
  std::vector<std::string> lines;
  for (size_t at = 0; at < shown.size();) {
    size_t end = shown.find("\r\n", at);
    end = end == std::string::npos ? shown.size() : end + 2;
    lines.push_back(shown.substr(at, end - at));
    at = end;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Runs VULT in a session of its own without a controlling terminal, with
// standard output on a terminal: no keyboard is anywhere. Returns the exit
// status and what the terminal received.
int runWithoutKeyboard(const TempDir& dir, const std::vector<std::string>& args,
                       std::string& output) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  std::vector<std::string> command = programCommand("vult");
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // a new session without a controlling terminal
    setenv("LC_ALL", "C", 1);
    dup2(slave, STDOUT_FILENO);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(slave);
  char buffer[4096];
  for (;;) {
    pollfd ready = {master, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;  // a hang: give up
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    output.append(buffer, got);
  }
  close(master);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Standard output on a terminal that is not the keyboard's: another window's
// or a console a script writes to, or any terminal when there is no keyboard
// at all. The listing is shown there whole, with no prompt on either
// terminal and no key read, since whoever reads that screen cannot answer at
// this keyboard (and nobody can answer without one). The keyboard's own
// terminal by another name (> /dev/tty) pages as a plain run does, byte for
// byte.
TEST(VultPagerTest, StandardOutputOnATerminalNotTheKeyboardsIsListedThereWhole) {
  if (programsUnderWine()) GTEST_SKIP() << "a Windows program has one console, keyboard and screen alike";
  TempDir dir;
  makeFiles(dir, 30);
  const std::string totals = " 30 Files,  30 files scanned.\r\n";
  PtyOptions options;
  options.environment = {{"LC_ALL", "C.UTF-8"}, {"TZ", "UTC"}};
  options.workingDirectory = dir.path();
  const auto shellLine = [](const std::vector<std::string>& args, const std::string& redirection) {
    std::string line = "exec " + vultCommand();
    for (const std::string& arg : args) line += " '" + arg + "'";
    return line + " " + redirection;
  };

  const struct {
    std::vector<std::string> args;
    std::string shown;
    bool asFound;  // the lines in the directory's order: compared sorted
  } cases[] = {
      {{"/b", "f*"}, "Scanning ...\r" + kScanningErased + linesOf(0, 29) + totals, false},
      {{"/b", "/n", "f*"}, linesOf(0, 29) + totals, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    OtherTerminal other(12, 70);
    ASSERT_FALSE(other.path().empty());
    PtyDriver pty;  // the keyboard's: 25 x 80
    ASSERT_TRUE(pty.start("/bin/sh", {"-c", shellLine(c.args, ">" + other.path())}, options)) << pty.error();
    EXPECT_EQ(pty.waitExit(), 0);
    EXPECT_EQ(pty.output(), "");
    EXPECT_EQ(comparable(other.received(), c.asFound), comparable(c.shown, c.asFound));

    std::string output;
    EXPECT_EQ(runWithoutKeyboard(dir, c.args, output), 0) << "without a keyboard";
    EXPECT_EQ(comparable(output, c.asFound), comparable(c.shown, c.asFound)) << "without a keyboard";
  }

  std::string received[2];
  const std::string redirections[2] = {"", ">/dev/tty"};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(redirections[run]);
    PtyDriver pty;
    ASSERT_TRUE(pty.start("/bin/sh", {"-c", shellLine({"/b", "f*"}, redirections[run])}, options)) << pty.error();
    ASSERT_TRUE(pty.waitFor(linesOf(0, 23) + kPromptUtf8));
    ASSERT_TRUE(pty.waitForKeyMode());
    ASSERT_TRUE(pty.type("\r"));
    EXPECT_EQ(pty.waitExit(), 0);
    received[run] = pty.received();
  }
  EXPECT_EQ(received[1], received[0]);
}

// ---------------------------------------------------------------- Ctrl-Z and fg

// Starts VULT as a job of a shell with job control, so that Ctrl-Z stops it
// and a line typed then brings it back, on a terminal of `rows` x `columns`.
bool startVultJob(PtyDriver& pty, const TempDir& dir, const std::vector<std::string>& args, int rows = 25,
                  int columns = 80, const std::string& redirections = "") {
  PtyOptions options;
  options.rows = rows;
  options.columns = columns;
  options.environment = {{"LC_ALL", "C.UTF-8"}, {"TZ", "UTC"}};
  options.workingDirectory = dir.path();
  return pty.startAsJob("vult", args, options, redirections);
}

// Where the read mark stands in output().
size_t markOf(const PtyDriver& pty) { return pty.output().size() - pty.unread().size(); }

bool inMode(const PtyDriver& pty, tcflag_t flags) {
  termios mode{};
  return pty.terminalMode(mode) && (mode.c_lflag & (ICANON | ECHO)) == flags;
}

// Waits for the key mode without reading what the program writes, so that
// output it stalls on stays stalled.
bool waitForKeyModeUnread(const PtyDriver& pty) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (inMode(pty, 0)) return true;
    usleep(10000);
  }
  return false;
}

// A name of 100 characters: "l" and the number, then letters.
std::string longName(int i) {
  char number[8];
  snprintf(number, sizeof number, "l%04d", i);
  return number + std::string(95, 'x');
}

// Lines of longName(first) to longName(last) as the terminal shows them.
std::string longLinesOf(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += longName(i) + "\r\n";
  return text;
}

// The number of the first long name in `text`, or -1.
int firstLongName(const std::string& text) {
  const size_t at = text.find("l");
  return at == std::string::npos ? -1 : atoi(text.c_str() + at + 1);
}

// Windows has no job control: a console program is never stopped.
const char kNoStopsOnWindows[] = "Windows stops no program for Ctrl-Z";

// Lets output that outgrows what the terminal (or a pipe) holds unread
// stall: nothing is read meanwhile.
void letOutputStall() { usleep(300000); }

TEST(VultPagerJobTest, CtrlZAtThePromptAndFgShowThePromptAnewBelowTheShellsLines) {
  if (programsUnderWine()) GTEST_SKIP() << kNoStopsOnWindows;
  // Stopped at the prompt, VULT leaves the terminal in line mode with echo
  // for the shell. Brought back, it takes its keys again and writes its
  // prompt anew where the shell left the cursor, on the line after its own,
  // and the prompt answers as before. A second stop goes as the first.
  TempDir dir;
  makeFiles(dir, 30);
  PtyDriver pty;
  ASSERT_TRUE(startVultJob(pty, dir, {"/b", "f*"})) << pty.error();
  ASSERT_TRUE(pty.waitFor(linesOf(0, 23) + kPromptUtf8));
  const struct {
    std::string key;
    std::string then;
  } answers[] = {
      {" ", kErase + linesOf(24, 24) + kPromptUtf8},
      {"\r", kErase + linesOf(25, 29) + " 30 Files,  30 files scanned.\r\n"},
  };
  for (const auto& answer : answers) {
    ASSERT_TRUE(pty.waitForKeyMode());
    ASSERT_TRUE(pty.type("\x1a"));  // Ctrl-Z
    ASSERT_TRUE(pty.waitForLineMode());
    EXPECT_TRUE(inMode(pty, ICANON | ECHO));
    ASSERT_TRUE(pty.bringBackJob());
    const size_t wentOn = markOf(pty);
    ASSERT_TRUE(pty.waitFor(kPromptUtf8)) << pty.unread();
    EXPECT_EQ(pty.output().substr(wentOn), kPromptUtf8);
    ScreenModel screen(25, 80, true);
    screen.feed(pty.received());
    EXPECT_EQ(screen.cursor(), (ScreenPosition{24, 0}));
    EXPECT_EQ(screenRows(screen)[24], kPromptUtf8.substr(0, kPromptUtf8.size() - 1));
    ASSERT_TRUE(pty.waitForKeyMode());
    ASSERT_TRUE(pty.type(answer.key));
    ASSERT_TRUE(pty.waitFor(answer.then)) << pty.unread();
  }
  EXPECT_EQ(pty.waitExit(), 0);
  EXPECT_TRUE(inMode(pty, ICANON | ECHO));
}

TEST(VultPagerJobTest, StoppedWithRowsNotYetSeenThePromptComesBeforeTheNextLine) {
  if (programsUnderWine()) GTEST_SKIP() << kNoStopsOnWindows;
  // A page of 1999 rows, far more than the terminal holds unread: the first
  // page stalls midway, and Ctrl-Z stops VULT there, before any prompt. The
  // rows written before the stop stand above the shell's lines; brought
  // back, VULT prompts before its next line, so they are not pushed away
  // unseen, and a whole page counted anew follows.
  TempDir dir;
  const int files = 5000;
  for (int i = 0; i < files; ++i) dir.write(longName(i), "");
  PtyDriver pty;
  ASSERT_TRUE(startVultJob(pty, dir, {"/b", "l*"}, 2000, 200)) << pty.error();
  ASSERT_TRUE(pty.waitFor(longLinesOf(0, 0)));
  letOutputStall();
  ASSERT_TRUE(pty.type("\x1a"));
  ASSERT_TRUE(pty.bringBackJob());
  const size_t wentOn = markOf(pty);
  ASSERT_TRUE(pty.waitFor(kPromptUtf8));
  // At most the line that was being written when it stopped comes first.
  const std::string before = pty.output().substr(wentOn, markOf(pty) - wentOn - kPromptUtf8.size());
  EXPECT_LE(countOf(before, "\r\n"), 1u) << before.substr(0, 300);
  EXPECT_TRUE(before.empty() || before.size() - before.rfind("\r\n") == 2) << before;
  ASSERT_TRUE(pty.waitForKeyMode());
  ASSERT_TRUE(pty.type("\r"));
  ASSERT_TRUE(pty.waitFor(kPromptUtf8));
  const std::string page = pty.output().substr(wentOn);
  const std::string afterPrompt = page.substr(page.find(kErase) + kErase.size());
  const int next = firstLongName(afterPrompt);
  ASSERT_GT(next, 0);
  ASSERT_LT(next + 1999, files);
  EXPECT_TRUE(afterPrompt == longLinesOf(next, next + 1998) + kPromptUtf8) << afterPrompt.substr(0, 300);
  ASSERT_TRUE(pty.waitForKeyMode());
  ASSERT_TRUE(pty.type("c"));
  ASSERT_TRUE(pty.waitFor(longLinesOf(next + 1999, files - 1) + "5000 Files, 5000 files scanned.\r\n"));
  EXPECT_EQ(pty.waitExit(), 0);
}

TEST(VultPagerJobTest, CtrlZWhileRunningOnStopsAndFgRunsOnWithItsKeysTaken) {
  if (programsUnderWine()) GTEST_SKIP() << kNoStopsOnWindows;
  // C at the first prompt, then the listing stalls on the terminal and
  // Ctrl-Z stops it there: the terminal is in line mode for the shell.
  // Brought back, VULT runs on without a prompt, back in key mode, so that
  // a C typed while it runs still brings the prompt back; what it writes
  // after going on is all there and the run is a success.
  TempDir dir;
  const int files = 4000;
  for (int i = 0; i < files; ++i) dir.write(longName(i), "");
  PtyDriver pty;
  ASSERT_TRUE(startVultJob(pty, dir, {"/b", "l*"})) << pty.error();
  ASSERT_TRUE(pty.waitFor(longLinesOf(0, 11) + kPromptUtf8));
  ASSERT_TRUE(pty.waitForKeyMode());
  ASSERT_TRUE(pty.type("c"));
  letOutputStall();
  ASSERT_TRUE(pty.type("\x1a"));
  ASSERT_TRUE(pty.waitForLineMode());
  EXPECT_TRUE(inMode(pty, ICANON | ECHO));
  ASSERT_TRUE(pty.bringBackJob());
  const size_t wentOn = markOf(pty);
  ASSERT_TRUE(waitForKeyModeUnread(pty));
  ASSERT_TRUE(pty.type("c"));
  ASSERT_TRUE(pty.waitFor(kPromptUtf8));
  // The lines from the one that was cut by the stop to the one after the
  // key, and no prompt before that.
  const std::string ran = pty.output().substr(wentOn, markOf(pty) - wentOn - kPromptUtf8.size());
  const size_t firstWhole = ran.find("\r\n") + 2;
  const int next = firstLongName(ran.substr(firstWhole));
  ASSERT_GT(next, 12);
  const int last = next + static_cast<int>(countOf(ran, "\r\n")) - 2;
  ASSERT_LT(last, files - 1);
  EXPECT_EQ(ran.substr(firstWhole), longLinesOf(next, last));
  ASSERT_TRUE(pty.waitForKeyMode());
  ASSERT_TRUE(pty.type("c"));
  ASSERT_TRUE(pty.waitFor(kErase + longLinesOf(last + 1, files - 1) + "4000 Files, 4000 files scanned.\r\n"))
      << pty.unread().substr(0, 300);
  EXPECT_EQ(pty.waitExit(), 0);
  EXPECT_TRUE(inMode(pty, ICANON | ECHO));
}

TEST(VultPagerJobTest, StoppedWhileScanningItShowsScanningAgainWhenItGoesOn) {
  if (programsUnderWine()) GTEST_SKIP() << kNoStopsOnWindows;
  // Standard error goes to a pipe kept full, so that the scan stalls at the
  // specification that matches nothing, "Scanning ..." on the screen, and
  // Ctrl-Z stops it there. Brought back, VULT writes "Scanning ..." anew on
  // the shell's fresh line at the next match, its message goes out whole
  // once the pipe has room, and the listing starts a page of its own.
  TempDir dir;
  for (int i = 0; i < 6; ++i) dir.write("f0" + std::to_string(i), "");
  for (int i = 0; i < 30; ++i) dir.write("g" + std::to_string(10 + i), "");
  ASSERT_EQ(mkfifo(dir.file("errors").c_str(), 0600), 0);
  const int errors = open(dir.file("errors").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(errors, 0);
  const std::string filler(4096, '.');
  while (write(errors, filler.data(), filler.size()) > 0) {
  }
  PtyDriver pty;
  ASSERT_TRUE(startVultJob(pty, dir, {"/b", "f*", "none*", "g*"}, 25, 80, "2>errors")) << pty.error();
  ASSERT_TRUE(pty.waitFor("Scanning ...\r"));
  letOutputStall();  // on the message, which the pipe has no room for
  ASSERT_TRUE(pty.type("\x1a"));
  ASSERT_TRUE(pty.bringBackJob());
  const size_t wentOn = markOf(pty);
  std::string message;
  for (int tries = 0; tries < 1000 && message.find('\n') == std::string::npos; ++tries) {
    char buffer[4096];
    const ssize_t got = read(errors, buffer, sizeof buffer);
    if (got > 0) {
      message.append(buffer, static_cast<size_t>(got));
      message.erase(0, message.find_first_not_of('.') == std::string::npos ? message.size()
                                                                             : message.find_first_not_of('.'));
    } else {
      usleep(10000);
    }
  }
  close(errors);
  EXPECT_NE(message.find("\"none*\"\n"), std::string::npos) << message;
  std::string listing = "f00\r\nf01\r\nf02\r\nf03\r\nf04\r\nf05\r\n";
  for (int i = 10; i < 28; ++i) listing += "g" + std::to_string(i) + "\r\n";
  ASSERT_TRUE(pty.waitFor(kPromptUtf8));
  EXPECT_EQ(pty.output().substr(wentOn), "Scanning ...\r" + kScanningErased + listing + kPromptUtf8);
  ASSERT_TRUE(pty.waitForKeyMode());
  ASSERT_TRUE(pty.type("c"));
  ASSERT_TRUE(pty.waitFor(" 36 Files, "));
  EXPECT_EQ(pty.waitExit(), 1);  // a specification matched nothing
}

}  // namespace
