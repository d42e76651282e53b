// The search forms of a directory search.
#include "search_form.h"

#include "letter_case.h"

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Only the last star needs a place to come back to, so the work is bounded
// by the lengths of form and name multiplied.
bool matchesSystemWildcard(const char* form, const char* name) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(form);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(name);
  const unsigned char* starForm = nullptr;
  const unsigned char* starName = nullptr;
  for (;;) {
    if (*s == '\0') {
      while (*p == '*' || *p == '.') ++p;
      return *p == '\0';
    }
    if (*p == '*') {
      starForm = ++p;
      starName = s;
    } else if (*p != '\0' && (*p == '?' || foldCase(*p) == foldCase(*s))) {
      ++p;
      ++s;
    } else if (starForm != nullptr) {
      p = starForm;
      s = ++starName;
    } else {
      return false;
    }
  }
}
