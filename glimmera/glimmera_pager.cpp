#include "glimmera_pager.h"

#include <algorithm>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr char kEscape = 27;
constexpr char kLineFeed = 10;

#ifdef __SSE2__

// 64 bytes in four SSE2 registers, compared with one byte value at a time.
class Window64 {
 public:
  explicit Window64(const char* from)
      : a_(load(from)), b_(load(from + 16)), c_(load(from + 32)), d_(load(from + 48)) {}

  // Bit i set where byte i equals `value`.
  uint64_t equal(char value) const { return equalAny(value, value, value); }

  // Bit i set where byte i equals one of three values.
  uint64_t equalAny(char first, char second, char third) const {
    const __m128i one = _mm_set1_epi8(first);
    const __m128i two = _mm_set1_epi8(second);
    const __m128i three = _mm_set1_epi8(third);
    return bits(a_, one, two, three) | bits(b_, one, two, three) << 16 |
           bits(c_, one, two, three) << 32 | bits(d_, one, two, three) << 48;
  }

 private:
  static __m128i load(const char* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  }
  static uint64_t bits(__m128i bytes, __m128i one, __m128i two, __m128i three) {
    __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, one), _mm_cmpeq_epi8(bytes, two)),
                                 _mm_cmpeq_epi8(bytes, three));
    return static_cast<uint32_t>(_mm_movemask_epi8(found));
  }

  __m128i a_, b_, c_, d_;
};

#else

// 64 bytes, compared with one byte value at a time.
class Window64 {
 public:
  explicit Window64(const char* from) { memcpy(bytes_, from, sizeof bytes_); }
  uint64_t equal(char value) const { return equalAny(value, value, value); }
  uint64_t equalAny(char first, char second, char third) const {
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) {
      char c = bytes_[i];
      mask |= uint64_t(c == first || c == second || c == third) << i;
    }
    return mask;
  }

 private:
  char bytes_[64];
};

#endif

}  // namespace

void HitScanner::reset(const char* block, size_t end) {
  block_ = block;
  end_ = end;
  base_ = 1;
}

size_t HitScanner::nextWindow(size_t from) {
  while (from < end_) {
    size_t base = from & ~size_t(63);
    if (base != base_) {
      base_ = base;
      Window64 window(block_ + base);
      hits_ = window.equalAny(kEscape, kLineFeed, kLineFeed);
    }
    uint64_t ahead = hits_ & (~uint64_t(0) << (from - base));
    if (ahead != 0) {
      size_t at = base + static_cast<size_t>(__builtin_ctzll(ahead));
      return at < end_ ? at : end_;
    }
    from = base + 64;
  }
  return end_;
}

// ---------------------------------------------------------------- rows

void RowLayout::reset(const RowLayoutSpec& spec) {
  spec_ = spec;
  column_ = spec.width > 0 ? std::clamp(spec.column, 0, spec.width - 1) : 0;
  saved_ = 0;
  wrapPending_ = false;
  state_ = State::kText;
}

bool RowLayout::takesCell(unsigned char byte) const {
  switch (spec_.glyphs) {
    case RowLayoutSpec::Glyphs::kCp437:
      return !(byte == 0 || byte == 7 || byte == 8 || byte == 9 || byte == 10 || byte == 12 ||
               byte == 13 || byte == 27);
    case RowLayoutSpec::Glyphs::kBytes:
      return byte >= 0x20 && byte != 0x7F;
    case RowLayoutSpec::Glyphs::kUtf8:
      // A character's first byte; continuation bytes add nothing.
      return (byte >= 0x20 && byte < 0x7F) || byte >= 0xC0;
  }
  return false;
}

void RowLayout::moveTo(int column) {
  column_ = std::clamp(column, 0, spec_.width - 1);
  wrapPending_ = false;
}

// A character of `cells` cells: behind one that filled the last column, or
// where it no longer fits, it goes to the start of the next row.
bool RowLayout::place(int cells) {
  cells = std::min(cells, spec_.width);
  bool newRow = wrapPending_ || column_ + cells > spec_.width;
  if (newRow) column_ = 0;
  wrapPending_ = false;
  column_ += cells;
  if (column_ >= spec_.width) {
    column_ = spec_.width - 1;
    wrapPending_ = true;
  }
  return newRow;
}

bool RowLayout::control(unsigned char byte) {
  switch (byte) {
    case 8:
      moveTo(wrapPending_ ? column_ : column_ - 1);
      return false;
    case 9:
      moveTo((column_ / kTab + 1) * kTab);
      return false;
    case 10:
    case 11:
    case 12:
      if (spec_.lineFeedReturns) column_ = 0;
      wrapPending_ = false;
      return true;
    case 13:
      moveTo(0);
      return false;
    case 27:
      state_ = State::kEscape;
      return false;
    default:
      return false;
  }
}

