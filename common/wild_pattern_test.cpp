#include "wild_pattern.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

constexpr uint16_t kShortNames = 0x0a00;
constexpr uint16_t kLongNames = 0x1400;

struct FormCase {
  const char* pattern;
  const char* shortForm;
  const char* longForm;
};

TEST(WildPatternTest, SearchFormUnderBothNameRules) {
  const FormCase cases[] = {
      {"*.t*", "*.t*", "*.t*"},
      {"a*b.x", "a*.x", "a*b.x"},
      {"{x,y}z.txt", "*.txt", "*z.txt"},
      {"[ab]*", "?*.*", "?*"},
      {"abc", "abc", "abc"},
      {"*", "*.*", "*"},
      {"a.b.c", "*.*", "*"},
      {"", "*.*", "*"},
      {"..", "..", ".."},
      {"x.{a,b}c.d", "x.*", "x.*"},     // the walk stops in the extension: later dots do not count
      {"a[b", "a[b", "a[b"},             // no closing bracket: ordinary characters
      {"a{b", "a{b", "a{b"},
      {"[]x]", "?x]", "?x]"},
      {"file{,.bak}", "file*.*", "file*"},
      {".*", ".*", ".*"},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(WildPattern::searchFormFor(c.pattern, kShortNames), c.shortForm) << c.pattern;
    EXPECT_EQ(WildPattern::searchFormFor(c.pattern, kLongNames), c.longForm) << c.pattern;
  }
  EXPECT_EQ(WildPattern::searchFormFor(nullptr, kLongNames), "*");
  // The host is a long-name system.
  EXPECT_STREQ(WildPattern("a*b.x").searchForm(), "a*b.x");
}

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(WildPatternTest, MatchesTheEdgeCases) {
  const MatchCase cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.b", true},
      {"abc.*", "abc", true},
      {"abc.*", "abcd", false},
      {"*.", "anything.at.all", true},
      {"*.", "x", true},
      {"a.", "a", true},
      {"a.", "a.", true},
      {"a.b", "ab", false},
      {"a?", "a", false},
      {"a?", "ab", true},
      {"?", "", false},
      {"[a-z0-9]", "q", false},           // not a range: the set a - z 0 - 9
      {"[a-z0-9]", "-", true},
      {"[a-z0-9]", "9", true},
      {"[a-z]", "Q", true},
      {"[A-Z]", "q", true},
      {"[a-]", "-", true},
      {"[a-]", "b", false},
      {"[^a-c]", "d", true},
      {"[^a-c]", "B", false},
      {"[^ab]x", "bx", false},
      {"[abc]", "", false},
      {"[]x]", "x", false},
      {"[]x]", "]", false},
      {"[]x]", "x]", false},
      {"[^]x]", "qx]", true},
      {"[^]x]", "x", false},
      {"file{,.bak}", "file", true},
      {"file{,.bak}", "FILE.BAK", true},
      {"file{,.bak}", "file.bak2", false},
      {"{*.txt,*.doc}", "a.txt", false},
      {"{*.txt,*.doc}", "*.txt", true},
      {"{*.txt,*.doc}x", "*.DOCx", true},
      {"{a,ab}c", "abc", true},           // the first alternative leads nowhere, the second does
      {"{}x", "x", true},
      {"{^a,b}*", "cat", false},          // a negated group matches nothing
      {"{^a,b}*", "apple", false},
      {"", "", true},
      {"", "a", false},
      {"*.TXT", "notes.txt", true},
      {"\xc9t\xc9*", "\xe9t\xe9", false},   // no folding outside A-Z
      {"\xc9t\xc9*", "\xc9T\xc9", true},
      {"a[b", "a[b", true},               // brackets without their closing partner are ordinary
      {"a{b", "A{B", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbYcZ", false},
      {"*a*", "bbb", false},
      {"**", "", true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(WildPattern(c.pattern).matches(c.name) != 0, c.matches)
        << '"' << c.pattern << "\" against \"" << c.name << '"';
  }
}

// A name without wildcard characters names one spelling; any wildcard
// character in the pattern brings back matching without regard to case.
TEST(WildPatternTest, LiteralNamesMatchTheirOwnSpellingOnly) {
  const char* const names[] = {"Notes.txt", "notes.txt", "NOTES.TXT"};
  struct SpellingCase {
    const char* pattern;
    bool matches[3];  // against each of `names`
  };
  const SpellingCase cases[] = {
      {"notes.txt", {false, true, false}},
      {"Notes.txt", {true, false, false}},
      {"NOTES.TXT", {false, false, true}},
      {"notes.TXT", {false, false, false}},
      {"notes.tx?", {true, true, true}},
      {"notes.*", {true, true, true}},
      {"[n]otes.txt", {true, true, true}},
      {"{notes}.txt", {true, true, true}},
      {"NOTES.TXT.", {false, false, true}},  // the dot still matches the end
  };
  for (const SpellingCase& c : cases) {
    const WildPattern pattern(c.pattern);
    EXPECT_EQ(pattern.literal(), strpbrk(c.pattern, "*?[{") == nullptr) << c.pattern;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(pattern.matches(names[k]) != 0, c.matches[k]) << '"' << c.pattern << "\" against \"" << names[k] << '"';
    }
  }
}

// The matcher in its plainest form: recursion with backtracking.
// The automaton must give the same answer for every pattern and name.
unsigned char folded(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? u + 32 : u;
}

