// One rendered output line: bytes with an attribute each, the output column
// that tab positioning works with, and the pending right or decimal
// alignment that pulls the bytes after a tab to the left.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protext_document.h"

// Attribute bits of an output byte.
enum TextAttribute : uint8_t {
  kBold = 1,
  kUnderline = 2,
  kItalic = 4,
  kReverse = 32,
};

class LineBuffer {
 public:
  static constexpr size_t kCapacity = 1024;

  explicit LineBuffer(uint8_t startAttribute = 0) : attribute(startAttribute) {}

  // Empties the buffer for a new line: length, column, alignment and the soft
  // hyphen are cleared; the attribute stays.
  void clear();

  // Appends a byte with the current attribute. A counting byte takes an
  // output column. While an alignment is pending, a counting byte is pulled
  // into the fill in front of it instead, until the fill is used up. Once the
  // buffer is full, each further byte replaces the last one.
  void append(uint8_t byte, bool counts) {
    if (alignment_ == Alignment::kNone && length_ < kCapacity) {
      // The common case, kept inline: the byte goes behind the others.
      bytes_[length_] = byte;
      attributes_[length_] = attribute;
      ++length_;
      column_ += counts;
      return;
    }
    appendSlowly(byte, counts);
  }

  // Appends a byte shown in reverse, not counting; the attribute stays.
  void appendReverse(uint8_t byte);

  // Advances to the next tab stop of `ruler` with blanks (`firstFill` first),
  // starting a right or decimal alignment at an 'R' or '.' stop. Beyond the
  // ruler's end it writes one blank. When the buffer fills up before a stop
  // is reached the tab ends there.
  void tab(const Ruler& ruler, uint8_t firstFill);

  // Ends a pending alignment: later bytes are appended where they fall.
  void endAlignment();

  bool decimalAlignmentPending() const { return alignment_ == Alignment::kDecimal; }

  // Drops leading and trailing blanks (bytes 9 to 13, 32 and 255).
  void trimBlanks();

  const uint8_t* bytes() const { return bytes_; }
  const uint8_t* attributes() const { return attributes_; }
  size_t length() const { return length_; }
  size_t column() const { return column_; }

  uint8_t attribute;         // given to the bytes appended from now on
  bool softHyphen = false;   // a soft hyphen waits for the line end

 private:
  enum class Alignment : uint8_t { kNone, kRight, kDecimal };

  void store(uint8_t byte, bool counts);
  void appendSlowly(uint8_t byte, bool counts);

  uint8_t bytes_[kCapacity];
  uint8_t attributes_[kCapacity];
  size_t length_ = 0;
  size_t column_ = 0;
  Alignment alignment_ = Alignment::kNone;
  long room_ = 0;   // counting bytes the alignment can still pull left
  long run_ = 0;    // last stored bytes that the alignment moves
};
