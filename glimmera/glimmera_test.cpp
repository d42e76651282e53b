// GLIMMERA as a user meets it: under a pseudo-terminal of 25 rows and 80
// columns, with what the screen shows followed by a screen model, and with
// its output redirected or without any terminal.
#include <fcntl.h>
#include <pty.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <termios.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "glimmera_texts.h"
#include "glimmera_screen.h"
#include "glimmera_test_art.h"
#include "glimmera_utf8.h"
#include "screen_model.h"
#include "testing/program_runner.h"
#include "testing/pty_driver.h"

namespace {

const std::string kPrompt =
    " --- ANSI More --- Press [Esc] to stop or any other key to continue --- ";
const std::string kClear = "\x1b[2J";
const std::string kEsc = "\x1b";

// `pattern` repeated to `size` bytes.
std::string repeated(const std::string& pattern, size_t size) {
  std::string text;
  while (text.size() < size) text += pattern;
  text.resize(size);
  return text;
}

std::string lines(int count, const std::string& prefix) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

// A row of `width` cells holding `text` (UTF-8) and blanks.
std::string padded(const std::string& text, size_t width = 80) {
  size_t cells = 0;
  for (char c : text) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return text + std::string(width - cells, ' ');
}

// GLIMMERA under a 25 x 80 UTF-8 terminal, with a model of that terminal's
// screen fed with everything the program sends to it.
class GlimmeraTerminal {
 public:
  GlimmeraTerminal(int rows = 25, int columns = 80) : model_(rows, columns, true) {}

  // Runs glimmera with `args` in `directory`. With `shellLine`, runs that
  // line of /bin/sh instead ("$0" is glimmera), for redirections.
  bool start(const std::vector<std::string>& args, const std::string& directory,
             const std::string& shellLine = "", const std::string& locale = "C.UTF-8") {
    if (shellLine.empty()) return pty_.start("glimmera", args, terminalOptions(directory, locale));
    std::vector<std::string> shellArgs = {"-c", shellLine, programPath("glimmera")};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return pty_.start("/bin/sh", shellArgs, terminalOptions(directory, locale));
  }

  // Runs glimmera with `args` in `directory` as a job of a shell that can
  // stop it and bring it back (PtyDriver::startAsJob).
  bool startAsJob(const std::vector<std::string>& args, const std::string& directory) {
    return pty_.startAsJob("glimmera", args, terminalOptions(directory, "C.UTF-8"));
  }

  // The terminal of the model's size, the program in `directory`.
  PtyOptions terminalOptions(const std::string& directory, const std::string& locale) const {
    PtyOptions options;
    options.workingDirectory = directory;
    options.rows = model_.rows();
    options.columns = model_.columns();
    options.environment["LC_ALL"] = locale;
    return options;
  }

  // Waits until the prompt is on the screen and the program waits for a key.
  bool waitForPrompt() {
    return pty_.waitFor(kPrompt.substr(0, model_.columns())) && pty_.waitForKeyMode();
  }

  void press(const std::string& key) { pty_.type(key); }

  // Answers `prompts` prompts with `key`, then waits for the end: the exit
  // status, or -1 when a prompt did not come.
  int answerPrompts(int prompts, const std::string& key = " ") {
    for (int i = 0; i < prompts; ++i) {
      if (!waitForPrompt()) return -1;
      press(key);
    }
    return waitExit();
  }

  int waitExit() { return pty_.waitExit(); }

  pid_t pid() const { return pty_.pid(); }

  PtyDriver& driver() { return pty_; }

  bool signal(int number) { return pty_.sendSignal(number); }

  // Answers every prompt with a space until the program ends, noting at each
  // the rows above the prompt, and at the end the whole screen: what the
  // user has seen. The exit status.
  int seeEveryPage(std::vector<std::vector<std::string>>& pages) {
    while (waitForPrompt()) {
      const ScreenModel& shown = screen();
      std::vector<std::string> rows;
      for (int row = 0; row + 1 < shown.rows(); ++row) rows.push_back(shown.rowText(row));
      pages.push_back(rows);
      press(" ");
    }
    int status = waitExit();
    // And what stays on the screen at the end.
    const ScreenModel& shown = screen();
    std::vector<std::string> rows;
    for (int row = 0; row < shown.rows(); ++row) rows.push_back(shown.rowText(row));
    pages.push_back(rows);
    return status;
  }

  // The screen as the terminal shows it now.
  const ScreenModel& screen() {
    const std::string& output = pty_.output();
    model_.feed(output.data() + fed_, output.size() - fed_);
    fed_ = output.size();
    return model_;
  }

  const std::string& output() const { return pty_.output(); }

 private:
  PtyDriver pty_;
  ScreenModel model_;
  size_t fed_ = 0;
};

TEST(GlimmeraTerminalTest, FirstPromptAtTheTwentySecondLineFeedThenTheBottomRowComesBack) {
  TempDir dir;
  // Something coloured on the bottom row first, then 22 lines and a last one.
  dir.write("art.ans", "\x1b[25;1H\x1b[1;31;44mBOTTOM ROW\x1b[0m\x1b[H" + lines(22, "line") +
                           "after");
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"art.ans"}, dir.path()));
  ASSERT_TRUE(terminal.waitForPrompt());
  {
    const ScreenModel& screen = terminal.screen();
    EXPECT_EQ(screen.rowText(0), padded("line1"));
    EXPECT_EQ(screen.rowText(21), padded("line22"));
    EXPECT_EQ(screen.rowText(22), padded(""));  // the 22nd line feed waits for the key
    EXPECT_EQ(screen.rowText(24), padded(kPrompt));
    EXPECT_EQ(screen.cell(24, 0).pen.foreground, ScreenColour::indexed(11));  // yellow
    EXPECT_EQ(screen.cell(24, 0).pen.background, ScreenColour::indexed(7));   // light grey
    EXPECT_EQ(screen.pen(), ScreenPen{});  // nothing left selected while the key is awaited
  }

  terminal.press(" ");
  ASSERT_TRUE(terminal.waitForPrompt());  // the end of the file
  terminal.press("x");
  EXPECT_EQ(terminal.waitExit(), 0);

  const ScreenModel& screen = terminal.screen();
  EXPECT_EQ(screen.rowText(22), padded("after"));
  EXPECT_EQ(screen.cursor(), (ScreenPosition{22, 5}));
  EXPECT_EQ(screen.rowText(24), padded("BOTTOM ROW"));
  ScreenPen coloured;
  coloured.bold = true;
  coloured.foreground = ScreenColour::indexed(1);
  coloured.background = ScreenColour::indexed(4);
  for (int column = 0; column < 10; ++column) EXPECT_EQ(screen.cell(24, column).pen, coloured);
  EXPECT_EQ(screen.cell(24, 10).pen, ScreenPen{});
}

// The prompt is wider than a narrow terminal: cut at the last column, it
// must not wrap and scroll the screen.
TEST(GlimmeraTerminalTest, OnANarrowTerminalThePromptIsCutRatherThanScrollingTheScreen) {
  TempDir dir;
  dir.write("text.txt", "\x1b[10;1H\x1b[32mgreen\x1b[0m\x1b[H" + lines(8, "n"));
  GlimmeraTerminal terminal(10, 40);
  ASSERT_TRUE(terminal.start({"text.txt"}, dir.path()));
  ASSERT_TRUE(terminal.waitForPrompt());  // the 7th line feed on 10 rows
  EXPECT_EQ(terminal.screen().rowText(0), padded("n1", 40));
  EXPECT_EQ(terminal.screen().rowText(9), kPrompt.substr(0, 40));
  terminal.press(" ");
  EXPECT_EQ(terminal.answerPrompts(1), 0);
  EXPECT_EQ(terminal.screen().rowText(0), padded("n1", 40));
  EXPECT_EQ(terminal.screen().rowText(7), padded("n8", 40));
  EXPECT_EQ(terminal.screen().rowText(9), padded("green", 40));
  EXPECT_EQ(terminal.screen().cell(9, 0).pen.foreground, ScreenColour::indexed(2));
}

TEST(GlimmeraTerminalTest, ClearScreenPromptsFirstAndEscThereSkipsTheRestOfThatFile) {
  TempDir dir;
  dir.write("a.ans", "picture A\n" + kClear + "picture B\n");
  dir.write("b.ans", "second file\n");
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"a.ans", "b.ans"}, dir.path()));

  ASSERT_TRUE(terminal.waitForPrompt());
  EXPECT_EQ(terminal.screen().rowText(0), padded("picture A"));  // still the previous picture
  terminal.press(kEsc);

  ASSERT_TRUE(terminal.waitForPrompt());  // the end of b.ans
  EXPECT_EQ(terminal.screen().rowText(0), padded("picture A"));
  EXPECT_EQ(terminal.screen().rowText(1), padded("second file"));
  terminal.press("\r");
  EXPECT_EQ(terminal.waitExit(), 0);
  EXPECT_EQ(terminal.output().find("picture B"), std::string::npos);
}

// The DOS console's clear screen also puts the cursor at the top left, so the
// next picture starts there on the terminal too, wherever the sequence falls.
TEST(GlimmeraTerminalTest, ClearScreenSendsTheCursorHomeAsOnTheDosConsole) {
  struct Case {
    const char* name;
    std::string before;  // the file's bytes before the clear-screen sequence
    int prompts;         // before the clear screen and at the end of the file
  };
  const Case cases[] = {
      {"text", "picture A\nmore", 2},
      {"code page 437 art", "\xb0\xb1\xb2 art\n\xdb", 2},
      // Each 'a' written over the one before: no row is added.
      {"cut between two blocks of input", repeated("a\r", GlimmeraPager::kBlockSize - 2), 2},
      // The terminal drops an unfinished sequence at the next ESC and clears.
      {"behind an unfinished sequence", "text\x1b", 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    dir.write("art.ans", test.before + kClear + "X");
    GlimmeraTerminal terminal;
    ASSERT_TRUE(terminal.start({"art.ans"}, dir.path()));
    EXPECT_EQ(terminal.answerPrompts(test.prompts), 0);
    const ScreenModel& screen = terminal.screen();
    EXPECT_EQ(screen.rowText(0), padded("X"));
    EXPECT_EQ(screen.cursor(), (ScreenPosition{0, 1}));
  }
}

TEST(GlimmeraTerminalTest, CursorUpOrSavedCursorWithReturnGivesOneLineFeedBack) {
  for (const std::string sequence : {"\x1b[A\r", "\x1b[s\r"}) {
    SCOPED_TRACE(sequence.substr(1, 2));
    TempDir dir;
    dir.write("art.ans", lines(5, "a") + sequence + lines(30, "x"));
    GlimmeraTerminal terminal;
    ASSERT_TRUE(terminal.start({"art.ans"}, dir.path()));
    ASSERT_TRUE(terminal.waitForPrompt());
    // 5 line feeds, one given back, so the prompt comes at the 18th of the rest.
    EXPECT_NE(terminal.output().find("x18"), std::string::npos);
    EXPECT_EQ(terminal.output().find("x19"), std::string::npos);
    terminal.press(kEsc);
    EXPECT_EQ(terminal.waitExit(), 0);
  }
}

TEST(GlimmeraTerminalTest, EscWhileShowingStandardInputEndsTheProgram) {
  TempDir dir;
  dir.write("in.txt", lines(30, "in"));
  dir.write("other.txt", "other file\n");
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"-", "other.txt"}, dir.path(), "exec \"$0\" \"$@\" < in.txt"));
  ASSERT_TRUE(terminal.waitForPrompt());
  EXPECT_EQ(terminal.screen().rowText(21), padded("in22"));
  terminal.press(kEsc);
  EXPECT_EQ(terminal.waitExit(), 0);
  EXPECT_EQ(terminal.output().find("other file"), std::string::npos);
  EXPECT_EQ(terminal.output().find("in23"), std::string::npos);
}

