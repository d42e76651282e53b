#include "platform/platform_media.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "testing/program_runner.h"

namespace {

std::string randomBytes(size_t size) {
  std::mt19937 generator(3);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

// A directory on another file system than the test's own, where the kernel
// cannot copy across and the buffer takes over; empty when there is none.
std::string otherFileSystem(const std::string& ours) {
  struct stat mine;
  struct stat shm;
  if (stat(ours.c_str(), &mine) != 0 || stat("/dev/shm", &shm) != 0) return "";
  return mine.st_dev != shm.st_dev && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "";
}

class Copied : public CopyProgress {
 public:
  explicit Copied(bool wantBytes) : wantBytes_(wantBytes) {}
  void copied(uint64_t bytes) override { counts.push_back(bytes); }
  bool wantsBytes() const override { return wantBytes_; }
  void moved(const char* bytes, size_t count) override { seen.append(bytes, count); }
  std::vector<uint64_t> counts;
  std::string seen;

 private:
  bool wantBytes_;
};

// No piece larger than `largest`, and each count beyond the one before.
bool piecesWithin(const std::vector<uint64_t>& counts, uint64_t largest) {
  uint64_t before = 0;
  for (uint64_t count : counts) {
    if (count <= before || count - before > largest) return false;
    before = count;
  }
  return true;
}

// Copies at offsets within one file system (the kernel's copy) and across
// two (through the buffer): the bytes land where asked, the count is exact
// when the source ends early, and a file-size limit stops the writes at the
// limit's byte, reported as a write failure with code 45. Each way also in
// small pieces, and with the bytes shown to the progress: exactly those that
// reached the target, in order.
TEST(CopyBetweenFilesTest, KernelCopyAndBuffer) {
  TempDir dir;
  const std::string data = randomBytes(3 << 20);
  const std::string source = dir.write("source", data);
  std::vector<std::string> places = {dir.path()};
  if (!otherFileSystem(dir.path()).empty()) places.push_back(otherFileSystem(dir.path()));
  struct Case {
    const char* title;
    int64_t fromOffset;
    int64_t toOffset;
    uint64_t length;
    rlim_t limit;  // file-size limit in bytes (RLIM_INFINITY: none)
    CopyStop stop;
    uint64_t copied;
  } cases[] = {
      {"whole", 0, 0, 3 << 20, RLIM_INFINITY, CopyStop::kComplete, 3 << 20},
      {"behind a header", 1000, 128, 2 << 20, RLIM_INFINITY, CopyStop::kComplete, 2 << 20},
      {"the source ends", (3 << 20) - 500, 0, 4096, RLIM_INFINITY, CopyStop::kSourceEnded, 500},
      {"the medium fills", 0, 128, 3 << 20, 1 << 20, CopyStop::kWriteFailed, (1 << 20) - 128},
  };
  struct Way {
    const char* title;
    bool wantBytes;
    uint64_t largestPiece;
  } ways[] = {{"", false, UINT64_MAX}, {", small pieces", false, 32767},
              {", bytes seen", true, UINT64_MAX}, {", bytes seen in small pieces", true, 32767}};
  for (const std::string& place : places) {
    for (const Case& c : cases) {
      for (const Way& way : ways) {
        SCOPED_TRACE(place + ": " + c.title + way.title);
        const std::string target = place + "/brindle-copy-test." + std::to_string(getpid());
        ProgramResult result = runInChild([&] {
          treatFileSizeLimitAsFull();
          struct rlimit limit = {c.limit, RLIM_INFINITY};
          setrlimit(RLIMIT_FSIZE, &limit);
          FILE* from = fopen(source.c_str(), "rb");
          FILE* to = fopen(target.c_str(), "wb");
          if (from == nullptr || to == nullptr) return 99;
          std::vector<char> buffer(1 << 20);
          uint64_t copied = 0;
          Copied progress(way.wantBytes);
          CopyStop stop = copyBetweenFiles(from, c.fromOffset, to, c.toOffset, c.length,
                                           buffer.data(), buffer.size(), way.largestPiece, copied,
                                           &progress);
          bool counted = !progress.counts.empty() && progress.counts.back() == copied;
          if (stop != c.stop || copied != c.copied || !counted) return 1;
          if (stop == CopyStop::kWriteFailed && currentError() != kErrorNoSpace) return 2;
          if (!piecesWithin(progress.counts, way.largestPiece)) return 3;
          if (way.wantBytes && progress.seen != data.substr(c.fromOffset, c.copied)) return 4;
          return 0;
        });
        EXPECT_EQ(result.status, 0) << result.err;
        std::string written = TempDir::read(target);
        unlink(target.c_str());
        ASSERT_EQ(written.size(), c.toOffset + c.copied);
        EXPECT_EQ(written.substr(c.toOffset), data.substr(c.fromOffset, c.copied));
      }
    }
  }
}

}  // namespace
