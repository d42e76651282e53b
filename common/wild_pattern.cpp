// Wildcard patterns: the search form and the matcher.
//
// The matcher decides exactly what a backtracking walk over the pattern would
// decide (each star trying every split, each brace group every alternative),
// but it runs the pattern as an automaton over the name, one character at a
// time, keeping the set of pattern positions still alive. A name of n
// characters therefore costs at most n steps over the pattern's positions,
// where backtracking can take exponential time on patterns with many stars.
#include "wild_pattern.h"

#include <algorithm>
#include <cstring>

#include "platform.h"

namespace {

constexpr size_t kLocalWords = 4;  // sets of up to 256 states live on the stack

unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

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

void WildPattern::compile() {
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
        state.character = fold(static_cast<unsigned char>(*p));
    }
    state.next = static_cast<uint32_t>(states_.size() + 1);
    states_.push_back(state);
    ++p;
  }
  State end{};
  end.step = Step::end;
  states_.push_back(end);
}

void WildPattern::addClass(const char* body, size_t length, bool negated) {
  ClassSet set{};
  const bool range = length == 3 && body[1] == '-';
  for (unsigned c = 1; c < 256; ++c) {
    const unsigned char folded = fold(static_cast<unsigned char>(c));
    bool in = false;
    if (range) {
      in = folded >= fold(body[0]) && folded <= fold(body[2]);
    } else {
      for (size_t k = 0; k < length && !in; ++k) in = folded == fold(body[k]);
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
          state.character = fold(static_cast<unsigned char>(*c));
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
  const size_t words = (states_.size() + 63) / 64;
  uint64_t local[2 * kLocalWords] = {};
  std::vector<uint64_t> heap;
  uint64_t* current = local;
  if (words > kLocalWords) {
    heap.assign(2 * words, 0);
    current = heap.data();
  }
  uint64_t* following = current + words;

  const unsigned char* s = reinterpret_cast<const unsigned char*>(name);
  addState(current, 0);
  closeOver(current, *s == '\0');
  for (; *s != '\0'; ++s) {
    const unsigned char c = *s;
    const unsigned char folded = fold(c);
    std::fill(following, following + words, 0);
    bool alive = false;
    for (size_t w = 0; w < words; ++w) {
      for (uint64_t bits = current[w]; bits != 0; bits &= bits - 1) {
        const uint32_t index = static_cast<uint32_t>(w * 64 + __builtin_ctzll(bits));
        const State& state = states_[index];
        bool taken = false;
        switch (state.step) {
          case Step::character: taken = state.character == folded; break;
          case Step::any: taken = true; break;
          case Step::characterClass: taken = classes_[state.first].has(c); break;
          case Step::dot: taken = c == '.'; break;
          case Step::star:
            addState(following, index);
            alive = true;
            break;
          default: break;
        }
        if (taken) {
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
