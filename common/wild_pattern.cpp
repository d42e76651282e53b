// Wildcard patterns: the search form and the matcher.
//
// The matcher decides exactly what a backtracking walk over the pattern would
// decide (each star trying every split, each brace group every alternative),
// without the exponential time that such a walk takes on patterns with many
// stars. Without brace groups every step of the pattern but a star takes one
// character (a dot also the end of the name), so only the last star passed
// ever needs to take more: one place to come back to, at most pattern length
// times name length steps. With brace groups the pattern runs as an automaton
// over the name, one character at a time, keeping the set of pattern
// positions still alive: the same bound.
#include "wild_pattern.h"

#include <algorithm>
#include <cstring>

#include "letter_case.h"
#include "platform/platform.h"

namespace {

constexpr size_t kLocalWords = 4;  // sets of up to 256 states live on the stack

void addState(uint64_t* set, uint32_t state) { set[state >> 6] |= uint64_t{1} << (state & 63); }

bool hasState(const uint64_t* set, uint32_t state) { return (set[state >> 6] >> (state & 63)) & 1; }

}  // namespace

WildPattern::WildPattern(const char* text) { *this = text; }

WildPattern::WildPattern(const WildPattern& other) = default;

WildPattern& WildPattern::operator=(const WildPattern& other) = default;

WildPattern& WildPattern::operator=(const char* text) {
  text_ = text ? text : "";
  searchForm_ = searchFormFor(text_.c_str(), systemVersion());
  compile();
  return *this;
}

std::string WildPattern::searchFormFor(const char* pattern, uint16_t systemVersion) {
  const bool longNames = systemVersion >= 0x1400;
  const char* fallback = longNames ? "*" : "*.*";
  if (pattern == nullptr || pattern[0] == '\0') return fallback;
  if (strcmp(pattern, "..") == 0) return "..";

  // A star or a brace group stands for any run of characters. Under 8.3
  // names a run in the base name swallows the rest of the base name (the
  // system cannot match characters behind it), so copying stops until a dot;
  // in the extension nothing behind it can narrow the search any further.
  std::string form;
  bool copying = true;
  int dots = 0;
  for (const char* p = pattern; *p != '\0';) {
    const char* close = nullptr;
    if (*p == '[' && (close = strchr(p + 1, ']')) != nullptr) {
      if (copying) form += '?';
      p = close + 1;
    } else if ((*p == '{' && (close = strchr(p + 1, '}')) != nullptr) || *p == '*') {
      if (copying) form += '*';
      p = (close != nullptr) ? close + 1 : p + 1;
      if (dots > 0) break;
      copying = longNames;
    } else if (*p == '.') {
      copying = true;
      ++dots;
      form += *p++;
    } else {
      if (copying) form += *p;
      ++p;
    }
  }
  // The system's wildcards know one dot only; with more, ask for everything.
  if (dots > 1) return fallback;
  if (!copying) form += ".*";
  return form;
}

// The characters that make a pattern more than a literal name.
bool WildPattern::isLiteralName(const char* text) { return strpbrk(text, "*?[{") == nullptr; }

