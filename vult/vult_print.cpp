/*
 * Builds each listing line in one reused string and hands it to the pager. Unless brief is set,
 * the line starts with the attribute, size and date columns. The name follows, either as its
 * directory text plus the name, or as a padded base and extension. printRecord is the entry point
 * for each record: it adds the size, the allocated bytes and one file to the totals whatever the
 * pager answers, and printTotals prints those sums at the end. Names pass through shownName only
 * when the output is a terminal.
 */
#include "vult_print.h"

#include <cstring>

#include "platform/platform.h"
#include "prompts.h"
#include "vult_settings.h"
#include "vult_texts.h"

// Writes exactly seven characters and a terminator; only the read-only column never shows '-'. An
// entry with just the archive bit gives "---wa--".
void attributeText(uint8_t attributes, char text[8]) {
  text[0] = (attributes & kAttrN) ? 'n' : '-';
  text[1] = (attributes & kAttrDirectory) ? 'd' : '-';
  text[2] = (attributes & kAttrVolume) ? 'v' : '-';
  text[3] = (attributes & kAttrReadOnly) ? 'r' : 'w';
  text[4] = (attributes & kAttrArchive) ? 'a' : '-';
  text[5] = (attributes & kAttrSystem) ? 's' : '-';
  text[6] = (attributes & kAttrHidden) ? 'h' : '-';
  text[7] = '\0';
}

uint32_t DirectoryTexts::add(std::string text) {
  texts_.push_back(std::move(text));
  // The index is the text's position in texts_, so records can hold it until clear() empties the
  // list.
  return static_cast<uint32_t>(texts_.size() - 1);
}

namespace {

// The size right-aligned in eight columns (wider when it needs more) between
// two blanks, made without a formatted print for every line.
void appendSize(std::string& line, uint64_t size) {
  // Twenty places hold every uint64_t value, whose largest has twenty digits.
  char digits[20];
  int count = 0;
  // Digits come out lowest first and are written back in reverse; the do-while still gives "0" for
  // a zero size. For 1234, count is 4, so four pad blanks precede "1234".
  do {
    digits[count++] = static_cast<char>('0' + size % 10);
    size /= 10;
  } while (size != 0);
  line.push_back(' ');
  if (count < 8) line.append(8 - count, ' ');
  while (count > 0) line.push_back(digits[--count]);
  line.push_back(' ');
}

}  // namespace

Listing::Listing(FILE* out, PageSize page, const DirectoryTexts& directories)
    : out_(out),
      directories_(directories),
      pager_(out, page),
      brief_(vultSettings.brief != 0),
      fullName_(vultSettings.fullName != 0),
      terminal_(streamIsTerminal(out)),
      country_(countryInfo()) {}

const char* Listing::dateText(uint16_t date, uint16_t time) {
  // haveDate_ keeps the initial zero date and time from matching before any text was made.
  if (haveDate_ && date == lastDate_ && time == lastTime_) return dateText_;
  // The fallback text is cached for this stamp like a good one.
  if (!formatDateTime(date, time, country_, dateText_, kListingDateSize)) {
    snprintf(dateText_, sizeof dateText_, "%s", kBadDateTime);
  }
  haveDate_ = true;
  lastDate_ = date;
  lastTime_ = time;
  return dateText_;
}

void Listing::appendColumns(const FileRecord& record) {
  char attributes[8];
  attributeText(record.attributes, attributes);
  // Only the seven characters go in, not the terminator.
  line_.append(attributes, 7);
  appendSize(line_, record.size);
  line_.append(dateText(record.date, record.time));
  line_.push_back(' ');
}

void Listing::appendShown(std::string_view text) {
  if (terminal_) {
    // Copied so that shownName gets a terminated string: kept names are stored without one, so the
    // view may not end at a NUL.
    path_.assign(text);
    line_.append(shownName(path_.c_str(), out_));
  } else {
    line_.append(text);
  }
}

void Listing::appendName(const FileRecord& record) {
  const std::string_view name(record.name, record.nameLength);
  if (fullName_ && terminal_) {
    // Shown as one text: what is safe on a terminal depends on the bytes
    // around each one.
    path_ = directories_[record.directory];
    path_.append(name);
    line_.append(shownName(path_.c_str(), out_));
  } else if (fullName_) {
    line_.append(directories_[record.directory]);
    line_.append(name);
  } else {
    // "%-8s.%-3s": padded, never cut, always with the dot.
    const std::string_view base = record.base();
    const std::string_view extension = record.extension();
    appendShown(base);
    // "AB.C" becomes "AB      .C  "; a base longer than eight gets no padding and pushes the rest
    // of the line right.
    if (base.size() < 8) line_.append(8 - base.size(), ' ');
    line_.push_back('.');
    appendShown(extension);
    if (extension.size() < 3) line_.append(3 - extension.size(), ' ');
  }
  line_.push_back('\n');
}

bool Listing::printRecord(const FileRecord& record) {
  // One buffer serves every record, so it must be emptied first.
  line_.clear();
  if (!brief_) appendColumns(record);
  appendName(record);
  const Pager::Outcome outcome = pager_.writeLine(line_);
  // The line at which Esc stopped the listing counts too.
  totals_.bytes += record.size;
  totals_.allocated += record.allocated;
  ++totals_.files;
  // Any outcome other than kGoOn stops the listing.
  return outcome == Pager::Outcome::kGoOn;
}

void Listing::printTotals(uint64_t scanned) {
  // The plural suffix is left empty only for a count of exactly one.
  if (!brief_) fprintf(out_, vult_text::kBytesIn, totals_.bytes, totals_.bytes == 1 ? "" : "s");
  fprintf(out_, vult_text::kFiles, totals_.files, totals_.files == 1 ? "" : "s", scanned);
  if (!brief_) {
    fprintf(out_, vult_text::kBytesAllocated, totals_.allocated, totals_.allocated == 1 ? "" : "s");
  }
}
