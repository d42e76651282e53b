// GLIMMERA: shows text files that carry ANSI screen-control sequences, one
// screenful at a time, with a prompt of its own on the bottom row.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exit_status.h"
#include "file_search.h"
#include "glimmera_command_line.h"
#include "glimmera_pager.h"
#include "glimmera_screen.h"
#include "glimmera_texts.h"
#include "platform/platform.h"
#include "platform/platform_console.h"
#include "platform/platform_copy.h"
#include "platform/platform_descriptors.h"
#include "prompts.h"

namespace {

// ---------------------------------------------------------------- texts

[[gnu::used]] const char* const kIdentification = glimmera_text::kIdentification;
const char kStandardInput[] = "-";
// An option text behind '/', for the help screen shown without options.
const char kSlashHelp[] = "/?";

// ---------------------------------------------------------------- showing

// Everything on standard output goes through the screen, so that its model
// follows the terminal; the screen state runs on from input to input.
class GlimmeraViewer {
 public:
  GlimmeraViewer() : pager_(screen_, screen_, screen_.rows()) {}

  // Start-up: standard output buffered. The screen is cleared later, before
  // the first input that is really shown.
  void startUp() { screen_.bufferStandardOutput(); }

  enum class Shown { kToTheEnd, kStopped, kUnreadable };

  // Shows an open stream. A stream that cannot be read at all is reported
  // like one that cannot be opened; the output file itself is refused, since
  // copying it into itself would never end.
  Shown showStream(FILE* stream, const char* name) {
    if (streamsShareRegularFile(stream, stdout)) {
      reportInputIsOutput(name);
      return Shown::kUnreadable;
    }
    StreamInput input(stream);
    // A pipe or terminal may keep the first read waiting: failure lines held
    // for the clear are not kept back that long.
    if (!heldFailures_.empty() && !streamIsRegularFile(stream)) clearScreenOnce();
    if (!input.prime()) {
      report(name);
      return Shown::kUnreadable;
    }
    clearScreenOnce();
    screen_.beginInput(screen_.translates() ? input.coding() : InputCoding::kAsIs, input.trailer());
    bool goOn = true;
    if (screen_.copiesOnly()) {
      copy(input);
    } else {
      goOn = pager_.show(input);
    }
    screen_.endInput();
    if (input.failed()) report(name);
    return goOn ? Shown::kToTheEnd : Shown::kStopped;
  }

  // The per-file operation: 1 when the file was shown to its end, 0 when it
  // could not be opened or read, or Esc stopped it. A file the user named
  // may be a FIFO (a process substitution) and is read; one that a wildcard
  // or the subdirectory search reached must be a regular file, so that a
  // FIFO or device found there is reported and never waited on or read.
  // Shows the entry `name` that a search found in `directory`, opened there
  // by its own name: a backslash in it is no separator. `path` names it to
  // the user.
  int16_t showFile(DirectoryHandle directory, const char* name, const char* path, bool named) {
    FILE* stream = openFoundShared(directory, name, named ? "rb,dwr" : "rbn,dwr");
    if (stream == nullptr) {
      report(path);
      return 0;
    }
    Shown shown = showStream(stream, path);
    fclose(stream);
    return shown == Shown::kToTheEnd ? 1 : 0;
  }

  // With nothing ever asked, an input goes out whole: unchanged bytes inside
  // the kernel where it can, others as their coding makes them.
  void copy(StreamInput& input) {
    if (screen_.passesUnchanged()) {
      input.copyTo(screen_, stdout);
      return;
    }
    block_.resize(GlimmeraPager::kBlockSize);
    long count;
    while ((count = input.read(block_.data(), block_.size())) > 0) {
      screen_.write(block_.data(), static_cast<size_t>(count));
    }
    screen_.settle();
  }

  // "%s \"%s\"": the text of the current error number and a name, on
  // standard error as every failure line. One that would appear on the
  // screen before the first input shown waits for the clear screen, so that
  // the clear does not wipe it: it then stands at the top, above the input.
  void report(const char* name) {
    noteFailure();
    say(std::string(errorText(currentError())) + " \"" + shownName(name, stderr) + "\"\n");
  }

  // Any line of GLIMMERA's own on standard error, a failure line's way.
  void say(const std::string& line) {
    if (!cleared_ && screen_.showsStandardError()) {
      heldFailures_ += line;
      return;
    }
    screen_.sayOnStandardError(line);
  }

  // The end of the run: failure lines still held are said, on a screen left
  // as it was when nothing was shown.
  void finish() {
    if (heldFailures_.empty()) return;
    screen_.sayOnStandardError(heldFailures_);
    heldFailures_.clear();
  }

 private:
  // On the terminal, the screen is cleared and the cursor sent to the top
  // left before the first input that can be shown, not for a report of one
  // that cannot: a name typed wrong leaves the screen as it was. A file or
  // pipe is a filter's output and gets the inputs' bytes alone.
  void clearScreenOnce() {
    if (cleared_ || screen_.copiesOnly()) return;
    cleared_ = true;
    screen_.writeText(ScreenModel::moveCursor({0, 0}) + kEraseDisplay);
    finish();
  }

  // Said on standard error, since standard output is the file in question.
  void reportInputIsOutput(const char* name) {
    noteFailure();
    say(std::string(glimmera_text::kInputIsOutput) + " \"" + shownName(name, stderr) + "\"\n");
  }

  GlimmeraScreen screen_;
  GlimmeraPager pager_;
  std::vector<char> block_;
  bool cleared_ = false;
  std::string heldFailures_;  // said before the first input shown
};

class GlimmeraSearch : public FileSearch {
 public:
  GlimmeraSearch(const FileSpec& spec, GlimmeraViewer& viewer)
      : FileSearch(spec, searchSubdirectories, 0),
        viewer_(viewer),
        wildcards_((spec.flags & FileSpec::hasWildcards) != 0) {
    mask = searchAttributes;
  }

  int16_t processEntry(const char*, const char* subdirectory, const char* fullPath, int,
                       const FindEntry& entry) override {
    return viewer_.showFile(entryDirectory(), entry.name, fullPath, !wildcards_ && *subdirectory == 0);
  }

 protected:
  // A directory the search cannot read is a failure line like any other,
  // and so is the line that says why the search gives up.
  void sayDirectoryFailure(const char* shown) override { viewer_.report(shown); }
  void sayGivingUp(const char* text) override { viewer_.say(text); }

 private:
  GlimmeraViewer& viewer_;
  bool wildcards_;
};

}  // namespace

int main(int argc, char** argv) {
  holdStandardDescriptors();
  resetGlimmeraSettings();
  GlimmeraViewer viewer;
  GlimmeraCommandLine commandLine(argc, argv);
  // The version lines go out alone, for scripts that read them.
  if (!commandLine.asksForVersion()) viewer.startUp();
  commandLine.scanOptions();
  if (commandLine.argCount == 0) {
    commandLine.showHelp(kSlashHelp + 1);
    return finishRun(1);
  }

  for (int16_t i = 0; i < commandLine.argCount; ++i) {
    const char* operand = commandLine.args[i];
    if (strcmp(operand, kStandardInput) == 0) {
      GlimmeraViewer::Shown shown = viewer.showStream(stdin, operand);
      clearerr(stdin);
      if (shown == GlimmeraViewer::Shown::kStopped) break;
      continue;
    }
    FileSpec spec(operand, ':', "\\/");
    GlimmeraSearch search(spec, viewer);
    int result = search.search("");
    if (result < 0) {
      noteFailure();
      break;
    }
    if (result == 0) viewer.report(operand);
  }
  viewer.finish();
  return finishRun();
}