void WildPattern::compile() {
  literal_ = isLiteralName(text_.c_str());
  states_.clear();
  classes_.clear();
  alternatives_.clear();
  const char* p = text_.c_str();
  while (*p != '\0') {
    const char* close;
    if (*p == '[' && (close = strchr(p + 1, ']')) != nullptr) {
      const bool negated = p[1] == '^';
      const char* body = p + 1 + (negated ? 1 : 0);
      addClass(body, close - body, negated);
      p = close + 1;
      continue;
    }
    if (*p == '{' && (close = strchr(p + 1, '}')) != nullptr) {
      const bool negated = p[1] == '^';
      const char* body = p + 1 + (negated ? 1 : 0);
      addGroup(body, close - body, negated);
      p = close + 1;
      continue;
    }
    State state{};
    switch (*p) {
      case '*': state.step = Step::star; break;
      case '?': state.step = Step::any; break;
      case '.': state.step = Step::dot; break;
      default:
        state.step = Step::character;
        state.character = literal_ ? static_cast<unsigned char>(*p) : foldCase(static_cast<unsigned char>(*p));
    }
    state.next = static_cast<uint32_t>(states_.size() + 1);
    states_.push_back(state);
    ++p;
  }
  State end{};
  end.step = Step::end;
  states_.push_back(end);
  hasGroups_ = !alternatives_.empty();
  starsToTheEnd_ = static_cast<uint32_t>(states_.size() - 1);
  for (const State& state : states_) {
    hasGroups_ = hasGroups_ || state.step == Step::group || state.step == Step::fail;
  }
  while (starsToTheEnd_ > 0 && states_[starsToTheEnd_ - 1].step == Step::star) --starsToTheEnd_;

  afterTaking_.clear();
  if (!hasGroups_ || states_.size() > 64) return;
  auto closureOf = [this](uint32_t state) {
    uint64_t set = uint64_t{1} << state;
    closeOver(&set, false);
    return set;
  };
  startSet_ = closureOf(0);
  for (uint32_t index = 0; index < states_.size(); ++index) {
    const State& state = states_[index];
    uint64_t after = 0;
    if (state.step == Step::star) {
      after = closureOf(index);
    } else if (state.step == Step::character || state.step == Step::any ||
               state.step == Step::characterClass || state.step == Step::dot) {
      after = closureOf(state.next);
    }
    afterTaking_.push_back(after);
  }
}

void WildPattern::addClass(const char* body, size_t length, bool negated) {
  ClassSet set{};
  const bool range = length == 3 && body[1] == '-';
  for (unsigned c = 1; c < 256; ++c) {
    const unsigned char folded = foldCase(static_cast<unsigned char>(c));
    bool in = false;
    if (range) {
      in = folded >= foldCase(static_cast<unsigned char>(body[0])) && folded <= foldCase(static_cast<unsigned char>(body[2]));
    } else {
      for (size_t k = 0; k < length && !in; ++k) in = folded == foldCase(static_cast<unsigned char>(body[k]));
    }
    if (in != negated) set.bits[c >> 6] |= uint64_t{1} << (c & 63);
  }
  State state{};
  state.step = Step::characterClass;
  state.first = static_cast<uint32_t>(classes_.size());
  state.next = static_cast<uint32_t>(states_.size() + 1);
  classes_.push_back(set);
  states_.push_back(state);
}

// A group becomes a state that forks into one chain of character states per
// non-empty alternative; every chain ends at the state behind the group.
// A negated group is a dead end: whichever alternative the name begins with,
// it does not match, so no name gets past it.
void WildPattern::addGroup(const char* body, size_t length, bool negated) {
  const size_t groupIndex = states_.size();
  State group{};
  group.step = negated ? Step::fail : Step::group;
  group.first = static_cast<uint32_t>(alternatives_.size());
  states_.push_back(group);
  std::vector<size_t> chainEnds;
  if (!negated) {
    const char* end = body + length;
    for (const char* start = body;; ) {
      const char* comma = std::find(start, end, ',');
      if (comma == start) {
        states_[groupIndex].emptyAlternative = true;
      } else {
        alternatives_.push_back(static_cast<uint32_t>(states_.size()));
        ++states_[groupIndex].count;
        for (const char* c = start; c < comma; ++c) {
          State state{};
          state.step = Step::character;
          state.character = foldCase(static_cast<unsigned char>(*c));
          state.next = static_cast<uint32_t>(states_.size() + 1);
          states_.push_back(state);
        }
        chainEnds.push_back(states_.size() - 1);
      }
      if (comma == end) break;
      start = comma + 1;
    }
  }
  const uint32_t behind = static_cast<uint32_t>(states_.size());
  states_[groupIndex].next = behind;
  for (size_t last : chainEnds) states_[last].next = behind;
}

