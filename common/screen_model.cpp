#include "screen_model.h"

#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// libvterm cannot place a wide character on a screen of one column (it
// crashes); a screen that narrow is modelled with two.
constexpr int kMinColumns = 2;

// libvterm marks the right half of a wide character with this code.
constexpr uint32_t kWideContinuation = 0xFFFFFFFF;

// libvterm takes the code points U+0080-U+009F (C1 controls) as text of
// width -1: each one moves its cursor back and overwrites cells, and the
// model no longer matches the screen. On a byte-mode terminal those bytes
// are characters of one cell each, as the rest of the upper half; the model
// holds them as private-use stand-ins, which take one cell.
constexpr uint32_t kC1StandIn = 0xE000;  // + the byte
constexpr uint8_t kUtf8C1Lead = 0xC2;    // lead byte of U+0080-U+00BF

bool isC1(uint32_t code) { return code >= 0x80 && code <= 0x9F; }

ScreenColour colourFromTerminal(const VTermColor& colour, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
    return {};
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return ScreenColour::indexed(colour.indexed.idx);
  return {ScreenColour::kRgb, 0, colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

void appendColour(std::string& out, const ScreenColour& colour, int base, int brightBase) {
  switch (colour.kind) {
    case ScreenColour::kDefault:
      return;
    case ScreenColour::kIndexed:
      if (colour.index < 8) {
        out += ';' + std::to_string(base + colour.index);
      } else if (colour.index < 16) {
        out += ';' + std::to_string(brightBase + colour.index - 8);
      } else {
        out += ';' + std::to_string(base + 8) + ";5;" + std::to_string(colour.index);
      }
      return;
    case ScreenColour::kRgb:
      out += ';' + std::to_string(base + 8) + ";2;" + std::to_string(colour.red) + ';' +
             std::to_string(colour.green) + ';' + std::to_string(colour.blue);
      return;
  }
}

// Replies the emulated terminal would send (device attributes, cursor reports)
// have no one to go to.
void discardOutput(const char*, size_t, void*) {}

}  // namespace

// ---------------------------------------------------------------- the guard

// Stands between the bytes fed and libvterm, which holds at most 16
// arguments of a control sequence (more are written past the end of its
// array), does its arithmetic on numbers of any length, and keeps only a few
// prefix and intermediate bytes. Each control sequence is therefore taken
// whole here and handed on in a form it can hold, acting as a terminal
// does:
// - numbers are capped at 65535, as terminals cap them;
// - a rendition (SGR) of more than 16 arguments is handed on as several in a
//   row, never splitting a colour that takes several arguments, since its
//   arguments act one after the other; of any other sequence the first 16
//   are kept, as a terminal ignores arguments it has no use for; arguments
//   beyond 32 are ignored in both, as terminals ignore them;
// - a sequence with more prefix or intermediate bytes than any terminal
//   knows, or a parameter byte among or behind its intermediates, is
//   malformed and dropped whole, which is what a terminal does with it, and
//   so is an escape sequence whose intermediates stand before a byte that
//   would otherwise begin a control sequence or string;
// - operating system commands and device control, application, privacy and
//   start-of-string strings never change a cell and are consumed here, up to
//   their end (ST, and BEL for an operating system command);
// - control characters inside a sequence act at once; CAN and SUB cancel it;
//   ESC starts a new one;
// - a repeat of the preceding character (REP) before any character was
//   shown repeats nothing, as on a terminal (libvterm would loop for ever).
// Text between sequences goes on untouched, in the pieces it came in.
class SequenceGuard {
 public:
  explicit SequenceGuard(VTerm* terminal) : terminal_(terminal) { arguments_.reserve(kMaxKept); }

  void pass(const char* bytes, size_t length);

 private:
  static constexpr size_t kMaxArguments = 16;   // what libvterm holds
  static constexpr size_t kMaxKept = 32;        // arguments beyond are ignored
  static constexpr size_t kMaxPrefix = 2;       // "<=>?" before the arguments
  static constexpr size_t kMaxIntermediates = 2;
  static constexpr uint32_t kMaxNumber = 65535;
  static constexpr char kEscape = 0x1B;
  static constexpr char kCancel = 0x18;
  static constexpr char kSubstitute = 0x1A;
  static constexpr char kBell = 0x07;
  // Bytes behind ESC that begin a control sequence or a string.
  static constexpr char kIntroducers[] = "[]PX^_";

  enum class State { kText, kEscape, kControl, kString, kStringEscape };

  struct Argument {
    uint32_t number = 0;
    bool given = false;    // digits stood there (an empty argument is the default)
    char separator = 0;    // ';' or ':' behind it, 0 for the last
  };

  // Returns false when the byte ends the sequence without being part of it
  // and must be looked at again as text.
  bool takeEscape(char c);
  bool takeControl(char c);
  // What escape and control sequences take alike: ESC begins anew, CAN and
  // SUB cancel, other controls act at once, 0x20-0x2F are intermediates and
  // DEL is ignored. False when `c` is none of these.
  bool takeShared(char c);
  bool takeString(char c);
  void startEscape();
  void closeArgument(char separator);
  void sendControl();
  void sendRendition();
  void sendArguments(size_t from, size_t to, char final);
  void sendText(const char* bytes, size_t length);
  void send(const char* bytes, size_t length) { vterm_input_write(terminal_, bytes, length); }
  void send(const std::string& bytes) { send(bytes.data(), bytes.size()); }

  VTerm* terminal_;
  State state_ = State::kText;
  bool malformed_ = false;
  bool commandString_ = false;  // the string is an operating system command
  std::string prefix_;
  std::string intermediates_;
  std::vector<Argument> arguments_;
  Argument current_;
  bool argumentsStarted_ = false;
  char finalByte_ = 0;
  bool characterShown_ = false;  // text has been shown since the start
  std::string out_;
};

void SequenceGuard::pass(const char* bytes, size_t length) {
  size_t i = 0;
  while (i < length) {
    if (state_ == State::kText) {
      const void* found = memchr(bytes + i, kEscape, length - i);
      size_t escape = found ? size_t(static_cast<const char*>(found) - bytes) : length;
      if (escape > i) sendText(bytes + i, escape - i);
      if (escape == length) return;
      startEscape();
      i = escape + 1;
      continue;
    }
    char c = bytes[i];
    bool taken = true;
    switch (state_) {
      case State::kEscape: taken = takeEscape(c); break;
      case State::kControl: taken = takeControl(c); break;
      case State::kString:
      case State::kStringEscape: taken = takeString(c); break;
      case State::kText: break;
    }
    if (taken) ++i;
  }
}

void SequenceGuard::sendText(const char* bytes, size_t length) {
  for (size_t i = 0; i < length && !characterShown_; ++i) {
    characterShown_ = bytes[i] >= 0x20 && bytes[i] < 0x7F;
  }
  send(bytes, length);
}

void SequenceGuard::startEscape() {
  state_ = State::kEscape;
  malformed_ = false;
  intermediates_.clear();
}

bool SequenceGuard::takeShared(char c) {
  uint8_t byte = uint8_t(c);
  if (c == kEscape) {
    startEscape();
  } else if (c == kCancel || c == kSubstitute) {
    state_ = State::kText;
    send(&c, 1);
  } else if (byte < 0x20) {
    send(&c, 1);
  } else if (byte < 0x30) {
    if (intermediates_.size() < kMaxIntermediates) {
      intermediates_ += c;
    } else {
      malformed_ = true;
    }
  } else if (byte != 0x7F) {
    return false;
  }
  return true;
}

bool SequenceGuard::takeEscape(char c) {
  if (takeShared(c)) return true;
  if (uint8_t(c) > 0x7F) {
    // Not a sequence after all; the byte is text.
    state_ = State::kText;
    return false;
  }
  if (strchr(kIntroducers, c) != nullptr && !intermediates_.empty()) {
    // Behind intermediates these are the final byte of a sequence no
    // terminal knows (libvterm would begin a control sequence or string).
    state_ = State::kText;
  } else if (c == '[') {
    state_ = State::kControl;
    prefix_.clear();
    arguments_.clear();
    current_ = Argument{};
    argumentsStarted_ = false;
  } else if (strchr(kIntroducers, c) != nullptr) {
    state_ = State::kString;
    commandString_ = c == ']';
  } else {
    state_ = State::kText;
    if (!malformed_) send(std::string(1, kEscape) + intermediates_ + c);
  }
  return true;
}

void SequenceGuard::closeArgument(char separator) {
  current_.separator = separator;
  if (arguments_.size() < kMaxKept) arguments_.push_back(current_);
  current_ = Argument{};
}

bool SequenceGuard::takeControl(char c) {
  if (takeShared(c)) return true;
  uint8_t byte = uint8_t(c);
  if (byte > 0x7F) {
    state_ = State::kText;
    return false;
  }
  if (byte >= 0x40) {
    state_ = State::kText;
    if (argumentsStarted_) closeArgument(0);
    finalByte_ = c;
    if (!malformed_) sendControl();
  } else if (!intermediates_.empty()) {
    malformed_ = true;
  } else if (c >= '0' && c <= '9') {
    current_.number = std::min<uint32_t>(current_.number * 10 + uint32_t(c - '0'), kMaxNumber);
    current_.given = true;
    argumentsStarted_ = true;
  } else if (c == ';' || c == ':') {
    closeArgument(c);
    argumentsStarted_ = true;
  } else if (!argumentsStarted_ && prefix_.size() < kMaxPrefix) {
    prefix_ += c;
  } else {
    malformed_ = true;
  }
  return true;
}

bool SequenceGuard::takeString(char c) {
  if (state_ == State::kStringEscape) {
    if (c == '\\') {
      state_ = State::kText;
      return true;
    }
    // An ESC that does not end the string ends it anyway and begins anew.
    startEscape();
    return false;
  }
  if (c == kEscape) {
    state_ = State::kStringEscape;
  } else if (c == kCancel || c == kSubstitute) {
    state_ = State::kText;
    send(&c, 1);
  } else if (c == kBell && commandString_) {
    state_ = State::kText;
  }
  return true;
}

void SequenceGuard::sendArguments(size_t from, size_t to, char final) {
  out_ = "\x1b[";
  out_ += prefix_;
  for (size_t i = from; i < to; ++i) {
    if (arguments_[i].given) out_ += std::to_string(arguments_[i].number);
    if (i + 1 < to) out_ += arguments_[i].separator;
  }
  out_ += intermediates_;
  out_ += final;
  send(out_);
}

void SequenceGuard::sendControl() {
  if (finalByte_ == 'b' && prefix_.empty() && intermediates_.empty() && !characterShown_) return;
  if (arguments_.size() <= kMaxArguments) {
    sendArguments(0, arguments_.size(), finalByte_);
  } else if (finalByte_ == 'm' && prefix_.empty() && intermediates_.empty()) {
    sendRendition();
  } else {
    sendArguments(0, kMaxArguments, finalByte_);
  }
}

void SequenceGuard::sendRendition() {
  // Units that must stay in one sequence: an argument with its ':'
  // sub-arguments, and the ';' forms of a colour, 38;5;N and 38;2;R;G;B
  // (48 and 58 alike).
  size_t pieceStart = 0;
  size_t i = 0;
  auto groupEnd = [&](size_t from) {
    while (from < arguments_.size() && arguments_[from].separator == ':') ++from;
    return std::min(from + 1, arguments_.size());
  };
  while (i < arguments_.size()) {
    size_t unitEnd = groupEnd(i);
    const Argument& first = arguments_[i];
    if (unitEnd == i + 1 && unitEnd < arguments_.size() &&
        (first.number == 38 || first.number == 48 || first.number == 58)) {
      uint32_t form = arguments_[unitEnd].number;
      int more = form == 5 ? 2 : form == 2 ? 4 : 0;
      for (int k = 0; k < more && unitEnd < arguments_.size(); ++k) unitEnd = groupEnd(unitEnd);
    }
    if (unitEnd - pieceStart > kMaxArguments) {
      if (i > pieceStart) sendArguments(pieceStart, i, 'm');
      pieceStart = i;
      // A single unit longer than the limit keeps what fits.
      if (unitEnd - i > kMaxArguments) {
        sendArguments(i, i + kMaxArguments, 'm');
        pieceStart = unitEnd;
      }
    }
    i = unitEnd;
  }
  if (pieceStart < arguments_.size()) sendArguments(pieceStart, arguments_.size(), 'm');
}

// ---------------------------------------------------------------- memory

// libvterm writes through whatever its allocator returns, unchecked: a
// screen too large for the memory left would crash it. Its memory is
// therefore taken in one piece before it is made, large enough for every
// allocation it makes (the cells of both screens and a row of scrollback,
// each cell counted at twice the size libvterm needs), and handed out from
// there; a model whose piece cannot be had is not made.
class ScreenArena {
 public:
  static std::unique_ptr<ScreenArena> make(int rows, int columns) {
    size_t cells = size_t(rows) * size_t(columns);
    size_t size = 2 * (2 * cells + size_t(columns)) * sizeof(VTermScreenCell) + kFixed;
    void* memory = calloc(1, size);
    if (memory == nullptr) return nullptr;
    return std::unique_ptr<ScreenArena>(new ScreenArena(static_cast<char*>(memory), size));
  }
  ~ScreenArena() { free(start_); }

  static void* allocate(size_t size, void* user) {
    auto* arena = static_cast<ScreenArena*>(user);
    size = (size + kAlignment - 1) / kAlignment * kAlignment;
    if (size <= arena->size_ - arena->used_) {
      void* block = arena->start_ + arena->used_;
      arena->used_ += size;
      return block;
    }
    // More than was foreseen: from the heap, and where even that fails, an
    // end with a reason rather than a write through a null pointer.
    void* block = calloc(1, size);
    if (block == nullptr) {
      static const char kMessage[] = "Not enough memory for the model of the screen\n";
      fwrite(kMessage, 1, sizeof kMessage - 1, stderr);
      exit(1);
    }
    return block;
  }

  static void release(void* block, void* user) {
    auto* arena = static_cast<ScreenArena*>(user);
    char* at = static_cast<char*>(block);
    if (at >= arena->start_ && at < arena->start_ + arena->size_) return;
    free(block);
  }

 private:
  static constexpr size_t kFixed = 256 * 1024;  // the emulator's own structures
  static constexpr size_t kAlignment = 16;
  ScreenArena(char* start, size_t size) : start_(start), size_(size) {}
  char* start_;
  size_t size_;
  size_t used_ = 0;
};

// ---------------------------------------------------------------- the model

ScreenModel::ScreenModel(int rows, int columns, bool utf8)
    : rows_(std::max(rows, 1)), columns_(std::max(columns, kMinColumns)), utf8_(utf8) {
  arena_ = ScreenArena::make(rows_, columns_);
  if (!arena_) return;
  static VTermAllocatorFunctions allocator = {ScreenArena::allocate, ScreenArena::release};
  terminal_ = vterm_new_with_allocator(rows_, columns_, &allocator, arena_.get());
  // libvterm's own byte mode maps the upper half through a 7-bit character
  // set and loses the byte; a byte-mode terminal is modelled as a UTF-8 one
  // that is fed each upper-half byte as the code point of the same number.
  vterm_set_utf8(terminal_, 1);
  vterm_output_set_callback(terminal_, discardOutput, nullptr);
  screen_ = vterm_obtain_screen(terminal_);
  // Terminals keep a second screen for full-screen programs; so does the model.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  state_ = vterm_obtain_state(terminal_);
  guard_ = std::make_unique<SequenceGuard>(terminal_);
}

ScreenModel::~ScreenModel() {
  if (terminal_ != nullptr) vterm_free(terminal_);
}

void ScreenModel::feed(const char* bytes, size_t length) {
  if (length == 0 || terminal_ == nullptr) return;
  if (utf8_ && !lineFeedAddsReturn_ && !c1LeadHeld_ && memchr(bytes, kUtf8C1Lead, length) == nullptr) {
    guard_->pass(bytes, length);
    return;
  }
  std::string seen;
  seen.reserve(length * 2 + 1);
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = uint8_t(bytes[i]);
    if (utf8_) {
      // A UTF-8 terminal shows a C1 control as nothing; its lead byte waits
      // until the next byte tells whether it begins one.
      if (c1LeadHeld_) {
        c1LeadHeld_ = false;
        if (isC1(byte)) continue;
        seen += char(kUtf8C1Lead);
      }
      if (byte == kUtf8C1Lead) {
        c1LeadHeld_ = true;
        continue;
      }
    }
    if (byte == '\n' && lineFeedAddsReturn_) seen += '\r';
    if (utf8_) {
      seen += char(byte);
    } else {
      appendUtf8(seen, isC1(byte) ? kC1StandIn + byte : char32_t(byte));
    }
  }
  guard_->pass(seen.data(), seen.size());
}

