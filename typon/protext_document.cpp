/*
 * Reads stored-command lines of a document and turns them into layout and page text.
 * classifyCommand names what a line beginning with '>' asks for, commandNumber reads its signed
 * 16-bit argument, and applyLayoutCommand stores that in a PageLayout. setPageText fills a header
 * or footer slot with a copy of the current ruler. PageLayout keeps the raw values and bounds them
 * only when printing asks for counts.
 */
#include "protext_document.h"

#include <algorithm>
#include <cstring>

#include "letter_case.h"

const char kDefaultRuler[] =
    ">------!-------!-------!-------!-------!-------!-------!-------!-------!-------!";

int16_t PageLayout::verticalCount(int16_t value) const {
  // The lower bound comes first, so the clamp range is never inverted: with PL -5 the range is 0
  // to 0 and TM 30000 reads 0, while with PL 66 it reads 66.
  int16_t length = std::max<int16_t>(pageLength, 0);
  return std::clamp<int16_t>(value, 0, length);
}

int16_t PageLayout::bodyLines() const {
  // Summed in int because four counts of up to 32767 each would overflow int16_t; defaults give 66
  // - 3 - 3 - 2 - 2 = 56, PL 5 gives -5, raised to 1.
  int body = int(std::max<int16_t>(pageLength, 0)) - topLines() - bottomLines() - headerCount() -
             footerCount();
  return int16_t(std::max(body, 1));
}

int16_t PageLayout::leftMargin(uint32_t pageNumber) const {
  int16_t margin = standardMargin;
  // Page 1 is odd; page 0 would take the even margin.
  if (pageNumber % 2 == 1 && oddMarginSet) margin = oddMargin;
  if (pageNumber % 2 == 0 && evenMarginSet) margin = evenMargin;
  // SM -7 gives 0 and SM 30000 gives kMaxLeftMargin.
  return std::clamp<int16_t>(margin, 0, kMaxLeftMargin);
}

Ruler::Ruler() : bytes_(kDefaultRuler, kDefaultRuler + std::strlen(kDefaultRuler)) {}

Ruler::Ruler(const uint8_t* bytes, size_t length) : bytes_(bytes, bytes + length) {}

namespace {

constexpr bool isRulerByte(uint8_t c) { return c == '-' || c == ' ' || c == '.' || c == '!'; }

constexpr bool isWhiteSpace(uint8_t c) { return c == ' ' || (c >= 9 && c <= 13); }

struct NamedCommand {
  char name[3];
  CommandKind kind;
};

// Examined in this order; the first name that matches wins.
constexpr NamedCommand kNamedCommands[] = {
    {"PA", CommandKind::kPageBreak},      {"PL", CommandKind::kPageLength},
    {"CE", CommandKind::kCentre},         {"HE", CommandKind::kHeader},
    {"FO", CommandKind::kFooter},         {"TM", CommandKind::kTopMargin},
    {"BM", CommandKind::kBottomMargin},   {"HM", CommandKind::kHeaderLines},
    {"FM", CommandKind::kFooterLines},    {"SM", CommandKind::kStandardMargin},
    {"OM", CommandKind::kOddMargin},      {"EM", CommandKind::kEvenMargin},
    {"ZM", CommandKind::kZeroMargins},
};

}  // namespace

CommandKind classifyCommand(const uint8_t* line, size_t length) {
  // A ">" followed only by a line end is ignored; byte 0 is not checked to be '>'.
  if (length < 3) return CommandKind::kIgnored;
  if (line[1] == '>') return CommandKind::kComment;
  // Command names are letters in either case.
  const uint8_t first = foldCase(line[1]);
  const uint8_t second = foldCase(line[2]);
  // The table is searched before the other-margin and ruler rules, so the known two-letter names
  // always win.
  for (const NamedCommand& command : kNamedCommands) {
    if (first == foldCase(uint8_t(command.name[0])) && second == foldCase(uint8_t(command.name[1]))) {
      return command.kind;
    }
  }
  // This relies on foldCase giving lower case, as ">XM" being kOtherMargin shows; a digit such as
  // in ">1M" is no letter and is unrecognised.
  if (first >= 'a' && first <= 'z' && second == 'm') return CommandKind::kOtherMargin;
  // Only bytes 1 and 2 are checked, so ">L----R" is unrecognised because 'L' is no ruler byte.
  if (isRulerByte(line[1]) && isRulerByte(line[2])) return CommandKind::kRuler;
  return CommandKind::kUnrecognised;
}

int16_t commandNumber(const uint8_t* line, size_t length) {
  size_t i = 3;
  while (i < length && isWhiteSpace(line[i])) ++i;
  bool negative = false;
  if (i < length && (line[i] == '-' || line[i] == '+')) {
    negative = line[i] == '-';
    ++i;
  }
  // Unsigned arithmetic wraps the way the 16-bit reading did, without
  // overflowing a signed type.
  uint16_t value = 0;
  for (; i < length && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = uint16_t(value * 10u + (line[i] - '0'));
  }
  // ">PL -65537" wraps 65537 to 1, negates it to 65535 and returns -1.
  if (negative) value = uint16_t(0u - value);
  return int16_t(value);
}

bool applyLayoutCommand(CommandKind kind, const uint8_t* line, size_t length, PageLayout& layout) {
  switch (kind) {
    case CommandKind::kPageLength: layout.pageLength = commandNumber(line, length); return true;
    case CommandKind::kTopMargin: layout.topMargin = commandNumber(line, length); return true;
    case CommandKind::kBottomMargin: layout.bottomMargin = commandNumber(line, length); return true;
    case CommandKind::kHeaderLines: layout.headerLines = commandNumber(line, length); return true;
    case CommandKind::kFooterLines: layout.footerLines = commandNumber(line, length); return true;
    case CommandKind::kStandardMargin: layout.standardMargin = commandNumber(line, length); return true;
    case CommandKind::kOddMargin:
      layout.oddMargin = commandNumber(line, length);
      layout.oddMarginSet = true;
      return true;
    case CommandKind::kEvenMargin:
      layout.evenMargin = commandNumber(line, length);
      layout.evenMarginSet = true;
      return true;
    // ZM leaves the page length alone and clears both set flags, so a later SM governs odd and
    // even pages again.
    case CommandKind::kZeroMargins:
      layout.topMargin = layout.bottomMargin = layout.headerLines = layout.footerLines = 0;
      layout.standardMargin = layout.oddMargin = layout.evenMargin = 0;
      layout.oddMarginSet = layout.evenMarginSet = false;
      return true;
    default: return false;
  }
}

bool setPageText(const uint8_t* line, size_t length, const Ruler& ruler, PageText (&slots)[kPageTextSlots]) {
  size_t start = 3;
  int slot = 0;
  // ">HE8" with length 4 selects slot 8 and leaves an empty text.
  if (length >= 4 && line[3] >= '0' && line[3] <= '9') {
    slot = line[3] - '0';
    // Slot 9 is refused before anything is written.
    if (slot >= kPageTextSlots) return false;
    start = 4;
  }
  // Only one blank is skipped: ">HE  Two" keeps " Two".
  if (start < length && line[start] == ' ') ++start;
  PageText& target = slots[slot];
  target.isSet = true;
  // The min keeps the range valid for a bare ">HE" of length 3.
  target.text.assign(line + std::min(start, length), line + length);
  // A copy, so later ruler lines leave this slot's tab stops unchanged.
  target.ruler = ruler;
  return true;
}
