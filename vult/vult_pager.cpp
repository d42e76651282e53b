#include "vult_pager.h"

#include <cstring>

#include "code_page_437.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "prompts.h"
#include "vult_settings.h"
#include "vult_texts.h"

uint16_t pageLengthFor(int fd) {
  if (!isCharacterDevice(fd)) return 0;
  const int rows = screenSize().rows;
  return rows > 1 ? static_cast<uint16_t>(rows - 1) : 0;
}

namespace {

// A key at the pager. A cursor or function key is taken whole and answers
// nothing: its second code is a scan code, which must not count as a letter
// (F9's would be a 'C').
constexpr int kTwoCodeKey = -2;

int readPagerKey() {
  const int key = readKey();
  if (key != kKeyExtended && key != kKeyFunction) return key;
  // The second code comes with the first. A lone NUL (Ctrl-Space) has none:
  // waiting for one would take the user's next key, or hold up a listing
  // that runs on.
  if (keyWaiting()) readKey();
  return kTwoCodeKey;
}

}  // namespace

bool Pager::afterRecord() {
  // Output that is no terminal has no pager at all: no key is read, not even
  // while running on. Taking the keyboard there would stop a listing that
  // runs in the background (the terminal mode cannot be set from there) and
  // take keys meant for a program that reads the listing from a pipe.
  if (pageLength_ == 0) return false;
  if (vultSettings.pause == 0) return checkWhileRunningOn();
  ++lineCount_;
  if (lineCount_ < pageLength_) return false;
  return prompt();
}

bool Pager::prompt() {
  writeCp437(out_, vult_text::kPagerPrompt, strlen(vult_text::kPagerPrompt));
  fflush(out_);
  lineCount_ = 0;
  bool stop = false;
  for (bool answered = false; !answered;) {
    const int key = readPagerKey();
    answered = true;
    if (key == kKeyEnter) {
      // a full page follows
    } else if (key == kKeyEscape) {
      stop = true;
    } else if (key == kNoKeyboard) {
      // Without a keyboard nobody can answer: stop rather than wait forever.
      noteUnansweredQuestion(vult_text::kPagerQuestion, "Esc");
      stop = true;
    } else if (key == ' ') {
      lineCount_ = static_cast<uint16_t>(pageLength_ - 1);
    } else if (key == 'c' || key == 'C') {
      vultSettings.pause = 0;
    } else {
      answered = false;  // every other key is ignored, silently
    }
  }
  fputs(vult_text::kPagerErase, out_);
  return stop;
}

bool Pager::checkWhileRunningOn() {
  if (!keyWaiting()) return false;
  const int key = readPagerKey();
  if (key == 'c' || key == 'C' || key == ' ') {
    vultSettings.pause = 1;
    lineCount_ = pageLength_;
  }
  return key == kKeyEscape;
}