ScreenPosition ScreenModel::cursor() const {
  if (terminal_ == nullptr) return {};
  VTermPos position;
  vterm_state_get_cursorpos(state_, &position);
  return {position.row, position.col};
}

ScreenPen ScreenModel::pen() const {
  ScreenPen pen;
  if (terminal_ == nullptr) return pen;
  VTermValue value;
  auto flag = [&](VTermAttr attribute) {
    return vterm_state_get_penattr(state_, attribute, &value) && value.boolean;
  };
  pen.bold = flag(VTERM_ATTR_BOLD);
  pen.italic = flag(VTERM_ATTR_ITALIC);
  pen.blink = flag(VTERM_ATTR_BLINK);
  pen.reverse = flag(VTERM_ATTR_REVERSE);
  pen.strike = flag(VTERM_ATTR_STRIKE);
  if (vterm_state_get_penattr(state_, VTERM_ATTR_UNDERLINE, &value)) {
    pen.underline = uint8_t(value.number);
  }
  if (vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &value)) {
    pen.foreground = colourFromTerminal(value.color, false);
  }
  if (vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &value)) {
    pen.background = colourFromTerminal(value.color, true);
  }
  return pen;
}

namespace {

ScreenCell cellFromTerminal(const VTermScreenCell& raw, bool utf8) {
  ScreenCell result;
  if (raw.chars[0] == kWideContinuation) {
    result.width = 0;
  } else {
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) {
      uint32_t code = raw.chars[i];
      if (!utf8 && isC1(code - kC1StandIn)) code -= kC1StandIn;
      result.text += char32_t(code);
    }
    result.width = std::max(int(raw.width), 1);
  }
  result.pen.bold = raw.attrs.bold;
  result.pen.italic = raw.attrs.italic;
  result.pen.blink = raw.attrs.blink;
  result.pen.reverse = raw.attrs.reverse;
  result.pen.strike = raw.attrs.strike;
  result.pen.underline = uint8_t(raw.attrs.underline);
  result.pen.foreground = colourFromTerminal(raw.fg, false);
  result.pen.background = colourFromTerminal(raw.bg, true);
  return result;
}

}  // namespace

