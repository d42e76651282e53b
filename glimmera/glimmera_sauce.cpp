/*
 * Finds where an input's shown content ends and reads the SAUCE record behind it. readSauceTrailer
 * looks for the record id in the last 128 bytes, has parseRecord read the fields, then steps back
 * over the comment block the record counts and a Ctrl-Z in front of it. Any failed check leaves
 * the whole input as content. width() and caption() derive display values from the parsed fields.
 */
#include "glimmera_sauce.h"

#include <cstring>

#include "little_endian.h"

namespace {

constexpr char kRecordId[] = "SAUCE00";
constexpr char kCommentId[] = "COMNT";
constexpr char kEndOfFile = 0x1A;
constexpr int kDosColumns = 80;

// A text field without the blanks and NULs that pad it.
std::string field(const char* bytes, size_t length) {
  while (length > 0 && (bytes[length - 1] == ' ' || bytes[length - 1] == '\0')) --length;
  return std::string(bytes, length);
}

SauceRecord parseRecord(const char* bytes) {
  const auto* raw = reinterpret_cast<const uint8_t*>(bytes);
  SauceRecord record;
  // Offsets follow the record's layout: the 7-byte id, then title, author, group and date, then
  // the little-endian numbers from byte 90.
  record.title = field(bytes + 7, 35);
  record.author = field(bytes + 42, 20);
  record.group = field(bytes + 62, 20);
  record.date = field(bytes + 82, 8);
  record.fileSize = getLe32(raw + 90);
  record.dataType = raw[94];
  record.fileType = raw[95];
  for (int i = 0; i < 4; ++i) record.tInfo[i] = getLe16(raw + 96 + 2 * i);
  record.comments = raw[104];
  record.flags = raw[105];
  return record;
}

bool isYear(const std::string& date) {
  if (date.size() < 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (date[i] < '0' || date[i] > '9') return false;
  }
  // A year of "0000" counts as no date, so it never reaches the caption.
  return date.compare(0, 4, "0000") != 0;
}

}  // namespace

int SauceRecord::width() const {
  return dataType == kCharacterData && tInfo[0] != 0 ? tInfo[0] : kDosColumns;
}

std::string SauceRecord::caption() const {
  std::string text = title;
  if (!author.empty()) text += (text.empty() ? "by " : " by ") + author;
  std::string origin = group;
  // Example: group "" and date "19950312" give origin "1995", so title "X" alone becomes "X
  // (1995)".
  if (isYear(date)) origin += (origin.empty() ? "" : ", ") + date.substr(0, 4);
  if (!origin.empty()) text += (text.empty() ? "(" : " (") + origin + ")";
  return text;
}

SauceTrailer readSauceTrailer(const char* tail, size_t tailLength, uint64_t totalSize) {
  SauceTrailer trailer;
  trailer.contentLength = totalSize;
  // The clamp keeps tailStart from going below zero when the tail holds the whole input.
  if (tailLength > totalSize) tailLength = static_cast<size_t>(totalSize);
  const char* end = tail + tailLength;
  const uint64_t tailStart = totalSize - tailLength;
  // Only bytes inside the tail can be checked; a position at or before tailStart gives false.
  auto endsContent = [&](uint64_t at) {  // a Ctrl-Z just in front of `at`
    return at > tailStart && tail[at - 1 - tailStart] == kEndOfFile;
  };
  if (tailLength >= SauceRecord::kSize &&
      memcmp(end - SauceRecord::kSize, kRecordId, sizeof kRecordId - 1) == 0) {
    SauceRecord record = parseRecord(end - SauceRecord::kSize);
    uint64_t start = totalSize - SauceRecord::kSize;  // of the trailer
    bool sound = true;
    if (record.comments > 0) {
      // Two comment lines, for example, make 5 + 2 * 64 = 133 bytes in front of the record.
      uint64_t block = SauceRecord::kCommentId + uint64_t(record.comments) * SauceRecord::kCommentLine;
      sound = block <= start && block <= tailLength - SauceRecord::kSize &&
              memcmp(end - SauceRecord::kSize - block, kCommentId, SauceRecord::kCommentId) == 0;
      if (sound) start -= block;
    }
    uint64_t content = endsContent(start) ? start - 1 : start;
    // A file size larger than the bytes in front marks the record damaged; control falls through
    // to the no-record case.
    if (sound && record.fileSize <= content) {
      trailer.hasRecord = true;
      trailer.record = record;
      trailer.contentLength = content;
      return trailer;
    }
  }
  if (endsContent(totalSize)) trailer.contentLength = totalSize - 1;
  return trailer;
}
