/*
 * Gives a document's bytes to ProtextLineReader, which reads 64 KiB blocks and cuts them at hard
 * or soft line ends. A line found whole in the block is returned in place; one that crosses a
 * refill or runs past 1024 bytes is copied into line_ and capped.
 */
#include "protext_lines.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "protext_document.h"

namespace {

constexpr size_t kReadSize = 1 << 16;

// The first line end in [start, start + length), or null.
const uint8_t* findLineEnd(const uint8_t* start, size_t length) {
  // The soft end is sought only before the first hard end, so whichever comes first ends the line:
  // in "a\x8ab\n" that is the soft end.
  auto hard = static_cast<const uint8_t*>(std::memchr(start, kHardLineEnd, length));
  size_t before = hard ? size_t(hard - start) : length;
  auto soft = static_cast<const uint8_t*>(std::memchr(start, kSoftLineEnd, before));
  return soft ? soft : hard;
}

}  // namespace

long StreamSource::read(uint8_t* buffer, size_t size) {
  size_t count = fread(buffer, 1, size, stream_);
  // Zero bytes without a stream error is the end of the document.
  if (count == 0 && ferror(stream_)) return setErrorFromErrno();
  return long(count);
}

long MemorySource::read(uint8_t* buffer, size_t size) {
  size_t count = std::min(size, length_ - offset_);
  std::memcpy(buffer, bytes_ + offset_, count);
  offset_ += count;
  return long(count);
}

ProtextLineReader::ProtextLineReader(ByteSource& source)
    : source_(source), buffer_(new uint8_t[kReadSize]), line_(new uint8_t[kMaxLineLength]) {}

bool ProtextLineReader::refill() {
  if (atEnd_) return false;
  long count = source_.read(buffer_.get(), kReadSize);
  if (count <= 0) {
    atEnd_ = true;
    failed_ = count < 0;
    return false;
  }
  position_ = 0;
  end_ = size_t(count);
  return true;
}

bool ProtextLineReader::next(const uint8_t*& line, size_t& length) {
  size_t kept = 0;
  bool copying = false;
  for (;;) {
    if (position_ == end_ && !refill()) {
      line = line_.get();
      length = kept;
      // `copying` is true only if part of an unended last line was kept, so an empty remainder is
      // no line.
      return copying;
    }
    const uint8_t* start = buffer_.get() + position_;
    const uint8_t* lineEnd = findLineEnd(start, end_ - position_);
    size_t take = lineEnd ? size_t(lineEnd - start) + 1 : end_ - position_;
    position_ += take;
    // A line crossing the buffer end, or longer than 1024 bytes, takes the copying path below.
    if (!copying && lineEnd && take <= kMaxLineLength) {
      // The common case: the whole line lies in the buffer.
      line = start;
      length = take;
      return true;
    }
    // Bytes past the 1024th are still consumed through `position_`, only not kept, so the next
    // line starts after this line's end.
    size_t fits = std::min(take, kMaxLineLength - kept);
    std::memcpy(line_.get() + kept, start, fits);
    kept += fits;
    copying = true;
    if (lineEnd) {
      line = line_.get();
      length = kept;
      return true;
    }
  }
}
