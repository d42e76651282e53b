#include "prompts.h"

#include <cstring>
#include <string>

#include "command_line.h"
#include "exit_status.h"
#include "letter_case.h"
#include "platform/platform.h"
#include "platform/platform_console.h"
#include "platform/terminal.h"

const char kBadDateTime[] = "Bad Date & Time";

bool pagesForKeys(FILE* stream) {
  // A file or pipe is checked first: it never needs the keyboard opened.
  return streamIsTerminal(stream) && streamIsKeyboardTerminal(stream) && hasKeyboard();
}

// ---------------------------------------------------------------- promptChoice

namespace {

// True when a first code of 0 ended the last prompt: the key's second code
// is still waiting and the next read returns it.
bool secondCodeWaiting = false;

// The index of `key` in `keys`. A key of 0 finds the end of the text, as a
// C string search does, so it gives the number of keys: a refusal.
int keyIndex(const char* keys, int key) {
  size_t index = 0;
  while (keys[index] != '\0' && static_cast<unsigned char>(keys[index]) != key) ++index;
  if (keys[index] == '\0' && key != 0) return -1;
  return static_cast<int>(index);
}

// The echo covers one screen cell and the backspace returns to it, so the
// cursor stays where the answer word goes. Control codes are not echoed:
// Enter, Tab, Backspace or Escape would move the cursor or start a control
// sequence on the terminal, and the answer word would land in the wrong place.
void echoKey(int key) {
  if (key < 0x20 || key == 0x7F || key > 0xFF) return;
  consolePutChar(static_cast<char>(key));
  consolePutChar('\b');
}

}  // namespace

void noteUnansweredQuestion(const char* question, const char* answer) {
  noteFailure();
  static bool said = false;
  if (said) return;
  said = true;
  // The question as shown, without the blanks that wait for the answer.
  std::string shown = shownName(question, stderr);
  while (!shown.empty() && std::strchr(" \r\n", shown.back()) != nullptr) shown.pop_back();
  std::fflush(stdout);
  // Before a command line is read the program has no name to give.
  const std::string program = *programName() != '\0' ? std::string(programName()) + ": " : "";
  std::fprintf(stderr, "%sno keyboard to answer \"%s\"; taken as %s.\n", program.c_str(),
               shown.c_str(), answer);
}

int promptChoice(const char* keys, const char* question) {
  // When a function key ended the last prompt, its second code comes first,
  // unless another read of the program has taken it meanwhile.
  bool nextIsSecondCode = secondCodeWaiting && keyWaiting();
  secondCodeWaiting = false;
  for (;;) {
    int key = readKey();
    if (key == kNoKeyboard) {
      // Without a keyboard the prompt refuses, whatever the question.
      const char* no = std::strchr(keys, 'n');
      noteUnansweredQuestion(question, no ? "No" : "a refusal");
      return no ? static_cast<int>(no - keys) : static_cast<int>(std::strlen(keys));
    }
    bool isSecondCode = nextIsSecondCode;
    nextIsSecondCode = !isSecondCode && (key == kKeyFunction || key == kKeyExtended);
    if (!isSecondCode) echoKey(key);
    int index = keyIndex(keys, foldCase(key));
    if (index >= 0) {
      secondCodeWaiting = nextIsSecondCode;
      return index;
    }
    beep(512, 200);
  }
}

// ---------------------------------------------------------------- errorText

namespace {

// Texts of codes 0 to 35; 14 has none.
constexpr const char* kSystemErrors[] = {
    "No Error",
    "Invalid function number",
    "File not found",
    "Path not found",
    "Too many open files",
    "Access denied",
    "Bad file descriptor",
    "Memory arena corrupted",
    "No room in memory",
    "Invalid memory address",
    "Invalid environment",
    "Invalid format",
    "Invalid Access",
    "Invalid data",
    nullptr,
    "No driver for that device",
    "Cannot remove current directory",
    "Different device",
    "No (more) files",
    "Read-Only File system",
    "Unknown device",
    "Device not ready",
    "Unknown IO command",
    "CRC error",
    "Bad IO request packet",
    "Seek error",
    "Unknown medium type",
    "Sector not found",
    "Out of Paper",
    "Write error",
    "Read error",
    "General Failure error",
    "Sharing violation",
    "Locking violation",
    "Unauthorised disk change",
    "FCB not available",
};

struct CodeText {
  uint16_t code;
  const char* text;
};

// The run time's own texts; they carry their line end.
constexpr CodeText kRunTimeErrors[] = {
    {40, "Argument list too big\n"},
    {41, "Not in executable format\n"},
    {42, "No children to wait for\n"},
    {43, "No more processe slots\n"},
    {44, "Invalid syscall arguments\n"},
    {45, "No space left on device\n"},
    {80, "Already exists\n"},
    {82, "Cannot create directory\n"},
    {83, "Fail on Physical Error\n"},
};

// Texts of the suite's own codes, for failures the codes above would name
// wrongly: a directory that still holds entries is no permission problem.
constexpr CodeText kSuiteErrors[] = {
    {kErrorDirectoryNotEmpty, "Directory not empty"},
};

char errorBuffer[256];

}  // namespace

