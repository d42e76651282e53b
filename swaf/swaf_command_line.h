// SWAF's command line: the words GET, PUT and OVER, and the help screen.
#pragma once

#include <cstdint>

#include "command_line.h"

// The operation bits the words GET and PUT toggle.
enum Operation : uint16_t { kGet = 1, kPut = 2 };

// The help screen with `switchChar` in its entries, and the long text after it.
void printSwafHelp(char switchChar);

class SwafCommandLine : public CommandLine {
 public:
  using CommandLine::CommandLine;

  void showHelp(const char* optionText) override;
  void showVersion() override;
  int handleOption(const char* optionText) override;

  uint16_t operation = 0;  // kGet, kPut, both or none

 protected:
  // The words get, put and over take the whole rest of the argument; OVER
  // sets overwriteAll.
  const char* handleGroup(const char* group) override;
};
