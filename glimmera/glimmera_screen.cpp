#include "glimmera_screen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "code_page_437.h"
#include "glimmera_utf8.h"
#include "platform/platform.h"
#include "platform/platform_copy.h"
#include "platform/platform_console.h"
#include "platform/terminal.h"
#include "prompts.h"
#include "terminal_modes.h"

// ---------------------------------------------------------------- UTF-8

namespace {

// UTF-8 as a finite automaton whose states stand 6 bits apart in a 64-bit
// row per byte: the next state is (row[byte] >> state) & 63. The row is
// fetched by the byte alone, so only a shift and a mask stand between one
// byte's state and the next one's, which keeps mixed text at several bytes
// a nanosecond. The ranges of the second byte rule out overlong forms,
// surrogates and code points above U+10FFFF.
enum Utf8State : uint32_t {
  kBetween = 0,        // between characters
  kOneMore = 6,        // continuation bytes still to come: 1, 2, 3
  kTwoMore = 12,
  kThreeMore = 18,
  kAfterE0 = 24,       // A0-BF, then one more
  kAfterED = 30,       // 80-9F, then one more
  kAfterF0 = 36,       // 90-BF, then two more
  kAfterF4 = 42,       // 80-8F, then two more
  kInvalid = 48,       // for good
};

constexpr uint32_t nextState(uint32_t state, unsigned byte) {
  bool continuation = byte >= 0x80 && byte <= 0xBF;
  switch (state) {
    case kBetween:
      if (byte < 0x80) return kBetween;
      if (byte >= 0xC2 && byte <= 0xDF) return kOneMore;
      if (byte == 0xE0) return kAfterE0;
      if (byte == 0xED) return kAfterED;
      if (byte >= 0xE1 && byte <= 0xEF) return kTwoMore;
      if (byte == 0xF0) return kAfterF0;
      if (byte >= 0xF1 && byte <= 0xF3) return kThreeMore;
      if (byte == 0xF4) return kAfterF4;
      return kInvalid;
    case kOneMore: return continuation ? kBetween : kInvalid;
    case kTwoMore: return continuation ? kOneMore : kInvalid;
    case kThreeMore: return continuation ? kTwoMore : kInvalid;
    case kAfterE0: return byte >= 0xA0 && byte <= 0xBF ? kOneMore : kInvalid;
    case kAfterED: return byte >= 0x80 && byte <= 0x9F ? kOneMore : kInvalid;
    case kAfterF0: return byte >= 0x90 && byte <= 0xBF ? kTwoMore : kInvalid;
    case kAfterF4: return byte >= 0x80 && byte <= 0x8F ? kTwoMore : kInvalid;
    default: return kInvalid;
  }
}

constexpr std::array<uint64_t, 256> kUtf8Rows = [] {
  std::array<uint64_t, 256> rows{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (uint32_t state = kBetween; state <= kInvalid; state += 6) {
      rows[byte] |= uint64_t(nextState(state, byte)) << state;
    }
  }
  return rows;
}();

uint32_t step(uint32_t state, unsigned char byte) {
  return static_cast<uint32_t>(kUtf8Rows[byte] >> state) & 63;
}

// True when none of 16 bytes has its high bit set.
bool allAscii16(const char* bytes) {
  uint64_t first;
  uint64_t second;
  memcpy(&first, bytes, 8);
  memcpy(&second, bytes + 8, 8);
  return ((first | second) & 0x8080808080808080ULL) == 0;
}

}  // namespace

bool Utf8Scanner::take(unsigned char byte) {
  state_ = step(state_, byte);
  return state_ != kInvalid;
}

namespace {

// Takes bytes through the automaton one after the other from `state`.
uint32_t stepThrough(uint32_t state, const char* bytes, size_t length) {
  size_t i = 0;
  while (i < length) {
    if (state == kBetween) {
      while (i + 16 <= length && allAscii16(bytes + i)) i += 16;
    }
    // A run through the automaton, looked at only at its end: the invalid
    // state is never left.
    size_t runEnd = std::min(length, i + 32);
    for (; i < runEnd; ++i) state = step(state, static_cast<unsigned char>(bytes[i]));
    if (state == kInvalid) break;
  }
  return state;
}

// The bytes of the character that `lead` begins; 1 for one that begins none.
size_t characterLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Where a character cut by the end of `length` bytes begins, or `length`
// when the last character is whole (or the bytes cannot be UTF-8 there).
size_t cutCharacter(const char* bytes, size_t length) {
  for (size_t back = 1; back <= 4 && back <= length; ++back) {
    auto byte = static_cast<unsigned char>(bytes[length - back]);
    if ((byte & 0xC0) != 0x80) return characterLength(byte) > back ? length - back : length;
  }
  return length;
}

// Below this, the automaton alone is faster than a call into the vector
// check.
constexpr size_t kVectorThreshold = 256;

}  // namespace