TEST(GlimmeraTerminalTest, WildcardShowsEachMatchEscGoesToTheNextAndALockedOneIsReported) {
  TempDir dir;
  dir.write("one.txt", lines(30, "one"));
  dir.write("two.txt", lines(3, "two"));
  std::string locked = dir.write("locked.txt", "never shown\n");
  // Another program holds the file with others denied reading.
  int holder = open(locked.c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &lock), 0);

  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"*.txt"}, dir.path()));
  // Esc at every prompt: one.txt stops at its first prompt, two.txt is shown
  // whole, in whichever order the directory gives them.
  // The locked file was not shown: a failure of the run.
  EXPECT_EQ(terminal.answerPrompts(2, kEsc), 1);
  close(holder);

  const std::string& output = terminal.output();
  EXPECT_NE(output.find("one22"), std::string::npos);
  EXPECT_EQ(output.find("one23"), std::string::npos);
  EXPECT_NE(output.find("two3"), std::string::npos);
  EXPECT_NE(output.find("Sharing violation \"locked.txt\""), std::string::npos);
  EXPECT_EQ(output.find("never shown"), std::string::npos);
}

TEST(GlimmeraTerminalTest, CodePage437ArtShowsItsGlyphsWhileUtf8TextPassesUnchanged) {
  TempDir dir;
  dir.write("art.ans", "\x1b[1;36m\xc9\xcd\xbb \xb0\xb1\xb2\xdb \x01\x1b[0m\n");
  dir.write("utf8.txt", "caf\xc3\xa9 \xe2\x94\x80\n");
  // Valid UTF-8 at first, but not throughout: the whole file is code page 437.
  dir.write("mixed.txt", "caf\xc3\xa9 \x82t\xe9\n");
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"art.ans", "utf8.txt", "mixed.txt"}, dir.path()));
  EXPECT_EQ(terminal.answerPrompts(3), 0);

  const ScreenModel& screen = terminal.screen();
  EXPECT_EQ(screen.rowText(0), padded("╔═╗ ░▒▓█ ☺"));
  EXPECT_EQ(screen.cell(0, 0).pen.foreground, ScreenColour::indexed(6));
  EXPECT_EQ(screen.rowText(1), padded("café ─"));
  EXPECT_EQ(screen.rowText(2), padded("caf├⌐ étΘ"));
}

// A file asking for the terminal's background colour makes the terminal
// answer in the key stream; the answer is no key, so neither Esc nor text.
TEST(GlimmeraTerminalTest, TheTerminalsAnswerAtAPromptIsNoKey) {
  TempDir dir;
  dir.write("query.ans", "\x1b]11;?\x07" + lines(30, "x"));
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"query.ans"}, dir.path()));
  ASSERT_TRUE(terminal.waitForPrompt());
  terminal.press("\x1b]11;rgb:0000/0000/0000\x1b\\");
  terminal.press(" ");
  EXPECT_EQ(terminal.answerPrompts(1, "q"), 0);
  EXPECT_NE(terminal.output().find("x30"), std::string::npos);
}

// Files crafted to overrun the terminal emulator behind the screen model.
TEST(GlimmeraTerminalTest, OverlongControlSequencesAreShownAsATerminalShowsThem) {
  std::string hundred = "\x1b[";
  for (int i = 0; i < 100; ++i) hundred += "1;";
  const std::string files[] = {"\x1b[;;;;;;;;;;;;;;;;m x\n", hundred + "m x\n"};
  for (const std::string& content : files) {
    SCOPED_TRACE(content.size());
    TempDir dir;
    dir.write("a.ans", content);
    GlimmeraTerminal terminal;
    ASSERT_TRUE(terminal.start({"a.ans"}, dir.path()));
    EXPECT_EQ(terminal.answerPrompts(1), 0);
    EXPECT_EQ(terminal.screen().rowText(0), padded(" x"));
  }
}

// A terminal one column wide cannot show a wide character; the program
// shows the file to its end all the same, its prompt cut to that column.
TEST(GlimmeraTerminalTest, ATerminalOfOneColumnTakesWideCharacters) {
  TempDir dir;
  dir.write("wide.txt", "\xe4\xb8\xad\xe6\x96\x87\n\xf0\x9f\x98\x80\n");
  PtyDriver pty;
  PtyOptions options;
  options.workingDirectory = dir.path();
  options.rows = 5;
  options.columns = 1;
  options.environment["LC_ALL"] = "C.UTF-8";
  ASSERT_TRUE(pty.start("glimmera", {"wide.txt"}, options)) << pty.error();
  for (int prompt = 0; prompt < 2; ++prompt) {
    ASSERT_TRUE(pty.waitForKeyMode());
    ASSERT_TRUE(pty.type(" "));
  }
  EXPECT_EQ(pty.waitExit(), 0);
  EXPECT_EQ(pty.output().find(kPrompt.substr(0, 2)), std::string::npos);
}

// A pipe cannot be read twice: what its first read gives is judged whole,
// the rest passes while it is UTF-8 and is code page 437 from its first byte
// that cannot be UTF-8. A pipe gives at most 64 KiB at a time, so the bad
// byte behind 100 000 good ones comes later.
// A terminal that does not use UTF-8 gets every byte as it is, and the
// bottom row is redrawn with its bytes as they were.
TEST(GlimmeraTerminalTest, OnATerminalWithoutUtf8BytesPassAsTheyAre) {
  TempDir dir;
  dir.write("art.ans", "\x1b[25;1H\x80\x9a\xb0\xb1 bottom\x1b[H\xdb top\n");
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"art.ans"}, dir.path(), "", "C"));
  EXPECT_EQ(terminal.answerPrompts(1), 0);
  const std::string& output = terminal.output();
  size_t prompt = output.find(kPrompt);
  ASSERT_NE(prompt, std::string::npos);
  EXPECT_NE(output.find("\xdb top"), std::string::npos);
  EXPECT_NE(output.find("\x80\x9a\xb0\xb1 bottom", prompt), std::string::npos);  // the redrawn row
}

TEST(GlimmeraTerminalTest, ThroughAPipeUtf8PassesUntilTheFirstByteThatCannotBeUtf8) {
  TempDir dir;
  // Each 'x' written over the one before: one row, whatever its length.
  dir.write("in.txt", "caf\xc3\xa9" + repeated("x\r", 100000) + "\n\x82t\xe9\n");
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"-"}, dir.path(), "cat in.txt | \"$0\" \"$@\""));
  EXPECT_EQ(terminal.answerPrompts(1), 0);
  EXPECT_NE(terminal.output().find("caf\xc3\xa9x\rx"), std::string::npos);
  EXPECT_EQ(terminal.screen().rowText(0), padded("xaf\xc3\xa9x"));
  EXPECT_EQ(terminal.screen().rowText(1), padded("\xc3\xa9t\xce\x98"));  // é t Θ
}

// A character cut between two reads of the pipe is completed by the second.
TEST(GlimmeraTerminalTest, ThroughAPipeACharacterCutBetweenTwoReadsStaysUtf8) {
  TempDir dir;
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"-"}, dir.path(),
                             "(printf 'caf\\303'; sleep 0.3; printf '\\251 ok\\n') | \"$0\" \"$@\""));
  EXPECT_EQ(terminal.answerPrompts(1), 0);
  EXPECT_EQ(terminal.screen().rowText(0), padded("caf\xc3\xa9 ok"));
}

// With standard output no terminal GLIMMERA is a filter, as less and more
// are, even from a terminal session: no clear-screen, no prompt, no key read,
// every byte (code page 437 as UTF-8 in the UTF-8 locale). The program ends
// without a key typed, and the terminal receives nothing at all.
TEST(GlimmeraTerminalTest, WithOutputToAPipeOrFileItIsAFilterThatAsksNothing) {
  TempDir dir;
  std::string art = lines(30, "first") + kClear + "\xb0\xb1\xb2\n";
  std::string artAsUtf8 = lines(30, "first") + kClear + "\u2591\u2592\u2593\n";
  std::string text = "caf\xc3\xa9\n";
  dir.write("art.ans", art);
  dir.write("text.txt", text);
  struct Case {
    const char* shellLine;  // "$0" is glimmera
    std::string expected;   // in out.bin
  };
  const Case cases[] = {
      {"\"$0\" art.ans text.txt | cat > out.bin", artAsUtf8 + text},
      {"\"$0\" art.ans | wc -c > out.bin", std::to_string(artAsUtf8.size()) + "\n"},
      {"exec \"$0\" art.ans text.txt > out.bin", artAsUtf8 + text},
      {"cat art.ans | \"$0\" - > out.bin", artAsUtf8},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.shellLine);
    GlimmeraTerminal terminal;
    ASSERT_TRUE(terminal.start({}, dir.path(), test.shellLine));
    EXPECT_EQ(terminal.waitExit(), 0);
    EXPECT_EQ(terminal.output(), "");
    EXPECT_EQ(TempDir::read(dir.file("out.bin")), test.expected);
  }
}