// Adds every state reachable without taking a character. Such moves always go
// to later states, so one pass in ascending order reaches them all.
void WildPattern::closeOver(uint64_t* set, bool atEndOfName) const {
  const size_t words = (states_.size() + 63) / 64;
  for (size_t w = 0; w < words; ++w) {
    uint64_t done = 0;
    for (uint64_t pending; (pending = set[w] & ~done) != 0;) {
      const int bit = __builtin_ctzll(pending);
      done |= uint64_t{1} << bit;
      const State& state = states_[w * 64 + bit];
      switch (state.step) {
        case Step::star:
          addState(set, state.next);
          break;
        case Step::dot:
          // A dot matches the end of a name that has no dot left.
          if (atEndOfName) addState(set, state.next);
          break;
        case Step::group:
          for (uint32_t k = 0; k < state.count; ++k) addState(set, alternatives_[state.first + k]);
          if (state.emptyAlternative) addState(set, state.next);
          break;
        default:
          break;
      }
    }
  }
}

int WildPattern::matches(const char* name) const {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(name);
  if (!hasGroups_) return matchesWithoutGroups(s);
  return afterTaking_.empty() ? matchesWithGroups(s) : matchesInOneWord(s);
}

// Whether a state that takes one character takes `c`.
bool WildPattern::takes(const State& state, unsigned char c) const {
  switch (state.step) {
    case Step::character: return state.character == (literal_ ? c : foldCase(c));
    case Step::any: return true;
    case Step::characterClass: return classes_[state.first].has(c);
    case Step::dot: return c == '.';
    default: return false;
  }
}

int WildPattern::matchesWithoutGroups(const unsigned char* s) const {
  const uint32_t end = static_cast<uint32_t>(states_.size() - 1);
  uint32_t p = 0;
  uint32_t starState = end + 1;  // none yet
  const unsigned char* starName = nullptr;
  for (;;) {
    if (*s == '\0') {
      while (p < end && (states_[p].step == Step::star || states_[p].step == Step::dot)) ++p;
      return p == end ? 1 : 0;
    }
    const State& state = states_[p];
    if (state.step == Step::star) {
      if (p >= starsToTheEnd_) return 1;
      starState = ++p;
      starName = s;
      continue;
    }
    if (takes(state, *s)) {
      ++p;
      ++s;
    } else if (starState <= end) {
      // The last star takes one character more; earlier stars keep theirs.
      p = starState;
      s = ++starName;
    } else {
      return 0;
    }
  }
}

int WildPattern::matchesInOneWord(const unsigned char* s) const {
  uint64_t current = startSet_;
  for (; *s != '\0'; ++s) {
    uint64_t following = 0;
    for (uint64_t bits = current; bits != 0; bits &= bits - 1) {
      const int index = __builtin_ctzll(bits);
      const State& state = states_[index];
      if (state.step == Step::star || takes(state, *s)) following |= afterTaking_[index];
    }
    if (following == 0) return 0;
    current = following;
  }
  closeOver(&current, true);
  return (current >> (states_.size() - 1)) & 1;
}

int WildPattern::matchesWithGroups(const unsigned char* s) const {
  const size_t words = (states_.size() + 63) / 64;
  uint64_t local[2 * kLocalWords] = {};
  std::vector<uint64_t> heap;
  uint64_t* current = local;
  if (words > kLocalWords) {
    heap.assign(2 * words, 0);
    current = heap.data();
  }
  uint64_t* following = current + words;

  addState(current, 0);
  closeOver(current, *s == '\0');
  for (; *s != '\0'; ++s) {
    std::fill(following, following + words, 0);
    bool alive = false;
    for (size_t w = 0; w < words; ++w) {
      for (uint64_t bits = current[w]; bits != 0; bits &= bits - 1) {
        const uint32_t index = static_cast<uint32_t>(w * 64 + __builtin_ctzll(bits));
        const State& state = states_[index];
        if (state.step == Step::star) {
          addState(following, index);
          alive = true;
        } else if (takes(state, *s)) {
          addState(following, state.next);
          alive = true;
        }
      }
    }
    if (!alive) return 0;
    closeOver(following, s[1] == '\0');
    std::swap(current, following);
  }
  return hasState(current, static_cast<uint32_t>(states_.size() - 1)) ? 1 : 0;
}
