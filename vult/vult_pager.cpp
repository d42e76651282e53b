#include "vult_pager.h"

#include <cstring>

#include "code_page_437.h"
#include "platform/platform.h"
#include "platform/platform_console.h"
#include "platform/terminal.h"
#include "prompts.h"
#include "terminal_rows.h"
#include "vult_settings.h"
#include "vult_texts.h"

namespace {

// The columns the prompt takes on the screen: one for each of its characters
// but the carriage return at its end.
constexpr int kPromptColumns = sizeof vult_text::kPagerPrompt - 2;

int promptRows(int columns) { return columns <= 0 ? 1 : (kPromptColumns + columns - 1) / columns; }

}  // namespace

PageSize pageSizeFor(FILE* stream) {
  if (!pagesForKeys(stream)) return {};
  const ScreenSize screen = terminalSizeOf(stream);
  const int length = screen.rows - promptRows(screen.columns);
  if (length < 1) return {};
  return {static_cast<uint16_t>(length), static_cast<uint16_t>(screen.columns)};
}

namespace {

// A key at the pager. A cursor or function key is taken whole and answers
// nothing: its second code is a scan code, which must not count as a letter
// (F9's would be a 'C').
constexpr int kTwoCodeKey = -3;
static_assert(kTwoCodeKey != kContinuedAfterStop && kTwoCodeKey != kNoKeyboard);

// A key, or kContinuedAfterStop when the program went on after a stop since
// `continuesSeen`.
int readPagerKey(uint32_t continuesSeen) {
  const int key = readKeyUnlessContinued(continuesSeen);
  if (key != kKeyExtended && key != kKeyFunction) return key;
  // The second code comes with the first. A lone NUL (Ctrl-Space) has none:
  // waiting for one would take the user's next key, or hold up a listing
  // that runs on.
  if (keyWaiting()) readKey();
  return kTwoCodeKey;
}

}  // namespace

Pager::Pager(FILE* out, PageSize page) : out_(out), page_(page), promptAfter_(page.length) {
  // Stops are watched from the start: one before the first prompt counts too.
  if (page_.length != 0) continuesSeen_ = continuesAfterStop();
}

void Pager::write(std::string_view text) { fwrite(text.data(), 1, text.size(), out_); }

bool Pager::wentOnAfterStop() {
  const uint32_t continues = continuesAfterStop();
  if (continues == continuesSeen_) return false;
  continuesSeen_ = continues;
  return true;
}

Pager::Outcome Pager::writeLine(std::string_view line) {
  // Output that is no terminal has no pager at all: no key is read, not even
  // while running on. Taking the keyboard there would stop a listing that
  // runs in the background (the terminal mode cannot be set from there) and
  // take keys meant for a program that reads the listing from a pipe.
  if (page_.length == 0) {
    write(line);
    return Outcome::kGoOn;
  }
  std::string_view text = line.substr(0, line.size() - (!line.empty() && line.back() == '\n'));
  // Brought back after a stop, with rows shown since the last prompt: the
  // shell's lines stand below them and the next page would push them away.
  // The prompt comes first, so that they are read; Esc there stops after
  // this line, as at any prompt before a line. Running on, nothing waits.
  if (wentOnAfterStop() && vultSettings.pause != 0 && unseenRows_ > 0 && prompt()) {
    write(text);
    write("\n");
    return Outcome::kStopAfter;
  }
  for (;;) {
    if (vultSettings.pause == 0) {
      write(text);
      write("\n");
      return checkWhileRunningOn() ? Outcome::kStopAfter : Outcome::kGoOn;
    }
    const int rows = rowsOfLine(text, page_.columns);
    if (unseenRows_ + rows <= page_.length) {
      write(text);
      write("\n");
      unseenRows_ = static_cast<uint16_t>(unseenRows_ + rows);
      if (unseenRows_ >= promptAfter_ && prompt()) return Outcome::kStopAfter;
      return Outcome::kGoOn;
    }
    if (unseenRows_ == 0) {
      // Longer than a screenful: the part that fills the screen, the prompt,
      // and the rest after it.
      const size_t part = bytesFillingRows(text, page_.columns, page_.length);
      write(text.substr(0, part));
      write("\n");
      text.remove_prefix(part);
      unseenRows_ = page_.length;
    }
    // The rows not yet seen would scroll away: the prompt comes first. Esc
    // there stops the listing after this line, as at a prompt that follows
    // a line: it is shown whole and counted, and nothing comes after it.
    if (prompt()) {
      write(text);
      write("\n");
      return Outcome::kStopAfter;
    }
  }
}

void Pager::showPrompt() {
  writeCp437(out_, vult_text::kPagerPrompt, strlen(vult_text::kPagerPrompt));
  fflush(out_);
}

bool Pager::prompt() {
  takeKeyboard();  // a key typed as soon as the prompt shows answers it
  continuesSeen_ = continuesAfterStop();
  showPrompt();
  unseenRows_ = 0;
  promptAfter_ = page_.length;
  bool stop = false;
  for (bool answered = false; !answered;) {
    const int key = readPagerKey(continuesSeen_);
    answered = true;
    if (key == kContinuedAfterStop) {
      // Stopped at the prompt and brought back: the shell's lines stand
      // below it now, and the prompt goes on the line they left.
      continuesSeen_ = continuesAfterStop();
      showPrompt();
      answered = false;
    } else if (key == kKeyEnter) {
      // a full page follows
    } else if (key == kKeyEscape) {
      stop = true;
    } else if (key == kNoKeyboard) {
      // Without a keyboard nobody can answer: stop rather than wait forever.
      noteUnansweredQuestion(vult_text::kPagerQuestion, "Esc");
      stop = true;
    } else if (key == ' ') {
      promptAfter_ = 1;  // one more line, then the prompt again
    } else if (key == 'c' || key == 'C') {
      vultSettings.pause = 0;
    } else {
      answered = false;  // every other key is ignored, silently
    }
  }
  const int extraRows = promptRows(page_.columns) - 1;
  if (extraRows > 0) {
    // A screen narrower than the prompt wrapped it: back to its first row,
    // and everything from there is cleared.
    eraseTerminalRowsFrom(out_, extraRows);
  } else {
    fputs(vult_text::kPagerErase, out_);
  }
  return stop;
}

bool Pager::checkWhileRunningOn() {
  if (!keyWaiting()) return false;
  const int key = readPagerKey(continuesSeen_);
  if (key == 'c' || key == 'C' || key == ' ') {
    // The prompt comes after the next line.
    vultSettings.pause = 1;
    unseenRows_ = 0;
    promptAfter_ = 1;
  }
  return key == kKeyEscape;
}
