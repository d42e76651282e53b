// The argument scan, the option-letter protocol and help screens.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command_line.h"
#include "exit_status.h"
#include "platform/platform.h"

const char kCopyrightLine[] = "Copyright (c) 1993 The Brindle Tool Suite authors.";

namespace {

// Never destroyed: messages that handlers at exit print still need it.
std::string& startedAs = *new std::string;

// The line behind an option error whose argument may have been meant as a path.
const char kNoSuchPath[] = "There is no file or directory \"%s\".\n";

bool isSwitchCharacter(char c) { return c == '-' || c == '/'; }

bool isDoubleSwitch(const char* argument, char switchChar) {
  return argument[0] == switchChar && argument[1] == switchChar && argument[2] == '\0';
}

// The switch character of a command line: the first character of the first
// argument that begins with '-' or '/'. An absolute path that exists is an
// operand and chooses nothing; "//" alone still does.
char chooseSwitchCharacter(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (!isSwitchCharacter(argument[0])) continue;
    if (argument[0] == '/' && !isDoubleSwitch(argument, '/') && namesHostPath(argument)) continue;
    return argument[0];
  }
  return 0;
}

// A message as the terminal may show it: every line's control characters and
// bytes foreign to the locale become '?', the line ends stay. To a file or a
// pipe the message stays as it is.
std::string shownMessage(std::string message, FILE* stream) {
  if (!streamIsTerminal(stream)) return message;
  for (char& c : message) {
    if (c == '\0') c = '?';
  }
  std::string shown;
  size_t start = 0;
  for (size_t end; (end = message.find('\n', start)) != std::string::npos; start = end + 1) {
    shown += shownName(message.substr(start, end - start).c_str(), stream);
    shown += '\n';
  }
  return shown + shownName(message.substr(start).c_str(), stream);
}

// Whether an argument read as options was perhaps meant as a path: it holds
// a second separator ("/usr/shar/doc"), or its first component exists.
bool looksLikePath(const char* argument) {
  if (argument[0] != '/') return false;
  const char* rest = argument + 1;
  const size_t firstLength = strcspn(rest, "/\\");
  if (rest[firstLength] != '\0') return true;
  if (firstLength == 0) return false;
  uint16_t attributes = 0;
  return getAttributes(argument, attributes) == 0;
}

}  // namespace

std::string programNameFromPath(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  std::string shown = name;
  constexpr char kExecutableEnding[] = ".exe";
  constexpr size_t kEndingLength = sizeof kExecutableEnding - 1;
  if (shown.size() > kEndingLength &&
      isWordInAnyCase(shown.c_str() + shown.size() - kEndingLength, kExecutableEnding)) {
    shown.resize(shown.size() - kEndingLength);
  }
  return shown;
}

const char* programName() { return startedAs.c_str(); }

bool isHelpRequest(const char* text) {
  return strcmp(text, "?") == 0 || isWordInAnyCase(text, "help");
}

bool listGoesOn(const char* at, char switchChar, const char* letters) {
  if (*at == '\0') return false;
  if (*at != switchChar) return true;
  // An empty list followed by a toggle means nothing anyone would type.
  return switchChar == '-' && at[1] != '\0' && strchr(letters, foldCase(at[1])) != nullptr;
}

void printUsage(const char* usage, FILE* stream) {
  fputs(usage, stream);
  fputc('\n', stream);
}

CommandLine::CommandLine(int argc, char** argv, char switchChar)
    : argc(static_cast<int16_t>(argc)), argv(argv), switchChar(switchChar) {
  startedAs = argc >= 1 && argv[0] != nullptr ? programNameFromPath(argv[0]) : "";
  // The counts are 16 bits wide. A shell can expand a wildcard into more
  // names than that, and the scan would then see a wrapped count: no
  // operands, or only the first few thousand while the run reports success.
  // Such a command line is refused as a whole.
  if (argc > INT16_MAX) {
    fflush(stdout);
    fprintf(stderr, "%s: too many arguments (%d); at most %d can be given.\n", startedAs.c_str(), argc - 1,
            INT16_MAX - 1);
    endRun(1);
  }
  if (this->switchChar == 0) this->switchChar = chooseSwitchCharacter(argc, argv);
}

void CommandLine::showHelp(const char*) { puts("Help is not available."); }

void CommandLine::showVersion() { puts("Version is not available."); }

int CommandLine::handleOption(const char* optionText) {
  if (isHelpRequest(optionText)) {
    showHelp(optionText);
  } else if (optionText[0] == '?') {
    noteFailure();
    reportOptionError("Option %c must be used alone.\n", optionText[0]);
  } else {
    noteFailure();
    reportOptionError("Unrecognised option %c in \"%s\"\n", optionText[0], currentArgument());
  }
  return 0;
}

bool CommandLine::isOption(const char* argument) const {
  if (switchChar == 0 || argument[0] != switchChar || argument[1] == '\0') return false;
  return !(switchChar == '/' && namesHostPath(argument));
}

void CommandLine::collect(const char* argument) {
  args.back() = argument;
  args.push_back(nullptr);
  ++argCount;
}

const char* CommandLine::nextOption() {
  for (;;) {
    ++index;
    if (index >= argc) {
      args[argCount] = nullptr;
      return nullptr;
    }
    const char* argument = argv[index];
    if (isVersionRequest(argument)) {
      showVersion();
      endRun(0);
    }
    if (switchChar != 0 && isDoubleSwitch(argument, switchChar)) {
      // The options end here; everything behind is an operand.
      while (++index < argc) collect(argv[index]);
      return nullptr;
    }
    if (isOption(argument)) return argument + 1;
    collect(argument);
  }
}