// On the terminal the screen is cleared before the first file that is shown,
// and not for a name that matches nothing: that is said on a screen left as
// it was, and nothing waits for a key. Said before the first file shown, it
// stands at the top of the cleared screen above that file, also when the
// file is a pipe that keeps its first read waiting.
TEST(GlimmeraTerminalTest, TheScreenIsClearedOnlyBeforeTheFirstFileShown) {
  TempDir dir;
  dir.write("real.txt", "real text\n");
  {
    GlimmeraTerminal terminal;
    ASSERT_TRUE(terminal.start({"nothere.ans"}, dir.path()));
    EXPECT_EQ(terminal.waitExit(), 1);
    EXPECT_NE(terminal.output().find("File not found \"nothere.ans\""), std::string::npos);
    EXPECT_EQ(terminal.output().find(kClear), std::string::npos);
    EXPECT_EQ(terminal.output().find("\x1b[H"), std::string::npos);
  }
  struct Case {
    std::vector<std::string> args;
    const char* shellLine;  // "$0" is glimmera
  };
  const Case cases[] = {
      {{"nothere.ans", "real.txt", "real.txt"}, ""},
      {{"nothere.ans", "-", "real.txt"}, "cat real.txt | \"$0\" \"$@\""},
      // The same terminal by the name of the controlling one: it pages, and
      // standard error on its /dev/pts name shows on it.
      {{"nothere.ans", "real.txt", "real.txt"}, "exec \"$0\" \"$@\" >/dev/tty"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.shellLine);
    GlimmeraTerminal terminal;
    ASSERT_TRUE(terminal.start(test.args, dir.path(), test.shellLine));
    EXPECT_EQ(terminal.answerPrompts(2), 1);
    const std::string& output = terminal.output();
    size_t clear = output.find(kClear);
    ASSERT_NE(clear, std::string::npos);
    EXPECT_LT(clear, output.find("File not found"));
    EXPECT_EQ(output.find(kClear, clear + 1), std::string::npos);  // once only
    EXPECT_EQ(terminal.screen().rowText(0), padded("File not found \"nothere.ans\""));
    EXPECT_EQ(terminal.screen().rowText(1), padded("real text"));
    EXPECT_EQ(terminal.screen().rowText(2), padded("real text"));
  }
}

// Failure lines go to standard error: redirected, they are in its file and
// never on the screen, wherever they come among the files shown. On the
// terminal, one between two files stands between them, and the cursor is
// left below the last, where the terminal has it.
TEST(GlimmeraTerminalTest, FailureLinesGoWhereStandardErrorGoes) {
  TempDir dir;
  dir.write("a.txt", "a text\n");
  dir.write("b.txt", "b text\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.txt", "nothere.ans"}, {"nothere.ans", "a.txt"}}) {
    SCOPED_TRACE(args[0]);
    GlimmeraTerminal terminal;
    ASSERT_TRUE(terminal.start(args, dir.path(), "exec \"$0\" \"$@\" 2>err.log"));
    EXPECT_EQ(terminal.answerPrompts(1), 1);
    EXPECT_EQ(terminal.output().find("File not found"), std::string::npos);
    EXPECT_EQ(TempDir::read(dir.file("err.log")), "File not found \"nothere.ans\"\n");
    EXPECT_EQ(terminal.screen().rowText(0), padded("a text"));
  }
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"a.txt", "nothere.ans", "b.txt"}, dir.path()));
  EXPECT_EQ(terminal.answerPrompts(2), 1);
  const ScreenModel& screen = terminal.screen();
  EXPECT_EQ(screen.rowText(0), padded("a text"));
  EXPECT_EQ(screen.rowText(1), padded("File not found \"nothere.ans\""));
  EXPECT_EQ(screen.rowText(2), padded("b text"));
  EXPECT_EQ(screen.cursor().row, 3);
  EXPECT_EQ(screen.cursor().column, 0);
}

// The memory a process has mapped (what `ulimit -v` limits), in KiB; 0 when
// it cannot be read.
long mappedKiB(pid_t pid) {
  std::string status = TempDir::read("/proc/" + std::to_string(pid) + "/status");
  size_t at = status.find("VmSize:");
  return at == std::string::npos ? 0 : std::stol(status.substr(at + 7));
}

// A search whose directory names do not fit in the memory left gives up
// with a line of its own, which is a failure line like the others: before
// anything is shown it waits with them and comes in the order of the command
// line. The limit is what GLIMMERA maps at a prompt and one MiB more, which
// the names of the subdirectories exceed.
TEST(GlimmeraTerminalTest, ASearchThatGivesUpSaysSoInTurnWithTheFailureLines) {
  if (kAddressSanitizer) GTEST_SKIP() << "a memory limit leaves the address sanitizer no room";
  TempDir dir;
  dir.write("small.txt", "small\n");
  ASSERT_EQ(mkdir(dir.file("none").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("big").c_str(), 0755), 0);
  for (int i = 0; i < 8000; ++i) {
    std::string name = "big/" + std::to_string(100000 + i) + std::string(194, 'd');
    ASSERT_EQ(mkdir(dir.file(name).c_str(), 0755), 0) << name;
  }
  long mapped = 0;
  {
    GlimmeraTerminal terminal;
    ASSERT_TRUE(terminal.start({"small.txt"}, dir.path()));
    ASSERT_TRUE(terminal.waitForPrompt());
    mapped = mappedKiB(terminal.pid());
    terminal.press(" ");
    EXPECT_EQ(terminal.waitExit(), 0);
  }
  ASSERT_GT(mapped, 0);
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"none/nothere.ans", "/s", "big/*.x"}, dir.path(),
                             "ulimit -v " + std::to_string(mapped + 1024) + " && exec \"$0\" \"$@\""));
  EXPECT_EQ(terminal.waitExit(), 1);
  const ScreenModel& screen = terminal.screen();
  EXPECT_EQ(screen.rowText(0), padded("File not found \"none/nothere.ans\""));
  EXPECT_EQ(screen.rowText(1), padded("Too many filenames; try without -s, or lower down the tree."));
  EXPECT_EQ(screen.cursor().row, 2);
}

// Standard error on another terminal: the failure lines appear there, and
// the rows of the terminal the files are shown on are counted without them,
// so that each prompt gives the cursor back where the terminal has it.
TEST(GlimmeraTerminalTest, StandardErrorOnAnotherTerminalLeavesThisOnesRowsAlone) {
  TempDir dir;
  dir.write("a.txt", lines(30, "a"));
  dir.write("b.txt", "b text\n");
  dir.write("c.txt", "c text\n");
  std::vector<std::string> scrolled;  // a7 to a30: the last rows of a.txt
  for (int i = 7; i <= 30; ++i) scrolled.push_back("a" + std::to_string(i));
  struct Case {
    std::vector<std::string> args;
    int prompts;
    std::vector<std::string> rows;  // from the top
    int cursorRow;
  };
  const Case cases[] = {
      {{"nothere.ans", "a.txt"}, 2, scrolled, 24},          // said before the first file
      {{"b.txt", "nothere.ans", "c.txt"}, 2, {"b text", "c text"}, 2},  // between two
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.args[0]);
    OtherTerminal other;
    ASSERT_FALSE(other.path().empty());
    GlimmeraTerminal terminal;
    ASSERT_TRUE(terminal.start(test.args, dir.path(), "exec \"$0\" \"$@\" 2>" + other.path()));
    EXPECT_EQ(terminal.answerPrompts(test.prompts), 1);
    EXPECT_EQ(other.received(), "File not found \"nothere.ans\"\r\n");
    EXPECT_EQ(terminal.output().find("File not found"), std::string::npos);
    const ScreenModel& screen = terminal.screen();
    for (size_t row = 0; row < test.rows.size(); ++row) {
      EXPECT_EQ(screen.rowText(static_cast<int>(row)), padded(test.rows[row])) << "row " << row;
    }
    EXPECT_EQ(screen.cursor().row, test.cursorRow);
    EXPECT_EQ(screen.cursor().column, 0);
  }
}

// Standard output on a terminal that is not the keyboard's (another window,
// a console from a script): the files are shown there at its own size, art
// laid out for its width and the window's title set and given back there,
// and shown whole, with no prompt on either terminal and no key awaited,
// since whoever reads that screen cannot answer at this keyboard.
TEST(GlimmeraTerminalTest, StandardOutputOnAnotherTerminalIsShownThereWhole) {
  TempDir dir;
  dir.write("lines.txt", lines(30, "a"));
  ArtRecord record;
  record.title = "Dusk";
  dir.write("art.ans", "\xdb picture\r\n\x1a" + record.bytes());
  OtherTerminal other(12, 70);
  ASSERT_FALSE(other.path().empty());
  GlimmeraTerminal terminal;  // the keyboard's: 25 x 80
  ASSERT_TRUE(terminal.start({"lines.txt", "art.ans"}, dir.path(), "exec \"$0\" \"$@\" >" + other.path()));
  EXPECT_EQ(terminal.waitExit(), 0);
  EXPECT_EQ(terminal.output(), "");

  const std::string shown = other.received();
  EXPECT_EQ(shown.find(kPrompt.substr(0, 20)), std::string::npos);
  size_t push = shown.find("\x1b[22;2t\x1b]2;Dusk\x1b\\");
  ASSERT_NE(push, std::string::npos);
  EXPECT_NE(shown.find("\x1b[23;2t", push), std::string::npos);

  ScreenModel screen(12, 70, true);
  screen.feed(shown);
  for (int row = 0; row <= 8; ++row) {
    EXPECT_EQ(screen.rowText(row), padded("a" + std::to_string(row + 22), 70)) << "row " << row;
  }
  EXPECT_EQ(screen.rowText(9), padded("This picture is 80 columns wide; the terminal shows its first 70.", 70));
  EXPECT_EQ(screen.rowText(10), padded("\u2588 picture", 70));
  EXPECT_EQ(screen.cursor(), (ScreenPosition{11, 0}));
}

// A directory that the subdirectory search cannot read is a failure line
// like the others: searched before the files beside it, it stands at the
// top of the cleared screen, above the first of them.
TEST(GlimmeraTerminalTest, ADirectoryThatCannotBeReadIsSaidAboveTheFilesShown) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  if (!programReachableBy(65534, "glimmera")) GTEST_SKIP() << "the build is out of reach of nobody";
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  dir.write("real.txt", "real text\n");
  dir.write("locked/hidden.txt", "never shown\n");
  chmod(dir.file("locked").c_str(), 0000);
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"/s", "*.txt"}, dir.path(),
                             "exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$0\" \"$@\""));
  EXPECT_EQ(terminal.answerPrompts(1), 1);
  chmod(dir.file("locked").c_str(), 0755);
  EXPECT_EQ(terminal.screen().rowText(0), padded("Access denied \"locked\""));
  EXPECT_EQ(terminal.screen().rowText(1), padded("real text"));
}

TEST(GlimmeraTerminalTest, OutputThatCannotBeWrittenEndsWithStatusOne) {
  TempDir dir;
  dir.write("text.txt", "some text\n");
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"text.txt"}, dir.path(), "exec \"$0\" \"$@\" > /dev/full"));
  EXPECT_EQ(terminal.waitExit(), 1);  // a filter: no prompt
  EXPECT_NE(terminal.output().find(" \"standard output\""), std::string::npos);
}

// The modes a terminal is left in, read back from an emulator of its own fed
// with everything the terminal received: what it reports of itself, what
// keys and a paste send, and how the next character is drawn.
struct LeftModes {
  bool cursorVisible = true;
  bool alternateScreen = false;
  int mouse = VTERM_PROP_MOUSE_NONE;
  std::string upKey;       // the Up key
  std::string keypadOne;   // 1 on the keypad
  std::string pasteStart;  // the start of a paste
  uint32_t q = 0;          // the character "q" draws
  bool plainPen = true;    // drawn without colours or attributes
  bool wholeScreenScrolls = true;  // a line feed on the bottom row scrolls the top row away