// A large piece goes to the vector check; the automaton finishes a character
// the previous piece began, and keeps one this piece leaves unfinished.
bool Utf8Scanner::take(const char* bytes, size_t length) {
  size_t at = 0;
  while (at < length && state_ != kBetween && state_ != kInvalid) {
    state_ = step(state_, static_cast<unsigned char>(bytes[at++]));
  }
  if (state_ == kInvalid) return false;
  if (length - at >= kVectorThreshold) {
    size_t whole = at + cutCharacter(bytes + at, length - at);
    if (!validUtf8(bytes + at, whole - at)) {
      state_ = kInvalid;
      return false;
    }
    at = whole;
  }
  state_ = stepThrough(state_, bytes + at, length - at);
  return state_ != kInvalid;
}

// ---------------------------------------------------------------- clear screen

namespace {
constexpr size_t kEraseDisplayLength = sizeof kEraseDisplay - 1;
constexpr char kCursorHome[] = "\x1b[H";
}  // namespace

bool ClearScreenFinder::find(const char* bytes, size_t length, size_t& end) {
  size_t i = 0;
  while (i < length) {
    if (matched_ == 0) {
      const void* escape = memchr(bytes + i, kEraseDisplay[0], length - i);
      if (escape == nullptr) return false;
      i = static_cast<size_t>(static_cast<const char*>(escape) - bytes);
    }
    char c = bytes[i++];
    if (c == kEraseDisplay[matched_]) {
      if (++matched_ == kEraseDisplayLength) {
        matched_ = 0;
        end = i;
        return true;
      }
    } else {
      // An ESC inside starts a new sequence, as it does on the terminal.
      matched_ = c == kEraseDisplay[0] ? 1 : 0;
    }
  }
  return false;
}

// ---------------------------------------------------------------- window names

TitleScan findTitleChange(const char* bytes, size_t length, size_t& at, uint8_t& changes) {
  constexpr char kEscape = 27;
  constexpr char kBell = 7;
  size_t i = 0;
  while (i < length) {
    const void* escape = memchr(bytes + i, kEscape, length - i);
    if (escape == nullptr) return TitleScan::kNone;
    at = static_cast<size_t>(static_cast<const char*>(escape) - bytes);
    i = at + 1;
    if (i == length) return TitleScan::kCut;
    if (bytes[i] != ']') continue;
    // The number names what changes; a terminal reads no number as 0.
    uint32_t number = 0;
    size_t digits = 0;
    for (++i; i < length && bytes[i] >= '0' && bytes[i] <= '9' && number <= 2; ++i, ++digits) {
      number = number * 10 + static_cast<uint32_t>(bytes[i] - '0');
    }
    if (number > 2) continue;
    if (digits > kMaxTitleDigits || (i < length && (bytes[i] == ';' || bytes[i] == kBell || bytes[i] == kEscape))) {
      changes = number == 0 ? (kIconName | kWindowTitle) : number == 1 ? kIconName : kWindowTitle;
      return TitleScan::kChange;
    }
    if (i == length) return TitleScan::kCut;
  }
  return TitleScan::kNone;
}

// ---------------------------------------------------------------- input

bool StreamInput::prime() {
  if (streamIsRegularFile(stream_)) {
    findTrailer();
  } else if (!streamIsTerminal(stream_)) {
    holdBack_ = SauceRecord::kMaxTrailer;
  }
  return fill(GlimmeraPager::kBlockSize) >= 0;
}

// The end of a regular file is read first, leaving the stream where it stands.
void StreamInput::findTrailer() {
  std::string tail(SauceRecord::kMaxTrailer, '\0');
  uint64_t size = 0;
  if (!readStreamEnd(stream_, tail.data(), tail.size(), size)) return;
  tail.resize(static_cast<size_t>(std::min<uint64_t>(size, tail.size())));
  trailer_ = readSauceTrailer(tail.data(), tail.size(), size);
  unread_ = trailer_.contentLength;
}

