// Art fixtures for GLIMMERA's tests: the record and comment block that art
// files carry behind their picture, built field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "little_endian.h"

struct ArtRecord {
  std::string title;
  std::string author;
  std::string group;
  std::string date;
  uint32_t fileSize = 0;
  uint8_t dataType = 1;
  uint8_t fileType = 1;
  uint16_t width = 80;
  uint16_t rows = 25;
  uint8_t flags = 0;
  std::vector<std::string> comments;
  int claimedComments = -1;  // the count stored, when not comments.size()

  // The comment block (when there are comments) and the 128-byte record.
  std::string bytes() const {
    std::string out;
    if (!comments.empty()) {
      out += "COMNT";
      for (const std::string& line : comments) out += fixed(line, 64, ' ');
    }
    std::string record = "SAUCE00" + fixed(title, 35, ' ') + fixed(author, 20, ' ') +
                         fixed(group, 20, ' ') + fixed(date, 8, ' ');
    uint8_t numbers[16] = {};
    putLe32(numbers, fileSize);
    numbers[4] = dataType;
    numbers[5] = fileType;
    putLe16(numbers + 6, width);
    putLe16(numbers + 8, rows);
    numbers[14] = uint8_t(claimedComments >= 0 ? claimedComments : int(comments.size()));
    numbers[15] = flags;
    record.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    record += std::string(22, '\0');
    return out + record;
  }

 private:
  static std::string fixed(const std::string& text, size_t size, char pad) {
    std::string out = text.substr(0, size);
    out.resize(size, pad);
    return out;
  }
};
