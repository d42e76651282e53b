// GLIMMERA's command line: the flag s, the attribute list and the help screen,
// read into the settings below.
#pragma once

#include <cstdint>

#include "command_line.h"
#include "file_search.h"

// The settings of this run, set by the options.
extern int16_t searchSubdirectories;
extern AttributeMask searchAttributes;

// The settings as they are before any option.
void resetGlimmeraSettings();

class GlimmeraCommandLine : public CommandLine {
 public:
  using CommandLine::CommandLine;

  void showHelp(const char* optionText) override;
  void showVersion() override;
  int handleOption(const char* optionText) override;

 protected:
  // The attribute list: a group that begins with 'a'.
  const char* handleGroup(const char* group) override;
};