void RowLayout::act(unsigned char final) {
  int first = std::max(arguments_[0], 1);
  switch (final) {
    case 'C': moveTo(column_ + first); break;
    case 'D': moveTo(column_ - first); break;
    case 'G':
    case '`': moveTo(first - 1); break;
    case 'H':
    case 'f': moveTo(std::max(arguments_[1], 1) - 1); break;
    case 'E':
    case 'F': moveTo(0); break;
    case 's': saved_ = column_; break;
    case 'u': moveTo(saved_); break;
    case 'J':
      // On the terminal, erase display is followed by the cursor home.
      if (arguments_[0] == 2) moveTo(0);
      break;
    default: break;
  }
}

bool RowLayout::take(unsigned char byte) {
  wrapWasPending_ = wrapPending_;
  if (state_ != State::kText) {
    if (byte >= 0x80) {
      // Not a sequence after all: the byte is text.
      state_ = State::kText;
    } else if (byte == 0x18 || byte == 0x1A) {
      state_ = State::kText;
      return false;
    } else if (byte < 0x20) {
      // Controls act inside a sequence; ESC begins a new one.
      return control(byte);
    } else if (state_ == State::kEscape) {
      if (byte == '[') {
        state_ = State::kControl;
        private_ = false;
        arguments_[0] = arguments_[1] = 0;
        argument_ = 0;
      } else if (byte >= 0x30) {
        state_ = State::kText;
        if (byte == '7') saved_ = column_;
        if (byte == '8') moveTo(saved_);
        if (byte == 'c') moveTo(0);
      }
      return false;
    } else {
      if (byte >= '0' && byte <= '9') {
        if (argument_ < kMaxArguments) {
          arguments_[argument_] = std::min(arguments_[argument_] * 10 + (byte - '0'), 65535);
        }
      } else if (byte == ';' || byte == ':') {
        ++argument_;
      } else if (byte >= 0x3C && byte <= 0x3F) {
        private_ = true;
      } else if (byte >= 0x40) {
        state_ = State::kText;
        if (!private_) act(byte);
      }
      return false;
    }
  }
  if (takesCell(byte)) {
    int cells = spec_.glyphs == RowLayoutSpec::Glyphs::kUtf8 && byte >= 0xE3 && byte <= 0xED ? 2 : 1;
    return place(cells);
  }
  return byte < 0x20 && control(byte);
}

// ---------------------------------------------------------------- pager

GlimmeraPager::GlimmeraPager(PagerOutput& output, PagerPrompt& prompt, int screenHeight)
    : output_(output),
      prompt_(prompt),
      fullBudget_(static_cast<int16_t>(screenHeight - 3)),
      budget_(fullBudget_),
      blockStorage_(std::make_unique_for_overwrite<char[]>(kBlockSize + HitScanner::kPadding + kBlockAlignment)) {
  uintptr_t start = reinterpret_cast<uintptr_t>(blockStorage_.get());
  block_ = blockStorage_.get() + (kBlockAlignment - start % kBlockAlignment) % kBlockAlignment;
}

// Dense escape sequences make the byte-by-byte rules expensive one hit at a
// time; most windows of 64 bytes need none of them: no ESC among the three
// bytes of another, none of the three recognised sequences, and not enough
// line feeds to use up the budget. Such a window only takes its line feeds
// from the budget.
bool GlimmeraPager::skipQuietWindow(const char* from, size_t& skipped) {
  Window64 bytes(from);
  uint64_t escapes = bytes.equal(kEscape);
  uint64_t taken = (escapes << 1) | (escapes << 2) | (escapes << 3);  // read with an ESC
  if ((escapes & taken) != 0) return false;
  if (escapes != 0) {
    // Only "[2J", "[A\r" and "[s\r" matter; the byte behind their '[' is
    // rare in other sequences, so it is looked at first.
    Window64 third(from + 2);
    uint64_t candidates = escapes & third.equalAny('2', 'A', 's');
    if (candidates != 0) {
      Window64 second(from + 1);
      Window64 fourth(from + 3);
      uint64_t recognised = candidates & second.equal('[') &
                            ((third.equal('2') & fourth.equal('J')) |
                             (third.equalAny('A', 's', 's') & fourth.equal('\r')));
      if (recognised != 0) return false;
    }
  }
  int lineFeeds = 0;
  for (uint64_t counted = bytes.equal(kLineFeed) & ~taken; counted != 0; counted &= counted - 1) {
    ++lineFeeds;
  }
  if (budget_ - lineFeeds < 1) return false;
  budget_ = static_cast<int16_t>(budget_ - lineFeeds);
  skipped = kQuietWindow;
  if (escapes != 0) {
    // The last ESC's bytes may run into the next window.
    size_t lastEscape = 63 - static_cast<size_t>(__builtin_clzll(escapes));
    skipped = std::max(skipped, lastEscape + 4);
  }
  return true;
}

