// VULT's command line: toggles, date kinds, the attribute list, sort lists
// and the help screen, read into vultSettings.
#pragma once

#include <cstdint>

#include "command_line.h"

class VultCommandLine : public CommandLine {
 public:
  VultCommandLine(int argc, char** argv) : CommandLine(argc, argv) {}

  // The help screen, with the switch character in front of `optionText` and
  // the settings as they stand.
  void showHelp(const char* optionText) override;

  // The banner and the copyright line.
  void showVersion() override;

  // Reads one option argument into vultSettings; returns 1, or ends the
  // program on a help request or an option error.
  int handleOption(const char* optionText) override;

  // Sort keys stored from this command line (at most six); while it is 0 the
  // default list (type, then name) stays in force.
  int16_t sortKeysGiven = 0;

 protected:
  // The word options (write, create, access), the attribute list after 'a'
  // and the sort list after 'o' at the start of a group.
  const char* handleGroup(const char* group) override;
  // 'a' and 'o' inside a run of toggles: "must be on its own".
  const char* handleLetter(const char* at) override;

 private:
  // Reads a sort list up to the end of its argument or the switch character
  // `separator`; returns where it stopped. Ends the program on a bad key.
  const char* readSortList(const char* list, char separator);
  // The list after an 'o' that ends its argument: the next argument.
  const char* readSortListFromNextArgument(char separator);
};
