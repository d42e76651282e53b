/*
 * Drives both readCmosImage overloads: FakeChip implements the ports, recording each access and
 * letting an `interfere` hook change the chip between accesses, while ImageVariable sets or clears
 * the image variable per test. Chip tests count how many readings each kind of interference costs
 * and show that a chip that never settles ends in kChipUnsettled. File tests show a set variable
 * replaces the chip, a file that cannot serve is an error with the chip untouched, and an empty
 * variable means the chip.
 */
#include "cmos_snapshot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <vector>

#include "testing/program_runner.h"

namespace {

// A clock chip behind its two ports: 128 bytes of RAM, an index register,
// and a record of every port access in order. `interfere`, when set, runs
// before each access with the number of accesses so far, as another user of
// the chip (the kernel's clock driver, the clock itself) would.
class FakeChip : public CmosPorts {
 public:
  struct Access {
    bool write;
    uint16_t port;
    uint8_t value;
  };

  FakeChip() {
    // Each of the 128 bytes differs from the others, so a byte read from the wrong address shows
    // up as a mismatch.
    for (size_t i = 0; i < sizeof ram; ++i) ram[i] = uint8_t(0xA5 ^ i);
  }

  bool writePort(uint16_t port, uint8_t value, CmosReadError& failure) override {
    // A failing chip stops at the first write and records nothing.
    if (failing) {
      failure.failure = CmosFailure::kPortsUnusable;
      failure.portsReason = "the ports are closed";
      return false;
    }
    // The hook sees the count before this access is recorded: access number n, counted from 0.
    if (interfere) interfere(*this, accesses.size());
    accesses.push_back({true, port, value});
    if (port == kIndexPort) index = value & 0x7F;
    return true;
  }

  bool readPort(uint16_t port, uint8_t& value, CmosReadError&) override {
    if (interfere) interfere(*this, accesses.size());
    value = (port == kDataPort) ? ram[index] : 0xFF;
    accesses.push_back({false, port, value});
    return true;
  }

  // How many complete readings of the 64 addresses were taken.
  size_t readings() const { return accesses.size() / (2 * kCmosImageSize); }

