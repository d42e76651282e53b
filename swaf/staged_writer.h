// Gathers the chunks that PUT and GET copy into large writes: media take
// fewer, larger writes much faster than one write of 32767 bytes per chunk.
// Each chunk is read straight into the transfer buffer behind the chunks
// already staged there. Counts stay exact: what a short or failed write
// leaves behind is known to be not written, so PUT reads it again for the
// next diskette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class StagedWriter {
 public:
  // Writes to `out`, which must be unbuffered so that a write's count is
  // exactly what reached the file.
  explicit StagedWriter(FILE* out) : out_(out) {}

  // Where the next chunk (up to kTransferSize bytes) is to be read.
  char* space() const;

  // Takes the `length` bytes just read into space(); writes out the staged
  // bytes when no further chunk would fit. False when that write was short
  // or failed: the rest is not written.
  bool add(size_t length);

  // Writes out what is staged. False when the write was short or failed.
  bool flush();

  // Bytes that reached the file, and bytes taken (written or staged).
  uint32_t written() const { return written_; }
  uint32_t taken() const { return written_ + static_cast<uint32_t>(staged_); }

 private:
  FILE* out_;
  size_t staged_ = 0;
  uint32_t written_ = 0;
};
