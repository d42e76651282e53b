// libFuzzer target over GLIMMERA's byte stream (built and run by scripts/fuzz):
// the bytes of a shown file go through the pager, the code page 437 layer and
// the screen model as they do on a terminal, with every prompt saving and
// redrawing the bottom row. The first byte chooses the terminal: UTF-8 or
// one byte a cell, line feeds with or without a carriage return, its size.
// The UTF-8 check is run both ways, a piece at once and a byte at a time; a
// disagreement is a crash. The input's end is read as a record would be,
// whole and from its last bytes only, which must agree. The bytes are also
// laid out as art on a screen of its own width and drawn onto the terminal.
// The scan for changes of the window's names must stay within the bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "code_page_437.h"
#include "glimmera_pager.h"
#include "glimmera_sauce.h"
#include "glimmera_screen.h"
#include "screen_model.h"

namespace {

class MemoryInput : public PagerInput {
 public:
  MemoryInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Pieces of varying size, so that sequences are cut between reads.
  long read(char* buffer, size_t size) override {
    size_t count = std::min({size, size_ - offset_, size_t(1) + offset_ % 61});
    memcpy(buffer, data_ + offset_, count);
    offset_ += count;
    return static_cast<long>(count);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

// The UTF-8 check of a whole piece must judge as a byte at a time does.
bool checkUtf8Both(const uint8_t* data, size_t size) {
  Utf8Scanner whole;
  bool wholeValid = whole.take(reinterpret_cast<const char*>(data), size) && whole.complete();
  Utf8Scanner single;
  bool singleValid = true;
  for (size_t i = 0; i < size; ++i) singleValid = single.take(data[i]) && singleValid;
  singleValid = singleValid && single.complete();
  if (wholeValid != singleValid) abort();
  return wholeValid;
}

// Each change of the window's names that the scan finds begins at an ESC
// within the bytes, and a cut holds back no more than a sequence's start.
void checkTitleScan(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  size_t from = 0;
  while (from < size) {
    size_t at = 0;
    uint8_t changes = 0;
    TitleScan scan = findTitleChange(bytes + from, size - from, at, changes);
    if (scan == TitleScan::kNone) return;
    if (at >= size - from || bytes[from + at] != 27) abort();
    if (scan == TitleScan::kCut) {
      if (size - from - at > kMaxTitleDigits + 2) abort();
      return;
    }
    if (changes == 0 || (changes & ~(kIconName | kWindowTitle)) != 0) abort();
    from += at + 2;
  }
}

// The end of the input read whole and from its last bytes only must agree,
// and the content must lie within the input.
void checkTrailer(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  SauceTrailer whole = readSauceTrailer(bytes, size, size);
  if (whole.contentLength > size) abort();
  size_t tail = std::min(size, SauceRecord::kMaxTrailer);
  SauceTrailer fromTail = readSauceTrailer(bytes + size - tail, tail, size);
  if (fromTail.contentLength != whole.contentLength || fromTail.hasRecord != whole.hasRecord) abort();
  if (whole.hasRecord) {
    if (whole.record.width() < 1) abort();
    whole.record.caption();
  }
}

class ModelTerminal : public PagerOutput, public PagerPrompt {
 public:
  ModelTerminal(int rows, int columns, bool utf8) : model_(rows, columns, utf8), utf8_(utf8) {}
  // Valid UTF-8 input is shown as it is on a UTF-8 terminal.
  void passUnchanged() { unchanged_ = true; }
  ScreenModel& model() { return model_; }

  void write(const char* bytes, size_t length) override {
    size_t end;
    while (clearScreens_.find(bytes, length, end)) {
      show(bytes, end);
      model_.feed("\x1b[H");
      bytes += end;
      length -= end;
    }
    show(bytes, length);
  }

  // Rows counted as laid out on the terminal's width.
  RowLayoutSpec layout() const override {
    RowLayoutSpec spec;
    spec.width = model_.columns();
    spec.glyphs = !utf8_ ? RowLayoutSpec::Glyphs::kBytes
                  : unchanged_ ? RowLayoutSpec::Glyphs::kUtf8
                               : RowLayoutSpec::Glyphs::kCp437;
    spec.column = model_.cursor().column;
    return spec;
  }

  bool interactive() const override { return true; }
  bool ask() override {
    ScreenPosition cursor = model_.cursor();
    ScreenPen pen = model_.pen();
    SavedCells saved = model_.save(model_.rows() - 1, 0, GlimmeraScreen::kSavedCells);
    model_.feed(ScreenModel::moveCursor({model_.rows() - 1, 0}) + GlimmeraScreen::kPromptText);
    model_.feed(model_.redraw(saved, cursor, pen));
    return true;
  }

 private:
  void show(const char* bytes, size_t length) {
    if (!utf8_ || unchanged_) {
      model_.feed(bytes, length);
      return;
    }
    std::string text(length * kMaxUtf8PerCp437Byte + 1, '\0');
    text.resize(cp437ToUtf8(bytes, length, text.data()));
    model_.feed(text);
  }

  ScreenModel model_;
  bool utf8_;
  bool unchanged_ = false;
  ClearScreenFinder clearScreens_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  checkTrailer(data, size);
  checkTitleScan(data, size);
  if (size == 0) return 0;
  uint8_t choice = data[0];
  bool utf8 = (choice & 1) != 0;
  int rows = 2 + (choice >> 2 & 7) * 4;
  int columns = 1 + (choice >> 5) * 20;
  ModelTerminal terminal(rows, columns, utf8);
  terminal.model().setLineFeedAddsReturn((choice & 2) != 0);
  if (checkUtf8Both(data + 1, size - 1) && utf8) terminal.passUnchanged();
  GlimmeraPager pager(terminal, terminal, rows);
  MemoryInput input(data + 1, size - 1);
  pager.show(input);
  for (int row = 0; row < rows; ++row) terminal.model().rowText(row);

  // The same bytes as art on a screen of its own width, drawn onto a
  // terminal of another, in pieces.
  int artWidth = 40 + (choice >> 4 & 3) * 40;
  ArtCanvas art(rows, artWidth, std::min(artWidth, columns), utf8, (choice & 2) != 0,
                (choice & 0x40) != 0);
  ScreenModel shown(rows, columns, utf8);
  art.start(terminal.model().cursor(), terminal.model().pen());
  std::string drawn;
  for (size_t at = 1; at < size; at += 97) {
    art.feed(reinterpret_cast<const char*>(data) + at, std::min<size_t>(97, size - at));
    drawn.clear();
    art.draw(drawn);
    shown.feed(drawn);
  }
  return 0;
}
