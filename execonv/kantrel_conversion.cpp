/*
 * Implements KANTREL's option handling and its conversion steps. It parses the segment-base option
 * and checks that an EXE header describes a plain image that fits a COM or BIN file. It picks the
 * destination name, reads the segment relocations and checks their bounds. It then copies the load
 * image from the initial IP onward, with the base added at each relocation. checkSource leaves the
 * source positioned at the image and sets copyCount_; readRelocations and writeDestination depend
 * on both. segmentBase is global state: the s option sets it and the relocation step reads it.
 */
#include "kantrel_conversion.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "little_endian.h"
#include "platform/platform.h"
#include "prompts.h"
#include "kantrel_texts.h"

namespace kantrel {

// Stays kNoSegmentBase unless the s option sets it; prepareDestination refuses a relocated image
// while it does.
uint32_t segmentBase = kNoSegmentBase;

const ConverterTexts kTexts = {kBanner,   kMajorVersion, kMinorVersion,   kUsage,
                               kHelpBody, kSourceExtension, kDestinationMode};

namespace {

const OptionSyntax kSyntax = converterOptionSyntax(kUsage);


// Where in the load image the word that an item names begins.
uint32_t relocationAddress(const RelocationItem& item) { return uint32_t(item.segment) * 16 + item.offset; }

}  // namespace

// Reads hexadecimal text; for example, "8000" gives 0x8000. Returns false when characters follow
// the number, but `base` is set either way.
bool parseSegmentBase(const char* text, uint32_t& base) {
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 16);
  bool overflow = errno == ERANGE;
  // The value is held in 32 bits: a number too large for them saturates, and
  // a minus sign negates in 32 bits, as a 32-bit strtoul does.
  const char* digits = text;
  while (*digits == ' ' || (*digits >= '\t' && *digits <= '\r')) ++digits;
  bool negative = *digits == '-';
  // For example, "-10": strtoull gives 2^64 - 16, the magnitude is 16, and the stored base is
  // 0xFFFFFFF0. "100000000" exceeds 32 bits and saturates to 0xFFFFFFFF.
  unsigned long long magnitude = negative ? 0 - value : value;
  if (overflow || magnitude > 0xFFFFFFFFull) {
    base = 0xFFFFFFFF;
  } else {
    base = negative ? uint32_t(0 - uint32_t(magnitude)) : uint32_t(magnitude);
  }
  return *end == '\0';
}

bool relocationsFit(const std::vector<RelocationItem>& items, uint32_t imageLength) {
  for (const RelocationItem& item : items) {
    // Both bytes of the word must lie inside the image; for example, a length of 16 allows
    // addresses up to 14. The address is computed in 32 bits, so segment 0xFFFF with offset 0xFFFF
    // gives 0x10FFEF and does not wrap.
    if (relocationAddress(item) + 1 >= imageLength) return false;
  }
  return true;
}

bool applyRelocations(std::vector<uint8_t>& image, const std::vector<RelocationItem>& items, uint32_t base) {
  if (!relocationsFit(items, uint32_t(image.size()))) return false;
  for (const RelocationItem& item : items) {
    uint32_t at = relocationAddress(item);
    // The sum is taken in 16 bits and wraps, so only the low word of the base counts; for example,
    // a base of 0x18000 adds 0x8000.
    putLe16(&image[at], uint16_t(getLe16(&image[at]) + base));
  }
  return true;
}

}  // namespace kantrel

using namespace kantrel;

// ---------------------------------------------------------------- command line

void KantrelCommandLine::showHelp(const char*) { printConverterHelp(kTexts); }

void KantrelCommandLine::showVersion() { printVersion(kBanner, kMajorVersion, kMinorVersion); }

int KantrelCommandLine::handleOption(const char* optionText) { return handleOptionLetters(optionText, kSyntax); }

// Takes the value attached to the s (as in -s8000) or, when nothing follows the s, the next
// argument, and moves index past that argument.
const char* KantrelCommandLine::handleGroup(const char* group) {
  if (foldCase(group[0]) != 's') return nullptr;
  const char* value = group + 1;
  if (*value == '\0') {
    if (index + 1 >= argc) {
      // The option as typed from its switch character on.
      optionError(kSyntax, kNeedsSegmentBase, group - 1);
    }
    value = argv[++index];
  }
  uint32_t base = 0;
  if (!parseSegmentBase(value, base)) {
    optionError(kSyntax, kTrailingGarbage, value);
  }
  segmentBase = base;
  // Nothing behind the s is read as a further option.
  return value + std::strlen(value);
}

// ---------------------------------------------------------------- conversion

bool KantrelConversion::fail(const char* format) {
  printDiagnostic(format, shownDiagnostic(sourcePath_).c_str());
  return false;
}

