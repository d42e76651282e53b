// The frame that KANTREL and LOFTRIM share: argument counts and the help
// screen, the banner, source and destination names with their default
// extensions, opening both files with their sharing modes, and the rule that
// a failure after the destination was opened leaves no destination behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "command_line.h"
#include "exe_header.h"

// What tells the two converters apart in the frame.
struct ConverterTexts {
  const char* bannerFormat;     // takes the major and minor version
  int major;
  int minor;
  const char* usage;            // one line
  const char* helpBody;         // the lines after the usage line, line ends included
  const char* sourceExtension;  // added to a source name without a '.'
  const char* destinationMode;  // openShared mode of the destination
};

// The converters' option protocol: no flag letters, '!' not supported.
OptionSyntax converterOptionSyntax(const char* usage);

// The converter's help screen: banner, copyright line, empty line, usage
// line, empty line, the help body.
void printConverterHelp(const ConverterTexts& texts);

// Renames `name` (the destination's name part) by the converters' rule and
// returns the format note of the summary. With `cutExtension` (the
// destination comes from the source argument) the name loses everything from
// its first '.'. A name without a '.' gets `defaultExtension`. A name that
// then ends where its extension would start gets `extension`; one whose
// extension differs from `extension` (letters compared without case) keeps
// it and gets `note`.
std::string chooseDestinationName(std::string& name, bool cutExtension, const char* defaultExtension,
                                  const char* extension, const char* note);

// Text compare that folds 'A'-'Z' onto 'a'-'z' only.
bool equalsFolded(const std::string& a, const char* b);

// One conversion run. A converter derives its own class and supplies the
// checks, the destination name and the output; run() does the rest.
class Conversion {
 public:
  explicit Conversion(const ConverterTexts& texts) : texts_(texts) {}
  virtual ~Conversion();
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // Converts the file that the scanned command line names. Returns the exit
  // status: 0 after a conversion, 1 after a wrong number of arguments or any
  // failure (with its message printed on standard output).
  int run(const CommandLine& commandLine);

 protected:
  // The converter's checks of the source, after its header was read. Returns
  // false after printing the message of the first that fails.
  virtual bool checkSource() = 0;

  // Chooses the destination name part (destinationName_) and the format note,
  // and makes any check that must pass before the destination is touched.
  // Returns false after printing a message.
  virtual bool prepareDestination() = 0;

  // Writes the open destination and closes it (closeDestination). Returns
  // false after printing the message of the step that failed; the frame then
  // deletes the destination.
  virtual bool writeDestination() = 0;

  // Runs once the destination is complete and closed, before the summary.
  virtual void finishDestination() {}

  // The summary of a successful run.
  virtual void printSummary() = 0;

  // Flushes and closes the destination; false with the current error number
  // set when anything written could not be stored.
  bool closeDestination();

  // Reads `count` bytes of the source into `bytes`; false with the current
  // error number set when the read failed, or `*endedEarly` when the source
  // ended first.
  bool readSource(uint8_t* bytes, size_t count, bool* endedEarly);

  // The error text for a failed copy: the source's early end, or the current
  // error number's text.
  const char* copyErrorText(bool endedEarly) const;

  // A path as it may be printed on standard output.
  static std::string shown(const std::string& path);
  // The same for a line on standard error.
  static std::string shownDiagnostic(const std::string& path);

  const ConverterTexts& texts_;
  ExeHeader header_;
  int headerBytes_ = 0;
  bool destinationFromSource_ = false;  // only one argument was given
  std::string destinationName_;         // the destination's name part
  std::string formatNote_;
  std::string sourcePath_;
  std::string destinationPath_;
  FILE* source_ = nullptr;
  FILE* destination_ = nullptr;

 private:
  void discardDestination();
};
