#include "utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8TextTest, AnUnfinishedLastCharacterIsLeftOff) {
  struct Case {
    std::string bytes;
    size_t whole;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      // Two, three and four bytes: each cut after every byte but the last.
      {"a\xC3", 1},
      {"a\xC3\xA9", 3},
      {"\xE2", 0},
      {"\xE2\x94", 0},
      {"\xE2\x94\x80", 3},
      {"x\xF0", 1},
      {"x\xF0\x9F", 1},
      {"x\xF0\x9F\x98", 1},
      {"x\xF0\x9F\x98\x80", 5},
      // A lead right after an unfinished one: only the last can still be
      // completed.
      {"\xC3\xC3", 1},
      // Bytes that nothing can complete pass whole: a stray continuation, one
      // too many, bytes that begin no character.
      {"a\x80", 2},
      {"\x80\x80\x80\x80\x80", 5},
      {"\xE2\x94\x80\x80", 4},
      {"\xC0", 1},
      {"\xC1", 1},
      {"\xF5\x80", 2},
      {"\xFF", 1},
      {std::string("a\0", 2), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(wholeUtf8Length(c.bytes.data(), c.bytes.size()), c.whole);
  }
}

}  // namespace
