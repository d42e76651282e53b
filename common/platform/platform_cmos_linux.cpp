// The clock chip's CMOS RAM on Linux: a saved image file or /dev/port.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/platform_cmos.h"

const char kCmosImageVariable[] = "BRINDLE_CMOS_IMAGE";

namespace {

constexpr const char* kPortDevice = "/dev/port";
constexpr const char* kLockdownFile = "/sys/kernel/security/lockdown";

// Register A's update-in-progress bit rises and falls on its own every second.
constexpr size_t kRegisterA = 0x0A;
constexpr uint8_t kUpdateInProgress = 0x80;
// Register C holds interrupt flags that reading it clears, so two readings
// never need to agree on it.
constexpr size_t kRegisterC = 0x0C;

CmosReadError portFailure(int error) {
  CmosReadError failure;
  failure.failure = CmosFailure::kPortsFailed;
  failure.error = error;
  return failure;
}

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

// Reads the first 64 bytes of a saved image; a shorter file is an error, so
// that a truncated dump is never shown as a report.
bool readImageFile(const char* path, CmosImage& image, CmosReadError& failure) {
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

// One pass over the 64 addresses.
bool readChipOnce(CmosImage& image, CmosPorts& ports, CmosReadError& failure) {
  for (size_t address = 0; address < kCmosImageSize; ++address) {
    // Bit 7 of the index port masks the NMI; it is always written clear.
    const uint8_t index = static_cast<uint8_t>(address) & 0x7F;
    if (!ports.writePort(CmosPorts::kIndexPort, index, failure)) return false;
    if (!ports.readPort(CmosPorts::kDataPort, image.bytes[address], failure)) return false;
  }
  return true;
}

// Whether two readings hold the same bytes, apart from those the chip
// changes on its own between two reads of the same address.
bool readingsAgree(const CmosImage& first, const CmosImage& second) {
  for (size_t address = 0; address < kCmosImageSize; ++address) {
    uint8_t mask = 0xFF;
    if (address == kRegisterA) mask = static_cast<uint8_t>(~kUpdateInProgress);
    if (address == kRegisterC) mask = 0;
    if ((first[address] & mask) != (second[address] & mask)) return false;
  }
  return true;
}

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
  CmosReadError failure = portFailure(error);
  if (error == ENOENT || error == ENODEV || error == ENXIO) {
    failure.failure = CmosFailure::kPortsMissing;
  } else if (error == EPERM || error == EACCES) {
    // The kernel checks the capability first and its lockdown next; both
    // answer EPERM, and the file's mode answers EACCES to other users.
    const std::string mode = lockdownMode(lockdownFile);
    if (!mode.empty() && mode != "none") {
      failure.failure = CmosFailure::kPortsLockedDown;
      failure.lockdown = mode;
    } else if (!root) {
      failure.failure = CmosFailure::kPortsNeedRoot;
    } else if (error == EPERM) {
      failure.failure = CmosFailure::kPortsNeedRawIo;
    }
  }
  return failure;
}

bool readCmosImage(CmosImage& image, CmosPorts& ports, CmosReadError& failure) {
  CmosImage previous;
  if (!readChipOnce(previous, ports, failure)) return false;
  for (int reading = 2; reading <= kCmosReadingTries; ++reading) {
    if (!readChipOnce(image, ports, failure)) return false;
    if (readingsAgree(previous, image)) return true;
    previous = image;
  }
  failure = CmosReadError();
  failure.failure = CmosFailure::kChipUnsettled;
  return false;
}

bool readCmosImage(CmosImage& image, CmosReadError& failure, CmosPorts& ports) {
  const char* path = secure_getenv(kCmosImageVariable);
  if (path != nullptr && path[0] != '\0') return readImageFile(path, image, failure);
  return readCmosImage(image, ports, failure);
}
