#include "swaf_console.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "command_line.h"
#include "platform/platform.h"
#include "prompts.h"
#include "swaf_texts.h"
#include "platform/terminal.h"

int16_t overwriteAll = 0;
char* transferBuffer = nullptr;

namespace {

int pausesSoFar = 0;

// The progress line of the diskette being copied, as it stands with its
// latest percentage over its start; open until the line is left.
std::string progressLine;
bool progressOpen = false;

bool toTerminal() {
  static const bool terminal = streamIsTerminal(stdout);
  return terminal;
}

// Leaves the progress line: on a terminal it is erased, or kept when
// `keep` (a message follows); to a file or a pipe it is written once, whole,
// ending with a newline.
void leaveProgress(bool keep) {
  if (!progressOpen) return;
  progressOpen = false;
  if (!toTerminal()) {
    fputs(progressLine.c_str(), stdout);
    fputc('\n', stdout);
  } else {
    if (keep) {
      fputc('\n', stdout);
    } else {
      eraseTerminalLine(stdout);
    }
  }
  fflush(stdout);
}

// Reads one key press. The second code of a cursor or function key is read
// with it and the key given as 0x100 plus that code, so that it is never
// taken for a letter by the next question (F7 would read as 'A', PgDn as 'Q').
int readKeyPress() {
  int key = readKey();
  if (key == kKeyExtended || key == kKeyFunction) {
    int second = readKey();
    return second == kNoKeyboard ? kNoKeyboard : 0x100 | second;
  }
  return key;
}

}  // namespace

bool obtainTransferBuffer() {
  if (transferBuffer == nullptr) transferBuffer = new (std::nothrow) char[kTransferBufferSize];
  return transferBuffer != nullptr;
}

uint64_t largestCopyPiece() { return toTerminal() ? kTransferSize : UINT64_MAX; }

FILE* openToRead(const char* name) { return openShared(name, "rbn,dwr"); }

bool waitForDisk(uint32_t disk, const char* drive) {
  leaveProgress(false);
  takeKeyboard();  // a key typed as soon as the prompt shows answers it
  printf(swaf_text::kInsertDisk, static_cast<unsigned long>(disk), drive);
  fflush(stdout);
  bool firstPause = pausesSoFar++ == 0;
  if (readKeyPress() == kNoKeyboard && !firstPause) {
    fputc('\n', stdout);
    fflush(stdout);
    fprintf(stderr, swaf_text::kNoKeyboardForDisk, static_cast<unsigned long>(disk), drive);
    return false;
  }
  // The prompt goes: a terminal erases it, a file keeps it as a line.
  if (toTerminal()) {
    eraseTerminalLine(stdout);
  } else {
    fputc('\n', stdout);
  }
  fflush(stdout);
  return true;
}

OverwriteAnswer askOverwrite() {
  for (;;) {
    int key = readKeyPress();
    if (key == kNoKeyboard) noteUnansweredQuestion(swaf_text::kOverwriteQuestion, "Quit");
    OverwriteAnswer answer;
    const char* word;
    switch (key == kNoKeyboard ? 'q' : key < 0x100 ? foldCase(static_cast<char>(key)) : 0) {
      case 'y': answer = OverwriteAnswer::kYes; word = swaf_text::kAnswerYes; break;
      case 'n': answer = OverwriteAnswer::kNo; word = swaf_text::kAnswerNo; break;
      case 'a': answer = OverwriteAnswer::kAll; word = swaf_text::kAnswerAll; break;
      case 'q': answer = OverwriteAnswer::kQuit; word = swaf_text::kAnswerQuit; break;
      default:
        fputc('\a', stdout);
        fflush(stdout);
        continue;
    }
    fputs(word, stdout);
    fflush(stdout);
    return answer;
  }
}

unsigned percentDone(uint32_t done, uint32_t totalSize) {
  if (totalSize == 0) return 0;
  // More than the whole (only a damaged set can claim it) would divide by
  // zero in the upper ranges.
  if (done > totalSize) done = totalSize;
  if (done <= 4294967u) return ((done * 1000 + 5) / totalSize) / 10;
  if (done <= 42949672u) return (done * 100) / totalSize;
  if (done <= 429496729u) return (done * 10) / (totalSize / 10);
  return done / (totalSize / 100);
}

void showProgressStart(const char* format, const char* name, uint32_t disk) {
  leaveProgress(false);
  // The format takes the name (of any length) and the disk number.
  const std::string shown = shownName(name, stdout);
  int length = snprintf(nullptr, 0, format, shown.c_str(), static_cast<unsigned long>(disk));
  progressLine.assign(static_cast<size_t>(length) + 1, '\0');
  snprintf(progressLine.data(), progressLine.size(), format, shown.c_str(),
           static_cast<unsigned long>(disk));
  progressLine.pop_back();
  progressOpen = true;
  if (toTerminal()) {
    fputs(progressLine.c_str(), stdout);
    fputc('\r', stdout);
    fflush(stdout);
  }
}

void showPercent(uint32_t done, uint32_t totalSize) {
  if (!progressOpen) return;
  char percent[8];
  int length = snprintf(percent, sizeof percent, swaf_text::kPercent, percentDone(done, totalSize));
  progressLine.replace(0, std::min<size_t>(length, progressLine.size()), percent, length);
  if (toTerminal()) {
    fputs(percent, stdout);
    fputc('\r', stdout);
    fflush(stdout);
  }
}

void breakProgress() { leaveProgress(true); }

void endProgress() { leaveProgress(false); }

void PercentShown::copied(uint64_t bytes) {
  showPercent(base_ + static_cast<uint32_t>(bytes), totalSize_);
}
