// The clock chip's CMOS RAM on Linux: a saved image file or /dev/port.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/platform_cmos.h"
#include "platform/platform_internal_linux.h"

namespace {

constexpr const char* kPortDevice = "/dev/port";
constexpr const char* kLockdownFile = "/sys/kernel/security/lockdown";

// Why /dev/port cannot be used, in words that name what the user can change.
constexpr char kPortsNeedRoot[] = "/dev/port is open to root only";
constexpr char kPortsNeedRawIo[] =
    "/dev/port needs the CAP_SYS_RAWIO capability, which this process lacks (containers often drop it)";
constexpr char kPortsLockedDown[] =
    "the kernel's lockdown (%s, as under Secure Boot) forbids port access; see /sys/kernel/security/lockdown";
constexpr char kPortsMissing[] = "this system offers no /dev/port (the kernel was built without it, or a container hides it)";
constexpr char kPortsFailed[] = "/dev/port: %s";

CmosReadError portsUnusable(std::string reason) {
  CmosReadError failure;
  failure.failure = CmosFailure::kPortsUnusable;
  failure.portsReason = std::move(reason);
  return failure;
}

std::string withArgument(const char* format, const char* argument) {
  const int length = snprintf(nullptr, 0, format, argument);
  std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
  snprintf(text.data(), text.size() + 1, format, argument);
  return text;
}

CmosReadError portFailure(int error) { return portsUnusable(withArgument(kPortsFailed, strerror(error))); }

std::string fileText(const char* path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// /dev/port: the file offset is the I/O port number, so a one-byte write at
// 0x70 is an OUT to the index port and a one-byte read at 0x71 an IN from the
// data port. User space cannot disable interrupts around the pairs.
class DevPortCmosPorts : public CmosPorts {
 public:
  ~DevPortCmosPorts() override {
    if (fd_ >= 0) close(fd_);
  }

  bool writePort(uint16_t port, uint8_t value, CmosReadError& failure) override {
    if (!open(failure)) return false;
    if (pwrite(fd_, &value, 1, port) == 1) return true;
    failure = portFailure(errno);
    return false;
  }

  bool readPort(uint16_t port, uint8_t& value, CmosReadError& failure) override {
    if (!open(failure)) return false;
    if (pread(fd_, &value, 1, port) == 1) return true;
    failure = portFailure(errno);
    return false;
  }

 private:
  bool open(CmosReadError& failure) {
    if (fd_ >= 0) return true;
    fd_ = ::open(kPortDevice, O_RDWR | O_CLOEXEC);
    if (fd_ >= 0) return true;
    const int error = errno;
    failure = portOpenFailure(error, geteuid() == 0, fileText(kLockdownFile));
    return false;
  }

  int fd_ = -1;
};

CmosReadError imageFailure(CmosFailure kind, const char* path, int error = 0) {
  CmosReadError failure;
  failure.failure = kind;
  failure.imagePath = path;
  failure.error = error;
  return failure;
}

// A FIFO would block the open or the read until some other program writes
// to it, and a device is no saved image: only regular files (and
// directories, which fail with their own error) are opened.
bool isSpecialFile(mode_t mode) { return !S_ISREG(mode) && !S_ISDIR(mode); }

// The mode in brackets in the kernel's lockdown file: "integrity" for
// "none [integrity] confidentiality"; empty without brackets.
std::string lockdownMode(const std::string& lockdownFile) {
  const size_t open = lockdownFile.find('[');
  const size_t close = lockdownFile.find(']', open);
  if (open == std::string::npos || close == std::string::npos) return "";
  return lockdownFile.substr(open + 1, close - open - 1);
}

}  // namespace

CmosPorts& machineCmosPorts() {
  static DevPortCmosPorts ports;
  return ports;
}

CmosReadError portOpenFailure(int error, bool root, const std::string& lockdownFile) {
  if (error == ENOENT || error == ENODEV || error == ENXIO) return portsUnusable(kPortsMissing);
  if (error == EPERM || error == EACCES) {
    // The kernel checks the capability first and its lockdown next; both
    // answer EPERM, and the file's mode answers EACCES to other users.
    const std::string mode = lockdownMode(lockdownFile);
    if (!mode.empty() && mode != "none") return portsUnusable(withArgument(kPortsLockedDown, mode.c_str()));
    if (!root) return portsUnusable(kPortsNeedRoot);
    if (error == EPERM) return portsUnusable(kPortsNeedRawIo);
  }
  return portFailure(error);
}

bool readCmosImageFile(const char* path, CmosImage& image, CmosReadError& failure) {
  struct stat status;
  if (stat(path, &status) != 0) {
    failure = imageFailure(CmosFailure::kImageUnreadable, path, errno);
    return false;
  }
  if (isSpecialFile(status.st_mode)) {
    failure = imageFailure(CmosFailure::kImageNotRegular, path);
    return false;
  }
  // O_NONBLOCK: a FIFO put in the file's place since stat() must not block.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    failure = imageFailure(CmosFailure::kImageUnreadable, path, errno);
    return false;
  }
  if (fstat(fd, &status) != 0 || isSpecialFile(status.st_mode)) {
    close(fd);
    failure = imageFailure(CmosFailure::kImageNotRegular, path);
    return false;
  }
  size_t have = 0;
  while (have < kCmosImageSize) {
    const ssize_t got = read(fd, image.bytes.data() + have, kCmosImageSize - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      failure = imageFailure(CmosFailure::kImageUnreadable, path, errno);
      close(fd);
      return false;
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  close(fd);
  if (have < kCmosImageSize) {
    failure = imageFailure(CmosFailure::kImageTooShort, path);
    failure.imageBytes = have;
    return false;
  }
  return true;
}
