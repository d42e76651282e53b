// Enhanced wildcard patterns: '*', '?', character classes in square brackets
// and alternatives in braces, matched against file names without regard to
// ASCII letter case, with the plain system wildcard (the search form) under
// which the directory search returns every name the pattern can match.
//
// A pattern without any of the wildcard characters '*', '?', '[' and '{' is
// a literal name, and the host keeps "Notes.txt" and "notes.txt" as two
// files: such a pattern names one spelling and matches case-sensitively.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WildPattern {
 public:
  explicit WildPattern(const char* text = "");
  WildPattern(const WildPattern& other);
  WildPattern& operator=(const WildPattern& other);
  WildPattern& operator=(const char* text);

  // Nonzero when `name` matches the pattern. The work is bounded by the
  // length of the pattern times the length of the name, whatever the pattern.
  int matches(const char* name) const;

  const char* text() const { return text_.c_str(); }
  // Whether the pattern holds no wildcard character and so matches its own
  // spelling only.
  bool literal() const { return literal_; }
  // The system wildcard that the directory search is given.
  const char* searchForm() const { return searchForm_.c_str(); }

  // The search form of `pattern` (null counts as empty) under the name rules
  // of a system of version `systemVersion` (major * 256 + minor): long names
  // from 0x1400 on, 8.3 names before.
  static std::string searchFormFor(const char* pattern, uint16_t systemVersion);

  // Whether `text` holds none of the wildcard characters: a literal name.
  static bool isLiteralName(const char* text);

 private:
  // The pattern compiled into the states of a matching automaton; every
  // transition leads to a later state except a star's loop on itself.
  enum class Step : uint8_t { character, any, characterClass, star, dot, group, fail, end };
  struct State {
    Step step;
    uint8_t character;   // for Step::character; folded unless the pattern is literal
    bool emptyAlternative = false;  // a group with an empty alternative
    uint32_t next = 0;   // the state behind this one
    uint32_t first = 0;  // class: index into classes_; group: into alternatives_
    uint32_t count = 0;  // group: number of non-empty alternatives
  };
  struct ClassSet {
    uint64_t bits[4];  // by the name character's own code
    bool has(unsigned char c) const { return (bits[c >> 6] >> (c & 63)) & 1; }
  };

  void compile();
  void addClass(const char* body, size_t length, bool negated);
  void addGroup(const char* body, size_t length, bool negated);
  void closeOver(uint64_t* set, bool atEndOfName) const;
  bool takes(const State& state, unsigned char c) const;
  int matchesWithoutGroups(const unsigned char* name) const;
  int matchesInOneWord(const unsigned char* name) const;
  int matchesWithGroups(const unsigned char* name) const;

  std::string text_;
  std::string searchForm_;
  std::vector<State> states_;
  std::vector<ClassSet> classes_;
  std::vector<uint32_t> alternatives_;  // first states of group alternatives
  bool hasGroups_ = false;
  bool literal_ = false;
  uint32_t starsToTheEnd_ = 0;  // from here on the pattern is stars only
  // For up to 64 states: the states alive at the start, and for each state
  // those alive after it has taken a character (all moves that take none
  // included, but for a dot's move at the end of the name).
  uint64_t startSet_ = 0;
  std::vector<uint64_t> afterTaking_;
};