// The host has no system message file, so the texts come from the tables.
const char* errorText(uint16_t code) {
  if (code < std::size(kSystemErrors) && kSystemErrors[code]) return kSystemErrors[code];
  for (const CodeText& entry : kRunTimeErrors) {
    if (entry.code == code) return entry.text;
  }
  for (const CodeText& entry : kSuiteErrors) {
    if (entry.code == code) return entry.text;
  }
  // The code's digits overwrite the template from its right end; a code of
  // four or five digits runs over the blank and into the word.
  std::strcpy(errorBuffer, "Error number ###");
  char* digit = errorBuffer + std::strlen(errorBuffer);
  unsigned value = code;
  do {
    *--digit = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return errorBuffer;
}

void reportFailure(FILE* stream, const char* name) {
  std::fprintf(stream, "%s \"%s\"\n", errorText(currentError()), shownName(name, stream).c_str());
}

void reportFailure(const char* name) {
  std::fflush(stdout);
  reportFailure(stderr, name);
}

void printDiagnosticV(const char* format, va_list arguments) {
  std::fflush(stdout);
  std::vfprintf(stderr, format, arguments);
}

void printDiagnostic(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  printDiagnosticV(format, arguments);
  va_end(arguments);
}

void putDiagnostic(const char* text) {
  std::fflush(stdout);
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
}

bool finishStandardOutput() {
  // Said once: the end of the run checks again after a program's own check.
  static bool failedBefore = false;
  if (failedBefore) return false;
  if (std::fflush(stdout) != 0) {
    setErrorFromErrno();
  } else if (std::ferror(stdout)) {
    setCurrentError(29);  // Write error
  } else {
    return true;
  }
  failedBefore = true;
  reportFailure(stderr, "standard output");
  return false;
}

// ---------------------------------------------------------------- date and time

namespace {

constexpr const char* kMonthAbbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The fields as they are shown: a value outside its range keeps its digits.
struct CalendarTime {
  int year, month, day, hour, minute, second;
};

// Writes the date part into `out`; returns its length.
int formatDate(const CalendarTime& t, const CountryInfo& country, char* out, size_t size) {
  char sep = country.dateSeparator;
  int yy = (t.year % 100 + 100) % 100;
  switch (country.dateOrder) {
    case 0:
      return std::snprintf(out, size, "%02d%c%02d%c%02d", t.month, sep, t.day, sep, yy);
    case 1:
      return std::snprintf(out, size, "%02d%c%02d%c%02d", t.day, sep, t.month, sep, yy);
    case 2:
      return std::snprintf(out, size, "%02d%c%02d%c%02d", yy, sep, t.month, sep, t.day);
    default: {
      // A month outside 1 to 12 has no abbreviation; "???" keeps the width.
      const char* month = t.month >= 1 && t.month <= 12 ? kMonthAbbreviations[t.month - 1] : "???";
      return std::snprintf(out, size, "%s %02d %04d", month, t.day, t.year);
    }
  }
}

int formatTime(const CalendarTime& t, const CountryInfo& country, char* out, size_t size) {
  char sep = country.timeSeparator;
  if (!country.twelveHourClock) {
    return std::snprintf(out, size, "%02d%c%02d%c%02d", t.hour, sep, t.minute, sep, t.second);
  }
  // 0 is 12 am and 12 is 12 pm; an hour outside 0 to 23 keeps its own digits.
  int hour = t.hour;
  if (hour == 0) {
    hour = 12;
  } else if (hour > 12 && hour < 24) {
    hour -= 12;
  }
  const char* half = t.hour >= 12 ? "pm" : "am";
  return std::snprintf(out, size, "%02d%c%02d%c%02d %s", hour, sep, t.minute, sep, t.second, half);
}

bool formatCalendarTime(const CalendarTime& t, const CountryInfo& country, char* buffer,
                        size_t size) {
  char text[128];
  int dateLength = formatDate(t, country, text, sizeof text - 1);
  text[dateLength] = ' ';
  int timeLength = formatTime(t, country, text + dateLength + 1, sizeof text - dateLength - 1);
  size_t length = static_cast<size_t>(dateLength) + 1 + static_cast<size_t>(timeLength);
  if (length + 1 > size) {
    if (size > 0) buffer[0] = '\0';
    return false;
  }
  std::memcpy(buffer, text, length + 1);
  return true;
}

}  // namespace

bool formatDateTime(uint16_t date, uint16_t time, const CountryInfo& country, char* buffer,
                    size_t size) {
  CalendarTime t{1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F,
                 time >> 11,         (time >> 5) & 0x3F, 2 * (time & 0x1F)};
  return formatCalendarTime(t, country, buffer, size);
}

bool formatDateTime(uint16_t date, uint16_t time, char* buffer, size_t size) {
  return formatDateTime(date, time, countryInfo(), buffer, size);
}

bool formatDateTime(const std::tm& when, const CountryInfo& country, char* buffer, size_t size) {
  CalendarTime t{when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                 when.tm_hour,        when.tm_min,     when.tm_sec};
  return formatCalendarTime(t, country, buffer, size);
}
