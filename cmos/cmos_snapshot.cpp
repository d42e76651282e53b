// Taking CMOS's snapshot: a saved image, or readings of the chip until two
// agree.
#include "cmos_snapshot.h"

#include "platform/platform.h"

const char kCmosImageVariable[] = "BRINDLE_CMOS_IMAGE";

namespace {

// Register A's update-in-progress bit rises and falls on its own every second.
constexpr size_t kRegisterA = 0x0A;
constexpr uint8_t kUpdateInProgress = 0x80;
// Register C holds interrupt flags that reading it clears, so two readings
// never need to agree on it.
constexpr size_t kRegisterC = 0x0C;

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

}  // namespace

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
  const char* path = trustedEnvironment(kCmosImageVariable);
  if (path != nullptr && path[0] != '\0') return readCmosImageFile(path, image, failure);
  return readCmosImage(image, ports, failure);
}
