// The host layer's access to the real-time clock chip's CMOS RAM: a saved
// image named by BRINDLE_CMOS_IMAGE, else the chip itself through /dev/port.
// The only code of the suite that touches that hardware.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// How many bytes of CMOS RAM the suite reads: addresses 0x00 to 0x3F.
constexpr size_t kCmosImageSize = 64;

// How many readings of the chip are taken at most while waiting for two
// consecutive ones to agree.
constexpr int kCmosReadingTries = 10;

// The environment variable that names a saved image to read instead of the chip.
extern const char kCmosImageVariable[];  // "BRINDLE_CMOS_IMAGE"

// One snapshot of the first 64 bytes of CMOS RAM: byte i holds address i.
struct CmosImage {
  std::array<uint8_t, kCmosImageSize> bytes{};

  uint8_t operator[](size_t address) const { return bytes[address]; }
  bool operator==(const CmosImage&) const = default;
};

// Why no snapshot could be taken. The program words each case for its user.
enum class CmosFailure {
  kNone,
  kImageUnreadable,     // the image file cannot be opened or read: `error`
  kImageNotRegular,     // the image names a FIFO, device or socket
  kImageTooShort,       // the image holds only `imageBytes` bytes
  kPortsNeedRoot,       // /dev/port is open to root only
  kPortsNeedRawIo,      // root, but without the CAP_SYS_RAWIO capability
  kPortsLockedDown,     // the kernel's lockdown (`lockdown`) forbids port access
  kPortsMissing,        // this kernel or container offers no /dev/port
  kPortsFailed,         // /dev/port failed otherwise: `error`
  kChipUnsettled,       // no two consecutive readings of the chip agreed
};

struct CmosReadError {
  CmosFailure failure = CmosFailure::kNone;
  int error = 0;            // the system's error number, where one applies
  std::string imagePath;    // the image file, for the kImage... failures
  size_t imageBytes = 0;    // kImageTooShort: how many bytes the image holds
  std::string lockdown;     // kPortsLockedDown: the mode in force ("integrity")
};

// The clock chip's I/O ports (index 0x70, data 0x71). The real one goes
// through /dev/port; tests replace it, since a test machine has no chip that
// a test may touch.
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

// The machine's own ports through /dev/port (root only). Opened on first use.
CmosPorts& machineCmosPorts();

// Names what stopped /dev/port from opening, from the error of open(), the
// effective user and the kernel's lockdown file ("none [integrity] ...",
// empty when there is none).
CmosReadError portOpenFailure(int error, bool root, const std::string& lockdownFile);

// Takes the snapshot through `ports`. A reading writes each address from 0 to
// 63 in ascending order to the index port (NMI-disable bit 7 clear) and reads
// the byte from the data port, back to back. The kernel's own clock driver
// may move the index port between the two, so one reading can hold a byte
// of another address: readings are taken until two consecutive ones agree
// (register C, whose flags a read clears, and the update-in-progress bit of
// register A aside), at most kCmosReadingTries of them, and the later one is
// the snapshot. Returns false with the failure when a port cannot be used or
// no two readings agreed; `image` is then not to be shown.
bool readCmosImage(CmosImage& image, CmosPorts& ports, CmosReadError& failure);

// Takes the snapshot the program reports on: the first 64 bytes of the file
// named by BRINDLE_CMOS_IMAGE when that variable is set and not empty (a
// shorter file, or one that is not a regular file, is an error; the chip is
// then not tried), else the chip through `ports`. Returns false with the
// failure when neither can be read. A privileged run (set-user-ID or file
// capabilities) ignores the variable, so that it cannot be used to read
// files its user may not read.
bool readCmosImage(CmosImage& image, CmosReadError& failure, CmosPorts& ports = machineCmosPorts());