size_t GlimmeraPager::nextLaidOut(const char* block, size_t from, size_t end) {
  for (; from < end; ++from) {
    char c = block[from];
    if (c == kEscape || layout_.take(static_cast<unsigned char>(c))) return from;
  }
  return end;
}

bool GlimmeraPager::prompt(bool rowWaits) {
  bool goOn = true;
  if (prompt_.interactive()) {
    // The output stands exactly at the prompt, so nothing held back can
    // still be completed.
    output_.settle();
    // The byte that begins a row waits behind the prompt, not yet written.
    prompt_.awaitWrap(layout_.active() &&
                      (rowWaits ? layout_.wrapWasPending() : layout_.wrapPending()));
    goOn = prompt_.ask();
  }
  budget_ = fullBudget_;
  shown_ = false;
  return goOn;
}

// The bytes of a block go out in runs: a run ends only where the output must
// reach the screen (an interactive prompt), where the input holds a byte that
// is not written (Esc at a prompt), and at the end of the block. The bytes
// written are exactly those of the byte-by-byte rules.
bool GlimmeraPager::show(PagerInput& input) {
  char* const block = block_;
  size_t position = 0;   // next byte to examine
  size_t end = 0;        // bytes in the block
  size_t runStart = 0;   // first byte not yet written
  bool ended = false;    // the input gave its end (a terminal is not asked again)
  HitScanner hits;
  auto writeRun = [&](size_t upTo) {
    if (upTo > runStart) output_.write(block + runStart, upTo - runStart);
    runStart = upTo;
  };
  auto refill = [&]() {
    writeRun(end);
    long count = ended ? 0 : input.read(block, kBlockSize);
    position = runStart = 0;
    end = count > 0 ? static_cast<size_t>(count) : 0;
    ended = end == 0;
    hits.reset(block, end);
    return !ended;
  };

  layout_.reset(output_.layout());
  const bool laidOut = layout_.active();
  for (;;) {
    if (position == end && !refill()) break;
    shown_ = true;
    size_t skipped;
    if (!laidOut && end - position >= kQuietWindow + 3 && skipQuietWindow(block + position, skipped)) {
      position += skipped;
      continue;
    }
    // Laid out, the rows counted are those the screen shows: a line feed's
    // and a wrapped character's alike.
    size_t at = laidOut ? nextLaidOut(block, position, end) : hits.next(position);
    if (at == end) {
      position = end;
      continue;
    }
    if (block[at] != kEscape) {
      position = at + 1;
      if (--budget_ < 1) {
        if (prompt_.interactive()) writeRun(at);
        if (!prompt(true)) return false;
      }
      continue;
    }

    // ESC: the three bytes behind it are taken with it and not examined
    // further.
    char held[3];
    const char* sequence = held;
    size_t got = 0;
    bool inBlock = end - at > 3;
    if (inBlock) {
      sequence = block + at + 1;
      got = 3;
      position = at + 4;
    } else {
      writeRun(at);
      runStart = end;  // the ESC and its bytes are held in `sequence`
      got = end - at - 1;
      memcpy(held, block + at + 1, got);
      while (got < 3 && refill()) {
        size_t take = end < 3 - got ? end : 3 - got;
        memcpy(held + got, block, take);
        got += take;
        position = runStart = take;
      }
    }

    if (laidOut) {
      // The bytes taken with the ESC move the cursor, but begin no row that
      // is counted.
      layout_.take(kEscape);
      for (size_t i = 0; i < got; ++i) layout_.take(static_cast<unsigned char>(sequence[i]));
    }
    if (got == 3 && memcmp(sequence, "[2J", 3) == 0) {
      // The prompt comes first, with the previous picture still on the screen.
      writeRun(inBlock ? at : runStart);
      if (!prompt()) return false;
    } else if (got == 3 && (memcmp(sequence, "[A\r", 3) == 0 || memcmp(sequence, "[s\r", 3) == 0)) {
      if (budget_ < std::numeric_limits<int16_t>::max()) ++budget_;
    }
    if (!inBlock) {
      output_.write(&kEscape, 1);
      output_.write(sequence, got);
    }
  }

  output_.settle();
  return shown_ ? prompt() : true;
}
