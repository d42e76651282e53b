// Test helper: runs a program under a pseudo-terminal, as a user at a
// terminal meets it. The test types keys, reads what the terminal received,
// sends signals and collects the exit status.
//
//   PtyDriver pty;
//   ASSERT_TRUE(pty.start("klir", {"*.bak"}, {.rows = 25, .columns = 80}));
//   ASSERT_TRUE(pty.waitFor("(Y/N) ? "));
//   pty.type("y");
//   EXPECT_EQ(pty.waitExit(), 0);
//
// The child runs in a new session with the terminal's slave side as its
// controlling terminal (/dev/tty) and as standard input, output and error.
//
// Under wine (programsUnderWine()) the programs of the suite run through the
// runner, and the console wine keeps for them redraws its screen onto the
// terminal in bytes of its own: cursor moves where a terminal driver sends
// a line end, erasures instead of blanks. There the driver compares what
// the terminal shows instead of the bytes: output() is the shown text (the
// rows that scrolled off, then the screen's rows down to the cursor's, each
// without trailing blanks, joined by "\r\n"), and waitFor looks for the
// text the expected bytes would show. The same expectations then hold on
// both hosts, byte for byte on Linux.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/program_runner.h"

class ScreenModel;
class ShownHistory;

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  // Added to (or replacing in) the test's environment. TERM is "xterm" unless
  // given here.
  std::map<std::string, std::string> environment;
  std::vector<std::string> unsetEnvironment;  // removed from the child's environment
  std::string workingDirectory;               // empty: the test's own
  // Compare what the terminal shows instead of its bytes (see above): under
  // wine unless given.
  bool comparesScreen = programsUnderWine();
};

class PtyDriver {
 public:
  // How long the waiting calls wait by default: long enough for a loaded CI
  // machine running the sanitizer build. Under wine every wait, this one or
  // one given, lasts three times as long.
  static constexpr int kDefaultTimeoutMs = 10000;

  PtyDriver();
  // Kills a program that is still running (SIGKILL to its process group),
  // reaps it and closes the terminal.
  ~PtyDriver();
  PtyDriver(const PtyDriver&) = delete;
  PtyDriver& operator=(const PtyDriver&) = delete;

  // Starts `program` with `args` under a new terminal of the given size.
  // A name without '/' is a program of the suite (programPath()); a name with
  // '/' is any executable. Returns false (with the reason in error()) when
  // the terminal or the process cannot be made, or the program cannot be
  // executed. One program per driver.
  bool start(const std::string& program, const std::vector<std::string>& args = {},
             const PtyOptions& options = {});

  // Starts the suite's `program` with `args` as a job of /bin/sh with job
  // control, as a user's interactive shell runs it: Ctrl-Z ("\x1a") stops
  // it and gives the terminal back to the shell, and each time it stopped,
  // a line typed at the terminal ("\n") has the shell bring it back to the
  // foreground with `fg`. The shell ends with the program's exit status. (Without a parent in another process group
  // of its session the kernel would drop the stop.) `redirections` follow
  // the job's command ("2>errors.txt"). pid() is the shell's.
  bool startAsJob(const std::string& program, const std::vector<std::string>& args = {},
                  const PtyOptions& options = {}, const std::string& redirections = "");

  // For a job that startAsJob() started and that has stopped: types the
  // line that has the shell bring it back, and waits until the shell has
  // answered (the line's echo, and the line of the job's command that `fg`
  // writes), so that what comes after the read mark is the program's.
  bool bringBackJob(int timeoutMs = kDefaultTimeoutMs);

  // Types bytes at the terminal, as a user's keys ("\r" is Enter, "\x03"
  // Ctrl-C, "\x1b[A" the Up key). Returns false when they cannot be written.
  bool type(const std::string& bytes);

  // Waits until `text` appears in what the terminal received after the
  // read mark, then moves the mark just past it. Returns false when the
  // timeout passes or the program's side of the terminal closes first.
  // Comparing the screen, the text is what `text` shows written from the
  // start of a line, and it must end after the mark.
  bool waitFor(const std::string& text, int timeoutMs = kDefaultTimeoutMs);

  // Waits until `shown` holds for what the terminal received so far (all of
  // output()), looking again as more arrives. Returns false when the timeout
  // passes or the program's side of the terminal closes first; the read mark
  // stays where it is.
  bool waitUntil(const std::function<bool(const std::string&)>& shown, int timeoutMs = kDefaultTimeoutMs);

