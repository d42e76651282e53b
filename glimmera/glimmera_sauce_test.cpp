// The record at the end of art files: where the content ends, what the
// record says, and records that do not hold together.
#include "glimmera_sauce.h"

#include <gtest/gtest.h>

#include <string>

#include "glimmera_test_art.h"

namespace {

// Each case runs twice. The first run passes the whole input. The second passes only the last
// kMaxTrailer bytes of a padded copy, with the full size given separately.
TEST(SauceTrailerTest, ContentEndsInFrontOfTheRecordAndItsComments) {
  // The Ctrl-Z inside the picture must not end the content; only a Ctrl-Z at the end or in front
  // of a record does.
  const std::string picture = "\x1b[1;31m\xdb\xdb\x1a inner Ctrl-Z stays\r\n";
  ArtRecord plain;
  ArtRecord commented;
  commented.comments = {"first comment line", "second"};
  ArtRecord wrongCount = commented;
  wrongCount.claimedComments = 3;  // two lines stand there
  ArtRecord pastTheFile;
  pastTheFile.claimedComments = 200;
  ArtRecord tooLarge;
  tooLarge.fileSize = 100000;
  ArtRecord exactSize;
  // A record whose file size equals the content exactly is accepted. tooLarge claims 100000 bytes,
  // more than stand in front of it, so it is rejected.
  exactSize.fileSize = static_cast<uint32_t>(picture.size());
  struct Case {
    const char* name;
    std::string bytes;
    // Example: "two Ctrl-Z at the end" keeps picture.size() + 1, since only the last Ctrl-Z is
    // dropped. "record cut short" keeps the Ctrl-Z and all 100 bytes as content.
    uint64_t content;  // bytes of `bytes` shown
    bool record;
  };
  // Wherever a record fails, the whole input counts as content except a trailing Ctrl-Z, and
  // hasRecord is false.
  const Case cases[] = {
      {"no record", picture, picture.size(), false},
      {"Ctrl-Z at the very end", picture + "\x1a", picture.size(), false},
      {"two Ctrl-Z at the end: the last one ends it", picture + "\x1a\x1a", picture.size() + 1, false},
      {"record behind Ctrl-Z", picture + "\x1a" + plain.bytes(), picture.size(), true},
      {"record without Ctrl-Z", picture + plain.bytes(), picture.size(), true},
      {"comments behind Ctrl-Z", picture + "\x1a" + commented.bytes(), picture.size(), true},
      {"exact file size", picture + "\x1a" + exactSize.bytes(), picture.size(), true},
      {"only a record", "\x1a" + plain.bytes(), 0, true},
      {"record cut short", picture + "\x1a" + plain.bytes().substr(0, 100),
       picture.size() + 101, false},
      {"comment count wrong", picture + "\x1a" + wrongCount.bytes(),
       picture.size() + 1 + wrongCount.bytes().size(), false},
      {"comment count past the file", picture + "\x1a" + pastTheFile.bytes(),
       picture.size() + 1 + pastTheFile.bytes().size(), false},
      {"file size past the content", picture + "\x1a" + tooLarge.bytes(),
       picture.size() + 1 + tooLarge.bytes().size(), false},
      {"damaged record behind a last Ctrl-Z", picture + tooLarge.bytes() + "\x1a",
       picture.size() + tooLarge.bytes().size(), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The third argument is the size of the whole input; here the passed bytes are the whole
    // input.
    SauceTrailer trailer = readSauceTrailer(test.bytes.data(), test.bytes.size(), test.bytes.size());
    EXPECT_EQ(trailer.contentLength, test.content);
    EXPECT_EQ(trailer.hasRecord, test.record);
    // Only the end of a large input is read: the same answer from its tail.
    std::string large = std::string(3 * SauceRecord::kMaxTrailer, 'x') + test.bytes;
    size_t tail = SauceRecord::kMaxTrailer;
    // With fewer input bytes than kMaxTrailer, the tail also holds some of the 'x' padding, which
    // must be read as ordinary content.
    SauceTrailer fromTail =
        readSauceTrailer(large.data() + large.size() - tail, tail, large.size());
    // The padding adds 3 * kMaxTrailer bytes in front, so every expected content length shifts by
    // exactly that much.
    EXPECT_EQ(fromTail.contentLength, test.content + 3 * SauceRecord::kMaxTrailer);
    EXPECT_EQ(fromTail.hasRecord, test.record);
  }
}

TEST(SauceTrailerTest, TheRecordsFieldsAsStored) {
  ArtRecord art;
  art.title = "Harbour at Dusk";
  art.author = "Ink";
  art.group = "Blocktide";
  art.date = "19940312";
  art.dataType = 1;
  art.fileType = 1;
  art.width = 132;
  art.rows = 50;
  art.flags = SauceRecord::kIceColours;
  art.comments = {"a comment"};
  // A short content and a Ctrl-Z stand in front, so the record is found behind real content.
  std::string bytes = "pic\x1a" + art.bytes();
  SauceTrailer trailer = readSauceTrailer(bytes.data(), bytes.size(), bytes.size());
  ASSERT_TRUE(trailer.hasRecord);
  const SauceRecord& record = trailer.record;
  EXPECT_EQ(record.title, "Harbour at Dusk");
  EXPECT_EQ(record.author, "Ink");
  EXPECT_EQ(record.group, "Blocktide");
  EXPECT_EQ(record.date, "19940312");
  EXPECT_EQ(record.dataType, 1);
  EXPECT_EQ(record.fileType, 1);
  // Width is stored in the first tInfo field and rows in the second. width() reads the first one
  // back for character data.
  EXPECT_EQ(record.tInfo[0], 132);
  EXPECT_EQ(record.tInfo[1], 50);
  // The record stores a count of comment lines, here the one line set above.
  EXPECT_EQ(record.comments, 1);
  // iceColours() comes from the kIceColours bit in flags.
  EXPECT_TRUE(record.iceColours());
  EXPECT_EQ(record.width(), 132);
}

TEST(SauceTrailerTest, WidthAndCaption) {
  struct Case {
    uint8_t dataType;
    uint16_t width;
    const char* title;
    const char* author;
    const char* group;
    const char* date;
    // The width falls back to 80 when the stored width is 0 or the data type is not 1.
    int expectedWidth;
    // The caption takes the form "title by author (group, year)". Empty parts are dropped, and the
    // year appears only when the date starts with four digits other than zeros.
    const char* caption;
  };
  const Case cases[] = {
      {1, 132, "Dusk", "Ink", "Blocktide", "19940312", 132, "Dusk by Ink (Blocktide, 1994)"},
      {1, 0, "Dusk", "", "", "19940312", 80, "Dusk (1994)"},
      {5, 160, "Dusk", "Ink", "", "", 80, "Dusk by Ink"},  // binary text: not character art
      {0, 0, "", "Ink", "Blocktide", "", 80, "by Ink (Blocktide)"},
      {1, 80, "", "", "", "1994", 80, "(1994)"},
      {1, 80, "Dusk", "", "", "00000000", 80, "Dusk"},  // no year stored
      {1, 80, "Dusk", "", "", "  1994", 80, "Dusk"},
      {1, 80, "", "", "", "", 80, ""},
  };
  for (const Case& test : cases) {
    // The last case has an empty caption, so its trace is blank.
    SCOPED_TRACE(test.caption);
    ArtRecord art;
    art.dataType = test.dataType;
    art.width = test.width;
    art.title = test.title;
    art.author = test.author;
    art.group = test.group;
    art.date = test.date;
    // The record is parsed with no content in front of it and no Ctrl-Z.
    std::string bytes = art.bytes();
    SauceTrailer trailer = readSauceTrailer(bytes.data(), bytes.size(), bytes.size());
    ASSERT_TRUE(trailer.hasRecord);
    EXPECT_EQ(trailer.record.width(), test.expectedWidth);
    EXPECT_EQ(trailer.record.caption(), test.caption);
  }
}

}  // namespace
