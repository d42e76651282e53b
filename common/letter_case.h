// Letter case as the system sees it: only the ASCII letters have a case,
// whatever the locale, so every other byte and key code compares as itself.
#pragma once

// `c` with 'A'-'Z' folded onto 'a'-'z' and every other code left as it is.
// Works on the type it is given (char, unsigned char, or an int key code from
// readKey()), so that folded bytes keep their own ordering.
template <typename Code>
constexpr Code foldCase(Code c) {
  return (c >= 'A' && c <= 'Z') ? Code(c - 'A' + 'a') : c;
}

// True when `text` is `lowerWord` (given in lower case) in any letter case:
// "Help" and "HELP" are both the word "help".
constexpr bool isWordInAnyCase(const char* text, const char* lowerWord) {
  for (; *lowerWord != '\0'; ++text, ++lowerWord) {
    if (foldCase(*text) != *lowerWord) return false;
  }
  return *text == '\0';
}

// True for the ASCII letters 'A'-'Z' and 'a'-'z', the only drive letters.
constexpr bool isAsciiLetter(char c) { return foldCase(c) >= 'a' && foldCase(c) <= 'z'; }
