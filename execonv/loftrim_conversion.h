// LOFTRIM: wraps a COM program in an EXE header that needs no relocation.
#pragma once

#include <cstdint>

#include "command_line.h"
#include "conversion_frame.h"
#include "exe_header.h"

namespace loftrim {

// The texts that make the frame LOFTRIM's.
extern const ConverterTexts kTexts;

// The longest COM program.
constexpr uint32_t kMaxComLength = 65536;

// The header of the EXE file for a COM program of `length` bytes: a 512-byte
// header, code and stack segments 0x10 paragraphs below the load image (where
// the program segment prefix lies), IP 0x100, SP 0xFFFE. Every field not
// named, the reserved bytes included, is 0.
ExeHeader comWrapperHeader(uint32_t length);

}  // namespace loftrim

// LOFTRIM's command line: only the help screen.
class LoftrimCommandLine : public CommandLine {
 public:
  using CommandLine::CommandLine;
  void showHelp(const char* optionText) override;
  void showVersion() override;
  int handleOption(const char* optionText) override;
};

class LoftrimConversion : public Conversion {
 public:
  LoftrimConversion() : Conversion(loftrim::kTexts) {}

 protected:
  bool checkSource() override;
  bool prepareDestination() override;
  bool writeDestination() override;
  void finishDestination() override;
  void printSummary() override;

 private:
  bool failWriting(const char* format);

  uint32_t sourceLength_ = 0;
  bool madeReadOnly_ = false;
  uint16_t readOnlyError_ = 0;   // why the destination could not be made read-only
};