bool CommandLine::isVersionRequest(const char* argument) const {
  return switchChar == '-' && strcmp(argument, "--version") == 0;
}

bool CommandLine::asksForVersion() const {
  for (int i = index + 1; i < argc; ++i) {
    if (isVersionRequest(argv[i])) return true;
    if (switchChar != 0 && isDoubleSwitch(argv[i], switchChar)) return false;
  }
  return false;
}

int CommandLine::scanOptions() {
  while (const char* option = nextOption()) {
    if (handleOption(option) == 0) return 0;
  }
  return 0;
}

const char* CommandLine::currentArgument() const {
  return (index > 0 && index < argc) ? argv[index] : "";
}

const char* CommandLine::handleGroup(const char*) { return nullptr; }
const char* CommandLine::handleLetter(const char*) { return nullptr; }

namespace {

// The option error's message, shown safely, and the path line when the
// argument may have been meant as one.
void writeOptionError(const char* argument, const char* format, va_list arguments) {
  va_list measuring;
  va_copy(measuring, arguments);
  const int length = vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) vsnprintf(message.data(), message.size() + 1, format, arguments);
  fflush(stdout);
  const std::string shown = shownMessage(std::move(message), stderr);
  fwrite(shown.data(), 1, shown.size(), stderr);
  if (looksLikePath(argument)) fprintf(stderr, kNoSuchPath, shownName(argument, stderr).c_str());
}

}  // namespace

void CommandLine::reportOptionError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  writeOptionError(currentArgument(), format, arguments);
  va_end(arguments);
}

void CommandLine::optionError(const OptionSyntax& syntax, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  writeOptionError(currentArgument(), format, arguments);
  va_end(arguments);
  printUsage(syntax.usage, stderr);
  endRun(1);
}

int CommandLine::handleOptionLetters(const char* optionText, const OptionSyntax& syntax) {
  const char separator = switchBefore(optionText);
  const char* at = optionText;
  bool groupStart = true;
  for (;;) {
    if (groupStart) {
      groupStart = false;
      if (isHelpRequest(at)) {
        showHelp(at);
        endRun(0);
      }
      if (const char* after = handleGroup(at)) at = after;
    }
    const char c = *at;
    if (c == '\0') return 1;
    if (c == separator) {
      ++at;
      groupStart = true;
      continue;
    }
    const FlagOption* flag = nullptr;
    for (size_t i = 0; i < syntax.flagCount; ++i) {
      if (syntax.flags[i].letter == foldCase(c)) flag = &syntax.flags[i];
    }
    if (flag != nullptr) {
      ++at;
      if (*at == '+') {
        *flag->value = 1;
        ++at;
      } else if (*at == '-') {
        *flag->value = 0;
        ++at;
      } else {
        *flag->value = (*flag->value == 0) ? 1 : 0;
      }
      continue;
    }
    if (const char* after = handleLetter(at)) {
      at = after;
      continue;
    }
    if (c == '?') optionError(syntax, "Option '%c' must be on its own.\n", c);
    if (c == '!' && syntax.bangRule) optionError(syntax, "Option '%c' is not supported.\n", c);
    optionError(syntax, "Unrecognised option '%c' in \"%s\".\n", c, currentArgument());
  }
}

// ---------------------------------------------------------------- help screens

// The entries of 40 columns were made for an 80-column console that wraps
// the line after two of them. A terminal wider than that, a pipe or a file
// never wraps, so the line is ended here (without the padding at its end),
// and the help reads the same everywhere.
namespace {

// Writes `text` as one line, without the padding and line end it carries.
void printTrimmedLine(std::string& text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  puts(text.c_str());
  text.clear();
}

}  // namespace

void printHelpEntries(const HelpEntry* entries, size_t count, char switchChar) {
  std::string line;
  int entriesOnLine = 0;
  for (size_t i = 0; i < count; ++i) {
    const HelpEntry& entry = entries[i];
    char text[256];
    if (entry.flag != nullptr) {
      snprintf(text, sizeof text, entry.format, switchChar, *entry.flag ? '+' : '-');
    } else {
      snprintf(text, sizeof text, entry.format, switchChar);
    }
    const size_t length = strlen(text);
    if (length > 0 && text[length - 1] == '\n') {
      if (entriesOnLine > 0) printTrimmedLine(line);
      line = text;
      printTrimmedLine(line);
      entriesOnLine = 0;
      continue;
    }
    line += text;
    if (++entriesOnLine == 2) {
      printTrimmedLine(line);
      entriesOnLine = 0;
    }
  }
  if (entriesOnLine > 0) printTrimmedLine(line);
}

void printVersion(const char* bannerFormat, int major, int minor) {
  printf(bannerFormat, major, minor);
  puts(kCopyrightLine);
}

void printHelpScreen(const HelpScreen& screen, char switchChar) {
  printVersion(screen.bannerFormat, screen.major, screen.minor);
  puts("");
  printUsage(screen.usage);
  for (size_t i = 0; i < screen.extraLineCount; ++i) puts(screen.extraLines[i]);
  puts("");
  puts("Where the options are ('+' means currently enabled) :");
  printHelpEntries(screen.entries, screen.entryCount, switchChar);
}
