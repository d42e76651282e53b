// Reading a Protext document line by line: a line runs up to and including
// a hard (10) or soft (138) line end and keeps at most 1024 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

// Where the bytes of a document come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `buffer`. Returns the count, 0 at the end,
  // or -1 on a read error with the current error number set.
  virtual long read(uint8_t* buffer, size_t size) = 0;
};

// A document in an open stream (a file or standard input), read as raw bytes.
class StreamSource : public ByteSource {
 public:
  explicit StreamSource(FILE* stream) : stream_(stream) {}
  long read(uint8_t* buffer, size_t size) override;

 private:
  FILE* stream_;
};

// A document held in memory.
class MemorySource : public ByteSource {
 public:
  MemorySource(const void* bytes, size_t length)
      : bytes_(static_cast<const uint8_t*>(bytes)), length_(length) {}
  long read(uint8_t* buffer, size_t size) override;

 private:
  const uint8_t* bytes_;
  size_t length_;
  size_t offset_ = 0;
};

// Cuts a document into lines. Bytes of a line beyond the 1024th are dropped,
// its line end among them; the last line may lack a line end; what is left at
// the end holding no byte at all is no line.
class ProtextLineReader {
 public:
  explicit ProtextLineReader(ByteSource& source);

  // The next line; false at the end of the document or after a read error.
  // The bytes stay valid until the next call.
  bool next(const uint8_t*& line, size_t& length);

  // True when reading stopped on a read error (current error number set).
  bool failed() const { return failed_; }

 private:
  bool refill();

  ByteSource& source_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t position_ = 0;
  size_t end_ = 0;
  bool failed_ = false;
  bool atEnd_ = false;
  std::unique_ptr<uint8_t[]> line_;  // a line that crosses a refill
};
