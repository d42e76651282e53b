// The host layer's answer to how wide a character is on the user's
// terminal: the columns it takes depend on the locale's encoding.
#pragma once

#include <cstddef>

// One character of a text as the user's terminal shows it.
struct ShownCharacter {
  size_t bytes = 1;  // how many bytes of the text it takes (at least 1)
  int columns = 1;   // 0 for a combining mark, 2 for a wide character
};

// The character at the start of `text` (`left` bytes, at least 1) in the
// encoding of the user's locale. A byte that starts no valid character is
// one character of one column, as a terminal shows it as one mark.
ShownCharacter shownCharacterAt(const char* text, size_t left);