ScreenCell ScreenModel::cell(int row, int column) const {
  VTermScreenCell raw;
  if (terminal_ == nullptr || row < 0 || row >= rows_ || column < 0 || column >= columns_ ||
      !vterm_screen_get_cell(screen_, VTermPos{row, column}, &raw)) {
    return ScreenCell{};
  }
  return cellFromTerminal(raw, utf8_);
}

// libvterm reports scrolling in two steps: the rows that leave the top of
// the screen, then the move of the rows below. Only when the move turns out
// to be the whole screen's are the rows reported as scrolled off; any other
// move (a scrolling region, inserted or deleted lines) is reported as the
// cells it changed.
class ScreenModelEvents {
 public:
  static int damage(VTermRect rect, void* user) {
    auto* model = static_cast<ScreenModel*>(user);
    for (int row = rect.start_row; row < rect.end_row; ++row) {
      model->watcher_->changed(row, rect.start_col, rect.end_col);
    }
    return 1;
  }

  static int pushLine(int columns, const VTermScreenCell* cells, void* user) {
    auto* model = static_cast<ScreenModel*>(user);
    std::vector<ScreenCell> row;
    row.reserve(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column) {
      row.push_back(cellFromTerminal(cells[column], model->utf8_));
    }
    model->leaving_.push_back(std::move(row));
    return 1;
  }