  static LeftModes after(const std::string& received, int rows = 25, int columns = 80) {
    LeftModes modes;
    VTerm* terminal = vterm_new(rows, columns);
    vterm_set_utf8(terminal, 1);
    VTermScreen* screen = vterm_obtain_screen(terminal);
    VTermScreenCallbacks callbacks = {};
    callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      auto* noted = static_cast<LeftModes*>(user);
      if (prop == VTERM_PROP_CURSORVISIBLE) noted->cursorVisible = value->boolean != 0;
      if (prop == VTERM_PROP_ALTSCREEN) noted->alternateScreen = value->boolean != 0;
      if (prop == VTERM_PROP_MOUSE) noted->mouse = value->number;
      return 1;
    };
    vterm_screen_set_callbacks(screen, &callbacks, &modes);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    vterm_input_write(terminal, received.data(), received.size());

    auto sent = [terminal] {
      char buffer[64];
      size_t length = vterm_output_read(terminal, buffer, sizeof buffer);
      return std::string(buffer, length);
    };
    sent();  // answers to queries in the shown bytes
    vterm_keyboard_key(terminal, VTERM_KEY_UP, VTERM_MOD_NONE);
    modes.upKey = sent();
    vterm_keyboard_key(terminal, VTERM_KEY_KP_1, VTERM_MOD_NONE);
    modes.keypadOne = sent();
    vterm_keyboard_start_paste(terminal);
    modes.pasteStart = sent();

    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(terminal), &cursor);
    vterm_input_write(terminal, "q", 1);
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, cursor, &cell);
    modes.q = cell.chars[0];
    modes.plainPen = !cell.attrs.bold && !cell.attrs.reverse && VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) &&
                     VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);

    std::string scroll = "\x1b[1;1HTOP\x1b[" + std::to_string(rows) + ";1H\n";
    vterm_input_write(terminal, scroll.data(), scroll.size());
    vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
    modes.wholeScreenScrolls = cell.chars[0] != 'T';
    vterm_free(terminal);
    return modes;
  }

  void expectAsAtStart() const {
    EXPECT_TRUE(cursorVisible);
    EXPECT_FALSE(alternateScreen);
    EXPECT_EQ(mouse, VTERM_PROP_MOUSE_NONE);
    EXPECT_EQ(upKey, "\x1b[A");
    EXPECT_EQ(keypadOne, "1");
    EXPECT_EQ(pasteStart, "");
    EXPECT_EQ(q, uint32_t('q'));
    EXPECT_TRUE(plainPen);
    EXPECT_TRUE(wholeScreenScrolls);
  }
};

// A file may switch on modes that a terminal keeps after GLIMMERA has ended;
// they are switched off at the end, at an Esc, and when Ctrl-C ends it at a
// prompt, however the sequences are cut by the reads of the file.
TEST(GlimmeraTerminalTest, ModesThatAFileSwitchesOnAreSwitchedOffAtTheEnd) {
  const std::string everything =
      "\x1b[?1049h\x1b[?1002h\x1b[?1006h\x1b[?25l\x1b(0\x1b[?1h\x1b=\x1b[?2004h\x1b[1;33;44m";
  struct Case {
    const char* name;
    std::string file;
    std::string keys;  // one a prompt; "\x03" is Ctrl-C
    int status;
  };
  const Case cases[] = {
      {"the alternate screen", "\x1b[?1049hart\n", " ", 0},
      {"mouse reporting", "\x1b[?1000h\x1b[?1006hart\n", " ", 0},
      {"a hidden cursor", "\x1b[?25lart\n", " ", 0},
      {"line drawing in G0", "\x1b(0lqqk\n", " ", 0},
      {"line drawing shifted in", "\x1b)0\x0elqqk\n", " ", 0},
      {"application keys and bracketed paste", "\x1b[?1h\x1b=\x1b[?2004hart\n", " ", 0},
      {"colours", "\x1b[1;33;44mart", " ", 0},
      {"a scrolling region", "\x1b[5;20r\x1b[10;1Hart", " ", 0},
      {"everything, then Esc", everything + lines(30, "x"), "\x1b", 0},
      {"everything, then Ctrl-C", everything + lines(30, "x"), "\x03", 128 + SIGINT},
      // Each 'a' written over the one before, so that no row is added.
      {"everything across two reads",
       repeated("a\r", GlimmeraPager::kBlockSize - 3) + everything + "\n", " ", 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    dir.write("modes.ans", test.file);
    GlimmeraTerminal terminal;
    ASSERT_TRUE(terminal.start({"modes.ans"}, dir.path()));
    EXPECT_EQ(terminal.answerPrompts(1, test.keys), test.status);
    LeftModes::after(terminal.output()).expectAsAtStart();
  }
}

// A mode the file switched off again is left alone: leaving the alternate
// screen a second time would move the cursor to where it was noted.
TEST(GlimmeraTerminalTest, AModeTheFileSwitchedOffAgainIsNotSwitchedOffTwice) {
  TempDir dir;
  dir.write("both.ans", "\x1b[?1049h\x1b[?25lpicture\x1b[?25h\x1b[?1049l\x1b[0mafter\n");
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"both.ans"}, dir.path()));
  EXPECT_EQ(terminal.answerPrompts(1), 0);
  const std::string& output = terminal.output();
  size_t shown = output.find("after");
  ASSERT_NE(shown, std::string::npos);
  for (const char* sequence : {"\x1b[?1049l", "\x1b[?25h", "\x1b(B"}) {
    EXPECT_EQ(output.find(sequence, shown), std::string::npos) << sequence + 1;
  }
}

// ---------------------------------------------------------------- no terminal

TEST(Utf8ScannerTest, TakesUtf8AcrossAnySplitAndRefusesEverythingElse) {
  struct Case {
    const char* bytes;
    bool valid;
  };
  const Case cases[] = {
      {"plain ASCII, long enough for the eight-byte steps", true},
      {"caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80", true},
      {"\xc3", false},                 // cut short
      {"\x82", false},                 // a continuation byte alone
      {"\xc0\xaf", false},             // overlong
      {"\xe0\x80\xaf", false},         // overlong
      {"\xed\xa0\x80", false},         // a surrogate
      {"\xf4\x90\x80\x80", false},     // above U+10FFFF
      {"\xc9\xcd\xbb \xb0\xb1", false},  // code page 437 art
  };
  for (const Case& test : cases) {
    std::string bytes = test.bytes;
    SCOPED_TRACE(bytes);
    for (size_t split = 0; split <= bytes.size(); ++split) {
      Utf8Scanner scanner;
      bool valid = scanner.take(bytes.data(), split) &&
                   scanner.take(bytes.data() + split, bytes.size() - split) && scanner.complete();
      EXPECT_EQ(valid, test.valid) << "split at " << split;
    }
  }
}

// Large pieces are checked in lanes side by side: they must judge as a byte
// at a time does, wherever characters and bad bytes fall against the lanes.
TEST(Utf8ScannerTest, LargePiecesJudgeAsBytesOneAtATime) {
  const std::string characters[] = {"a", "\xc3\xa9", "\xe2\x94\x80", "\xf0\x9f\x98\x80", "\n"};
  const std::string bad[] = {"\x82", "\xc3", "\xe0\x80\xaf", "\xed\xa0\x80", "\xff"};
  uint32_t seed = 1993;
  auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int round = 0; round < 200; ++round) {
    std::string text;
    size_t size = 4096 + next() % 8192;
    // Mostly ASCII in some rounds, so that whole runs of it are skipped.
    size_t choices = round % 4 >= 2 ? 40 : 5;
    while (text.size() < size) {
      size_t pick = next() % choices;
      text += pick < 5 ? characters[pick] : "a";
    }
    if (round % 2 == 1) {
      size_t at = round % 8 < 4 ? text.size() / 4 * (round % 4) + next() % 8 : next() % text.size();
      text.insert(at, bad[next() % 5]);
    }
    Utf8Scanner whole;
    bool wholeValid = whole.take(text.data(), text.size()) && whole.complete();
    Utf8Scanner single;
    bool singleValid = true;
    for (char c : text) singleValid = single.take(static_cast<unsigned char>(c)) && singleValid;
    singleValid = singleValid && single.complete();
    EXPECT_EQ(wholeValid, singleValid) << "round " << round;
  }
}

// The vector check (and its fallback for processors without AVX2) judges
// every character, good or bad, wherever it falls against the 32-byte
// blocks, as the automaton does a byte at a time.
TEST(Utf8ScannerTest, TheVectorCheckJudgesAsTheAutomatonAtEveryPlace) {
  const std::string pieces[] = {
      "\xc3\xa9", "\xe2\x94\x80", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf", "\xed\x9f\xbf",
      "\xe0\xa0\x80", "\xf0\x90\x80\x80",                              // good
      "\x82", "\xc3", "\xe2\x94", "\xf0\x9f\x98", "\xc0\xaf", "\xc1\xbf", "\xe0\x9f\xbf",
      "\xed\xa0\x80", "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xff",
      "\xc3\xa9\xa9", "\xe2\x94\x80\x80"};                              // bad
  for (const std::string& filler : {std::string("a"), std::string("\xc3\xa9")}) {
    for (const std::string& piece : pieces) {
      for (size_t at = 0; at < 70; ++at) {
        std::string text = repeated(filler, 100);
        // Whole filler characters in front, so that only the piece can be bad.
        size_t place = at / filler.size() * filler.size();
        text.insert(place, piece);
        Utf8Scanner single;
        bool expected = true;
        for (char c : text) expected = single.take(static_cast<unsigned char>(c)) && expected;
        expected = expected && single.complete();
        ASSERT_EQ(validUtf8(text.data(), text.size()), expected)
            << "piece of " << piece.size() << " bytes at " << place;
        ASSERT_EQ(validUtf8Bytewise(text.data(), text.size()), expected)
            << "a byte at a time: piece of " << piece.size() << " bytes at " << place;
      }
    }
  }
}