  uint8_t ram[128];
  uint8_t index = 0;
  bool failing = false;
  std::function<void(FakeChip&, size_t)> interfere;
  std::vector<Access> accesses;
};

// Sets BRINDLE_CMOS_IMAGE (or removes it) for one test.
class ImageVariable {
 public:
  // A null value removes the variable; the destructor always removes it, so one test's setting
  // does not reach the next.
  explicit ImageVariable(const char* value) {
    if (value != nullptr) {
      setenv(kCmosImageVariable, value, 1);
    } else {
      unsetenv(kCmosImageVariable);
    }
  }
  ~ImageVariable() { unsetenv(kCmosImageVariable); }
};

TEST(ReadCmosImage, WritesEachIndexThenReadsTheDataPortReadingAfterReading) {
  FakeChip chip;
  CmosImage image;
  CmosReadError failure;
  ASSERT_TRUE(readCmosImage(image, chip, failure));

  // A still chip: two readings that agree.
  ASSERT_EQ(chip.accesses.size(), 2 * 2 * kCmosImageSize);
  // Accesses pair up as an index write then a data read; the address runs 0 to 63 twice.
  for (size_t access = 0; access < chip.accesses.size(); access += 2) {
    const size_t address = (access / 2) % kCmosImageSize;
    const FakeChip::Access& select = chip.accesses[access];
    const FakeChip::Access& read = chip.accesses[access + 1];
    EXPECT_TRUE(select.write);
    EXPECT_EQ(select.port, 0x70);
    EXPECT_EQ(select.value, address);  // NMI-disable bit 7 clear
    EXPECT_FALSE(read.write);
    EXPECT_EQ(read.port, 0x71);
  }
  for (size_t address = 0; address < kCmosImageSize; ++address) EXPECT_EQ(image[address], chip.ram[address]);
}

TEST(ReadCmosImage, ReadsUntilTwoReadingsAgreeWhileOthersUseTheChip) {
  constexpr size_t kReading = 2 * kCmosImageSize;  // accesses in one reading
  const struct {
    const char* what;
    std::function<void(FakeChip&, size_t)> interfere;
    size_t readings;
  } cases[] = {
      {"the kernel selects the seconds between a write of 0x3F and its read",
       [](FakeChip& chip, size_t access) {
         // Access 2 * 0x3F + 1 is the read of address 0x3F in the first reading; moving the index
         // makes it hold address 0's byte. Readings 1 and 2 disagree, 2 and 3 agree: three
         // readings.
         if (access == 2 * 0x3F + 1) chip.index = 0x00;
       },
       3},
      {"the kernel does so in the second reading",
       [](FakeChip& chip, size_t access) {
         // The bad byte is in reading 2, which disagrees with both 1 and 3; only 3 and 4 agree.
         if (access == kReading + 2 * 0x14 + 1) chip.index = 0x0A;
       },
       4},
      {"the clock ticks between two readings",
       [](FakeChip& chip, size_t access) {
         // Access kReading is the first of reading 2, so readings 2 and 3 hold the new seconds,
         // and the image check proves the later value is kept.
         if (access == kReading) chip.ram[0x00]++;
       },
       3},
      {"register C's flags clear and the update bit of register A rises",
       [](FakeChip& chip, size_t access) {
         // Only bits the comparison masks change, so the first two readings agree.
         if (access == kReading) {
           chip.ram[0x0C] ^= 0x10;
           chip.ram[0x0A] ^= 0x80;
         }
       },
       2},
  };
  for (const auto& c : cases) {
    FakeChip chip;
    chip.interfere = c.interfere;
    CmosImage image;
    CmosReadError failure;
    ASSERT_TRUE(readCmosImage(image, chip, failure)) << c.what;
    EXPECT_EQ(chip.readings(), c.readings) << c.what;
    for (size_t address = 0; address < kCmosImageSize; ++address) {
      EXPECT_EQ(image[address], chip.ram[address]) << c.what << ", address " << address;
    }
  }
}

TEST(ReadCmosImage, AChipThatNeverSettlesIsAFailureNotASnapshot) {
  FakeChip chip;
  chip.interfere = [](FakeChip& chip, size_t access) {
    // A change before every reading: no two agree, and exactly kCmosReadingTries readings are
    // taken.
    if (access % (2 * kCmosImageSize) == 0) chip.ram[0x20]++;
  };
  CmosImage image;
  CmosReadError failure;
  EXPECT_FALSE(readCmosImage(image, chip, failure));
  EXPECT_EQ(failure.failure, CmosFailure::kChipUnsettled);
  EXPECT_EQ(chip.readings(), size_t(kCmosReadingTries));
}

TEST(ReadCmosImage, ReportsWhyThePortsCannotBeUsed) {
  // With the variable unset, the three-argument overload goes to the chip.
  ImageVariable unset(nullptr);
  FakeChip chip;
  chip.failing = true;
  CmosImage image;
  CmosReadError failure;
  EXPECT_FALSE(readCmosImage(image, failure, chip));
  EXPECT_EQ(failure.failure, CmosFailure::kPortsUnusable);
  EXPECT_EQ(failure.portsReason, "the ports are closed");
}

TEST(ReadCmosImage, TakesTheSavedImageInsteadOfTheChip) {
  TempDir dir;
  // 70 bytes, of which only the first 64 are used; char(i * 3) wraps the same way as
  // uint8_t(address * 3).
  std::string bytes(70, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 3);
  ImageVariable variable(dir.write("cmos.bin", bytes).c_str());

  FakeChip chip;
  CmosImage image;
  CmosReadError failure;
  ASSERT_TRUE(readCmosImage(image, failure, chip));
  EXPECT_TRUE(chip.accesses.empty());
  for (size_t address = 0; address < kCmosImageSize; ++address) EXPECT_EQ(image[address], uint8_t(address * 3));
}

TEST(ReadCmosImage, AnImageThatCannotBeReadIsAnErrorNotTheChip) {
  TempDir dir;
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    CmosFailure failure;
    int error;
    size_t imageBytes;
  } cases[] = {
      {dir.write("short.bin", std::string(63, 'x')), CmosFailure::kImageTooShort, 0, 63},
      {dir.write("empty.bin", ""), CmosFailure::kImageTooShort, 0, 0},
      {dir.file("missing.bin"), CmosFailure::kImageUnreadable, ENOENT, 0},
      {dir.path(), CmosFailure::kImageUnreadable, EISDIR, 0},
      // Never waited on, never read as a stream of bytes.
      {fifo, CmosFailure::kImageNotRegular, 0, 0},
      {"/dev/zero", CmosFailure::kImageNotRegular, 0, 0},
  };
  // Each case sets only the fields its failure needs: errno for unreadable paths, the byte count
  // for short files.
  for (const auto& c : cases) {
    ImageVariable variable(c.path.c_str());
    FakeChip chip;
    CmosImage image;
    CmosReadError failure;
    EXPECT_FALSE(readCmosImage(image, failure, chip)) << c.path;
    EXPECT_EQ(failure.failure, c.failure) << c.path;
    EXPECT_EQ(failure.error, c.error) << c.path;
    EXPECT_EQ(failure.imageBytes, c.imageBytes) << c.path;
    EXPECT_EQ(failure.imagePath, c.path);
    // A set variable never falls back to the chip, whatever the file's failure.
    EXPECT_TRUE(chip.accesses.empty());
  }
}

TEST(ReadCmosImage, AnEmptyVariableMeansTheChip) {
  ImageVariable empty("");
  FakeChip chip;
  CmosImage image;
  CmosReadError failure;
  EXPECT_TRUE(readCmosImage(image, failure, chip));
  // An empty value counts as unset: a still chip gives two readings.
  EXPECT_EQ(chip.readings(), 2u);
}

}  // namespace