  static int moveRect(VTermRect destination, VTermRect source, void* user) {
    auto* model = static_cast<ScreenModel*>(user);
    bool wholeScreen = destination.start_row == 0 && source.end_row == model->rows_ &&
                       destination.start_col == 0 && destination.end_col == model->columns_ &&
                       size_t(source.start_row - destination.start_row) == model->leaving_.size();
    bool reported = wholeScreen && !model->leaving_.empty();
    if (reported) model->watcher_->scrolledOff(model->leaving_);
    model->leaving_.clear();
    return reported ? 1 : 0;
  }
};

void ScreenModel::watch(ScreenWatcher* watcher) {
  if (terminal_ == nullptr) return;
  watcher_ = watcher;
  leaving_.clear();
  static const VTermScreenCallbacks kWatched = {
      ScreenModelEvents::damage, ScreenModelEvents::moveRect, nullptr, nullptr, nullptr, nullptr,
      ScreenModelEvents::pushLine, nullptr};
  vterm_screen_set_callbacks(screen_, watcher != nullptr ? &kWatched : nullptr, this);
}

std::string ScreenModel::rowText(int row) const {
  std::vector<ScreenCell> cells;
  for (int column = 0; column < columns_; ++column) cells.push_back(cell(row, column));
  return cellsText(cells);
}

