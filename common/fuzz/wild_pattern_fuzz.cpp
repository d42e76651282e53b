// libFuzzer target: the wildcard matcher against a plain reference matcher
// written here for the purpose (built and run by scripts/fuzz). Any name on
// which the two disagree is a crash, and so is a name the pattern matches
// that its search form (what the directory search is given) would turn away:
// the search would never hand that name to the pattern.
//
// Input: the pattern, a NUL byte, then the name (up to the next NUL).
//
// The reference reads the pattern into steps and tries every way through it
// (each star every split, each brace group every alternative), remembering
// what it has decided for each pair of positions so that patterns with many
// stars stay quick. It shares nothing with the matcher but the ASCII case fold
// and the rule that a pattern without wildcard characters keeps its case.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "letter_case.h"
#include "wild_pattern.h"

namespace {

struct ReferenceStep {
  enum Kind { literal, any, star, dot, characterClass, group, nothing } kind = literal;
  unsigned char character = 0;
  std::string members;  // class: its characters, or the three of a range
  bool negated = false;
  bool range = false;
  std::vector<std::string> alternatives;  // group
};

std::vector<ReferenceStep> readPattern(const std::string& pattern) {
  std::vector<ReferenceStep> steps;
  for (size_t at = 0; at < pattern.size();) {
    ReferenceStep step;
    const char c = pattern[at];
    const size_t close = c == '[' ? pattern.find(']', at + 1) : c == '{' ? pattern.find('}', at + 1) : std::string::npos;
    if (close != std::string::npos) {
      // "[...]" or "{...}" with a '^' first: a negated class, a group that
      // matches nothing.
      const bool negated = at + 1 < close && pattern[at + 1] == '^';
      const std::string body = pattern.substr(at + 1 + (negated ? 1 : 0), close - at - 1 - (negated ? 1 : 0));
      if (c == '[') {
        step.kind = ReferenceStep::characterClass;
        step.negated = negated;
        step.members = body;
        step.range = body.size() == 3 && body[1] == '-';
      } else if (negated) {
        step.kind = ReferenceStep::nothing;
      } else {
        step.kind = ReferenceStep::group;
        size_t start = 0;
        for (;;) {
          const size_t comma = body.find(',', start);
          step.alternatives.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
          if (comma == std::string::npos) break;
          start = comma + 1;
        }
      }
      at = close + 1;
    } else {
      step.kind = c == '*' ? ReferenceStep::star : c == '?' ? ReferenceStep::any
                : c == '.' ? ReferenceStep::dot : ReferenceStep::literal;
      step.character = static_cast<unsigned char>(c);
      ++at;
    }
    steps.push_back(step);
  }
  return steps;
}

bool sameLetter(unsigned char a, unsigned char b) { return foldCase(a) == foldCase(b); }

bool inClass(const ReferenceStep& step, unsigned char c) {
  bool in = false;
  if (step.range) {
    const unsigned char low = foldCase(static_cast<unsigned char>(step.members[0]));
    const unsigned char high = foldCase(static_cast<unsigned char>(step.members[2]));
    in = foldCase(c) >= low && foldCase(c) <= high;
  } else {
    for (char member : step.members) in = in || sameLetter(c, static_cast<unsigned char>(member));
  }
  return in != step.negated;
}

class Reference {
 public:
  // `exact`: the pattern holds no wildcard character, so its letters match
  // their own case only.
  Reference(std::vector<ReferenceStep> steps, const std::string& name, bool exact)
      : steps_(std::move(steps)), name_(name), exact_(exact), decided_((steps_.size() + 1) * (name.size() + 1), 0) {}

  // Whether the steps from `step` on match the name from `at` on.
  bool matches(size_t step, size_t at) {
    signed char& known = decided_[step * (name_.size() + 1) + at];
    if (known == 0) known = decide(step, at) ? 1 : -1;
    return known > 0;
  }

 private:
  bool decide(size_t step, size_t at) {
    const bool atEnd = at == name_.size();
    if (step == steps_.size()) return atEnd;
    const ReferenceStep& s = steps_[step];
    const unsigned char c = atEnd ? 0 : static_cast<unsigned char>(name_[at]);
    switch (s.kind) {
      case ReferenceStep::star:
        return matches(step + 1, at) || (!atEnd && matches(step, at + 1));
      case ReferenceStep::any:
        return !atEnd && matches(step + 1, at + 1);
      case ReferenceStep::dot:
        // A dot matches a dot, or the end of the name.
        return atEnd ? matches(step + 1, at) : c == '.' && matches(step + 1, at + 1);
      case ReferenceStep::literal:
        return !atEnd && (exact_ ? c == s.character : sameLetter(c, s.character)) && matches(step + 1, at + 1);
      case ReferenceStep::characterClass:
        return !atEnd && inClass(s, c) && matches(step + 1, at + 1);
      case ReferenceStep::group:
        for (const std::string& alternative : s.alternatives) {
          if (name_.size() - at < alternative.size()) continue;
          bool same = true;
          for (size_t k = 0; k < alternative.size() && same; ++k) {
            same = sameLetter(static_cast<unsigned char>(name_[at + k]), static_cast<unsigned char>(alternative[k]));
          }
          if (same && matches(step + 1, at + alternative.size())) return true;
        }
        return false;
      case ReferenceStep::nothing:
        return false;
    }
    return false;
  }

  const std::vector<ReferenceStep> steps_;
  const std::string& name_;
  bool exact_;
  std::vector<signed char> decided_;
};

// The system's own wildcards, as the directory search reads a search form:
// '*' any run, '?' any one character, '.' a dot or the end of the name.
class SystemForm {
 public:
  SystemForm(const std::string& form, const std::string& name)
      : form_(form), name_(name), decided_((form.size() + 1) * (name.size() + 1), 0) {}

  bool takes(size_t f, size_t at) {
    signed char& known = decided_[f * (name_.size() + 1) + at];
    if (known == 0) known = decide(f, at) ? 1 : -1;
    return known > 0;
  }

 private:
  bool decide(size_t f, size_t at) {
    if (f == form_.size()) return at == name_.size();
    const char c = form_[f];
    if (c == '*') return takes(f + 1, at) || (at < name_.size() && takes(f, at + 1));
    if (at == name_.size()) return c == '.' && takes(f + 1, at);
    const bool same = c == '?' || sameLetter(static_cast<unsigned char>(c), static_cast<unsigned char>(name_[at]));
    return same && takes(f + 1, at + 1);
  }

  const std::string& form_;
  const std::string& name_;
  std::vector<signed char> decided_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const char* nul = static_cast<const char*>(memchr(text, '\0', size));
  if (nul == nullptr) return 0;
  const std::string pattern(text, nul);
  const char* nameStart = nul + 1;
  const size_t rest = size - (nameStart - text);
  const std::string name(nameStart, strnlen(nameStart, rest));
  if (pattern.size() > 512 || name.size() > 255) return 0;

  const WildPattern matcher(pattern.c_str());
  Reference reference(readPattern(pattern), name, pattern.find_first_of("*?[{") == std::string::npos);
  const bool expected = reference.matches(0, 0);
  if ((matcher.matches(name.c_str()) != 0) != expected) __builtin_trap();
  // A copy matches as the original does.
  const WildPattern copy(matcher);
  if ((copy.matches(name.c_str()) != 0) != expected) __builtin_trap();
  const std::string form = matcher.searchForm();
  if (expected && !SystemForm(form, name).takes(0, 0)) __builtin_trap();
  return 0;
}
