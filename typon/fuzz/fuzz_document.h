// The whole document path of TYPON over arbitrary bytes, shared by the
// libFuzzer target and the regression test: the first byte picks the
// settings, the rest is the document, the output is counted and dropped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "page_printer.h"

class CountingSink : public OutputSink {
 public:
  bool write(const char*, size_t length) override {
    bytes += length;
    return true;
  }
  size_t bytes = 0;
};

// Prints `data` as TYPON would; returns the number of bytes printed.
inline size_t printFuzzedDocument(const uint8_t* data, size_t size) {
  TyponSettings settings;
  if (size > 0) {
    uint8_t bits = data[0];
    settings.ansiOutput = bits & 1;
    settings.formFeeds = (bits >> 1) & 1;
    settings.showSpaces = (bits >> 2) & 1;
    settings.showTabs = (bits >> 3) & 1;
    settings.showCodes = (bits >> 4) & 1;
    ++data;
    --size;
  }
  CountingSink sink;
  {
    DocumentPrinter printer(settings, sink);
    MemorySource source(data, size);
    printer.printDocument(source);
    // A second document through the same printer starts from the defaults.
    MemorySource again(data, size / 2);
    printer.printDocument(again);
  }
  return sink.bytes;
}
