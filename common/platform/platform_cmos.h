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

// The environment variable that names a saved image to read instead of the chip.
extern const char kCmosImageVariable[];  // "BRINDLE_CMOS_IMAGE"

// One snapshot of the first 64 bytes of CMOS RAM: byte i holds address i.
struct CmosImage {
  std::array<uint8_t, kCmosImageSize> bytes{};

  uint8_t operator[](size_t address) const { return bytes[address]; }
};

// The clock chip's I/O ports (index 0x70, data 0x71). The real one goes
// through /dev/port; tests replace it, since a test machine has no chip that
// a test may touch.
class CmosPorts {
 public:
  static constexpr uint16_t kIndexPort = 0x70;
  static constexpr uint16_t kDataPort = 0x71;

  virtual ~CmosPorts() = default;
  // Writes one byte to an I/O port; false with a reason when it cannot.
  virtual bool writePort(uint16_t port, uint8_t value, std::string& reason) = 0;
  // Reads one byte from an I/O port; false with a reason when it cannot.
  virtual bool readPort(uint16_t port, uint8_t& value, std::string& reason) = 0;
};

// The machine's own ports through /dev/port (root only). Opened on first use.
CmosPorts& machineCmosPorts();

// Takes the snapshot through `ports`: for each address from 0 to 63 in
// ascending order, the address goes to the index port (NMI-disable bit 7
// clear) and the byte is read from the data port, back to back, in one pass.
// Returns false with a reason when a port cannot be used; `image` is then
// not to be shown.
bool readCmosImage(CmosImage& image, CmosPorts& ports, std::string& reason);

// Takes the snapshot the program reports on: the first 64 bytes of the file
// named by BRINDLE_CMOS_IMAGE when that variable is set and not empty (a
// shorter file is an error; the chip is then not tried), else the chip
// through `ports`. Returns false with a reason when neither can be read.
// A privileged run (set-user-ID or file capabilities) ignores the variable,
// so that it cannot be used to read files its user may not read.
bool readCmosImage(CmosImage& image, std::string& reason, CmosPorts& ports = machineCmosPorts());
