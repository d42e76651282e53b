// Fast copies on Linux: copy_file_range, sendfile and splice, and large
// blocks read and written where those are slower.
#include "platform/platform_copy.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most one call moves (what Linux takes in one read or write).
constexpr size_t kKernelPiece = 0x7ffff000;
// A pipe gives at most its capacity at a time.
constexpr size_t kPipePiece = 1 << 20;

// Blocks read and written between files at different places within a page.
constexpr size_t kBlock = 1 << 20;
constexpr off_t kPage = 4096;

enum class Method { kNone, kCopyFileRange, kSendFile, kSplice, kBlocks };

bool samePlaceInPage(int in, int out) {
  off_t inAt = lseek(in, 0, SEEK_CUR);
  off_t outAt = lseek(out, 0, SEEK_CUR);
  return inAt >= 0 && outAt >= 0 && inAt % kPage == outAt % kPage;
}

Method methodFor(int in, int out) {
  struct stat input;
  struct stat output;
  if (fstat(in, &input) != 0 || fstat(out, &output) != 0) return Method::kNone;
  // Appending output: the kernel copies refuse it, or write at the wrong
  // place; whole blocks read and written still save the caller's buffering,
  // where the input can take back what a failed write left unwritten.
  int outFlags = fcntl(out, F_GETFL);
  if (outFlags < 0) return Method::kNone;
  if ((outFlags & O_APPEND) != 0) return S_ISREG(input.st_mode) ? Method::kBlocks : Method::kNone;
  if (S_ISREG(input.st_mode)) {
    if (!S_ISREG(output.st_mode)) return Method::kSendFile;
    return samePlaceInPage(in, out) ? Method::kCopyFileRange : Method::kBlocks;
  }
  if (S_ISFIFO(input.st_mode)) return Method::kSplice;
  return Method::kNone;
}

// One block read and written whole; what a read or write failed to do is
// left for the caller's own to find.
ssize_t moveBlock(int in, int out, char* block, size_t most) {
  ssize_t count = read(in, block, std::min(kBlock, most));
  if (count <= 0) return count;
  for (ssize_t done = 0; done < count;) {
    ssize_t written = write(out, block + done, static_cast<size_t>(count - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // The bytes read but not written go back to the input.
      lseek(in, done - count, SEEK_CUR);
      return done > 0 ? done : -1;
    }
    done += written;
  }
  return count;
}

ssize_t moveOnce(Method method, int in, int out, char* block, uint64_t left) {
  size_t most = static_cast<size_t>(std::min<uint64_t>(left, kKernelPiece));
  switch (method) {
    case Method::kBlocks: return moveBlock(in, out, block, most);
    case Method::kCopyFileRange: return copy_file_range(in, nullptr, out, nullptr, most, 0);
    case Method::kSendFile: return sendfile(out, in, nullptr, most);
    case Method::kSplice: return splice(in, nullptr, out, nullptr, std::min(most, kPipePiece), SPLICE_F_MORE);
    case Method::kNone: break;
  }
  return -1;
}

}  // namespace

uint64_t copyRest(FILE* from, FILE* to, uint64_t limit) {
  const int in = fileno(from);
  const int out = fileno(to);
  Method method = methodFor(in, out);
  uint64_t moved = 0;
  if (method == Method::kNone) return moved;
  std::unique_ptr<char[]> block;
  if (method == Method::kBlocks) block.reset(new (std::nothrow) char[kBlock]);
  if (method == Method::kBlocks && block == nullptr) return moved;
  while (moved < limit) {
    ssize_t count = moveOnce(method, in, out, block.get(), limit - moved);
    if (count < 0 && errno == EINTR) continue;
    // The end (0), or anything the caller's own read and write will find.
    if (count <= 0) return moved;
    moved += static_cast<uint64_t>(count);
  }
  return moved;
}

bool streamsShareRegularFile(FILE* input, FILE* output) {
  struct stat in;
  struct stat out;
  if (fstat(fileno(input), &in) != 0 || fstat(fileno(output), &out) != 0) return false;
  return S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}
