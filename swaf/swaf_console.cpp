#include "swaf_console.h"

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

FILE* openToRead(const char* name) {
  uint16_t attributes = 0;
  if (getAttributes(name, attributes) == 0 && (attributes & kAttrDirectory) != 0) {
    setCurrentError(kErrorAccessDenied);
    return nullptr;
  }
  return openShared(name, "rb,dwr");
}

bool waitForDisk(uint32_t disk, const char* drive) {
  printf(swaf_text::kInsertDisk, static_cast<unsigned long>(disk), drive);
  fflush(stdout);
  bool firstPause = pausesSoFar++ == 0;
  if (readKeyPress() == kNoKeyboard && !firstPause) {
    fputc('\n', stdout);
    fflush(stdout);
    fprintf(stderr, swaf_text::kNoKeyboardForDisk, static_cast<unsigned long>(disk), drive);
    return false;
  }
  fputs(swaf_text::kBlankPrompt, stdout);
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

bool isExistsFailure(const char* name) {
  const uint16_t code = currentError();
  if (code == 80 || code == 110) return true;
  if (code != kErrorAccessDenied) return false;
  uint16_t attributes = 0;
  bool exists = getAttributes(name, attributes) == 0;
  setCurrentError(code);
  return exists;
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
  printf(format, shownName(name, stdout).c_str(), static_cast<unsigned long>(disk));
  fflush(stdout);
}

void showPercent(uint32_t done, uint32_t totalSize) {
  printf(swaf_text::kPercent, percentDone(done, totalSize));
  fflush(stdout);
}

void endProgress() {
  fputs(swaf_text::kEndOfProgress, stdout);
  fflush(stdout);
}