std::string ScreenModel::cellsText(const std::vector<ScreenCell>& cells) const {
  std::string text;
  for (const ScreenCell& c : cells) {
    if (c.width != 0) appendCharacter(text, c);
  }
  return text;
}

SavedCells ScreenModel::save(int row, int column, int count) const {
  SavedCells saved;
  if (row < 0 || row >= rows_) return saved;
  int first = std::clamp(column, 0, columns_);
  int last = std::clamp(column + std::max(count, 0), first, columns_);  // one past
  if (first < last && first > 0 && cell(row, first).width == 0) --first;
  if (last > first && last < columns_ && cell(row, last - 1).width == 2) ++last;
  saved.from = {row, first};
  for (int c = first; c < last; ++c) saved.cells.push_back(cell(row, c));
  return saved;
}

void ScreenModel::appendCharacter(std::string& out, const ScreenCell& cell) const {
  if (cell.text.empty()) {
    out += ' ';
    return;
  }
  for (char32_t code : cell.text) {
    if (utf8_) {
      appendUtf8(out, code);
    } else {
      out += code < 0x100 ? char(code) : '?';
    }
  }
}

std::string ScreenModel::redraw(const SavedCells& saved, ScreenPosition cursor,
                                const ScreenPen& pen) const {
  std::string out = draw(saved);
  out += moveCursor(cursor);
  out += selectPen(pen);
  return out;
}