bool KantrelConversion::checkSource() {
  // The byte count is checked before the signature, because the missing bytes of a short file
  // decode as zero.
  if (headerBytes_ < int(kExeHeaderSize)) return fail(kTooShort);
  if (header_.signature != kExeSignature) return fail(kNotExe);
  if (header_.initialIP != 0 && header_.initialIP != 0x100) {
    printDiagnostic(kBadInitialIp, shownDiagnostic(sourcePath_).c_str(), unsigned(header_.initialIP));
    return false;
  }
  if (header_.initialSS != 0) return fail(kStackSegment);
  if (header_.initialCS != 0) return fail(kCodeSegment);
  if (header_.overlayNumber != 0) return fail(kOverlay);
  if (header_.newHeaderOffset != 0) return fail(kNewFormat);
  // When the header is longer than the file image, loadImageLength wraps far above 64K, so such a
  // file also fails here.
  if (loadImageLength(header_) > 65536) return fail(kOver64K);
  if (header_.initialSP != 0) return fail(kHasStack);
  // Skips the header plus the initial IP; with IP 0x100, the first 256 image bytes, where a COM
  // program's prefix would stand, are not copied.
  if (std::fseek(source_, long(headerLength(header_) + header_.initialIP), SEEK_SET) != 0) {
    setErrorFromErrno();
    printDiagnostic(kCannotFindImage, shownDiagnostic(sourcePath_).c_str(), errorText(currentError()));
    return false;
  }
  // For example, a 1024-byte image with IP 0x100 gives 768 bytes. An IP past the end of the image
  // wraps this to a huge count; writeDestination tests for that case before it allocates.
  copyCount_ = loadImageLength(header_) - header_.initialIP;
  return true;
}

bool KantrelConversion::prepareDestination() {
  formatNote_ = chooseDestinationName(destinationName_, destinationFromSource_, kComExtension,
                                      makesComFile() ? kComExtension : kBinExtension,
                                      makesComFile() ? kComNote : kBinNote);
  // A COM file has no way to carry relocations, and a BIN image needs a base to add to them.
  if (header_.relocationCount == 0) return true;
  if (makesComFile()) return fail(kComRelocations);
  if (segmentBase == kNoSegmentBase) return fail(kNeedsBase);
  return readRelocations();
}

// The relocation table is read before the destination is opened, so that a
// table that cannot be applied leaves an existing destination alone.
bool KantrelConversion::readRelocations() {
  // Saves the image position that checkSource set, so it can be restored after the table is read.
  long imageAt = std::ftell(source_);
  size_t tableSize = size_t(header_.relocationCount) * 4;
  std::vector<uint8_t> table(tableSize);
  bool endedEarly = false;
  if (std::fseek(source_, header_.relocationOffset, SEEK_SET) != 0) {
    setErrorFromErrno();
  } else if (readSource(table.data(), tableSize, &endedEarly) && std::fseek(source_, imageAt, SEEK_SET) == 0) {
    for (size_t i = 0; i < tableSize; i += 4) {
      relocations_.push_back({getLe16(&table[i]), getLe16(&table[i + 2])});
    }
    if (!relocationsFit(relocations_, copyCount_)) return fail(kRelocationOutside);
    return true;
  } else if (!endedEarly) {
    setErrorFromErrno();
  }
  printDiagnostic(kCannotReadRelocations, shownDiagnostic(sourcePath_).c_str(), copyErrorText(endedEarly));
  return false;
}

bool KantrelConversion::writeDestination() {
  // Starts as true, so that the no-copy case is reported like a source that ended early.
  bool endedEarly = true;
  // An initial IP beyond the end of the load image leaves nothing to copy:
  // the image ends before the program would start.
  if (header_.initialIP <= loadImageLength(header_)) {
    std::vector<uint8_t> image(copyCount_);
    if (readSource(image.data(), image.size(), &endedEarly)) {
      // This fit check cannot fail: readRelocations has already checked the same items against
      // copyCount_, which is the size of this image.
      applyRelocations(image, relocations_, segmentBase);
      if (std::fwrite(image.data(), 1, image.size(), destination_) == image.size()) {
        // A failed close means the buffered bytes could not be flushed, which is reported
        // separately from a copy failure.
        if (closeDestination()) return true;
        printDiagnostic(kFlushFailure, errorText(currentError()), shownDiagnostic(destinationPath_).c_str());
        return false;
      }
      setErrorFromErrno();
    }
  }
  printDiagnostic(kCopyFailure, copyErrorText(endedEarly), shownDiagnostic(sourcePath_).c_str(),
              shownDiagnostic(destinationPath_).c_str());
  return false;
}

void KantrelConversion::printSummary() {
  // The empty second argument fills a slot in the shared summary format that KANTREL does not use.
  std::printf(kSummary, shown(sourcePath_).c_str(), "", shown(destinationPath_).c_str(), formatNote_.c_str());
}
