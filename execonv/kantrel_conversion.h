// KANTREL: an EXE program whose load image is a plain memory image becomes a
// COM program (initial IP 0x100) or a BIN image (initial IP 0).
#pragma once

#include <cstdint>
#include <vector>

#include "command_line.h"
#include "conversion_frame.h"

namespace kantrel {

// No segment base given.
constexpr uint32_t kNoSegmentBase = 0xFFFFFFFF;

// The segment base of the s option, kNoSegmentBase until one is given.
extern uint32_t segmentBase;

// The texts that make the frame KANTREL's.
extern const ConverterTexts kTexts;

// Reads a segment base as the C library's strtoul with base 16 does (blanks,
// a sign, "0x"); false when anything is left behind the number.
bool parseSegmentBase(const char* text, uint32_t& base);

// One relocation item: the word at segment:offset of the load image.
struct RelocationItem {
  uint16_t offset;
  uint16_t segment;
};

// Whether the word that every item names lies whole inside a load image of
// `imageLength` bytes.
bool relocationsFit(const std::vector<RelocationItem>& items, uint32_t imageLength);

// Adds `base` (modulo 0x10000) to the word that each item names in `image`.
// Returns false, changing nothing, when an item's word lies outside the image.
bool applyRelocations(std::vector<uint8_t>& image, const std::vector<RelocationItem>& items, uint32_t base);

}  // namespace kantrel

// KANTREL's command line: the help screen and the s option.
class KantrelCommandLine : public CommandLine {
 public:
  using CommandLine::CommandLine;
  void showHelp(const char* optionText) override;
  void showVersion() override;
  int handleOption(const char* optionText) override;

 protected:
  // The s option takes the rest of its argument, or the next argument, as its
  // hexadecimal value.
  const char* handleGroup(const char* group) override;
};

class KantrelConversion : public Conversion {
 public:
  KantrelConversion() : Conversion(kantrel::kTexts) {}

 protected:
  bool checkSource() override;
  bool prepareDestination() override;
  bool writeDestination() override;
  void printSummary() override;

 private:
  bool makesComFile() const { return header_.initialIP == 0x100; }
  bool readRelocations();
  bool fail(const char* format);

  uint32_t copyCount_ = 0;
  std::vector<kantrel::RelocationItem> relocations_;
};
