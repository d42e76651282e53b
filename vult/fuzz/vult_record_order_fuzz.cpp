// libFuzzer target: the order the sort gives names, against a plain byte-wise
// comparison of the texts. The records compare on their kept first bytes
// wherever those decide, so any name on either side of those bytes' end must
// still order as its bytes do. Input: names separated by '/' or NUL (bytes no
// name holds). Any disagreement aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vult_record.h"
#include "vult_sort.h"

namespace {

constexpr size_t kMaxNames = 64;
constexpr size_t kMaxNameLength = 255;

int signOf(int value) { return (value > 0) - (value < 0); }

// Byte-wise, unsigned, a prefix before the longer text.
int referenceCompare(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string_view baseOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string_view extensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// Name first, extension second, as the keys N and E order them.
int referenceOrder(std::string_view a, std::string_view b) {
  const int byBase = referenceCompare(baseOf(a), baseOf(b));
  return byBase != 0 ? byBase : referenceCompare(extensionOf(a), extensionOf(b));
}

std::vector<std::string> namesIn(const uint8_t* data, size_t size) {
  std::vector<std::string> names(1);
  for (size_t i = 0; i < size && names.size() <= kMaxNames; ++i) {
    if (data[i] == '/' || data[i] == '\0') {
      names.emplace_back();
    } else if (names.back().size() < kMaxNameLength) {
      names.back().push_back(static_cast<char>(data[i]));
    }
  }
  names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
  if (names.size() > kMaxNames) names.resize(kMaxNames);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> names = namesIn(data, size);
  std::vector<FileRecord> records(names.size());
  const FindEntry entry;
  for (size_t i = 0; i < names.size(); ++i) {
    fillRecord(records[i], entry, names[i].c_str(), DateKind::write);
    if (records[i].base() != baseOf(names[i]) || records[i].extension() != extensionOf(names[i])) {
      abort();
    }
  }
  for (const FileRecord& a : records) {
    for (const FileRecord& b : records) {
      const std::string_view nameA(a.name, a.nameLength), nameB(b.name, b.nameLength);
      if (signOf(record_order::compareOnKey('N', a, b)) != referenceCompare(baseOf(nameA), baseOf(nameB)) ||
          signOf(record_order::compareOnKey('E', a, b)) !=
              referenceCompare(extensionOf(nameA), extensionOf(nameB))) {
        abort();
      }
    }
  }
  const SortKey keys[] = {{'N', false}, {'E', false}};
  combSort(records.data(), static_cast<uint32_t>(records.size()), RecordComparator(keys, 2));
  for (size_t i = 1; i < records.size(); ++i) {
    const std::string_view before(records[i - 1].name, records[i - 1].nameLength);
    const std::string_view after(records[i].name, records[i].nameLength);
    if (referenceOrder(before, after) > 0) abort();
  }
  return 0;
}