long StreamInput::fill(size_t size) {
  if (heldOffset_ == held_.size()) {
    held_.clear();
    heldOffset_ = 0;
  } else if (heldOffset_ >= held_.size() / 2) {
    held_.erase(0, heldOffset_);
    heldOffset_ = 0;
  }
  size = static_cast<size_t>(std::min<uint64_t>(size, unread_));
  long count = 0;
  if (size > 0) {
    size_t before = held_.size();
    held_.resize(before + size);
    count = readAvailable(stream_, held_.data() + before, size);
    held_.resize(before + static_cast<size_t>(std::max(count, 0L)));
  }
  if (count > 0) {
    if (unread_ != UINT64_MAX) unread_ -= static_cast<uint64_t>(count);
    return count;
  }
  ended_ = true;
  if (count < 0) {
    failed_ = true;
  } else if (holdBack_ > 0) {
    // What was held back is the input's end: its content is given out.
    size_t tail = held_.size() - heldOffset_;
    trailer_ = readSauceTrailer(held_.data() + heldOffset_, tail, tail);
    held_.resize(heldOffset_ + static_cast<size_t>(trailer_.contentLength));
  }
  return count;
}

size_t StreamInput::releasable() const {
  size_t available = held_.size() - heldOffset_;
  if (ended_) return available;
  return available > holdBack_ ? available - holdBack_ : 0;
}

long StreamInput::read(char* buffer, size_t size) {
  for (;;) {
    size_t count = std::min(size, releasable());
    if (count > 0) {
      memcpy(buffer, held_.data() + heldOffset_, count);
      heldOffset_ += count;
      return static_cast<long>(count);
    }
    if (ended_) return failed_ ? -1 : 0;
    if (holdBack_ == 0 && heldOffset_ == held_.size()) {
      // Nothing held: straight into the caller's block.
      size = static_cast<size_t>(std::min<uint64_t>(size, unread_));
      long got = size > 0 ? readAvailable(stream_, buffer, size) : 0;
      if (got > 0) {
        if (unread_ != UINT64_MAX) unread_ -= static_cast<uint64_t>(got);
        return got;
      }
      ended_ = true;
      failed_ = got < 0;
      return got;
    }
    fill(std::max(size, GlimmeraPager::kBlockSize));
  }
}

void StreamInput::copyTo(PagerOutput& output, FILE* outputStream) {
  size_t count = releasable();
  if (count > 0) {
    output.write(held_.data() + heldOffset_, count);
    heldOffset_ += count;
  }
  if (!ended_ && holdBack_ == 0 && fflush(outputStream) == 0) {
    uint64_t moved = copyRest(stream_, outputStream, unread_);
    if (unread_ != UINT64_MAX) unread_ -= moved;
  }
  // The rest, where that could not go on: and the end, or why there is none.
  // The block is not cleared first: after a copy in the kernel, only the
  // read that finds the end touches it.
  auto block = std::make_unique_for_overwrite<char[]>(GlimmeraPager::kBlockSize);
  long got;
  while ((got = read(block.get(), GlimmeraPager::kBlockSize)) > 0) {
    output.write(block.get(), static_cast<size_t>(got));
  }
}

namespace {

// Checks bytes [from, to) of the regular file under `stream`, going on from
// `scanner`'s state. True when nothing is wrong so far.
bool checkPart(FILE* stream, uint64_t from, uint64_t to, Utf8Scanner& scanner) {
  std::vector<char> block(GlimmeraPager::kBlockSize);
  for (uint64_t at = from; at < to;) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(block.size(), to - at));
    long count = readStreamAt(stream, at, block.data(), want);
    if (count <= 0) return false;
    if (!scanner.take(block.data(), static_cast<size_t>(count))) return false;
    at += static_cast<uint64_t>(count);
  }
  return true;
}

// A large file is checked in parts side by side, as many as the processor
// runs at once (up to four), each on a thread of its own reading its part:
// the check before the first byte goes out then takes a fraction of the
// time of the copy behind it. Parts meet where a character begins (any byte
// that continues none); where four bytes in a row continue one, the bytes
// cannot be UTF-8.
constexpr uint64_t kCheckInParts = 1 << 20;
constexpr unsigned kMostParts = 4;

