/*
 * Stages chunks in the transfer buffer and writes them out in one fwrite once another full chunk
 * might not fit.
 */
#include "staged_writer.h"

#include "swaf_console.h"

char* StagedWriter::space() const { return transferBuffer + staged_; }

bool StagedWriter::add(size_t length) {
  staged_ += length;
  return staged_ + kTransferSize <= kTransferBufferSize || flush();
}

bool StagedWriter::flush() {
  if (staged_ == 0) return true;
  size_t put = fwrite(transferBuffer, 1, staged_, out_);
  written_ += static_cast<uint32_t>(put);
  bool whole = put == staged_ && !ferror(out_);
  staged_ = 0;
  return whole;
}
