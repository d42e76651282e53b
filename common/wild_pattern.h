// Enhanced wildcard patterns: '*', '?', character classes in square brackets
// and alternatives in braces, matched against file names without regard to
// ASCII letter case, with the plain system wildcard (the search form) under
// which the directory search returns every name the pattern can match.
#pragma once

#include <string>

class WildPattern {
 public:
  explicit WildPattern(const char* text = "");
  WildPattern(const WildPattern& other);
  WildPattern& operator=(const WildPattern& other);
  WildPattern& operator=(const char* text);

  // Nonzero when `name` matches the pattern.
  int matches(const char* name) const;

  const char* text() const { return text_.c_str(); }
  // The system wildcard that the directory search is given.
  const char* searchForm() const { return searchForm_.c_str(); }

 private:
  std::string text_;
  std::string searchForm_;
};