bool checkInParts(FILE* stream, uint64_t from, uint64_t length, Utf8Scanner& scanner) {
  unsigned parts = std::clamp(std::thread::hardware_concurrency(), 1u, kMostParts);
  std::vector<uint64_t> starts(parts + 1);
  starts[0] = from;
  starts[parts] = from + length;
  for (unsigned part = 1; part < parts; ++part) {
    uint64_t nominal = from + length / parts * part;
    char bytes[4];
    long count = readStreamAt(stream, nominal, bytes, sizeof bytes);
    long begin = 0;
    while (begin < count && (static_cast<uint8_t>(bytes[begin]) & 0xC0) == 0x80) ++begin;
    if (begin == count) return false;
    starts[part] = nominal + static_cast<uint64_t>(begin);
  }
  std::vector<Utf8Scanner> scanners(parts);
  scanners[0] = scanner;
  std::vector<uint8_t> valid(parts, 0);
  auto check = [&](unsigned part) {
    valid[part] = checkPart(stream, starts[part], starts[part + 1], scanners[part]) &&
                  scanners[part].complete();
  };
  std::vector<std::thread> threads;
  for (unsigned part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(check, part);
    } catch (const std::system_error&) {
      check(part);  // no thread to be had: checked here
    }
  }
  check(0);
  for (std::thread& thread : threads) thread.join();
  scanner = scanners[parts - 1];
  for (uint8_t ok : valid) {
    if (!ok) return false;
  }
  return true;
}

}  // namespace

InputCoding StreamInput::coding() {
  Utf8Scanner scanner;
  if (!scanner.take(held_.data() + heldOffset_, held_.size() - heldOffset_)) {
    return InputCoding::kCp437;
  }
  off_t start = streamIsRegularFile(stream_) ? ftello(stream_) : -1;
  if (start < 0) return InputCoding::kUntilBad;
  if (unread_ != UINT64_MAX && unread_ >= kCheckInParts) {
    bool valid = checkInParts(stream_, static_cast<uint64_t>(start), unread_, scanner) &&
                 scanner.complete();
    return valid ? InputCoding::kAsIs : InputCoding::kCp437;
  }
  std::vector<char> buffer(GlimmeraPager::kBlockSize);
  bool valid = true;
  uint64_t left = unread_;
  long count;
  while (valid && left > 0 &&
         (count = readAvailable(stream_, buffer.data(),
                                static_cast<size_t>(std::min<uint64_t>(buffer.size(), left)))) > 0) {
    valid = scanner.take(buffer.data(), static_cast<size_t>(count));
    if (left != UINT64_MAX) left -= static_cast<uint64_t>(count);
  }
  valid = valid && scanner.complete();
  if (fseeko(stream_, start, SEEK_SET) != 0) return InputCoding::kUntilBad;
  return valid ? InputCoding::kAsIs : InputCoding::kCp437;
}

// ---------------------------------------------------------------- art

ArtCanvas::ArtCanvas(int rows, int width, int visibleColumns, bool utf8, bool lineFeedReturns,
                     bool iceColours)
    : model_(rows, width, utf8),
      visible_(std::max(visibleColumns, 1)),
      iceColours_(iceColours),
      changed_(static_cast<size_t>(model_.rows())) {
  model_.setLineFeedAddsReturn(lineFeedReturns);
}

ArtCanvas::~ArtCanvas() { model_.watch(nullptr); }

void ArtCanvas::start(ScreenPosition cursor, const ScreenPen& pen) {
  cursor.column = std::min(cursor.column, model_.columns() - 1);
  model_.feed(ScreenModel::moveCursor(cursor) + ScreenModel::selectPen(pen));
  model_.watch(this);
}

void ArtCanvas::feed(const char* bytes, size_t length) { model_.feed(bytes, length); }

void ArtCanvas::changed(int row, int first, int end) {
  if (row < 0 || row >= static_cast<int>(changed_.size())) return;
  Span& span = changed_[static_cast<size_t>(row)];
  if (span.first >= span.end) {
    span = {first, end};
  } else {
    span = {std::min(span.first, first), std::max(span.end, end)};
  }
}

