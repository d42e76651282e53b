// The host layer's access to the real-time clock chip's CMOS RAM: the chip's
// I/O ports and saved images of its bytes. The only code of the suite that
// touches that hardware; taking a snapshot (cmos/cmos_snapshot.h) is the
// program's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// How many bytes of CMOS RAM the suite reads: addresses 0x00 to 0x3F.
constexpr size_t kCmosImageSize = 64;

// One snapshot of the first 64 bytes of CMOS RAM: byte i holds address i.
struct CmosImage {
  std::array<uint8_t, kCmosImageSize> bytes{};

  uint8_t operator[](size_t address) const { return bytes[address]; }
  bool operator==(const CmosImage&) const = default;
};

// Why no snapshot could be taken. The program words each case for its user;
// why the chip's ports cannot be used is the host's to say, in its own words.
enum class CmosFailure {
  kNone,
  kImageUnreadable,     // the image file cannot be opened or read: `error`
  kImageNotRegular,     // the image names a FIFO, device or socket
  kImageTooShort,       // the image holds only `imageBytes` bytes
  kPortsUnusable,       // the host cannot use the chip's ports: `portsReason`
  kChipUnsettled,       // no two consecutive readings of the chip agreed
};

struct CmosReadError {
  CmosFailure failure = CmosFailure::kNone;
  int error = 0;            // the C library's error number (errno), where one applies
  std::string imagePath;    // the image file, for the kImage... failures
  size_t imageBytes = 0;    // kImageTooShort: how many bytes the image holds
  std::string portsReason;  // kPortsUnusable: the host's text, what the user can act on
};

// The clock chip's I/O ports (index 0x70, data 0x71). The real one is the
// host's; tests replace it, since a test machine has no chip that a test may
// touch.
class CmosPorts {
 public:
  static constexpr uint16_t kIndexPort = 0x70;
  static constexpr uint16_t kDataPort = 0x71;

  virtual ~CmosPorts() = default;
  // Writes one byte to an I/O port; false with the failure when it cannot.
  virtual bool writePort(uint16_t port, uint8_t value, CmosReadError& failure) = 0;
  // Reads one byte from an I/O port; false with the failure when it cannot.
  virtual bool readPort(uint16_t port, uint8_t& value, CmosReadError& failure) = 0;
};

// The machine's own ports, as far as the host lets a program use them (on
// Linux through /dev/port, root only). Opened on first use; a port that
// cannot be used fails with kPortsUnusable and the host's reason.
CmosPorts& machineCmosPorts();

// Reads the first 64 bytes of the saved image `path`; a shorter file is an
// error (kImageTooShort), so that a truncated dump is never shown as a
// report, and so is anything but a regular file (kImageNotRegular), which is
// never opened in a way that could wait.
bool readCmosImageFile(const char* path, CmosImage& image, CmosReadError& failure);
