/*
 * Builds the comparator's chain of steps from the sort keys, stopping at the first U or Y key, and
 * works out the comb sort's next gap.
 */
#include "vult_sort.h"

bool RecordComparator::ordersBy(char letter) {
  switch (letter) {
    case 'N':
    case 'E':
    case 'D':
    case 'S':
    case 'G':
      return true;
    default:
      return false;  // U, Y
  }
}

RecordComparator::RecordComparator(const SortKey* keys, int count) {
  for (int i = 0; i < count && i < kMaxSortKeys; ++i) {
    if (!ordersBy(keys[i].letter)) {
      endsUnsorted_ = true;
      break;
    }
    steps_[stepCount_++] = {keys[i].letter, keys[i].descending};
  }
}

uint32_t nextCombGap(uint32_t gap) {
  // Above 0x0CCCCCCC, gap * 10 would pass 2^31 − 1, so the gap is divided first; gap 16 gives 160
  // / 13 = 12.
  gap = (gap > 0x0CCCCCCCu) ? (gap / 13) * 10 : (gap * 10) / 13;
  if (gap == 0) return 1;
  if (gap == 9 || gap == 10) return 11;
  return gap;
}
