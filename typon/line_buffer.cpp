#include "line_buffer.h"

#include <algorithm>
#include <cstring>

void LineBuffer::clear() {
  length_ = 0;
  column_ = 0;
  softHyphen = false;
  endAlignment();
}

void LineBuffer::store(uint8_t byte, bool counts) {
  if (length_ < kCapacity) {
    ++length_;
    if (counts) ++column_;
  }
  bytes_[length_ - 1] = byte;
  attributes_[length_ - 1] = attribute;
}

void LineBuffer::appendSlowly(uint8_t byte, bool counts) {
  if (alignment_ == Alignment::kNone) {
    store(byte, counts);
    return;
  }
  if (!counts) {
    // A byte that replaces the last one of a full buffer adds nothing to
    // move, so the run does not grow past what the buffer holds.
    bool grows = length_ < kCapacity;
    store(byte, counts);
    if (grows) ++run_;
    return;
  }
  if (room_ > 0) {
    --room_;
    if (run_ > 1) {
      size_t moved = std::min(size_t(run_ - 1), length_ - 1);
      std::memmove(bytes_ + length_ - 1 - moved, bytes_ + length_ - moved, moved);
      std::memmove(attributes_ + length_ - 1 - moved, attributes_ + length_ - moved, moved);
    }
    bytes_[length_ - 1] = byte;
    attributes_[length_ - 1] = attribute;
    return;
  }
  endAlignment();
  store(byte, counts);
}

void LineBuffer::appendReverse(uint8_t byte) {
  attribute ^= kReverse;
  append(byte, false);
  attribute ^= kReverse;
}

void LineBuffer::endAlignment() {
  alignment_ = Alignment::kNone;
  room_ = 0;
  run_ = 0;
}

void LineBuffer::tab(const Ruler& ruler, uint8_t firstFill) {
  endAlignment();
  if (column_ >= ruler.length()) {
    append(' ', true);
    return;
  }
  size_t startLength = length_;
  size_t startColumn = column_;
  append(firstFill, true);
  // A full buffer no longer advances the column: the fill stops there rather
  // than waiting for a stop it can never reach.
  while (column_ < ruler.length() && !Ruler::isStop(ruler.at(column_)) && length_ < kCapacity) {
    append(' ', true);
  }
  uint8_t stop = Ruler::isStop(ruler.at(column_)) ? ruler.at(column_) : '!';
  if (stop == 'R') append(' ', true);
  if (stop == 'R' || stop == '.') {
    alignment_ = stop == 'R' ? Alignment::kRight : Alignment::kDecimal;
    room_ = long(column_) - long(startColumn) - 1;
    run_ = long(length_) - long(startLength) - 1;
  }
}

namespace {

constexpr bool isTrimmed(uint8_t byte) { return (byte >= 9 && byte <= 13) || byte == 32 || byte == 255; }

}  // namespace

void LineBuffer::trimBlanks() {
  while (length_ > 0 && isTrimmed(bytes_[length_ - 1])) --length_;
  size_t first = 0;
  while (first < length_ && isTrimmed(bytes_[first])) ++first;
  std::memmove(bytes_, bytes_ + first, length_ - first);
  std::memmove(attributes_, attributes_ + first, length_ - first);
  length_ -= first;
}
