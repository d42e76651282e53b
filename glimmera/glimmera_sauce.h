// The record that art files carry behind their picture: 128 bytes at the
// very end, starting "SAUCE00", with an optional block of comment lines in
// front ("COMNT" and 64 bytes a line), usually behind a Ctrl-Z that ended
// the file for the programs of its time. The record and its comments are
// never part of what is shown; a record that does not hold together is no
// record at all, and its bytes are shown as any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SauceRecord {
  static constexpr size_t kSize = 128;
  static constexpr size_t kCommentLine = 64;
  static constexpr size_t kCommentId = 5;  // "COMNT"
  static constexpr size_t kMaxComments = 255;
  // The most bytes that stand behind the content: the end-of-file mark, the
  // comment block at its largest and the record.
  static constexpr size_t kMaxTrailer = 1 + kCommentId + kMaxComments * kCommentLine + kSize;

  // Text fields as stored (code page 437), trailing blanks and NULs removed.
  std::string title;   // 35 bytes
  std::string author;  // 20
  std::string group;   // 20
  std::string date;    // 8, CCYYMMDD
  uint32_t fileSize = 0;
  uint8_t dataType = 0;
  uint8_t fileType = 0;
  uint16_t tInfo[4] = {0, 0, 0, 0};
  uint8_t comments = 0;
  uint8_t flags = 0;

  static constexpr uint8_t kCharacterData = 1;
  static constexpr uint8_t kIceColours = 0x01;  // TFlags bit 0: blink is a bright background

  // The width the picture was drawn for: TInfo1 for character data, else the
  // DOS screen's 80 columns.
  int width() const;
  bool iceColours() const { return (flags & kIceColours) != 0; }
  // "title by author (group, year)", each part only where it is given;
  // empty when the record names nothing. Code page 437, as stored.
  std::string caption() const;
};

// What the end of an input holds.
struct SauceTrailer {
  uint64_t contentLength = 0;  // bytes shown: everything in front of the trailer
  bool hasRecord = false;
  SauceRecord record;
};

// Reads the end of an input of `totalSize` bytes, of which `tail` holds the
// last `tailLength` (at least the last SauceRecord::kMaxTrailer, or all of
// them). The content ends at the Ctrl-Z in front of a record and its
// comments, or where they begin when no Ctrl-Z stands there; without a
// record, a Ctrl-Z that is the very last byte ends the content too. A record
// whose comment block is missing or would start before the input, or whose
// file size is more than the bytes in front of it, is damaged and read as
// content.
SauceTrailer readSauceTrailer(const char* tail, size_t tailLength, uint64_t totalSize);
