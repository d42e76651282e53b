// What TYPON understands of a Protext document: the page layout that stored
// commands set, rulers with their tab stops, the nine header and footer slots,
// and the reading of stored-command lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The longest line a document keeps; further bytes of a line are dropped.
constexpr size_t kMaxLineLength = 1024;

// Line ends: hard and soft.
constexpr uint8_t kHardLineEnd = 10;
constexpr uint8_t kSoftLineEnd = 138;

// The widest left margin written in front of an output line, whatever a
// document asks for: a margin wider than any printer's line is a mistake in
// the document, and honouring 32767 blanks on every line would turn a small
// document into gigabytes of blanks.
constexpr int16_t kMaxLeftMargin = 255;

// The page layout of a document. The fields hold the signed 16-bit values
// that the stored commands gave; the accessors below give the counts that
// printing uses, which are always sound.
struct PageLayout {
  int16_t pageLength = 66;
  int16_t topMargin = 3;
  int16_t bottomMargin = 3;
  int16_t headerLines = 2;
  int16_t footerLines = 2;
  int16_t standardMargin = 5;
  int16_t oddMargin = 0;
  int16_t evenMargin = 0;
  bool oddMarginSet = false;
  bool evenMarginSet = false;

  // Empty lines at the top and bottom, header and footer lines: each taken
  // between 0 and the page length (a negative page length counts as 0).
  int16_t topLines() const { return verticalCount(topMargin); }
  int16_t bottomLines() const { return verticalCount(bottomMargin); }
  int16_t headerCount() const { return verticalCount(headerLines); }
  int16_t footerCount() const { return verticalCount(footerLines); }

  // Body lines of a page: the page length less the four counts above, and
  // at least 1, so that every page ends and holds at least one line.
  int16_t bodyLines() const;

  // The blanks in front of every output line on page `pageNumber`: the odd-
  // or even-page margin once set, else the standard margin; between 0 and
  // kMaxLeftMargin.
  int16_t leftMargin(uint32_t pageNumber) const;

 private:
  int16_t verticalCount(int16_t value) const;
};

// A line of bytes that sets the tab stops: the byte at index i stands for
// output column i. A ruler read from a document keeps its leading '>' and its
// line end.
class Ruler {
 public:
  // The default ruler: left stops at columns 7, 15, ... 79.
  Ruler();
  Ruler(const uint8_t* bytes, size_t length);

  size_t length() const { return bytes_.size(); }
  // The byte at `column`; 0 at or beyond the end.
  uint8_t at(size_t column) const { return column < bytes_.size() ? bytes_[column] : 0; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // True for the stop bytes: 'L' and '!' (left), 'R' (right), '.' (decimal).
  static bool isStop(uint8_t byte) { return byte == 'L' || byte == '!' || byte == 'R' || byte == '.'; }

 private:
  std::vector<uint8_t> bytes_;
};

// The 80 bytes of the default ruler, which every document starts with.
extern const char kDefaultRuler[];

// One header or footer slot: a text (line end included) with the ruler that
// was current when it was set.
struct PageText {
  bool isSet = false;
  std::vector<uint8_t> text;
  Ruler ruler;
};

constexpr int kPageTextSlots = 9;

// The nine header and nine footer slots of a document.
struct PageTexts {
  PageText headers[kPageTextSlots];
  PageText footers[kPageTextSlots];
};

// What a stored-command line asks for, in the order the commands are
// examined.
enum class CommandKind {
  kIgnored,        // fewer than 3 bytes
  kComment,        // ">>"
  kPageBreak,      // PA
  kPageLength,     // PL n
  kCentre,         // CE text
  kHeader,         // HE [d] text
  kFooter,         // FO [d] text
  kTopMargin,      // TM n
  kBottomMargin,   // BM n
  kHeaderLines,    // HM n
  kFooterLines,    // FM n
  kStandardMargin, // SM n
  kOddMargin,      // OM n
  kEvenMargin,     // EM n
  kZeroMargins,    // ZM
  kOtherMargin,    // any other letter followed by M: unrecognised
  kRuler,          // bytes 1 and 2 among '-', ' ', '.', '!'
  kUnrecognised,
};

// The command that a line beginning with '>' holds.
CommandKind classifyCommand(const uint8_t* line, size_t length);

// The number argument of a command line: a decimal number from index 3,
// leading white space and a sign allowed, no digits giving 0. Digits beyond
// 16 bits wrap as a signed 16-bit number would (65536 reads as 0, 40000 as
// -25536).
int16_t commandNumber(const uint8_t* line, size_t length);

// Applies a margin or page-length command (PL, TM, BM, HM, FM, SM, OM, EM,
// ZM) to `layout`. Returns false for any other kind.
bool applyLayoutCommand(CommandKind kind, const uint8_t* line, size_t length, PageLayout& layout);

// Sets the header (HE) or footer (FO) slot that the command line names to
// its text, with a copy of `ruler`. A digit at index 3 picks the slot and
// is not part of the text; one blank in front of the text is skipped.
// Returns false, changing nothing, when the digit is 9: there is no slot 9.
bool setPageText(const uint8_t* line, size_t length, const Ruler& ruler, PageText (&slots)[kPageTextSlots]);