bool referenceMatch(const char* p, const char* s, bool exact) {
  for (;;) {
    if (*p == '\0' && *s == '\0') return true;
    const char* close = nullptr;
    if (*p == '*') {
      for (size_t k = strlen(s) + 1; k-- > 0;) {
        if (referenceMatch(p + 1, s + k, exact)) return true;
      }
      return false;
    }
    if (*p == '[' && (close = strchr(p + 1, ']')) != nullptr) {
      if (*s == '\0') return false;
      const bool negated = p[1] == '^';
      const std::string body(p + 1 + negated, close);
      bool in = false;
      if (body.size() == 3 && body[1] == '-') {
        in = folded(body[0]) <= folded(*s) && folded(*s) <= folded(body[2]);
      } else {
        for (char b : body) in = in || folded(b) == folded(*s);
      }
      if (in == negated) return false;
      p = close + 1;
      ++s;
      continue;
    }
    if (*p == '{' && (close = strchr(p + 1, '}')) != nullptr) {
      const bool negated = p[1] == '^';
      std::string body(p + 1 + negated, close);
      size_t start = 0;
      for (;;) {
        const size_t comma = std::min(body.find(',', start), body.size());
        const std::string alternative = body.substr(start, comma - start);
        bool prefix = alternative.size() <= strlen(s);
        for (size_t k = 0; prefix && k < alternative.size(); ++k) prefix = folded(alternative[k]) == folded(s[k]);
        if (prefix && negated) return false;
        if (prefix && referenceMatch(close + 1, s + alternative.size(), exact)) return true;
        if (comma == body.size()) return false;
        start = comma + 1;
      }
    }
    if (*p == '.') {
      if (*s == '.') {
        ++p, ++s;
        continue;
      }
      if (*s == '\0' && referenceMatch(p + 1, s, exact)) return true;
      return false;
    }
    if (*p == '?') {
      if (*s == '\0') return false;
      ++p, ++s;
      continue;
    }
    if (exact ? *p != *s : folded(*p) != folded(*s)) return false;
    ++p, ++s;
  }
}

TEST(WildPatternTest, AgreesWithPlainBacktrackingOnRandomPatterns) {
  std::mt19937 random(1993);
  const std::string nameAlphabet = "abA.-]^,";
  auto pick = [&](const std::string& alphabet, int maxLength) {
    std::string text(random() % (maxLength + 1), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 6000; ++round) {
    // With and without brace groups: the matcher takes two ways.
    const std::string pattern = pick(round % 2 ? "aB.*?[]^-{}," : "aB.*?[]^-", 9);
    const WildPattern compiled(pattern.c_str());
    // Empty groups in front change nothing but make the automaton too large
    // for one machine word.
    std::string padding;
    for (int k = 0; round % 4 == 1 && k < 65; ++k) padding += "{}";
    const WildPattern large((padding + pattern).c_str());
    for (int k = 0; k < 10; ++k) {
      const std::string name = pick(nameAlphabet, 7);
      const bool exact = pattern.find_first_of("*?[{") == std::string::npos;
      const bool expected = referenceMatch(pattern.c_str(), name.c_str(), exact);
      ASSERT_EQ(compiled.matches(name.c_str()) != 0, expected) << '"' << pattern << "\" against \"" << name << '"';
      if (round % 4 == 1) {
        // The padding's braces make every pattern one with wildcards.
        const bool folding = referenceMatch(pattern.c_str(), name.c_str(), false);
        ASSERT_EQ(large.matches(name.c_str()) != 0, folding) << '"' << pattern << "\" against \"" << name << '"';
      }
    }
  }
}

// The directory search returns only what the search form lets through, so
// every name the pattern matches must pass the search form. A search form
// holds no complete class or group, so as a pattern it means what it means to
// the system's own wildcards.
TEST(WildPatternTest, SearchFormNeverNarrowsTheMatch) {
  std::mt19937 random(2026);
  auto pick = [&](const std::string& alphabet, int maxLength) {
    std::string text(random() % (maxLength + 1), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  int matched = 0;
  for (int round = 0; round < 3000; ++round) {
    const WildPattern pattern(pick("aB.*?[]^-{},", 9).c_str());
    const WildPattern form(pattern.searchForm());
    for (int k = 0; k < 10; ++k) {
      const std::string name = pick("abA.-]^,", 7);
      if (pattern.matches(name.c_str())) {
        ++matched;
        ASSERT_TRUE(form.matches(name.c_str()))
            << '"' << pattern.text() << "\" (form \"" << form.text() << "\") against \"" << name << '"';
      }
    }
  }
  EXPECT_GT(matched, 500);  // not a vacuous check
}

TEST(WildPatternTest, ManyStarsAgainstALongNameAreDecided) {
  const WildPattern pattern("*a*a*a*a*a*a*a*a*a*a*a*b");
  const std::string name(255, 'a');
  EXPECT_FALSE(pattern.matches(name.c_str()));
  EXPECT_TRUE(pattern.matches((name.substr(1) + "b").c_str()));
  // Enough states that the sets no longer fit the stack buffer.
  std::string longPattern;
  for (int k = 0; k < 200; ++k) longPattern += "*{a,aa}";
  EXPECT_FALSE(WildPattern(longPattern.c_str()).matches(std::string(150, 'a').c_str()));
  EXPECT_TRUE(WildPattern(longPattern.c_str()).matches(name.c_str()));
}

TEST(WildPatternTest, CopiesAndAssignmentsCarryBothTexts) {
  WildPattern original("[ab]*.c");
  WildPattern copy(original);
  original = "x*";
  EXPECT_STREQ(copy.text(), "[ab]*.c");
  EXPECT_STREQ(copy.searchForm(), "?*.c");
  EXPECT_TRUE(copy.matches("Bee.C"));
  EXPECT_FALSE(copy.matches("x"));
  copy = original;
  EXPECT_STREQ(copy.searchForm(), "x*");
  EXPECT_TRUE(copy.matches("xyz"));
}

}  // namespace
