// Sorting the records: the comparison chain built once from the sort keys,
// and the comb sort whose order for equal records is part of the listing.
#pragma once

#include <cstdint>
#include <utility>

#include "record.h"
#include "settings.h"

// One comparison of the chain: negative, 0 or positive as a orders before,
// with or after b on a single key, ascending.
using KeyCompare = int (*)(const FileRecord& a, const FileRecord& b);

// The sort keys turned into a chain of single-key comparisons. A key that
// finds a difference decides (negated when descending); an Unsort or Ratio
// key ends the chain with "a before b"; all keys equal give 0.
class RecordComparator {
 public:
  RecordComparator(const SortKey* keys, int count);

  int operator()(const FileRecord& a, const FileRecord& b) const;

  // The single-key comparison of a key letter; null for U and Y, which order
  // by nothing.
  static KeyCompare keyCompare(char letter);

 private:
  struct Step {
    KeyCompare compare;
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