// A large file is checked in parts side by side, the parts meeting inside
// characters as it happens: every character across a meeting point is
// good, and a bad byte at or beside any meeting point (for two, three or
// four parts) is found.
TEST(Utf8ScannerTest, ALargeFileCheckedInPartsIsJudgedWhole) {
  const std::string pattern = "a\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80";  // 10 bytes
  const size_t size = (3 << 19) + 7;
  TempDir dir;
  std::string text = repeated(pattern, size - size % pattern.size());
  std::string path = dir.write("big.txt", text);
  RunOptions options;
  options.workingDirectory = dir.path();
  options.environment = {{"LC_ALL", "C.UTF-8"}};
  // Into a file: the output's start tells how the input was judged.
  auto show = [&] {
    runProgram("/bin/sh", {"-c", "exec \"$0\" big.txt > out.txt", programPath("glimmera")},
               options);
    return TempDir::read(dir.file("out.txt"));
  };
  EXPECT_TRUE(show() == text) << "valid UTF-8 changed";

  // The parts cover what the first block (the prime) leaves.
  const size_t first = GlimmeraPager::kBlockSize;
  std::vector<size_t> places;
  for (size_t parts : {2, 3, 4}) {
    for (size_t part = 1; part < parts; ++part) {
      size_t nominal = first + (text.size() - first) / parts * part;
      for (size_t at = nominal - 3; at <= nominal + 3; ++at) places.push_back(at);
    }
  }
  places.push_back(text.size() - 1);
  int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  for (size_t at : places) {
    SCOPED_TRACE(at);
    // A continuation byte where a character begins, or an 'a' where one continues.
    char bad = (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80 ? 'a' : '\x80';
    ASSERT_EQ(pwrite(fd, &bad, 1, off_t(at)), 1);
    const std::string asCp437 = "a\u251c\u2310";  // "a\xc3\xa9" as code page 437
    EXPECT_EQ(show().compare(0, asCp437.size(), asCp437), 0) << "not taken as code page 437";
    ASSERT_EQ(pwrite(fd, &text[at], 1, off_t(at)), 1);
  }
  close(fd);
}

std::string helpScreen(char switchChar, char sSign) {
  return std::string("GLIMMERA V1.00 View ANSI files.\n") +
         "Copyright (c) 1993 The Brindle Tool Suite authors.\n\n"
         "GLIMMERA [/Help] [/Options[-|+]] Filespecs ...\n"
         "         Enhanced wildcards *,?,[],{} may be used in Filespecs.\n\n"
         "Where the options are ('+' means currently enabled) :\n" +
         " " + switchChar + "s" + sSign + " Search subdirectories.\n" + " " +
         switchChar + "a  Include/Exclude files by attribute +|-[ndvRASH]\n";
}

const std::string kUsageLine = "GLIMMERA [/Help] [/Options[-|+]] Filespecs ...\n";

// No file is shown, so nothing clears the screen.
TEST(GlimmeraOptionsTest, HelpScreenAndOptionErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {{}, helpScreen('/', '-'), 1},
      {{"-?"}, helpScreen('-', '-'), 0},
      {{"/s", "/HELP"}, helpScreen('/', '+'), 0},
      {{"/s/?"}, helpScreen('/', '+'), 0},
      {{"/s?", "x"}, "Option '?' must be on its own.\n" + kUsageLine, 1},
      {{"/sa", "x"}, "Unrecognised option 'a' in \"/sa\".\n" + kUsageLine, 1},
      {{"/ax", "x"},
       "Unrecognised attribute 'x' in \"/ax\".  Use N, D, V, R, A, S, or H.\n" + kUsageLine, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.args.empty() ? "no arguments" : test.args[0]);
    ProgramResult result = runProgram("glimmera", test.args);
    // The help screen is the result; an option error goes to standard error.
    const bool help = test.out.rfind("GLIMMERA", 0) == 0;
    EXPECT_EQ(result.out, help ? test.out : "");
    EXPECT_EQ(result.err, help ? "" : test.out);
    EXPECT_EQ(result.status, test.status);
  }
}

TEST(GlimmeraFilesTest, WithoutATerminalEveryByteGoesOutAndFailuresAreReported) {
  TempDir dir;
  std::string art = lines(40, "a") + kClear + "\x1b[A\r\xb0\x1b[2";
  dir.write("art.ans", art);
  dir.write("sub/deep.ans", "deep\n");
  dir.write(".hidden.ans", "hidden\n");
  // A backslash in a name found is part of it; in an operand it separates.
  dir.write("back\\slash.ans", "one name\n");
  dir.write("back/slash.ans", "in a directory\n");

  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {{"art.ans"}, "", art, 0},
      {{"-"}, "from a pipe\n", "from a pipe\n", 0},
      {{"nothing.*"}, "", "File not found \"nothing.*\"\n", 1},
      {{"/s", "deep.ans"}, "", "deep\n", 0},
      {{"/a+h", ".h*"}, "", "hidden\n", 0},
      {{"/a", "sub"}, "", "Access denied \"sub\"\n", 1},  // a directory cannot be shown
      {{"back?slash.ans"}, "", "one name\n", 0},
      {{"back\\slash.ans"}, "", "in a directory\n", 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.args.back());
    RunOptions options;
    options.workingDirectory = dir.path();
    options.input = test.input;
    options.environment = {{"LC_ALL", "C"}};
    ProgramResult result = runProgram("glimmera", test.args, options);
    // A failure line goes to standard error, the file's bytes to standard output.
    EXPECT_EQ(test.status == 0 ? result.out : result.err, test.out);
    EXPECT_EQ(test.status == 0 ? result.err : result.out, "");
    EXPECT_EQ(result.status, test.status);
  }
}

// In a UTF-8 locale code page 437 input becomes UTF-8 in a file or pipe as
// on the terminal, its control sequences as they are; UTF-8 input passes
// unchanged. What a pipe's first read gives is judged whole.
TEST(GlimmeraFilesTest, InAUtf8LocaleCodePage437BecomesUtf8) {
  TempDir dir;
  dir.write("art.ans", "\x1b[1;36m\xc9\xcd\xbb \xb0\xdb\x01\x1b[0m\r\n");
  dir.write("utf8.txt", "caf\xc3\xa9 \xe2\x94\x80\n");
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
  const Case cases[] = {
      {{"art.ans"}, "", "\x1b[1;36m\u2554\u2550\u2557 \u2591\u2588\u263a\x1b[0m\r\n"},
      {{"utf8.txt"}, "", "caf\xc3\xa9 \xe2\x94\x80\n"},
      {{"-"}, "caf\xc3\xa9 \x82t\n", "caf\u251c\u2310 \u00e9t\n"},
  };
  for (const char* locale : {"C.UTF-8", "en_US.UTF-8"}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(locale) + " " + test.args.back());
      RunOptions options;
      options.workingDirectory = dir.path();
      options.input = test.input;
      options.environment = {{"LC_ALL", locale}};
      ProgramResult result = runProgram("glimmera", test.args, options);
      EXPECT_EQ(result.out, test.out);
      EXPECT_EQ(result.status, 0);
    }
  }
}

// An input that is the output file itself would be read back as it grows,
// until the disk is full: it is refused, said on standard error, status 1;
// the other inputs are shown. A hard link is the same file; a copy is not.
TEST(GlimmeraFilesTest, TheOutputFileIsRefusedAsAnInput) {
  struct Case {
    const char* shellLine;  // "$0" is glimmera
    const char* output;     // the file standard output appends to
    std::string expected;   // that file afterwards
    const char* refused;    // the name said, or null when nothing is refused
  };
  const Case cases[] = {
      {"exec \"$0\" log >> log", "log", "old\n", "log"},
      {"exec \"$0\" - < log >> log", "log", "old\n", "-"},
      {"exec \"$0\" link >> log", "log", "old\n", "link"},
      {"exec \"$0\" other.txt log other.txt >> log", "log", "old\nother\nother\n", "log"},
      {"exec \"$0\" '*.txt' >> log.txt", "log.txt", "old\nother\n", "log.txt"},
      {"exec \"$0\" log > log", "log", "", "log"},  // emptied by the shell: nothing lost
      {"exec \"$0\" copy >> log", "log", "old\nold\n", nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.shellLine);
    TempDir dir;
    dir.write("log", "old\n");
    dir.write("log.txt", "old\n");
    dir.write("copy", "old\n");
    dir.write("other.txt", "other\n");
    ASSERT_EQ(link(dir.file("log").c_str(), dir.file("link").c_str()), 0);
    RunOptions options;
    options.workingDirectory = dir.path();
    options.environment = {{"LC_ALL", "C"}};
    ProgramResult result = runProgram("/bin/sh", {"-c", test.shellLine, programPath("glimmera")},
                                      options);
    EXPECT_EQ(TempDir::read(dir.file(test.output)), test.expected);
    if (test.refused == nullptr) {
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "Input file is output file \"" + std::string(test.refused) + "\"\n");
    }
  }
}

// A FIFO that a wildcard or the subdirectory search reaches is reported at
// once, never waited on or read, even with a writer at its other end; one
// named by the user (a process substitution) is read, every byte of it.
TEST(GlimmeraFilesTest, AFifoIsReadOnlyWhenNamed) {
  TempDir dir;
  dir.write("a.ans", "plain\n");
  ASSERT_EQ(mkfifo(dir.file("pipe.ans").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.file("sub/deep.ans").c_str(), 0644), 0);
  // This test holds the writing end of both, with bytes waiting.
  int writers[] = {open(dir.file("pipe.ans").c_str(), O_RDWR | O_NONBLOCK),
                   open(dir.file("sub/deep.ans").c_str(), O_RDWR | O_NONBLOCK)};
  for (int writer : writers) {
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "fifo text\n", 10), 10);
  }
  struct Case {
    std::vector<std::string> args;
    std::string reported;
  };
  const Case cases[] = {
      {{"/a", "*.ans"}, "Access denied \"pipe.ans\"\n"},
      {{"/a", "/s", "deep.ans"}, "Access denied \"sub/deep.ans\"\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.args.back());
    RunOptions options;
    options.workingDirectory = dir.path();
    options.environment = {{"LC_ALL", "C"}};
    ProgramResult result = runProgram("glimmera", test.args, options);
    EXPECT_NE(result.err.find(test.reported), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("fifo text"), std::string::npos);
    EXPECT_EQ(result.status, 1);
  }
  for (int writer : writers) close(writer);

  RunOptions options;
  options.environment = {{"LC_ALL", "C"}};
  ProgramResult named = runProgram(
      "/bin/bash", {"-c", "exec \"$0\" /a <(printf 'fifo text\\n')", programPath("glimmera")},
      options);
  EXPECT_EQ(named.out, "fifo text\n");
  EXPECT_EQ(named.status, 0);
}

