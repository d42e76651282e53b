// libFuzzer target over TYPON's document path (built and run by scripts/fuzz).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  printFuzzedDocument(data, size);
  return 0;
}
