// Sorting the records: the comparison chain built once from the sort keys,
// and the comb sort whose order for equal records is part of the listing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "vult_record.h"
#include "vult_settings.h"

// The single-key comparisons, defined here so that the sort's inner loop
// calls none of them: a million records take some sixty passes.
namespace record_order {

// Byte-wise, unsigned, a prefix before the longer text; case counts.
inline int compareTexts(std::string_view a, std::string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  const int result = memcmp(a.data(), b.data(), common);
  if (result != 0) return result;
  return (a.size() < b.size()) ? -1 : (a.size() > b.size()) ? 1 : 0;
}

template <typename Number>
int compareNumbers(Number a, Number b) {
  return (a < b) ? -1 : (a > b) ? 1 : 0;
}

// The same order as compareTexts, decided by the keys that hold the texts'
// first bytes wherever they differ or hold both texts whole.
template <typename Key>
int compareKeyedTexts(Key keyA, Key keyB, std::string_view a, std::string_view b) {
  if (keyA != keyB) return keyA < keyB ? -1 : 1;
  if (a.size() <= sizeof(Key) && b.size() <= sizeof(Key)) return 0;
  return compareTexts(a, b);
}

// Negative, 0 or positive as a orders before, with or after b on the key of
// `letter` (N E D S G), ascending.
inline int compareOnKey(char letter, const FileRecord& a, const FileRecord& b) {
  switch (letter) {
    case 'N': return compareKeyedTexts(a.baseKey, b.baseKey, a.base(), b.base());
    case 'E': return compareKeyedTexts(a.extensionKey, b.extensionKey, a.extension(), b.extension());
    case 'D': {
      const int byDate = compareNumbers(a.date, b.date);
      return byDate != 0 ? byDate : compareNumbers(a.time, b.time);
    }
    case 'S': return compareNumbers(a.size, b.size);
    case 'G': return compareNumbers(a.type, b.type);
    default: return 0;
  }
}

}  // namespace record_order

// The sort keys turned into a chain of single-key comparisons. A key that
// finds a difference decides (negated when descending); an Unsort or Ratio
// key ends the chain with "a before b"; all keys equal give 0.
class RecordComparator {
 public:
  RecordComparator(const SortKey* keys, int count);

  int operator()(const FileRecord& a, const FileRecord& b) const {
    for (int i = 0; i < stepCount_; ++i) {
      const int result = record_order::compareOnKey(steps_[i].letter, a, b);
      if (result != 0) return steps_[i].descending ? -result : result;
    }
    return endsUnsorted_ ? -1 : 0;
  }

  // Whether a key letter orders by something: U and Y do not.
  static bool ordersBy(char letter);

 private:
  struct Step {
    char letter;
    bool descending;
  };
  Step steps_[kMaxSortKeys] = {};
  int stepCount_ = 0;
  bool endsUnsorted_ = false;  // a U or Y key stops the chain
};

// The comb sort's next gap: shrinks by 10/13 (dividing first above 0x0CCCCCCC
// so that nothing overflows), 0 becomes 1, and 9 or 10 become 11.
uint32_t nextCombGap(uint32_t gap);

// Comb sort in place: swaps a pair whenever compare(a, b) > 0; passes go on
// while the gap is above 1 or the last pass swapped. Not stable: equal
// elements end in the order these steps leave, which callers rely on.
template <typename T, typename Compare>
void combSort(T* items, uint32_t count, const Compare& compare) {
  uint32_t gap = count;
  bool swapped;
  do {
    gap = nextCombGap(gap);
    swapped = false;
    for (uint32_t i = 0; i + gap < count; ++i) {
      if (compare(items[i], items[i + gap]) > 0) {
        std::swap(items[i], items[i + gap]);
        swapped = true;
      }
    }
  } while (swapped || gap > 1);
}
