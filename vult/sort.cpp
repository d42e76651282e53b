/*
 * Builds the record comparison from the sort keys as an array of single-key functions tried in
 * order, and computes the comb sort's gap sequence. Text keys compare the records' precomputed
 * keys first. The strings themselves are read only when the keys tie and a text is longer than its
 * key.
 */
#include "sort.h"

#include <cstring>
#include <string_view>

namespace {

// Byte-wise, unsigned, a prefix before the longer text; case counts.
int compareTexts(std::string_view a, std::string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  const int result = memcmp(a.data(), b.data(), common);
  if (result != 0) return result;
  // Equal over the common length: the shorter text orders first, so "AB" comes before "ABC".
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
  // Equal keys settle it only when both texts fit in the key; otherwise the remaining bytes
  // decide.
  if (a.size() <= sizeof(Key) && b.size() <= sizeof(Key)) return 0;
  return compareTexts(a, b);
}

int compareName(const FileRecord& a, const FileRecord& b) {
  return compareKeyedTexts(a.baseKey, b.baseKey, a.base(), b.base());
}

int compareExtension(const FileRecord& a, const FileRecord& b) {
  return compareKeyedTexts(a.extensionKey, b.extensionKey, a.extension(), b.extension());
}

int compareDate(const FileRecord& a, const FileRecord& b) {
  const int byDate = compareNumbers(a.date, b.date);
  return byDate != 0 ? byDate : compareNumbers(a.time, b.time);
}

int compareSize(const FileRecord& a, const FileRecord& b) { return compareNumbers(a.size, b.size); }

int compareType(const FileRecord& a, const FileRecord& b) { return compareNumbers(a.type, b.type); }

}  // namespace

KeyCompare RecordComparator::keyCompare(char letter) {
  switch (letter) {
    case 'N': return compareName;
    case 'E': return compareExtension;
    case 'D': return compareDate;
    case 'S': return compareSize;
    case 'G': return compareType;
    default: return nullptr;  // U, Y
  }
}

RecordComparator::RecordComparator(const SortKey* keys, int count) {
  for (int i = 0; i < count && i < kMaxSortKeys; ++i) {
    KeyCompare compare = keyCompare(keys[i].letter);
    if (compare == nullptr) {
      // Keys after a U or Y are never consulted.
      endsUnsorted_ = true;
      break;
    }
    steps_[stepCount_++] = {compare, keys[i].descending};
  }
}

int RecordComparator::operator()(const FileRecord& a, const FileRecord& b) const {
  for (int i = 0; i < stepCount_; ++i) {
    const int result = steps_[i].compare(a, b);
    // Descending negates the result. Sizes 100 and 200 give -1, or 1 when descending, and combSort
    // swaps them only then.
    if (result != 0) return steps_[i].descending ? -result : result;
  }
  // Full ties give -1 after a U or Y and 0 otherwise. combSort swaps only on a positive result, so
  // in both cases tied records stay where the passes leave them.
  return endsUnsorted_ ? -1 : 0;
}

uint32_t nextCombGap(uint32_t gap) {
  // 0x0CCCCCCC times 10 still fits in 32 bits. From a count of 2001 the first gap is 20010 / 13 =
  // 1539; a gap of 12 gives 9 and 14 gives 10, both turned into 11.
  gap = (gap > 0x0CCCCCCCu) ? (gap / 13) * 10 : (gap * 10) / 13;
  if (gap == 0) return 1;
  if (gap == 9 || gap == 10) return 11;
  return gap;
}
