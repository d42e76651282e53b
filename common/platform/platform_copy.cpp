// The kernel's own copies on Linux: copy_file_range, sendfile and splice.
#include "platform/platform_copy.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most one call moves (what Linux takes in one read or write).
constexpr size_t kKernelPiece = 0x7ffff000;
// A pipe gives at most its capacity at a time.
constexpr size_t kPipePiece = 1 << 20;

enum class Method { kNone, kCopyFileRange, kSendFile, kSplice };

Method methodFor(int in, int out) {
  struct stat input;
  struct stat output;
  if (fstat(in, &input) != 0 || fstat(out, &output) != 0) return Method::kNone;
  // Appending output: the kernel copies refuse it, or write at the wrong place.
  int outFlags = fcntl(out, F_GETFL);
  if (outFlags < 0 || (outFlags & O_APPEND) != 0) return Method::kNone;
  if (S_ISREG(input.st_mode)) {
    return S_ISREG(output.st_mode) ? Method::kCopyFileRange : Method::kSendFile;
  }
  if (S_ISFIFO(input.st_mode)) return Method::kSplice;
  return Method::kNone;
}

ssize_t moveOnce(Method method, int in, int out) {
  switch (method) {
    case Method::kCopyFileRange: return copy_file_range(in, nullptr, out, nullptr, kKernelPiece, 0);
    case Method::kSendFile: return sendfile(out, in, nullptr, kKernelPiece);
    case Method::kSplice: return splice(in, nullptr, out, nullptr, kPipePiece, SPLICE_F_MORE);
    case Method::kNone: break;
  }
  return -1;
}

}  // namespace

uint64_t copyInKernel(FILE* from, FILE* to) {
  const int in = fileno(from);
  const int out = fileno(to);
  Method method = methodFor(in, out);
  uint64_t moved = 0;
  if (method == Method::kNone) return moved;
  for (;;) {
    ssize_t count = moveOnce(method, in, out);
    if (count < 0 && errno == EINTR) continue;
    // The end (0), or anything the caller's own read and write will find.
    if (count <= 0) return moved;
    moved += static_cast<uint64_t>(count);
  }
}
