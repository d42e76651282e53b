// GLIMMERA's byte loop: every byte of an input goes to the output unchanged,
// while line feeds are counted against the line budget and three short escape
// sequences are recognised, so that a prompt ends each screenful.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An input being shown, read as its bytes arrive.
class PagerInput {
 public:
  virtual ~PagerInput() = default;
  // Up to `size` bytes into `buffer`; 0 at the end, -1 when reading failed
  // (which also ends the input).
  virtual long read(char* buffer, size_t size) = 0;
};

// Where the shown bytes go (standard output).
class PagerOutput {
 public:
  virtual ~PagerOutput() = default;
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
  bool prompt();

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

  PagerOutput& output_;
  PagerPrompt& prompt_;
  int16_t fullBudget_;
  int16_t budget_;
  bool shown_ = true;
  // The block the input is read into, starting on a page boundary: the
  // system copies into an aligned buffer much faster (twice, on some
  // machines) than into one that malloc offsets by 16 bytes.
  static constexpr size_t kBlockAlignment = 4096;
  std::vector<char> blockStorage_;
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
