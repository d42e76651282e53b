/*
 * Tests readCmosImage with FakeChip in place of the machine's ports, and with ImageVariable
 * setting or removing the image variable for each test. Reading the chip must select each address
 * on the index port and then read the data port, in one pass. With an image named, the file is
 * taken and no port is touched; a file that cannot serve is an error, never a turn to the chip.
 */
#include "platform/platform_cmos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "testing/program_runner.h"

namespace {

// A clock chip behind its two ports: 128 bytes of RAM, an index register,
// and a record of every port access in order.
class FakeChip : public CmosPorts {
 public:
  struct Access {
    bool write;
    uint16_t port;
    uint8_t value;
  };

  FakeChip() {
    // Each byte differs from its neighbours (0xA5 ^ address: address 0 holds 0xA5, address 1 holds
    // 0xA4), so a byte read from the wrong address shows.
    for (size_t i = 0; i < sizeof ram; ++i) ram[i] = uint8_t(0xA5 ^ i);
  }

  bool writePort(uint16_t port, uint8_t value, std::string& reason) override {
    if (failing) {
      reason = "/dev/port: Permission denied";
      return false;
    }
    accesses.push_back({true, port, value});
    // Only the low seven bits select a RAM address, so bit 7 is dropped and ram[index] stays
    // within its 128 bytes.
    if (port == kIndexPort) index = value & 0x7F;
    return true;
  }

  bool readPort(uint16_t port, uint8_t& value, std::string&) override {
    // Reads of any port but the data port give 0xFF; reads never fail, even with failing set, so a
    // failure can come only from a write.
    value = (port == kDataPort) ? ram[index] : 0xFF;
    accesses.push_back({false, port, value});
    return true;
  }

  uint8_t ram[128];
  uint8_t index = 0;
  bool failing = false;
  std::vector<Access> accesses;
};

// Sets BRINDLE_CMOS_IMAGE (or removes it) for one test.
class ImageVariable {
 public:
  explicit ImageVariable(const char* value) {
    if (value != nullptr) {
      setenv(kCmosImageVariable, value, 1);
    } else {
      unsetenv(kCmosImageVariable);
    }
  }
  // Removing the variable afterwards, whatever the test set, keeps one test's image out of the
  // next.
  ~ImageVariable() { unsetenv(kCmosImageVariable); }
};

TEST(ReadCmosImage, WritesEachIndexThenReadsTheDataPortInOnePass) {
  FakeChip chip;
  CmosImage image;
  std::string reason;
  ASSERT_TRUE(readCmosImage(image, chip, reason));

  // Two accesses per address over 64 addresses: 128 in all, so no retry or second reading took
  // place.
  ASSERT_EQ(chip.accesses.size(), 2 * kCmosImageSize);
  for (size_t address = 0; address < kCmosImageSize; ++address) {
    const FakeChip::Access& select = chip.accesses[2 * address];
    const FakeChip::Access& read = chip.accesses[2 * address + 1];
    EXPECT_TRUE(select.write);
    EXPECT_EQ(select.port, 0x70);
    EXPECT_EQ(select.value, address);  // NMI-disable bit 7 clear
    EXPECT_FALSE(read.write);
    EXPECT_EQ(read.port, 0x71);
    EXPECT_EQ(image[address], chip.ram[address]);
  }
}

TEST(ReadCmosImage, ReportsWhyThePortsCannotBeUsed) {
  ImageVariable unset(nullptr);
  FakeChip chip;
  chip.failing = true;
  CmosImage image;
  std::string reason;
  // With failing set the first index write fails, and the reason it gives must reach the caller
  // unchanged.
  EXPECT_FALSE(readCmosImage(image, reason, chip));
  EXPECT_EQ(reason, "/dev/port: Permission denied");
}

TEST(ReadCmosImage, TakesTheSavedImageInsteadOfTheChip) {
  TempDir dir;
  // Seventy bytes, of which only the first 64 count; byte i holds i * 3, so address 63 expects
  // 189.
  std::string bytes(70, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 3);
  ImageVariable variable(dir.write("cmos.bin", bytes).c_str());

  FakeChip chip;
  CmosImage image;
  std::string reason;
  ASSERT_TRUE(readCmosImage(image, reason, chip));
  EXPECT_TRUE(chip.accesses.empty());
  for (size_t address = 0; address < kCmosImageSize; ++address) EXPECT_EQ(image[address], uint8_t(address * 3));
}

TEST(ReadCmosImage, AnImageThatCannotBeReadIsAnErrorNotTheChip) {
  TempDir dir;
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir.write("short.bin", std::string(63, 'x')), dir.file("short.bin") + ": the image holds 63 bytes, 64 are needed"},
      {dir.write("empty.bin", ""), dir.file("empty.bin") + ": the image holds 0 bytes, 64 are needed"},
      {dir.file("missing.bin"), dir.file("missing.bin") + ": No such file or directory"},
      {dir.path(), dir.path() + ": Is a directory"},
  };
  // Each row sets the variable anew; the previous row's ImageVariable has already removed it.
  for (const auto& c : cases) {
    ImageVariable variable(c.path.c_str());
    FakeChip chip;
    CmosImage image;
    std::string reason;
    EXPECT_FALSE(readCmosImage(image, reason, chip)) << c.path;
    EXPECT_EQ(reason, c.reason);
    EXPECT_TRUE(chip.accesses.empty());
  }
}

TEST(ReadCmosImage, AnEmptyVariableMeansTheChip) {
  ImageVariable empty("");
  FakeChip chip;
  CmosImage image;
  std::string reason;
  // An empty value counts as no image, so the chip is read in full.
  EXPECT_TRUE(readCmosImage(image, reason, chip));
  EXPECT_EQ(chip.accesses.size(), 2 * kCmosImageSize);
}

}  // namespace
