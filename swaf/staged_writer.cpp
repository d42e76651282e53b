#include "staged_writer.h"

#include <cstring>
#include <new>

#include "swaf_console.h"

namespace {

char* stagingBuffer = nullptr;
constexpr size_t kStagingSize = StagedWriter::kChunks * kTransferSize;

}  // namespace

bool StagedWriter::obtainBuffer() {
  if (stagingBuffer == nullptr) stagingBuffer = new (std::nothrow) char[kStagingSize];
  return stagingBuffer != nullptr;
}

bool StagedWriter::add(const char* bytes, size_t length) {
  memcpy(stagingBuffer + staged_, bytes, length);
  staged_ += length;
  return staged_ + kTransferSize <= kStagingSize || flush();
}

bool StagedWriter::flush() {
  if (staged_ == 0) return true;
  size_t put = fwrite(stagingBuffer, 1, staged_, out_);
  written_ += static_cast<uint32_t>(put);
  bool whole = put == staged_ && !ferror(out_);
  staged_ = 0;
  return whole;
}