// Without a terminal the bytes go out whole, by the kernel's copy where it
// can and by reading and writing where it cannot: to a file, appended to
// one, from a pipe, to a pipe. Larger than a block, so both ways carry some.
TEST(GlimmeraFilesTest, WithoutATerminalEveryWayOfCopyingGivesTheSameBytes) {
  TempDir dir;
  std::string art;
  for (int i = 0; art.size() < 3 * GlimmeraPager::kBlockSize; ++i) {
    art += "\x1b[1;3" + std::to_string(i % 8) + "m\xdb\xb2\xb1\xb0 line " + std::to_string(i) + "\r\n";
  }
  dir.write("art.ans", art);
  dir.write("out.old", "kept\n");
  struct Case {
    const char* shellLine;  // "$0" is glimmera
    const char* output;
    std::string expected;
  };
  const Case cases[] = {
      {"exec \"$0\" art.ans > out.new", "out.new", art},
      {"exec \"$0\" art.ans >> out.old", "out.old", "kept\n" + art},
      {"cat art.ans | \"$0\" - > out.pipe", "out.pipe", art},
      {"\"$0\" art.ans art.ans | cat > out.twice", "out.twice", art + art},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.shellLine);
    RunOptions options;
    options.workingDirectory = dir.path();
    options.environment = {{"LC_ALL", "C"}};
    ProgramResult result = runProgram("/bin/sh", {"-c", test.shellLine, programPath("glimmera")},
                                      options);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(TempDir::read(dir.file(test.output)) == test.expected);
  }
  RunOptions options;
  options.workingDirectory = dir.path();
  options.environment = {{"LC_ALL", "C"}};
  ProgramResult full = runProgram("/bin/sh", {"-c", "exec \"$0\" art.ans > /dev/full",
                                              programPath("glimmera")}, options);
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("\"standard output\""), std::string::npos) << full.err;

  // A disk that fills in the middle of the copy: said, status 1, and what
  // reached the disk is the start of the output, nothing else.
  std::string mountPoint = dir.file("small");
  mkdir(mountPoint.c_str(), 0755);
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here";
  }
  // Written anew and appended, which go different ways.
  for (const char* shellLine :
       {"exec \"$0\" art.ans > small/out", "exec \"$0\" art.ans >> small/out"}) {
    SCOPED_TRACE(shellLine);
    unlink(dir.file("small/out").c_str());
    ProgramResult filled =
        runProgram("/bin/sh", {"-c", shellLine, programPath("glimmera")}, options);
    std::string written = TempDir::read(dir.file("small/out"));
    EXPECT_EQ(filled.status, 1);
    EXPECT_NE(filled.err.find("\"standard output\""), std::string::npos) << filled.err;
    EXPECT_GT(written.size(), 0u);
    EXPECT_TRUE(art.compare(0, written.size(), written) == 0);
  }
  umount(mountPoint.c_str());
}

// The record and comments behind a picture are never shown, whichever way
// the input comes; a damaged record is shown as the bytes it is.
TEST(GlimmeraFilesTest, OnlyThePictureComesOutNeverItsRecord) {
  const std::string picture = "\x1b[1;34m\xdb\xdb\xb1\x1a\xb0\x1b[0m\r\n";  // a Ctrl-Z inside
  ArtRecord record;
  record.title = "Dusk";
  record.comments = {"comment"};
  ArtRecord damaged;
  damaged.fileSize = 1 << 20;
  TempDir dir;
  dir.write("art.ans", picture + "\x1a" + record.bytes());
  dir.write("damaged.ans", picture + "\x1a" + damaged.bytes());
  dir.write("eof.ans", picture + "\x1a");
  // Larger than a block and than what a pipe gives at once.
  std::string large;
  while (large.size() < 3 * GlimmeraPager::kBlockSize) large += picture;
  dir.write("large.ans", large + "\x1a" + record.bytes());
  struct Case {
    const char* shellLine;  // "$0" is glimmera
    std::string out;
  };
  const Case cases[] = {
      {"exec \"$0\" art.ans", picture},
      {"\"$0\" art.ans > out.ans && cat out.ans", picture},
      {"exec \"$0\" - < art.ans", picture},
      {"cat art.ans | \"$0\" -", picture},
      {"exec \"$0\" eof.ans", picture},
      {"cat eof.ans | \"$0\" -", picture},
      {"exec \"$0\" damaged.ans", picture + "\x1a" + damaged.bytes()},
      {"cat damaged.ans | \"$0\" -", picture + "\x1a" + damaged.bytes()},
      {"\"$0\" large.ans > out.ans && cat out.ans", large},
      {"cat large.ans | \"$0\" - | cat", large},
      {"exec \"$0\" art.ans eof.ans", picture + picture},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.shellLine);
    RunOptions options;
    options.workingDirectory = dir.path();
    options.environment = {{"LC_ALL", "C"}};
    ProgramResult result =
        runProgram("/bin/sh", {"-c", test.shellLine, programPath("glimmera")}, options);
    EXPECT_TRUE(result.out == test.out)
        << result.out.size() << " bytes, " << test.out.size() << " expected";
    EXPECT_EQ(result.status, 0);
  }
}

// While a picture with a record is shown, the terminal's window title names
// it; the title it had comes back from the terminal's stack at the end.
TEST(GlimmeraTerminalTest, TheWindowTitleNamesThePictureWhileItIsShown) {
  TempDir dir;
  ArtRecord record;
  record.title = "Dusk \x82t\xe9";  // code page 437: "Dusk étΘ"
  record.author = "Ink\x1b]0;x\x07";   // controls are never sent on
  record.group = "Blocktide";
  record.date = "19940312";
  dir.write("art.ans", "\xdb picture\r\n\x1a" + record.bytes());
  dir.write("plain.txt", "plain\n");
  GlimmeraTerminal terminal;
  ASSERT_TRUE(terminal.start({"art.ans", "plain.txt"}, dir.path()));
  EXPECT_EQ(terminal.answerPrompts(2), 0);
  const std::string& output = terminal.output();
  size_t push = output.find("\x1b[22;2t");
  size_t title = output.find("\x1b]2;Dusk \xc3\xa9t\xce\x98 by Ink?]0;x? (Blocktide, 1994)\x1b\\");
  size_t pop = output.find("\x1b[23;2t");
  size_t plain = output.find("plain");
  ASSERT_NE(push, std::string::npos);
  EXPECT_LT(push, title);
  EXPECT_LT(title, output.find("picture"));
  EXPECT_LT(title, pop);
  EXPECT_LT(pop, plain);
  EXPECT_EQ(output.find("\x1b[22;2t", push + 1), std::string::npos);  // plain.txt has no record
  EXPECT_EQ(terminal.screen().rowText(0), padded("\u2588 picture"));
}

// Wherever GLIMMERA ends while a picture with a record is shown (a signal at
// a prompt, Ctrl-C, Esc), the window gets its own title back, once.
TEST(GlimmeraTerminalTest, TheWindowTitleComesBackOnEveryWayOut) {
  TempDir dir;
  ArtRecord record;
  record.title = "Dusk";
  dir.write("art.ans", lines(30, "row") + "\x1a" + record.bytes());
  struct Case {
    const char* name;
    int signal;       // sent at the first prompt; 0: `key` is typed there
    std::string key;
    int status;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, "", 128 + SIGTERM},
      {"SIGHUP", SIGHUP, "", 128 + SIGHUP},
      {"SIGINT", SIGINT, "", 128 + SIGINT},
      {"Ctrl-C", 0, "\x03", 128 + SIGINT},
      {"Esc", 0, kEsc, 0},
  };
  const std::string pop = "\x1b[23;2t";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GlimmeraTerminal terminal;
    ASSERT_TRUE(terminal.start({"art.ans"}, dir.path()));
    ASSERT_TRUE(terminal.waitForPrompt());
    if (test.signal != 0) {
      terminal.signal(test.signal);
    } else {
      terminal.press(test.key);
    }
    EXPECT_EQ(terminal.waitExit(), test.status);
    const std::string& output = terminal.output();
    size_t push = output.find("\x1b[22;2t");
    ASSERT_NE(push, std::string::npos);
    size_t popped = output.find(pop, push);
    ASSERT_NE(popped, std::string::npos);
    EXPECT_EQ(output.find(pop, popped + 1), std::string::npos);  // once only
  }
}

// The window's title and icon name after `received`, on a terminal that
// keeps a stack of each (xterm's "ESC [ 22 ; n t" pushes, "23" pops: n 1
// the icon name, 2 the title, 0 both) and starts with a name of the user's
// own on it, which a pop too many would bring back.
struct WindowNamesShown {
  std::string title = "user title";
  std::string icon = "user icon";
  std::vector<std::string> titles = {"pushed by the shell"};
  std::vector<std::string> icons = {"pushed by the shell"};

  static WindowNamesShown after(const std::string& received) {
    WindowNamesShown names;
    for (size_t i = 0; i + 1 < received.size(); ++i) {
      if (received[i] != '\x1b') continue;
      if (received[i + 1] == ']') i = names.set(received, i + 2);
      if (received[i + 1] == '[') i = names.move(received, i + 2);
    }
    return names;
  }

 private:
  // "n ; text" up to BEL or ESC \.
  size_t set(const std::string& bytes, size_t from) {
    size_t semicolon = bytes.find(';', from);
    size_t end = bytes.find_first_of(std::string("\x07\x1b", 2), from);
    if (semicolon == std::string::npos || end == std::string::npos || semicolon > end) return from;
    int which = std::stoi("0" + bytes.substr(from, semicolon - from));
    std::string text = bytes.substr(semicolon + 1, end - semicolon - 1);
    if (which == 0 || which == 2) title = text;
    if (which == 0 || which == 1) icon = text;
    return end;
  }

  size_t move(const std::string& bytes, size_t from) {
    size_t end = bytes.find_first_not_of("0123456789;", from);
    if (end == std::string::npos || bytes[end] != 't') return from;
    std::string parameters = bytes.substr(from, end - from);
    size_t semicolon = parameters.find(';');
    int operation = std::stoi("0" + parameters.substr(0, semicolon));
    int which = semicolon == std::string::npos ? 0 : std::stoi("0" + parameters.substr(semicolon + 1));
    if (operation != 22 && operation != 23) return end;
    auto stack = [operation](std::vector<std::string>& names, std::string& shown) {
      if (operation == 22) {
        names.push_back(shown);
      } else if (!names.empty()) {
        shown = names.back();
        names.pop_back();
      }
    };
    if (which == 0 || which == 2) stack(titles, title);
    if (which == 0 || which == 1) stack(icons, icon);
    return end;
  }
};

