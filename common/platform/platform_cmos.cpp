// The clock chip's CMOS RAM on Linux: a saved image file or /dev/port.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/platform_cmos.h"

const char kCmosImageVariable[] = "BRINDLE_CMOS_IMAGE";

namespace {

std::string systemReason(const char* what, int errnoValue) {
  return std::string(what) + ": " + strerror(errnoValue);
}

// /dev/port: the file offset is the I/O port number, so a one-byte write at
// 0x70 is an OUT to the index port and a one-byte read at 0x71 an IN from the
// data port. User space cannot disable interrupts around the pairs.
class DevPortCmosPorts : public CmosPorts {
 public:
  ~DevPortCmosPorts() override {
    if (fd_ >= 0) close(fd_);
  }

  bool writePort(uint16_t port, uint8_t value, std::string& reason) override {
    if (!open(reason)) return false;
    if (pwrite(fd_, &value, 1, port) == 1) return true;
    reason = systemReason(kDevice, errno);
    return false;
  }

  bool readPort(uint16_t port, uint8_t& value, std::string& reason) override {
    if (!open(reason)) return false;
    if (pread(fd_, &value, 1, port) == 1) return true;
    reason = systemReason(kDevice, errno);
    return false;
  }

 private:
  static constexpr const char* kDevice = "/dev/port";

  bool open(std::string& reason) {
    if (fd_ >= 0) return true;
    fd_ = ::open(kDevice, O_RDWR | O_CLOEXEC);
    if (fd_ >= 0) return true;
    reason = systemReason(kDevice, errno);
    return false;
  }

  int fd_ = -1;
};

// Reads the first 64 bytes of a saved image; a shorter file is an error, so
// that a truncated dump is never shown as a report.
bool readImageFile(const char* path, CmosImage& image, std::string& reason) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = systemReason(path, errno);
    return false;
  }
  size_t have = 0;
  while (have < kCmosImageSize) {
    const ssize_t got = read(fd, image.bytes.data() + have, kCmosImageSize - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = systemReason(path, errno);
      close(fd);
      return false;
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  close(fd);
  if (have < kCmosImageSize) {
    reason = std::string(path) + ": the image holds " + std::to_string(have) + " bytes, " +
             std::to_string(kCmosImageSize) + " are needed";
    return false;
  }
  return true;
}

}  // namespace

CmosPorts& machineCmosPorts() {
  static DevPortCmosPorts ports;
  return ports;
}

bool readCmosImage(CmosImage& image, CmosPorts& ports, std::string& reason) {
  for (size_t address = 0; address < kCmosImageSize; ++address) {
    // Bit 7 of the index port masks the NMI; it is always written clear.
    const uint8_t index = static_cast<uint8_t>(address) & 0x7F;
    if (!ports.writePort(CmosPorts::kIndexPort, index, reason)) return false;
    if (!ports.readPort(CmosPorts::kDataPort, image.bytes[address], reason)) return false;
  }
  return true;
}

bool readCmosImage(CmosImage& image, std::string& reason, CmosPorts& ports) {
  const char* path = secure_getenv(kCmosImageVariable);
  if (path != nullptr && path[0] != '\0') return readImageFile(path, image, reason);
  return readCmosImage(image, ports, reason);
}