  // Reads until nothing arrives for `quietMs` (or the terminal closes, or
  // `timeoutMs` passes); returns what arrived after the read mark and moves
  // the mark to the end.
  std::string readUntilQuiet(int quietMs = 200, int timeoutMs = kDefaultTimeoutMs);

  // Everything the terminal received since start(), and since the read mark
  // (comparing the screen: what it shows, and what it shows after the mark).
  const std::string& output() const { return showsScreen() ? shown() : received_; }
  std::string unread() const;

  // `bytes` in the form output() has: as they are, or comparing the screen,
  // what they show written from the start of a line.
  std::string asShown(const std::string& bytes) const;

  // The bytes the terminal received, on every host.
  const std::string& received() const { return received_; }

  // True when the driver compares what the terminal shows (under wine).
  bool showsScreen() const { return screen_ != nullptr; }

  // Sends `signal` to the program (not through the terminal: type "\x03" for
  // the user's Ctrl-C). Returns false when there is no running program.
  bool sendSignal(int signal);

  // Waits for the program to end, still collecting its output. Returns the
  // exit status, 128 + the signal number when a signal ended it, or -1 when
  // `timeoutMs` passes first (the program is left running).
  int waitExit(int timeoutMs = kDefaultTimeoutMs);

  // The terminal's current mode as the program left it (tcgetattr on the
  // master side, which Linux answers with the slave's settings). Works also
  // after the program ended, until hangUp().
  bool terminalMode(termios& mode) const;

  // Waits until the program has put the terminal into key mode (canonical
  // input and echo off), that is, it is about to read keys. Keys typed before
  // that are echoed by the terminal itself and come back as output, so type
  // after this returns. False when the timeout passes or the program ends
  // first. Output keeps being collected meanwhile.
  bool waitForKeyMode(int timeoutMs = kDefaultTimeoutMs);

  // Waits until the terminal is in line mode (canonical input) again, as a
  // program leaves it when it stops or ends. False when the timeout passes
  // first. Output keeps being collected meanwhile.
  bool waitForLineMode(int timeoutMs = kDefaultTimeoutMs);

  // Hangs up the terminal (closes the master side), as when a user's terminal
  // window goes away: the program's session gets SIGHUP, and reads of the
  // terminal fail from then on. Nothing more can be typed or read; waitExit()
  // still works.
  void hangUp();

  // Changes the terminal size; the program receives SIGWINCH.
  bool resize(int rows, int columns);

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && !exited_; }
  const std::string& error() const { return error_; }

 private:
  // Reads what is available within `timeoutMs` into received_. Returns false
  // when nothing came (timeout, or the terminal closed).
  bool readSome(int timeoutMs);
  // Waits for key mode (canonical input and echo off) or line mode.
  bool waitForMode(bool keyMode, int timeoutMs);
  bool reap(bool wait);
  // Comparing the screen: the shown text, taken anew from the model when
  // more arrived since.
  const std::string& shown() const;
  size_t shownOffset(size_t row, size_t column) const;
  void markShownAt(size_t offset);
  bool findShown(const std::string& text);

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  bool closed_ = false;  // the program's side closed: no more output
  int status_ = -1;
  std::string received_;
  size_t mark_ = 0;  // in received_, on a terminal whose bytes are compared
  std::string error_;

  int columns_ = 80;
  std::unique_ptr<ScreenModel> screen_;
  std::unique_ptr<ShownHistory> history_;
  mutable std::string shown_;
  mutable bool shownStale_ = false;
  // The mark in the shown text, by row (counted from the first row shown,
  // scrolled off or not) and byte of that row: rows below the cursor may be
  // drawn anew with other text.
  size_t markRow_ = 0;
  size_t markColumn_ = 0;
};

// A terminal beside the one the program runs at (another window), for its
// standard output or error (`> /dev/pts/7`): the program opens it by its
// path, and what reaches it is read at its master side.
class OtherTerminal {
 public:
  // Of `rows` x `columns` (0: the system's default). path() is empty when
  // no terminal could be made.
  explicit OtherTerminal(int rows = 0, int columns = 0);
  ~OtherTerminal();
  OtherTerminal(const OtherTerminal&) = delete;
  OtherTerminal& operator=(const OtherTerminal&) = delete;

  const std::string& path() const { return path_; }

  // What arrived so far.
  std::string received();

 private:
  int master_ = -1;
  std::string path_;
  std::string received_;
};