TEST(TitleChangeTest, FindsTheSequencesThatNameTheWindow) {
  struct Case {
    std::string bytes;
    TitleScan scan;
    size_t at;        // kChange, kCut
    uint8_t changes;  // kChange
  };
  const uint8_t both = kIconName | kWindowTitle;
  const Case cases[] = {
      {"plain text\n", TitleScan::kNone, 0, 0},
      {"ab\x1b]2;Mine\x07", TitleScan::kChange, 2, kWindowTitle},
      {"\x1b]0;Both\x1b\\", TitleScan::kChange, 0, both},
      {"\x1b]1;Icon\x07", TitleScan::kChange, 0, kIconName},
      {"\x1b];Both\x07", TitleScan::kChange, 0, both},       // no number is 0
      {"\x1b]002;Mine\x07", TitleScan::kChange, 0, kWindowTitle},
      {"\x1b]2\x07", TitleScan::kChange, 0, kWindowTitle},   // an empty title
      {"\x1b\x1b]2;Mine\x07", TitleScan::kChange, 1, kWindowTitle},
      {"\x1b]4;1;?\x07\x1b]2;Mine\x07", TitleScan::kChange, 8, kWindowTitle},
      {"\x1b]8;;http://x/\x1b\\link\x1b]8;;\x1b\\", TitleScan::kNone, 0, 0},
      {"\x1b]10;?\x07\x1b]21;x\x07\x1b]2x;y\x07", TitleScan::kNone, 0, 0},
      {"\x1b[2J\x1b(0\x1b[22;2t", TitleScan::kNone, 0, 0},
      {"text\x1b", TitleScan::kCut, 4, 0},
      {"text\x1b]", TitleScan::kCut, 4, 0},
      {"text\x1b]00", TitleScan::kCut, 4, 0},
      {"text\x1b]3", TitleScan::kNone, 0, 0},
      {"\x1b]" + std::string(kMaxTitleDigits + 1, '0'), TitleScan::kChange, 0, both},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.bytes));
    size_t at = 0;
    uint8_t changes = 0;
    TitleScan scan = findTitleChange(test.bytes.data(), test.bytes.size(), at, changes);
    EXPECT_EQ(scan, test.scan);
    if (scan != TitleScan::kNone) {
      EXPECT_EQ(at, test.at);
    }
    if (scan == TitleScan::kChange) {
      EXPECT_EQ(changes, test.changes);
    }
  }
}

// A shown file that names the window (OSC 0, 1, 2) leaves the user's window
// with its own names when GLIMMERA ends, however it ends and however the
// reads cut the sequence; a file that pushes the names itself gets no push
// of ours, and one that names nothing sends no push at all.
TEST(GlimmeraTerminalTest, TheUsersWindowNamesComeBackAfterAFileSetsItsOwn) {
  struct Case {
    const char* name;
    std::string file;
    std::string key;  // at the first prompt; SIGTERM when empty
    int status;
    int pushes;       // "ESC [ 22 ; n t" in all that the terminal received
  };
  const std::string block(GlimmeraPager::kBlockSize, 'a');
  const Case cases[] = {
      {"the title", "\x1b]2;Mine\x07text\n", " ", 0, 1},
      {"both names", "\x1b]0;Both\x07text\n", " ", 0, 2},
      {"the icon name", "\x1b]1;Icon\x1b\\text\n", " ", 0, 1},
      {"pushed by the file", "\x1b[22;2t\x1b]2;Own\x07text\n", " ", 0, 1},
      {"given back by the file", "\x1b[22;0t\x1b]0;Own\x07text\x1b[23;0t\n", " ", 0, 1},
      {"named again after the file gave it back", "\x1b[22;2t\x1b]2;A\x07\x1b[23;2t\x1b]2;B\x07\n", " ", 0, 2},
      {"nothing named", "\x1b]8;;http://x/\x1b\\link\x1b]8;;\x1b\\\x1b]4;1;?\x07\n", " ", 0, 0},
      // Each 'a' written over the one before, so that no row is added.
      {"the ESC the last byte of a read", repeated("a\r", block.size() - 1) + "\x1b]2;Cut\x07\n", " ", 0, 1},
      {"the number cut", repeated("a\r", block.size() - 2) + "\x1b]002;Cut\x07\n", " ", 0, 1},
      {"Esc at a prompt", "\x1b]2;Mine\x07" + lines(30, "x"), kEsc, 0, 1},
      {"Ctrl-C at a prompt", "\x1b]2;Mine\x07" + lines(30, "x"), "\x03", 128 + SIGINT, 1},
      {"SIGTERM at a prompt", "\x1b]0;Both\x07" + lines(30, "x"), "", 128 + SIGTERM, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    dir.write("named.txt", test.file);
    GlimmeraTerminal terminal;
    ASSERT_TRUE(terminal.start({"named.txt"}, dir.path()));
    ASSERT_TRUE(terminal.waitForPrompt());
    if (test.key.empty()) {
      terminal.signal(SIGTERM);
    } else {
      terminal.press(test.key);
    }
    EXPECT_EQ(terminal.waitExit(), test.status);
    const std::string& output = terminal.output();
    WindowNamesShown names = WindowNamesShown::after(output);
    EXPECT_EQ(names.title, "user title");
    EXPECT_EQ(names.icon, "user icon");
    EXPECT_EQ(names.titles.size(), 1u);
    EXPECT_EQ(names.icons.size(), 1u);
    int pushes = 0;
    for (const char* push : {"\x1b[22;0t", "\x1b[22;1t", "\x1b[22;2t"}) {
      for (size_t at = output.find(push); at != std::string::npos; at = output.find(push, at + 1)) ++pushes;
    }
    EXPECT_EQ(pushes, test.pushes);
  }
}

// Ctrl-Z at a prompt, under a shell with job control (the program's group
// must have a parent in another group of its session, or the kernel drops
// the stop): the window gets its own names back and the modes the file
// switched on are switched off before GLIMMERA stops, and the terminal is
// in line mode for the shell. After `fg` it takes its keys again and goes
// on, the screen drawn again over what the shell wrote on it; the modes stay
// off, nothing is given back a second time, and a name the file sets after
// that is pushed and popped anew.
TEST(GlimmeraTerminalTest, CtrlZGivesTheTerminalBackAndFgGoesOn) {
  TempDir dir;
  ArtRecord record;
  record.title = "Dusk";
  struct Case {
    const char* name;
    std::string file;
    int pushes;  // of the title, over the whole run
  };
  const Case cases[] = {
      {"a text that names the window twice",
       "\x1b]2;Before\x07\x1b[?25l" + lines(25, "x") + "\x1b]2;After\x07" + "end\n", 2},
      {"a picture with a record", lines(25, "row") + "\x1a" + record.bytes(), 1},
  };
  const std::string pop = "\x1b[23;2t";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    dir.write("shown.ans", test.file);
    GlimmeraTerminal terminal;
    ASSERT_TRUE(terminal.startAsJob({"shown.ans"}, dir.path()));
    ASSERT_TRUE(terminal.waitForPrompt());
    auto rows = [](const ScreenModel& screen) {
      std::vector<std::string> shown;
      for (int row = 0; row < screen.rows(); ++row) shown.push_back(screen.rowText(row));
      return shown;
    };
    const std::vector<std::string> before = rows(terminal.screen());
    const ScreenPosition cursorBefore = terminal.screen().cursor();
    PtyDriver& pty = terminal.driver();
    ASSERT_TRUE(pty.type("\x1a"));  // Ctrl-Z
    ASSERT_TRUE(pty.waitUntil([&](const std::string& output) { return output.find(pop) != std::string::npos; }));
    ASSERT_TRUE(pty.waitForLineMode());
    size_t stopped = terminal.output().size();
    WindowNamesShown names = WindowNamesShown::after(terminal.output());
    EXPECT_EQ(names.title, "user title");
    EXPECT_EQ(names.titles.size(), 1u);
    EXPECT_TRUE(LeftModes::after(terminal.output()).cursorVisible);

    ASSERT_TRUE(pty.type("\n"));  // the shell's `read`, then `fg`
    // The screen is drawn again as it was, over what the shell wrote there.
    ASSERT_TRUE(terminal.waitForPrompt());
    pty.readUntilQuiet(100);
    EXPECT_EQ(rows(terminal.screen()), before);
    EXPECT_EQ(terminal.screen().cursor(), cursorBefore);
    terminal.press(" ");
    EXPECT_EQ(terminal.answerPrompts(1), 0);
    const std::string& output = terminal.output();
    names = WindowNamesShown::after(output);
    EXPECT_EQ(names.title, "user title");
    EXPECT_EQ(names.titles.size(), 1u);
    EXPECT_EQ(output.find("\x1b[?25h", stopped), std::string::npos);  // the modes stay off
    size_t pushes = 0;
    for (size_t at = output.find("\x1b[22;2t"); at != std::string::npos; at = output.find("\x1b[22;2t", at + 1)) {
      ++pushes;
    }
    EXPECT_EQ(pushes, static_cast<size_t>(test.pushes));
    // A pop after the stop only for a name pushed after it.
    EXPECT_EQ(output.find(pop, stopped) != std::string::npos, test.pushes == 2);
  }
}

// A screen too large for the memory there is: the model of it cannot be
// had, and GLIMMERA says so and shows the files all the same, its prompt
// leaving its row blank and the cursor where it was; art goes to the
// terminal as it is. (The sanitizers' own reservations do not fit such a
// limit.)
TEST(GlimmeraTerminalTest, AScreenTooLargeForTheMemoryLeftIsShownWithoutItsModel) {
  if (kAddressSanitizer) GTEST_SKIP() << "a memory limit leaves the address sanitizer no room";
  TempDir dir;
  dir.write("text.txt", "plain text\n");
  dir.write("art.ans", "\x1b[1;31m\xdb\xb2 art\x1b[0m\r\n");
  PtyDriver pty;
  PtyOptions options;
  options.workingDirectory = dir.path();
  options.rows = 300;
  options.columns = 500;
  options.environment["LC_ALL"] = "C.UTF-8";
  ASSERT_TRUE(pty.start("/bin/sh", {"-c", "ulimit -v 16000 && exec \"$0\" text.txt art.ans",
                                    programPath("glimmera")}, options))
      << pty.error();
  for (int prompt = 0; prompt < 2; ++prompt) {
    ASSERT_TRUE(pty.waitFor(kPrompt)) << "prompt " << prompt;
    ASSERT_TRUE(pty.waitForKeyMode());
    pty.type(" ");
  }
  EXPECT_EQ(pty.waitExit(), 0);
  const std::string& output = pty.output();
  EXPECT_NE(output.find(glimmera_text::kNoScreenModel), std::string::npos);
  EXPECT_NE(output.find("plain text"), std::string::npos);
  // (The locale itself may not load under such a limit: the glyphs are not
  // looked at.)
  EXPECT_NE(output.find(" art\x1b[0m"), std::string::npos);
  // The cursor comes back by the terminal's own save and restore.
  EXPECT_NE(output.find("\x1b[300;1H\x1b[2K\x1b" "8"), std::string::npos);
}

// ---------------------------------------------------------------- art

// A cell as the user sees it: its character and how it is drawn.
std::string cellKey(const ScreenCell& cell) {
  std::string key;
  for (char32_t c : cell.text) key += std::to_string(uint32_t(c)) + ",";
  const ScreenPen& pen = cell.pen;
  return key + "|" + std::to_string(pen.foreground.kind) + ":" + std::to_string(pen.foreground.index) +
         "/" + std::to_string(pen.background.kind) + ":" + std::to_string(pen.background.index) +
         (pen.bold ? "b" : "") + (pen.blink ? "k" : "");
}

