// The dialogue pieces the programs share: the single-key choice prompt, the
// texts of error codes with the one-line failure report, and the date and
// time text of listings and reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Waits for one of `keys` (lower-case letters), echoing each key at the
// console cursor followed by a backspace and beeping at any other key.
// Returns the index of the key pressed. Without a keyboard it returns the
// index of 'n' when `keys` has one, else strlen(keys): a refusal.
int promptChoice(const char* keys);

// The text for an error code (a constant, or a buffer the next call reuses).
const char* errorText(uint16_t code);

// Writes "%s \"%s\"\n" with the text of the current error number and `name`
// on `stream` (the name shown safely when the stream is a terminal).
void reportFailure(FILE* stream, const char* name);

// The date and time text ("%c" of the country information) of a packed DOS
// date and time into `buffer`. Returns false, with nothing usable in the
// buffer, when the text and its NUL do not fit in `size`.
bool formatDateTime(uint16_t date, uint16_t time, char* buffer, size_t size);

// The size of a listing's date buffer, and the text listings show when the
// date text does not fit.
constexpr size_t kListingDateSize = 22;
extern const char kBadDateTime[];   // "Bad Date & Time"
