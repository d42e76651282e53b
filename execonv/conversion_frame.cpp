/*
 * Carries out the run that both converters share. run checks the argument count and prints the
 * banner. It builds the source and destination paths through FileSpec, opens the source and reads
 * its header. It then calls the derived class's checkSource, prepareDestination, writeDestination,
 * finishDestination and printSummary in that order, opening the destination only between the
 * second and third. The streams source_ and destination_ belong to the object: every place that
 * closes one also sets it to null, so the destructor closes only what is still open. A failed
 * write leaves no destination file, because discardDestination deletes it.
 */
#include "conversion_frame.h"

#include <cstring>

#include "file_search.h"
#include "platform/platform.h"
#include "prompts.h"

namespace {

const char kIncorrectArguments[] = "Incorrect number of arguments\n\n";
const char kOpenFailure[] = "%s \"%s\".\n";
const char kHeaderReadFailure[] = "%s whilst reading EXE header information from \"%s\"\n";
// Shown where the copy stops because the source ends before the count is
// reached: no system error tells why.
const char kSourceEndedEarly[] = "Unexpected end of file";

const char kDriveSeparator = ':';
// Handed to every FileSpec built in run, so a path may use either slash kind and a drive prefix.
const char kDirectorySeparators[] = "\\/";

}  // namespace

// The designated initializers set only usage and bangRule; every other field of OptionSyntax takes
// its default.
OptionSyntax converterOptionSyntax(const char* usage) {
  return {
      .usage = usage,
      .bangRule = true,
  };
}

void printConverterHelp(const ConverterTexts& texts) {
  printVersion(texts.bannerFormat, texts.major, texts.minor);
  std::printf("\n%s\n\n", texts.usage);
  // fputs adds no line end, so helpBody must carry its own.
  std::fputs(texts.helpBody, stdout);
}

// The lengths are compared first, so the loop never reads past either text: ".co" against ".com"
// fails at once on 3 against 4.
bool equalsFolded(const std::string& a, const char* b) {
  size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

std::string chooseDestinationName(std::string& name, bool cutExtension, const char* defaultExtension,
                                  const char* extension, const char* note) {
  // find takes the first '.', so the extension of "a.b.com" is ".b.com", and that differs from
  // ".com".
  size_t dot = name.find('.');
  if (dot != std::string::npos && cutExtension) {
    name.erase(dot);
  } else if (dot == std::string::npos) {
    dot = name.size();
    name += defaultExtension;
  }
  // Reached with dot equal to the size only when the cut emptied the extension: "prog.exe" cut
  // becomes "prog" and then "prog.com" with no note.
  if (dot == name.size()) {
    name += extension;
    return "";
  }
  // A name that got the default ".com" lands here and is compared with extension, so asking for
  // ".bin" returns the note.
  return equalsFolded(name.substr(dot), extension) ? "" : note;
}

Conversion::~Conversion() {
  if (destination_) std::fclose(destination_);
  if (source_) std::fclose(source_);
}

std::string Conversion::shown(const std::string& path) { return shownName(path.c_str(), stdout); }

std::string Conversion::shownDiagnostic(const std::string& path) { return shownName(path.c_str(), stderr); }

int Conversion::run(const CommandLine& commandLine) {
  // With no argument the count message comes before the help; with more than two only the help is
  // printed. Both return 1.
  if (commandLine.argCount == 0) printDiagnostic("%s", kIncorrectArguments);
  if (commandLine.argCount == 0 || commandLine.argCount > 2) {
    printConverterHelp(texts_);
    return 1;
  }
  // Only the one banner line is printed here, not the help screen.
  std::printf(texts_.bannerFormat, texts_.major, texts_.minor);

  FileSpec sourceSpec(commandLine.args[0], kDriveSeparator, kDirectorySeparators);
  FileSpec destinationSpec(commandLine.args[commandLine.argCount - 1], kDriveSeparator, kDirectorySeparators);
  // With one argument both specs are parsed from the same text, and the destination keeps the
  // source's name for prepareDestination to rename.
  destinationFromSource_ = commandLine.argCount == 1;
  if (!destinationFromSource_ && destinationSpec.namesDirectory()) {
    // As cp does: a destination that is a directory receives the source's
    // name, with the new extension.
    destinationSpec.takeNameAsDirectory();
    destinationSpec.name = sourceSpec.name;
    destinationFromSource_ = true;
  }
  // The default extension is added only when the name has no '.', so "missing." is opened as
  // written.
  if (sourceSpec.name.find('.') == std::string::npos) sourceSpec.name += texts_.sourceExtension;
  sourcePath_ = sourceSpec.fullName();

  source_ = openShared(sourcePath_.c_str(), "rb,dwr");
  if (!source_) {
    printDiagnostic(kOpenFailure, errorText(currentError()), shownDiagnostic(sourcePath_).c_str());
    return 1;
  }
  headerBytes_ = readExeHeader(source_, header_);
  // A negative count means the read failed, and its reason is taken from the current error number.
  if (headerBytes_ < 0) {
    printDiagnostic(kHeaderReadFailure, errorText(currentError()), shownDiagnostic(sourcePath_).c_str());
    return 1;
  }
  if (!checkSource()) return 1;

  destinationName_ = destinationSpec.name;
  if (!prepareDestination()) return 1;
  // prepareDestination may rename destinationName_, so the path is rebuilt only after it returns.
  destinationSpec.name = destinationName_;
  destinationPath_ = destinationSpec.fullName();

  // The destination is opened only once every check has passed, so a refused
  // conversion never touches an existing file of that name.
  destination_ = openShared(destinationPath_.c_str(), texts_.destinationMode);
  if (!destination_) {
    printDiagnostic(kOpenFailure, errorText(currentError()), shownDiagnostic(destinationPath_).c_str());
    return 1;
  }
  if (!writeDestination()) {
    discardDestination();
    return 1;
  }
  // Closed and set to null before finishDestination, so the destructor does not close it a second
  // time.
  std::fclose(source_);
  source_ = nullptr;
  finishDestination();
  printSummary();
  return 0;
}

bool Conversion::closeDestination() {
  FILE* destination = destination_;
  // Set to null before the flush, so neither discardDestination nor the destructor closes the
  // stream again, even after a failure.
  destination_ = nullptr;
  bool flushed = std::fflush(destination) == 0;
  if (!flushed) setErrorFromErrno();
  // fclose releases the stream whatever it returns; its failure means that
  // written data may not have been stored.
  if (std::fclose(destination) != 0 && flushed) {
    setErrorFromErrno();
    return false;
  }
  return flushed;
}

bool Conversion::readSource(uint8_t* bytes, size_t count, bool* endedEarly) {
  *endedEarly = false;
  if (std::fread(bytes, 1, count, source_) == count) return true;
  if (std::ferror(source_)) {
    setErrorFromErrno();
  } else {
    *endedEarly = true;
  }
  return false;
}

const char* Conversion::copyErrorText(bool endedEarly) const {
  return endedEarly ? kSourceEndedEarly : errorText(currentError());
}

void Conversion::discardDestination() {
  if (destination_) {
    std::fclose(destination_);
    destination_ = nullptr;
  }
  // The file is deleted even when closeDestination already closed the stream.
  deleteFile(destinationPath_.c_str());
}
