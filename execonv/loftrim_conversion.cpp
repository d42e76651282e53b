/*
 * Wraps a COM program in an EXE header so that it loads with no relocation. checkSource refuses a
 * source that already passes isExeFile or is longer than kMaxComLength, records the length,
 * rewinds the source and builds the header. prepareDestination picks the destination name and its
 * format note. writeDestination writes the encoded header, zero padding up to 512 bytes and then
 * the program in 16 KiB blocks, makes the open file read-only and closes it. It stores
 * madeReadOnly_ and readOnlyError_, which finishDestination and printSummary later read.
 */
#include "loftrim_conversion.h"

#include "loftrim_texts.h"
#include "platform/platform.h"
#include "prompts.h"

namespace loftrim {

const ConverterTexts kTexts = {kBanner,   kMajorVersion, kMinorVersion,   kUsage,
                               kHelpBody, kSourceExtension, kDestinationMode};

namespace {

const OptionSyntax kSyntax = converterOptionSyntax(kUsage);

// One size serves as both the stdio buffer set in writeDestination and the block size of the copy
// loop, so a program of up to 16384 bytes stays in the stream buffer until the final flush.
constexpr size_t kOutputBufferSize = 16384;
// 32 paragraphs of 16 bytes make a 512-byte header; with the 64-byte encoded header the tests
// expect 448 bytes of zero padding.
constexpr uint16_t kHeaderParagraphs = 32;
constexpr size_t kHeaderPadding = kHeaderParagraphs * 16 - kExeHeaderSize;
// Segments 0x10 paragraphs below the load image, taken modulo 0x10000.
constexpr uint16_t kPrefixSegment = 0xFFF0;

}  // namespace

// `length` is the COM program alone; the 512-byte header is added before pages are counted. For
// 100 bytes: 612 & 0x1FF = 100 in the last page, (612 + 511) >> 9 = 2 pages, and minAlloc (65536 -
// 100) >> 4 = 0x0FF9. For 65536 bytes: 66048 & 0x1FF = 0, (66048 + 511) >> 9 = 129 pages, and
// minAlloc 0. For an empty program: 0, 1 page and 0x1000.
ExeHeader comWrapperHeader(uint32_t length) {
  ExeHeader header;
  header.signature = kExeSignature;
  // A result of 0 means the last 512-byte page is full, as it is whenever the length is a multiple
  // of 512.
  header.lastPageBytes = uint16_t((length + 512) & 0x1FF);
  header.pageCount = uint16_t((length + 512 + 511) >> 9);
  header.relocationCount = 0;
  header.headerParagraphs = kHeaderParagraphs;
  // This is the number of paragraphs that brings the program up to 64K, rounded down; lengths
  // above 65536 never reach here because checkSource refuses them first.
  header.minAlloc = uint16_t((65536 - length) >> 4);
  header.maxAlloc = 0xFFFF;
  header.initialSS = kPrefixSegment;
  header.initialSP = 0xFFFE;
  header.checksum = 0;
  header.initialIP = 0x0100;
  header.initialCS = kPrefixSegment;
  header.relocationOffset = 0x0040;
  header.overlayNumber = 0;
  header.newHeaderOffset = 0;
  return header;
}

}  // namespace loftrim

using namespace loftrim;

// ---------------------------------------------------------------- command line

void LoftrimCommandLine::showHelp(const char*) { printConverterHelp(kTexts); }

void LoftrimCommandLine::showVersion() { printVersion(kBanner, kMajorVersion, kMinorVersion); }

int LoftrimCommandLine::handleOption(const char* optionText) { return handleOptionLetters(optionText, kSyntax); }

// ---------------------------------------------------------------- conversion

bool LoftrimConversion::checkSource() {
  // The already-EXE check comes first, so an EXE source is refused without ever seeking to measure
  // its length.
  if (isExeFile(header_, headerBytes_)) {
    printDiagnostic(kAlreadyExe, shownDiagnostic(sourcePath_).c_str());
    return false;
  }
  if (fseeko(source_, 0, SEEK_END) != 0) {
    setErrorFromErrno();
    printDiagnostic(kCannotSeekEnd, shownDiagnostic(sourcePath_).c_str(), errorText(currentError()));
    return false;
  }
  // The length is judged before it is narrowed to 32 bits, so that a file of
  // 4 GiB and a few bytes is not taken for a small one.
  off_t length = ftello(source_);
  if (length < 0) {
    setErrorFromErrno();
    printDiagnostic(kCannotSeekEnd, shownDiagnostic(sourcePath_).c_str(), errorText(currentError()));
    return false;
  }
  // kMaxComLength is 65536, so a program of exactly 64K passes and one of 65537 bytes is refused.
  if (length > off_t(kMaxComLength)) {
    printDiagnostic(kTooLong, shownDiagnostic(sourcePath_).c_str());
    return false;
  }
  sourceLength_ = uint32_t(length);
  // The rewind is needed because the seek to the end moved the source position; the copy in
  // writeDestination must start reading at the first byte.
  if (fseeko(source_, 0, SEEK_SET) != 0) {
    setErrorFromErrno();
    printDiagnostic(kCannotSeekStart, shownDiagnostic(sourcePath_).c_str(), errorText(currentError()));
    return false;
  }
  // The header depends only on the length and is built here; writeDestination just encodes it.
  header_ = comWrapperHeader(sourceLength_);
  return true;
}

