// GLIMMERA's byte loop: every byte of an input goes to the output unchanged,
// while line feeds are counted against the line budget and three short escape
// sequences are recognised, so that a prompt ends each screenful.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// An input being shown, read as its bytes arrive.
class PagerInput {
 public:
  virtual ~PagerInput() = default;
  // Up to `size` bytes into `buffer`; 0 at the end, -1 when reading failed
  // (which also ends the input).
  virtual long read(char* buffer, size_t size) = 0;
};

// How a screen lays out the bytes it receives into rows: its width, how its
// bytes become characters, whether a line feed also returns the carriage,
// and the column its cursor stands in.
struct RowLayoutSpec {
  enum class Glyphs : uint8_t {
    kUtf8,   // UTF-8 characters; controls act
    kCp437,  // code page 437 shown as its glyphs: every byte but NUL, BEL,
             // BS, TAB, LF, FF, CR and ESC takes a cell
    kBytes,  // one byte a cell; controls act
  };
  int width = 0;  // 0: rows are not counted, each line feed is one
  Glyphs glyphs = Glyphs::kUtf8;
  bool lineFeedReturns = true;
  int column = 0;
};

// Follows the cursor's column as a terminal lays bytes out on a screen of
// one width, to tell where a new row begins: at a line feed, and at a
// character behind one that filled the last column (the wrap comes with
// the next character, as terminals do). Cursor movements within a row
// (CUF, CUB, CHA, CUP, TAB, BS, CR, saving and restoring) are followed;
// those between rows begin none. In UTF-8 a character of the CJK blocks
// (lead bytes E3-ED) takes two cells, any other one.
class RowLayout {
 public:
  void reset(const RowLayoutSpec& spec);
  bool active() const { return spec_.width > 0; }
  // Takes the next byte; true when it begins a new row.
  bool take(unsigned char byte);
  // The last column was filled before the byte last taken: the byte is a
  // character that begins a new row there (when take() said so), or the
  // wrap is still due.
  bool wrapWasPending() const { return wrapWasPending_; }
  // The last column is filled: the next character begins a new row.
  bool wrapPending() const { return wrapPending_; }

 private:
  bool place(int cells);
  void act(unsigned char final);
  bool control(unsigned char byte);
  bool takesCell(unsigned char byte) const;
  void moveTo(int column);

  enum class State : uint8_t { kText, kEscape, kControl };
  static constexpr int kMaxArguments = 2;
  static constexpr int kTab = 8;

  RowLayoutSpec spec_;
  int column_ = 0;
  bool wrapPending_ = false;
  bool wrapWasPending_ = false;
  int saved_ = 0;
  State state_ = State::kText;
  bool private_ = false;  // the control sequence has a prefix byte
  int arguments_[kMaxArguments] = {0, 0};
  int argument_ = 0;
};

// Where the shown bytes go (standard output).
class PagerOutput {
 public:
  virtual ~PagerOutput() = default;
  // How the screen behind the output lays out rows; width 0 when no screen
  // is there to count them on.
  virtual RowLayoutSpec layout() const { return {}; }
  // The next bytes of the input, in order.
  virtual void write(const char* bytes, size_t length) = 0;
  // No byte follows the ones written so far before a prompt or the end of the
  // input: anything held back must go out now.
  virtual void settle() {}
};

// The prompt at the end of a screenful.
class PagerPrompt {
 public:
  virtual ~PagerPrompt() = default;
  // False when a prompt can show nothing and wait for nothing (no terminal):
  // it then always goes on, and the output need not reach the screen first.
  virtual bool interactive() const = 0;
  // Shows the prompt, waits for one key and restores the screen. False when
  // the key was Esc.
  virtual bool ask() = 0;
  // Before ask(): whether the cursor stands behind a character that filled
  // the last column, so that the next character wraps; the screen must be
  // left so by the prompt's restore.
  virtual void awaitWrap(bool pending) { (void)pending; }
};

// The screen state that runs from input to input: the line budget and the
// shown flag.
class GlimmeraPager {
 public:
  GlimmeraPager(PagerOutput& output, PagerPrompt& prompt, int screenHeight);
  GlimmeraPager(const GlimmeraPager&) = delete;
  GlimmeraPager& operator=(const GlimmeraPager&) = delete;

  // Shows one input to its end. Returns false when Esc at a prompt stopped it
  // (the rest of the input is then neither read nor written).
  bool show(PagerInput& input);

  // The prompt: flushes what was written, asks, and starts a new screenful.
  // False when the key was Esc.
  // `rowWaits`: the byte that begins the next row stands behind the prompt.
  bool prompt(bool rowWaits = false);

  int16_t budget() const { return budget_; }
  bool shown() const { return shown_; }

  // Read size of one block of input.
  static constexpr size_t kBlockSize = 128 * 1024;

 private:
  // Takes a window of kQuietWindow bytes (with three more readable behind it)
  // whole when the byte-by-byte rules would only count its line feeds;
  // `skipped` is where the next byte to examine stands. False otherwise.
  bool skipQuietWindow(const char* from, size_t& skipped);
  static constexpr size_t kQuietWindow = 64;
  // Takes the bytes from `from` through the layout up to the first that
  // begins a row or is an ESC: its position, or `end`.
  size_t nextLaidOut(const char* block, size_t from, size_t end);

  PagerOutput& output_;
  PagerPrompt& prompt_;
  int16_t fullBudget_;
  int16_t budget_;
  bool shown_ = true;
  RowLayout layout_;
  // The block the input is read into, starting on a page boundary: the
  // system copies into an aligned buffer much faster (twice, on some
  // machines) than into one that malloc offsets by 16 bytes.
  static constexpr size_t kBlockAlignment = 4096;
  // Left as the allocator gives it, untouched until read into: a filter
  // that never pages takes no page of it.
  std::unique_ptr<char[]> blockStorage_;
  char* block_;
};

// Finds the ESC and line feed bytes of a block, 64 bytes at a time: the
// positions of both in a window of 64 are found at once and then taken one
// by one, so that dense escape sequences cost little each.
class HitScanner {
 public:
  // Bytes that may be read (but are never reported) behind the end of a block.
  static constexpr size_t kPadding = 64;

  // A block of `end` bytes followed by kPadding readable bytes.
  void reset(const char* block, size_t end);
  // The position of the first ESC or line feed at or after `from`, or end.
  size_t next(size_t from) {
    if (from < end_ && (from & ~size_t(63)) == base_) {
      uint64_t ahead = hits_ & (~uint64_t(0) << (from - base_));
      if (ahead != 0) {
        size_t at = base_ + static_cast<size_t>(__builtin_ctzll(ahead));
        return at < end_ ? at : end_;
      }
    }
    return nextWindow(from);
  }

 private:
  size_t nextWindow(size_t from);

  const char* block_ = nullptr;
  size_t end_ = 0;
  size_t base_ = 1;        // start of the window in `hits_`; 1: none yet
  uint64_t hits_ = 0;
};
