// The program frame every program of the suite shares: the argument scan
// with its switch character, the option-letter protocol, and help screens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "letter_case.h"
#include "printf_format.h"

// A flag letter of a program and the setting it drives (0 or 1).
struct FlagOption {
  char letter;      // lower case
  int16_t* value;
};

// How a program reads its option letters: its flags and its usage line.
// Every option error ends the program with status 1.
struct OptionSyntax {
  const char* usage = "";              // written as one line after each option error
  const FlagOption* flags = nullptr;
  size_t flagCount = 0;
  bool bangRule = false;               // '!' is "not supported" rather than unrecognised
};

// The argument scanner. A program derives its own class, installs its help
// screen and option handler by overriding the two virtual operations, and
// calls scanOptions(); then it reads argCount and args.
class CommandLine {
 public:
  // switchChar 0 chooses it from the arguments: the first character of the
  // first argument that begins with '-' or '/' (an argument that names a host
  // path is never options).
  CommandLine(int argc, char** argv, char switchChar = 0);
  virtual ~CommandLine() = default;
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // Prints the help screen; `optionText` points just behind a switch
  // character, which the help screen shows. Default: "Help is not available."
  virtual void showHelp(const char* optionText);

  // Prints the version lines that "--version" asks for: the banner and the
  // copyright line (printVersion). Default: "Version is not available."
  virtual void showVersion();

  // Handles one option argument (without its switch character); nonzero to go
  // on scanning. Default: help for "?"/"help", else a report; returns 0.
  virtual int handleOption(const char* optionText);

  // The text of the next option argument (behind its switch character), or
  // null at the end. Non-option arguments met on the way are collected.
  // "--version", with '-' as switch character, shows the version lines and
  // ends the program with status 0.
  const char* nextOption();

  // Hands every option argument to handleOption; returns 0.
  int scanOptions();

  // Whether the options ask for the version lines ("--version" before the
  // end of the options), for a program that must know before its scan.
  bool asksForVersion() const;

  int16_t argc;
  char** argv;            // not owned
  char switchChar;        // '-' or '/', 0 when the command line has none
  int16_t index = 0;      // position of the argument last examined
  int16_t argCount = 0;   // collected non-option arguments
  std::vector<const char*> args{nullptr};  // argCount texts and a null entry

 protected:
  // The option-letter protocol over one option text: help requests at the
  // start of a group, the program's group options (handleGroup), flag letters
  // with '+', '-' or toggle, other letters (handleLetter), '?', '!' and
  // unrecognised characters with their messages and usage line. Returns 1.
  // Ends the program for help (status 0) and option errors (status 1).
  int handleOptionLetters(const char* optionText, const OptionSyntax& syntax);

  // Hook of handleOptionLetters at the start of every group (after the help
  // check): a list or word option takes the group and returns where the
  // reading goes on (a switch character or the end of the argument). Returns
  // null when the group is an ordinary run of letters.
  virtual const char* handleGroup(const char* group);

  // Hook of handleOptionLetters for a character of a run of letters that is
  // not a flag letter: returns where the reading goes on, or null to let the
  // protocol report it ('?', '!' or unrecognised).
  virtual const char* handleLetter(const char* at);

  // The option argument being handled, as typed, switch character included.
  const char* currentArgument() const;

  // The switch character in front of an option text.
  static char switchBefore(const char* optionText) { return optionText[-1]; }

  // Writes a printf message and the usage line on standard error and ends
  // the program with status 1. The message is shown as names are shown: an
  // argument typed with control characters cannot drive the terminal. When
  // the argument looks like a path, a line in between says that no file or
  // directory of that name exists.
  [[noreturn]] void optionError(const OptionSyntax& syntax, const char* format, ...)
      BRINDLE_PRINTF_FORMAT(3, 4);

  // Writes a printf message about the current argument on standard error, as
  // optionError does, without the usage line and without ending the program.
  void reportOptionError(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  bool isOption(const char* argument) const;
  bool isVersionRequest(const char* argument) const;
  void collect(const char* argument);
};

// True when `text` is "?" or "help" in any letter case: a help request.
bool isHelpRequest(const char* text);

// Whether a list option's group goes on at `at` (the attribute list, VULT's
// sort list): up to the end of the argument or the switch character. With
// '-' as switch character, a '-' followed by one of the list's `letters` (in
// either case) is the list's own sign, as behind '/': "-a-r" excludes
// read-only entries exactly as "/a-r" does. A '-' followed by anything else
// starts a new group.
bool listGoesOn(const char* at, char switchChar, const char* letters);

// Writes `usage` as one line on `stream`: standard output in a help screen,
// standard error behind an error message.
void printUsage(const char* usage, FILE* stream = stdout);

// The name the program was started by (the last part of its path), for
// messages on standard error; empty before a CommandLine is built.
const char* programName();

// The name of the program in `path` as it was started: the part behind the
// last '/' or '\\', without an ending ".exe" in any case ("C:\\BIN\\KLIR.EXE"
// is "KLIR", "/usr/bin/klir" is "klir").
std::string programNameFromPath(const char* path);

// ---------------------------------------------------------------- help screens

// The suite's copyright line, shown by every help screen.
extern const char kCopyrightLine[];

// One entry of the option list. With a flag, `format` takes the switch
// character and '+' or '-'; without one, the switch character only. An entry
// without a line end of its own is 40 characters wide and shares its line
// with the next such entry; the line ends after each pair, after a lone last
// one and before an entry that carries its own line end.
struct HelpEntry {
  const char* format;
  const int16_t* flag = nullptr;
};

// The help screen of the usual shape: banner (a format taking the major and
// minor version), copyright line, empty line, usage line, the program's own
// lines, empty line, "Where the options are ('+' means currently enabled) :"
// and the entries.
struct HelpScreen {
  const char* bannerFormat;
  int major;
  int minor;
  const char* usage;
  const char* const* extraLines = nullptr;  // each written as one line
  size_t extraLineCount = 0;
  const HelpEntry* entries = nullptr;
  size_t entryCount = 0;
};

void printHelpScreen(const HelpScreen& screen, char switchChar);
// The version lines: the banner (a format taking the major and minor version)
// and the copyright line.
void printVersion(const char* bannerFormat, int major, int minor);
void printHelpEntries(const HelpEntry* entries, size_t count, char switchChar);