bool LoftrimConversion::prepareDestination() {
  // The default and the expected extension are both .exe, so any other extension the user types
  // keeps the name and gets the EXE note.
  formatNote_ =
      chooseDestinationName(destinationName_, destinationFromSource_, kExeExtension, kExeExtension, kExeNote);
  return true;
}

bool LoftrimConversion::failWriting(const char* format) {
  printDiagnostic(format, errorText(currentError()), shownDiagnostic(destinationPath_).c_str());
  return false;
}

// Every write, the seek, the final flush and the close are checked: a
// destination that could not be written whole is never reported as done.
bool LoftrimConversion::writeDestination() {
  // setvbuf may only be called before any other operation on the stream, so it has to come ahead
  // of the first fwrite.
  std::setvbuf(destination_, nullptr, _IOFBF, kOutputBufferSize);

  uint8_t block[kExeHeaderSize];
  encodeExeHeader(header_, block);
  if (std::fwrite(block, 1, sizeof block, destination_) != sizeof block) {
    setErrorFromErrno();
    return failWriting(kHeaderWriteFailure);
  }
  const uint8_t padding[kHeaderPadding] = {};
  if (std::fwrite(padding, 1, sizeof padding, destination_) != sizeof padding) {
    setErrorFromErrno();
    return failWriting(kWriteFailure);
  }
  // The header and padding are exactly 512 bytes, so the seek goes nowhere new. Under POSIX an
  // fseek on a writable stream writes out the buffered data, which is why a device that refuses
  // writes fails here with kSeekFailure, as the /dev/full test expects.
  if (std::fseek(destination_, long(kExeHeaderSize + kHeaderPadding), SEEK_SET) != 0) {
    setErrorFromErrno();
    return failWriting(kSeekFailure);
  }

  uint8_t buffer[kOutputBufferSize];
  // With 16384-byte blocks, a 65536-byte program takes four passes and a 1000-byte program takes
  // one.
  for (uint32_t left = sourceLength_; left > 0;) {
    size_t count = left < sizeof buffer ? left : sizeof buffer;
    bool endedEarly = false;
    // The copy stops at the first short read or short write. copyErrorText turns the flag that
    // readSource reports into the reason for the message.
    bool copied = readSource(buffer, count, &endedEarly);
    if (copied && std::fwrite(buffer, 1, count, destination_) != count) {
      setErrorFromErrno();
      copied = false;
    }
    if (!copied) {
      printDiagnostic(kCopyFailure, copyErrorText(endedEarly), shownDiagnostic(sourcePath_).c_str(),
                  shownDiagnostic(destinationPath_).c_str());
      return false;
    }
    // `count` is never larger than `left`, so the subtraction cannot wrap.
    left -= uint32_t(count);
  }
  // Through the descriptor: the file made read-only is the one written, even
  // where the destination's name is a link to it.
  madeReadOnly_ = setOpenFileAttributes(destination_, kAttrReadOnly) == 0;
  // The error is taken at once so that closing cannot overwrite it; finishDestination restores it
  // before it reports.
  readOnlyError_ = currentError();
  // Closing flushes whatever is still buffered. For a small program that flush is the only write
  // of the program bytes, so a failure here is reported as a write failure.
  if (!closeDestination()) return failWriting(kWriteFailure);
  return true;
}

void LoftrimConversion::finishDestination() {
  // A failure to make the file read-only does not undo the conversion. It is only reported, after
  // the destination has been written whole.
  if (madeReadOnly_) return;
  setCurrentError(readOnlyError_);
  failWriting(kReadOnlyFailure);
}

void LoftrimConversion::printSummary() {
  // The read-only warning is printed only when the attribute was actually set, so the summary
  // never claims what did not happen.
  std::printf(kSummary, shown(sourcePath_).c_str(), shown(destinationPath_).c_str(), formatNote_.c_str(),
              madeReadOnly_ ? kReadOnlyWarning : "");
}
