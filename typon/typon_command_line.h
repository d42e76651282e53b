// TYPON's command line: the flags a, t and f, the '!' rule, and the list
// option v with the view switches s, t and v.
#pragma once

#include "command_line.h"
#include "page_printer.h"

// The settings of this run, set by the options.
extern TyponSettings typonSettings;

class TyponCommandLine : public CommandLine {
 public:
  TyponCommandLine(int argc, char** argv, TyponSettings& settings);

  void showHelp(const char* optionText) override;
  void showVersion() override;
  int handleOption(const char* optionText) override;

 protected:
  // The view switches behind a 'v' that starts a group.
  const char* handleGroup(const char* group) override;
  // A 'v' inside a run of letters must stand on its own.
  const char* handleLetter(const char* at) override;

 private:
  TyponSettings& settings_;
  FlagOption flags_[3];
  OptionSyntax syntax_;
};