// The terminal scrolls with the art's screen. Each row that leaves is drawn
// on the terminal's top row first, where it has changed since it was last
// drawn, so that the scrollback holds it as the art's screen had it.
void ArtCanvas::scrolledOff(const std::vector<std::vector<ScreenCell>>& rows) {
  int bottom = model_.rows() - 1;
  for (size_t i = 0; i < rows.size(); ++i) {
    Span span = i < changed_.size() ? changed_[i] : Span{};
    int end = std::min({span.end, visible_, static_cast<int>(rows[i].size())});
    if (span.first < end) {
      SavedCells saved;
      saved.from = {0, span.first};
      saved.cells.assign(rows[i].begin() + span.first, rows[i].begin() + end);
      drawCells(scrolled_, saved);
    }
    // The colours go back to the terminal's own, so that the row coming in
    // is not painted past the art's width.
    scrolled_ += ScreenModel::selectPen(ScreenPen{});
    scrolled_ += ScreenModel::moveCursor({bottom, 0});
    scrolled_ += '\n';
  }
  size_t gone = std::min(rows.size(), changed_.size());
  changed_.erase(changed_.begin(), changed_.begin() + static_cast<long>(gone));
  changed_.resize(static_cast<size_t>(model_.rows()));
}

ScreenPen ArtCanvas::shown(ScreenPen pen) const {
  if (!iceColours_ || !pen.blink) return pen;
  pen.blink = false;
  if (pen.background.kind == ScreenColour::kDefault) {
    pen.background = ScreenColour::indexed(8);
  } else if (pen.background.kind == ScreenColour::kIndexed && pen.background.index < 8) {
    pen.background.index = uint8_t(pen.background.index + 8);
  }
  return pen;
}

void ArtCanvas::drawCells(std::string& out, SavedCells& saved) const {
  if (saved.cells.empty()) return;
  for (ScreenCell& cell : saved.cells) cell.pen = shown(cell.pen);
  out += model_.draw(saved);
}

void ArtCanvas::draw(std::string& out) {
  out += scrolled_;
  scrolled_.clear();
  for (size_t row = 0; row < changed_.size(); ++row) {
    Span span = changed_[row];
    changed_[row] = Span{};
    int end = std::min(span.end, visible_);
    if (span.first >= end) continue;
    SavedCells saved = model_.save(static_cast<int>(row), span.first, end - span.first);
    drawCells(out, saved);
  }
  ScreenPosition cursor = model_.cursor();
  cursor.column = std::min(cursor.column, visible_ - 1);
  out += ScreenModel::moveCursor(cursor);
  out += ScreenModel::selectPen(shown(model_.pen()));
}

// ---------------------------------------------------------------- screen

namespace {

// Direct output is yellow on light grey: PC colours 14 and 7, which are the
// terminal's bright yellow (11) and white (7).
ScreenPen promptPen() {
  ScreenPen pen;
  pen.foreground = ScreenColour::indexed(11);
  pen.background = ScreenColour::indexed(7);
  return pen;
}

constexpr char kSaveCursor[] = "\x1b" "7";
constexpr char kRestoreCursor[] = "\x1b" "8";
constexpr char kEraseLine[] = "\x1b[2K";
constexpr char kPushTitle[] = "\x1b[22;2t";
constexpr char kPopTitle[] = "\x1b[23;2t";
constexpr char kPushIconName[] = "\x1b[22;1t";
constexpr char kSetTitle[] = "\x1b]2;";
constexpr char kStringEnd[] = "\x1b\\";

// A record's caption as the terminal's title: code page 437 as the
// terminal's characters, and no control character that could end the title
// string or start a sequence of its own.
std::string titleText(const std::string& caption, bool utf8) {
  std::string text = caption;
  if (utf8) {
    text.resize(caption.size() * kMaxUtf8PerCp437Byte + 1);
    text.resize(cp437ToUtf8(caption.data(), caption.size(), text.data()));
  }
  for (char& c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80 && byte < 0xA0)) c = '?';
  }
  return text;
}

}  // namespace

// The screen is the terminal the files are shown on, standard output's,
// which need not be the keyboard's.
GlimmeraScreen::GlimmeraScreen() : GlimmeraScreen(terminalSizeOf(stdout)) {}

GlimmeraScreen::GlimmeraScreen(ScreenSize size)
    : rows_(std::max(size.rows, 1)),
      columns_(size.columns),
      toTerminal_(streamIsTerminal(stdout)),
      showsStandardError_(toTerminal_ && streamsShareTerminal(stdout, stderr)),
      translates_(cp437NeedsTranslation(stdout)),
      interactive_(pagesForKeys(stdout)),
      lineFeedReturns_(terminalMapsLineFeed(stdout)) {
  // A filter's output is no screen: the model, whose emulator takes longer
  // to set up than a small file takes to copy, is only made for the terminal.
  if (!toTerminal_) return;
  model_ = std::make_unique<ScreenModel>(rows_, columns_, consoleUsesUtf8());
  model_->setLineFeedAddsReturn(lineFeedReturns_);
  restoreTerminalModesAt(fileno(stdout));
}