// The characters of `count` cells of a row from `from`, as UTF-8, blanks as
// spaces.
std::string cellsText(const ScreenModel& screen, int row, int from, int count) {
  std::string text;
  for (int column = from; column < from + count; ++column) {
    ScreenCell cell = screen.cell(row, column);
    if (cell.text.empty()) {
      text += ' ';
      continue;
    }
    for (char32_t c : cell.text) {
      if (c < 0x80) {
        text += char(c);
      } else if (c < 0x800) {
        text += char(0xC0 | (c >> 6));
        text += char(0x80 | (c & 0x3F));
      } else {
        text += char(0xE0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
      }
    }
  }
  return text;
}

// A row of code page 437 art: `width` cells of one letter ending in a full
// block, in a colour of its own.
std::string artRow(char letter, int width, int colour) {
  return "\x1b[0;1;3" + std::to_string(colour % 8) + "m" + std::string(width - 1, letter) + "\xdb";
}

struct ArtFixture {
  const char* name;
  std::string bytes;
  int width;  // the art's
  std::vector<std::pair<int, std::string>> rows;  // row, its first cells' text
  bool recordShown = false;
};

std::vector<ArtFixture> artFixtures() {
  ArtRecord wide;
  wide.width = 132;
  wide.title = "Wide";
  ArtRecord commented;
  commented.comments = {"drawn for the tests", "second line"};
  ArtRecord damaged;
  damaged.comments = {"one line"};
  damaged.claimedComments = 9;
  ArtRecord ice;
  ice.flags = SauceRecord::kIceColours;
  std::string fullRows;
  std::string crlfRows;
  std::string wideRows;
  for (int row = 0; row < 4; ++row) {
    fullRows += artRow(char('A' + row), 80, row);
    crlfRows += artRow(char('A' + row), 80, row) + "\r\n";
    wideRows += artRow(char('A' + row), 132, row);
  }
  std::string a79(79, 'A');
  std::string b79(79, 'B');
  return {
      {"full rows without line ends", fullRows + "\x1b[0m", 80,
       {{0, a79 + "█"}, {1, b79 + "█"}, {3, std::string(79, 'D') + "█"}, {4, " "}}},
      {"rows ending CR LF at the last column", crlfRows + "\x1b[0mend", 80,
       {{0, a79 + "█"}, {1, b79 + "█"}, {4, "end "}}},
      {"132 columns", wideRows + "\x1b[0m\x1a" + wide.bytes(), 132,
       {{0, std::string(131, 'A') + "█"}, {1, std::string(131, 'B') + "█"}, {4, " "}}},
      {"record with comments", fullRows + "\x1b[0m\x1a" + commented.bytes(), 80,
       {{1, b79 + "█"}, {4, "    "}}},
      {"damaged record shown as text", "\xb0\x1a" + damaged.bytes(), 80,
       {{0, "░→COMNTone line"}}, true},
      {"iCE colours", "\x1b[5;44m\xdb\x1b[0m \x1b[5m\xb1\x1b[0m\x1a" + ice.bytes(), 80,
       {{0, "█ ▒"}}},
      {"Ctrl-Z inside the content", "a\x1a\xb2" + std::string(80, '\xc4') + "z", 80,
       {{0, "a→▓" + repeated("─", 77 * 3)}, {1, "───z"}}},
      {"cursor forward past the art's width", "\x1b[200C*\r\nx\xb0\x1b[5D\x1b[300G#", 80,
       {{1, "x░"}}},
      {"erasing in colour", "\x1b[44mab\x1b[K\r\n\x1b[0m\xcd\xcd", 80, {{0, "ab "}, {1, "══ "}}},
  };
}

// Art is laid out on a screen of its own width: on every terminal at least
// that wide the cells of the picture are the same, and nothing is drawn
// past its width.
TEST(GlimmeraArtTest, ThePictureIsTheSameOnEveryTerminalAtLeastAsWideAsTheArt) {
  for (const ArtFixture& art : artFixtures()) {
    SCOPED_TRACE(art.name);
    TempDir dir;
    dir.write("art.ans", art.bytes);
    std::vector<std::string> first;  // the cells of the first width shown
    for (int columns : {80, 132, 200}) {
      if (columns < art.width) continue;
      SCOPED_TRACE(columns);
      GlimmeraTerminal terminal(25, columns);
      ASSERT_TRUE(terminal.start({"art.ans"}, dir.path(), "", "C.UTF-8"));
      ASSERT_EQ(terminal.answerPrompts(1), 0);
      const ScreenModel& screen = terminal.screen();
      std::vector<std::string> cells;
      for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < art.width; ++column) {
          cells.push_back(cellKey(screen.cell(row, column)));
        }
        for (int column = art.width; column < columns; ++column) {
          ScreenCell cell = screen.cell(row, column);
          EXPECT_TRUE(cell.text.empty() || cell.text == U" ") << "row " << row << " column " << column;
          EXPECT_EQ(cell.pen, ScreenPen{}) << "row " << row << " column " << column;
        }
      }
      for (const auto& [row, text] : art.rows) {
        size_t cells = 0;
        for (char c : text) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_EQ(cellsText(screen, row, 0, int(cells)), text) << "row " << row;
      }
      if (first.empty()) {
        first = cells;
      } else {
        EXPECT_TRUE(cells == first);
      }
      EXPECT_EQ(terminal.output().find("COMNTdrawn"), std::string::npos);
      EXPECT_EQ(terminal.output().find("SAUCE00") != std::string::npos, art.recordShown);
    }
  }
}

// With iCE colours a blinking cell is one on the bright background.
TEST(GlimmeraArtTest, IceColoursShowBlinkAsABrightBackground) {
  ArtRecord ice;
  ice.flags = SauceRecord::kIceColours;
  ArtRecord plain;
  const std::string picture = "\x1b[5;33;44m\xdb\x1b[0m\x1b[5m\xb1\x1b[0m\xb2";
  struct Case {
    const char* name;
    std::string record;
    ScreenPen blue;  // of the first cell
    ScreenPen black;  // of the second
  };
  ScreenPen brightBlue;
  brightBlue.foreground = ScreenColour::indexed(3);
  brightBlue.background = ScreenColour::indexed(12);
  ScreenPen brightBlack;
  brightBlack.background = ScreenColour::indexed(8);
  ScreenPen blinking = brightBlue;
  blinking.background = ScreenColour::indexed(4);
  blinking.blink = true;
  ScreenPen blinkingDefault;
  blinkingDefault.blink = true;
  const Case cases[] = {
      {"iCE", ice.bytes(), brightBlue, brightBlack},
      {"no iCE", plain.bytes(), blinking, blinkingDefault},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    dir.write("art.ans", picture + "\x1a" + test.record);
    GlimmeraTerminal terminal(25, 132);
    ASSERT_TRUE(terminal.start({"art.ans"}, dir.path()));
    ASSERT_EQ(terminal.answerPrompts(1), 0);
    const ScreenModel& screen = terminal.screen();
    EXPECT_EQ(screen.cell(0, 0).pen, test.blue);
    EXPECT_EQ(screen.cell(0, 1).pen, test.black);
    EXPECT_EQ(screen.cell(0, 2).pen, ScreenPen{});
  }
}

// On a terminal narrower than the art each row is cut at the terminal's last
// column, never wrapped; one note before the picture says how wide it is.
TEST(GlimmeraArtTest, OnANarrowerTerminalRowsAreCutAndTheWidthIsSaidOnce) {
  ArtRecord wide;
  wide.width = 132;
  std::string picture;
  for (int row = 0; row < 3; ++row) picture += artRow(char('A' + row), 132, row);
  picture += "\x1b[0m\r\n\x1b[120Cx\x1b[200D*";
  TempDir dir;
  dir.write("wide.ans", picture + "\x1a" + wide.bytes());
  dir.write("second.ans", "\xb0 second\r\n");
  GlimmeraTerminal terminal(25, 80);
  ASSERT_TRUE(terminal.start({"wide.ans", "second.ans"}, dir.path()));
  ASSERT_EQ(terminal.answerPrompts(2), 0);
  const ScreenModel& screen = terminal.screen();
  const std::string note = "This picture is 132 columns wide; the terminal shows its first 80.";
  EXPECT_EQ(screen.rowText(0), padded(note));
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(screen.rowText(row + 1), std::string(80, char('A' + row))) << "row " << row;
    EXPECT_EQ(screen.cell(row + 1, 79).pen.foreground, ScreenColour::indexed(uint8_t(row)));
  }
  EXPECT_EQ(screen.rowText(4), padded("*░ second"));  // the next file goes on at the cursor
  const std::string& output = terminal.output();
  EXPECT_EQ(output.find(note, output.find(note) + 1), std::string::npos);
  EXPECT_EQ(output.find("\x1b]2;"), std::string::npos);  // a record without a title
}

// The pager counts rows as the art's screen lays them out, so every row is
// on the screen at some prompt, at every width alike; text is counted as the
// terminal lays it out, a line of N characters taking ceil(N / width) rows.
TEST(GlimmeraArtTest, EveryRowIsSeenAtSomePrompt) {
  std::string art;  // 60 rows of 80 cells, no line end
  std::vector<std::string> artRows;
  for (int row = 0; row < 60; ++row) {
    std::string label = "\xb0row " + std::to_string(row) + " ";
    std::string cells = label + std::string(80 - label.size(), '\xb1');
    art += cells;
    artRows.push_back("░row " + std::to_string(row) + " " + repeated("▒", (80 - label.size()) * 3));
  }
  std::string text;  // 60 lines of 214 characters
  std::vector<std::string> textRows;
  for (int line = 0; line < 60; ++line) {
    std::string characters;
    for (int piece = 0; characters.size() < 214; ++piece) {
      characters += "L" + std::to_string(line) + "p" + std::to_string(piece) + ".";
    }
    characters.resize(214);
    text += characters + "\n";
    for (size_t from = 0; from < characters.size(); from += 80) {
      textRows.push_back(padded(characters.substr(from, 80)));
    }
  }
  struct Case {
    const char* name;
    std::string bytes;
    int columns;
    const std::vector<std::string>& rows;
  };
  const Case cases[] = {
      {"art on 80 columns", art, 80, artRows},
      {"art on 200 columns", art, 200, artRows},
      {"text on 80 columns", text, 80, textRows},
  };
  size_t artPages = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    dir.write("in.ans", test.bytes);
    GlimmeraTerminal terminal(25, test.columns);
    ASSERT_TRUE(terminal.start({"in.ans"}, dir.path()));
    std::vector<std::vector<std::string>> pages;
    EXPECT_EQ(terminal.seeEveryPage(pages), 0);
    for (const std::string& row : test.rows) {
      bool seen = false;
      for (const auto& page : pages) {
        for (const std::string& shown : page) seen = seen || shown.compare(0, row.size(), row) == 0;
      }
      EXPECT_TRUE(seen) << row;
    }
    if (&test.rows == &artRows) {
      if (artPages == 0) artPages = pages.size();
      EXPECT_EQ(pages.size(), artPages);
    }
  }
}

}  // namespace