std::string ScreenModel::draw(const SavedCells& saved) const {
  std::string out;
  if (!saved.cells.empty()) {
    out += moveCursor(saved.from);
    const ScreenPen* current = nullptr;
    for (const ScreenCell& c : saved.cells) {
      // The right half of a wide character is drawn with its left half. One
      // whose left half lies outside the run cannot be drawn alone; a blank
      // keeps the columns in step.
      if (c.width == 0 && current != nullptr) continue;
      if (current == nullptr || !(*current == c.pen)) {
        out += selectPen(c.pen);
        current = &c.pen;
      }
      appendCharacter(out, c);
    }
  }
  return out;
}

std::string ScreenModel::moveCursor(ScreenPosition position) {
  return "\x1b[" + std::to_string(position.row + 1) + ';' + std::to_string(position.column + 1) +
         'H';
}

std::string ScreenModel::selectPen(const ScreenPen& pen) {
  std::string out = "\x1b[0";
  if (pen.bold) out += ";1";
  if (pen.italic) out += ";3";
  if (pen.underline == 1) out += ";4";
  if (pen.underline == 2) out += ";21";
  if (pen.underline == 3) out += ";4:3";
  if (pen.blink) out += ";5";
  if (pen.reverse) out += ";7";
  if (pen.strike) out += ";9";
  appendColour(out, pen.foreground, 30, 90);
  appendColour(out, pen.background, 40, 100);
  out += 'm';
  return out;
}