void GlimmeraScreen::bufferStandardOutput() {
  if (toTerminal_) {
    setvbuf(stdout, nullptr, _IOFBF, static_cast<size_t>(model_->rows()) * model_->columns() * 2);
    return;
  }
  // Whole blocks land on block boundaries of the output file, and come from
  // an aligned buffer: copies the system makes several times faster than
  // those of odd sizes at odd places.
  alignas(4096) static char fileBuffer[kFileBufferSize];
  setvbuf(stdout, fileBuffer, _IOFBF, sizeof fileBuffer);
}

void GlimmeraScreen::beginInput(InputCoding coding, const SauceTrailer& trailer) {
  coding_ = translates_ ? coding : InputCoding::kAsIs;
  scanner_.reset();
  held_.clear();
  art_.reset();
  if (toTerminal_ && !model_->usable() && !saidNoModel_) {
    saidNoModel_ = true;
    sayOnStandardError(std::string(glimmera_text::kNoScreenModel) + "\n");
  }
  // Art is what is not UTF-8 text, and what a record says is character art.
  bool art = coding == InputCoding::kCp437 ||
             (trailer.hasRecord && trailer.record.dataType == SauceRecord::kCharacterData);
  if (toTerminal_ && art) startArt(trailer);
  std::string caption = trailer.hasRecord ? trailer.record.caption() : std::string();
  if (!toTerminal_ || caption.empty()) return;
  // The terminal keeps a stack of titles: the one it had goes back at the
  // end, or on any way out before (the push is followed first, so that a
  // signal between the two still pops it).
  followTerminalModes(kPushTitle, sizeof kPushTitle - 1);
  sendDirect(kPushTitle + std::string(kSetTitle) + titleText(caption, model_->utf8()) +
             kStringEnd);
  titled_ = true;
}

void GlimmeraScreen::startArt(const SauceTrailer& trailer) {
  int width = std::min(trailer.hasRecord ? trailer.record.width() : 80, ArtCanvas::kMaxWidth);
  if (width > columns_) {
    char note[160];
    snprintf(note, sizeof note, glimmera_text::kWideArtNote, width, columns_);
    send(note, strlen(note));
    send("\r\n", 2);
  }
  art_ = std::make_unique<ArtCanvas>(model_->rows(), width, std::min(width, columns_), model_->utf8(),
                                     lineFeedReturns_,
                                     trailer.hasRecord && trailer.record.iceColours());
  // Without the memory for a screen of the art's own, or without a model of
  // the terminal to start it from, the art goes to the terminal as it is.
  if (!art_->usable() || !model_->usable()) {
    art_.reset();
    return;
  }
  art_->start(model_->cursor(), model_->pen());
}

RowLayoutSpec GlimmeraScreen::layout() const {
  RowLayoutSpec spec;
  if (!toTerminal_) return spec;
  spec.width = art_ ? art_->width() : columns_;
  spec.glyphs = coding_ == InputCoding::kCp437 ? RowLayoutSpec::Glyphs::kCp437
                : model_->utf8()               ? RowLayoutSpec::Glyphs::kUtf8
                                              : RowLayoutSpec::Glyphs::kBytes;
  spec.lineFeedReturns = lineFeedReturns_;
  spec.column = art_ ? art_->column() : model_->cursor().column;
  return spec;
}

void GlimmeraScreen::show(const char* bytes, size_t length) {
  if (!art_) {
    send(bytes, length);
    return;
  }
  art_->feed(bytes, length);
  drawArt();
}

void GlimmeraScreen::drawArt() {
  artOutput_.clear();
  art_->draw(artOutput_);
  send(artOutput_.data(), artOutput_.size());
}

void GlimmeraScreen::endInput() {
  art_.reset();
  if (!titled_) return;
  titled_ = false;
  // A stop (Ctrl-Z) gave the title back already.
  if (!terminalTitlePushed()) return;
  sendDirect(kPopTitle);
  followTerminalModes(kPopTitle, sizeof kPopTitle - 1);
}

void GlimmeraScreen::writeText(const std::string& text) {
  clearScreens_.reset();
  send(text.data(), text.size());
}

