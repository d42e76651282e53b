// The dialogue pieces the programs share: the single-key choice prompt, the
// texts of error codes with the one-line failure report, and the date and
// time text of listings and reports.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

// Waits for one of `keys` (lower-case letters; upper case is taken as the
// same), echoing each printable key at the console cursor followed by a
// backspace and beeping at any other key. Returns the index of the key
// pressed. A function key (first code 0) returns strlen(keys), a refusal, and
// leaves its second code to the next read; a cursor key beeps at both codes.
// Without a keyboard it returns the index of 'n' when `keys` has one, else
// strlen(keys), and notes the run's failure (noteUnansweredQuestion with
// `question`, the text the prompt showed).
int promptChoice(const char* keys, const char* question);

// True when output to `stream` is to stop for keys, page after page: it is
// a terminal, the keyboard's (the controlling terminal, by whatever name it
// was opened: `> /dev/tty` is), and there is a keyboard to read. Output to
// any other terminal (`> /dev/pts/7` from another window, `> /dev/tty2` from
// a script) is shown whole: whoever reads that screen cannot answer at this
// keyboard, and whoever sits at the keyboard would not see the prompt.
bool pagesForKeys(FILE* stream);

// Notes a question that was answered for lack of a keyboard, as `answer`:
// nobody chose, so the run ends with status 1, and the first such question
// of a run is named once on standard error, so that a run from cron that did
// nothing does not pass unnoticed.
void noteUnansweredQuestion(const char* question, const char* answer);

// The text for an error code (a constant, or a buffer the next call reuses).
const char* errorText(uint16_t code);

// Writes "%s \"%s\"\n" with the text of the current error number and `name`
// on `stream` (the name shown safely when the stream is a terminal).
void reportFailure(FILE* stream, const char* name);

// The suite's rule for its two output streams: standard output holds results
// (help screens, listings, reports, totals and the questions the user
// answers), standard error every error, warning and failure line, so that a
// script reading the results never reads a reason among them and a run with
// its results sent away still shows why it failed. Each of these writes
// flushes standard output first, so that on a shared terminal a line stands
// where it happened.

// Writes a printf message on standard error.
void printDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same with a va_list.
void printDiagnosticV(const char* format, va_list arguments);

// Writes `text` and a line end on standard error.
void putDiagnostic(const char* text);

// reportFailure on standard error.
void reportFailure(const char* name);

// Flushes standard output. When its output could not all be written (a full
// disk), writes the failure line for "standard output" on standard error and
// returns false, so that the program does not end with the status of success.
// Once it has failed it goes on returning false without a further line.
bool finishStandardOutput();

// The date and time text ("%c" of the country information) of a packed DOS
// date and time into `buffer`. Returns false, with nothing usable in the
// buffer, when the text and its NUL do not fit in `size`.
bool formatDateTime(uint16_t date, uint16_t time, char* buffer, size_t size);

// The same with the country information given, not the locale's.
struct CountryInfo;
bool formatDateTime(uint16_t date, uint16_t time, const CountryInfo& country, char* buffer,
                    size_t size);

// The same for a calendar time (year, month, day, hour, minute and second of
// `when`; the rest is not used), for clocks that do not give a packed date.
bool formatDateTime(const std::tm& when, const CountryInfo& country, char* buffer, size_t size);

// The size of a listing's date buffer, and the text listings show when the
// date text does not fit.
constexpr size_t kListingDateSize = 22;
extern const char kBadDateTime[];   // "Bad Date & Time"
