// KLIR's command line: its flag letters, the attribute list and its help.
#pragma once

#include "command_line.h"

class KlirCommandLine : public CommandLine {
 public:
  KlirCommandLine(int argc, char** argv);

  void showHelp(const char* optionText) override;
  void showVersion() override;
  int handleOption(const char* optionText) override;

  // The help screen with '/' as switch character, after a usage error.
  void showHelpWithSlash();

 protected:
  const char* handleGroup(const char* group) override;
};