void GlimmeraScreen::sayOnStandardError(const std::string& text) {
  fflush(stdout);
  if (showsStandardError_) {
    clearScreens_.reset();
    model_->feed(text);
  }
  fwrite(text.data(), 1, text.size(), stderr);
}

// The DOS console's erase display also puts the cursor at the top left; a
// terminal's leaves it where it was, so a picture drawn behind it would start
// wherever the previous one ended. On the terminal the cursor is sent home
// behind each one; a file or pipe gets the bytes as they are.
void GlimmeraScreen::write(const char* bytes, size_t length) {
  if (!toTerminal_) {
    writeCoded(bytes, length);
    return;
  }
  size_t end;
  while (clearScreens_.find(bytes, length, end)) {
    writeCoded(bytes, end);
    show(kCursorHome, sizeof kCursorHome - 1);
    bytes += end;
    length -= end;
  }
  writeCoded(bytes, length);
}

void GlimmeraScreen::writeCoded(const char* bytes, size_t length) {
  if (coding_ == InputCoding::kAsIs) {
    show(bytes, length);
    return;
  }
  if (coding_ == InputCoding::kCp437) {
    sendCp437(bytes, length);
    return;
  }
  // As it is while it is UTF-8; a character cut by the end of these bytes
  // waits for the rest.
  // The scanner has taken the held bytes already; it goes on behind them.
  std::string data = held_;
  data.append(bytes, length);
  size_t characterStart = 0;
  size_t i = held_.size();
  held_.clear();
  for (; i < data.size(); ++i) {
    if (scanner_.complete()) characterStart = i;
    if (!scanner_.take(static_cast<unsigned char>(data[i]))) {
      show(data.data(), characterStart);
      coding_ = InputCoding::kCp437;
      sendCp437(data.data() + characterStart, data.size() - characterStart);
      return;
    }
  }
  if (scanner_.complete()) characterStart = data.size();
  show(data.data(), characterStart);
  held_ = data.substr(characterStart);
}

void GlimmeraScreen::settle() {
  if (!held_.empty()) {
    // What follows (a line feed, ESC or the end) cannot finish the character.
    coding_ = InputCoding::kCp437;
    sendCp437(held_.data(), held_.size());
    held_.clear();
    scanner_.reset();
  }
  releaseTitleStart();
}

bool GlimmeraScreen::ask() {
  fflush(stdout);
  takeKeyboard();  // a key typed as soon as the prompt shows answers it
  ScreenPosition cursor = model_->cursor();
  ScreenPen pen = model_->pen();
  int bottom = model_->rows() - 1;
  SavedCells saved = model_->save(bottom, 0, kSavedCells);
  // On a screen narrower than the prompt, the prompt is cut at the last
  // column rather than scrolling the screen.
  std::string text(kPromptText);
  if (text.size() > static_cast<size_t>(columns_)) text.resize(static_cast<size_t>(columns_));
  // The colours go back to the terminal's own behind the text, so that a
  // Ctrl-C at the prompt does not leave the shell in the prompt's colours.
  sendDirect(ScreenModel::moveCursor({bottom, 0}) + ScreenModel::selectPen(promptPen()) + text +
             ScreenModel::selectPen(ScreenPen{}));
  if (!model_->usable()) return askWithoutModel(text);
  int key;
  while ((key = readKeyOrContinued()) == kContinuedAfterStop) redrawScreen();
  std::string restore = model_->redraw(saved, cursor, pen);
  if (wrapPending_ && !art_ && columns_ == model_->columns() && cursor.column == columns_ - 1) {
    // Moving the cursor back has cancelled the wrap that the next character
    // is due; writing the last cell again makes it due once more.
    restore += model_->draw(model_->save(cursor.row, cursor.column, 1)) + ScreenModel::selectPen(pen);
  }
  sendDirect(restore);
  return key != kKeyEscape;
}

// After a stop (Ctrl-Z, then fg) the shell has written on the screen and
// scrolled it: the whole screen is drawn again from the model, the prompt
// with it, and the cursor and colours put back.
void GlimmeraScreen::redrawScreen() {
  std::string out;
  int width = std::min(columns_, model_->columns());
  for (int row = 0; row < model_->rows(); ++row) out += model_->draw(model_->save(row, 0, width));
  out += ScreenModel::moveCursor(model_->cursor()) + ScreenModel::selectPen(model_->pen());
  sendRaw(out);
}

// Without a model nothing can be drawn again: the terminal keeps the cursor
// and colours itself (save and restore cursor), and the prompt's row is left
// blank.
bool GlimmeraScreen::askWithoutModel(const std::string& text) {
  int bottom = model_->rows() - 1;
  sendRaw(kSaveCursor);
  sendRaw(ScreenModel::moveCursor({bottom, 0}) + ScreenModel::selectPen(promptPen()) + text +
          ScreenModel::selectPen(ScreenPen{}));
  int key = readKey();
  std::string restore = ScreenModel::moveCursor({bottom, 0}) + kEraseLine + kRestoreCursor;
  sendRaw(restore);
  return key != kKeyEscape;
}

void GlimmeraScreen::send(const char* bytes, size_t length) {
  if (length == 0) return;
  if (toTerminal_) {
    passTitleChanges(bytes, length);
    return;
  }
  // The output file's bytes may stand at another place within a page than the
  // input's (behind a report, or after text that a conversion lengthened), so
  // the copy into the output buffer can be misaligned. The C
  // library copies large misaligned blocks with a string instruction that
  // some processors run several times slower than its vector loop, which it
  // uses for small pieces.
  constexpr size_t kPiece = 2048;
  for (size_t done = 0; done < length; done += kPiece) {
    fwrite(bytes + done, 1, std::min(kPiece, length - done), stdout);
  }
}

void GlimmeraScreen::sendToTerminal(const char* bytes, size_t length) {
  if (length == 0) return;
  model_->feed(bytes, length);
  // Modes that a shown file switches on are switched off at the end. The
  // prompt's own bytes put back what they change, so only these are followed.
  followTerminalModes(bytes, length);
  fwrite(bytes, 1, length, stdout);
}

// A shown file that names the window (OSC 0, 1 or 2) would leave its name on
// the user's window. The name the window has is pushed on the terminal's
// stack first, unless one is there already, and every way out (the end, a
// signal, Ctrl-Z) pops what is pushed: the window gets its own name back.
// A file that names nothing gets no push.
void GlimmeraScreen::passTitleChanges(const char* bytes, size_t length) {
  std::string joined;
  if (!titleStart_.empty()) {
    joined.swap(titleStart_);
    joined.append(bytes, length);
    bytes = joined.data();
    length = joined.size();
  }
  for (;;) {
    size_t at = 0;
    uint8_t changes = 0;
    TitleScan scan = findTitleChange(bytes, length, at, changes);
    if (scan == TitleScan::kNone) {
      sendToTerminal(bytes, length);
      return;
    }
    sendToTerminal(bytes, at);
    if (scan == TitleScan::kCut) {
      titleStart_.assign(bytes + at, length - at);
      return;
    }
    pushWindowNames(changes);
    // ESC and ']' go out; what follows them is the name, looked at as text.
    sendToTerminal(bytes + at, 2);
    bytes += at + 2;
    length -= at + 2;
  }
}

void GlimmeraScreen::pushWindowNames(uint8_t changes) {
  if ((changes & kWindowTitle) != 0 && !terminalTitlePushed()) {
    sendToTerminal(kPushTitle, sizeof kPushTitle - 1);
  }
  if ((changes & kIconName) != 0 && !terminalIconNamePushed()) {
    sendToTerminal(kPushIconName, sizeof kPushIconName - 1);
  }
}

// The bytes stop here for a while (a prompt, the end of the input): a
// sequence that may still name the window once its rest comes is taken as
// one that does.
void GlimmeraScreen::releaseTitleStart() {
  if (titleStart_.empty()) return;
  std::string start;
  start.swap(titleStart_);
  pushWindowNames(kIconName | kWindowTitle);
  sendToTerminal(start.data(), start.size());
}

void GlimmeraScreen::sendDirect(const std::string& bytes) {
  clearScreens_.reset();
  model_->feed(bytes);
  sendRaw(bytes);
}

// Straight to the terminal the files are shown on, ahead of what standard
// output still holds.
void GlimmeraScreen::sendRaw(const std::string& bytes) {
  terminalWriteRaw(stdout, bytes.data(), bytes.size());
}

void GlimmeraScreen::sendCp437(const char* bytes, size_t length) {
  scratch_.resize(length * kMaxUtf8PerCp437Byte + 1);
  show(scratch_.data(), cp437ToUtf8(bytes, length, scratch_.data()));
}
