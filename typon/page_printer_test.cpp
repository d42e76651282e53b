/*
 * Checks DocumentPrinter end to end: each test feeds a document through a MemorySource, collects
 * every byte written in a StringSink and compares it with the exact expected output. The `print`
 * helper builds a fresh printer per document, calls printDocument and then flush, and returns the
 * collected text. Most cases use ZM and a short PL so pages stay small, and ansi() builds the
 * escape sequences the printer writes around attributed text.
 */
#include "page_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A sink that keeps every byte in `text` and never reports a failed write.
class StringSink : public OutputSink {
 public:
  bool write(const char* bytes, size_t length) override {
    text.append(bytes, length);
    return true;
  }
  std::string text;
};

std::string print(const std::string& document, const TyponSettings& settings = {}) {
  StringSink sink;
  {
    DocumentPrinter printer(settings, sink);
    MemorySource source(document.data(), document.size());
    EXPECT_TRUE(printer.printDocument(source));
    EXPECT_TRUE(printer.flush());
  }
  return sink.text;
}

std::string repeat(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

const std::string kEmpty3 = "\n\n\n";
// The attribute code that the cases below expect to come out as ansi("1") and that a second
// occurrence switches off again.
const std::string kBold = "\x05\xe2";
std::string ansi(const char* sequence) { return std::string("\x1b[") + sequence + "m"; }

TEST(DocumentPrinter, DefaultPageOf56Lines) {
  // Defaults give a 66-line page: 3 top lines, 2 empty header lines, 56 body lines with 5 blanks
  // in front, 2 footer lines, 3 bottom lines and a form feed (3 + 2 + 56 + 2 + 3 = 66).
  std::string page = kEmpty3 + "\n\n" + repeat("     line\n", 56) + "\n\n" + kEmpty3 + "\f";
  EXPECT_EQ(print(repeat("line\n", 56)), page);
  // One more line starts a second page, filled with empty lines.
  std::string second = kEmpty3 + "\n\n" + "     last\n" + repeat("\n", 55) + "\n\n" + kEmpty3 + "\f";
  EXPECT_EQ(print(repeat("line\n", 56) + "last\n"), page + second);
}

TEST(DocumentPrinter, StoredCommandsAndPages) {
  struct Case {
    const char* name;
    std::string document;
    std::string output;
  };
  const Case cases[] = {
      {"empty document", "", ""},
      {"commands only", ">PL 20\n>HE x\n>SM 3\n>PA\n", ""},
      {"full pages", ">ZM\n>PL 2\na\nb\nc\n", "a\nb\n\fc\n\n\f"},
      {"page break", ">ZM\n>PL 3\na\n>PA\nb\n", "a\n\n\n\fb\n\n\n\f"},
      {"page break on an empty page", ">ZM\n>PL 2\n>PA\na\n", "a\n\n\f"},
      {"comment", ">>XX\n>ZM\n>PL 1\na\n", "a\n\f"},
      {"unrecognised", ">XX\n", "?XX\n\n"},
      {"unrecognised margin", ">xm 4\n", "?xm 4\n\n"},
      {"unrecognised without line end", ">XX", "?XX\n"},
      {"unrecognised with a zero byte", std::string(">XX\0YY\n", 7), "?XX\n"},
      {"header slot 9", ">HE9 x\n", "?HE9 x\n\n"},
      {"header and footer", ">ZM\n>PL 4\n>HM 1\n>FM 1\n>HE Top %\n>FO Foot\na\n", "Top 1\na\n\nFoot\n\f"},
      {"slots in order", ">ZM\n>PL 7\n>HM 3\n>FM 2\n>HE1 B\n>HE0 A\n>FO0 Z\n>FO1 Y\nx\n",
       "A\nB\n\nx\n\nY\nZ\n\f"},
      {"header and footer lines beyond the slots", ">ZM\n>PL 30\n>HM 11\n>FM 11\n>HE8 h\n>FO8 f\n>FO0 z\nA\n",
       std::string(8, '\n') + "h\n\n\nA\n" + std::string(9, '\n') + "f\n" + std::string(7, '\n') + "z\n\f"},
      {"odd and even margins", ">ZM\n>PL 1\n>SM 2\n>OM 4\n>EM 1\na\nb\nc\n", "    a\n\f b\n\f    c\n\f"},
      {"standard margin", ">ZM\n>PL 1\n>SM 3\na\n", "   a\n\f"},
      {"centred title", ">ZM\n>PL 1\n>CE Title\n", std::string(37, ' ') + "Title\n\f"},
      {"centred between L and R", ">ZM\n>PL 1\n>----L-----R\n>CE  ab \n", std::string(7, ' ') + "ab\n\f"},
      {"centred, too long", ">ZM\n>PL 1\n>---\n>CE abcdefgh\n", "abcdefgh\n\f"},
      {"header keeps its ruler", ">ZM\n>PL 2\n>HM 1\n>---R\n>HE \tab\n>!!\n\tx\n", "   ab\n x\n\f"},
      {"page length shortened mid-page", ">ZM\n>PL 10\na\nb\nc\n>PL 2\nd\ne\n", "a\nb\nc\nd\n\fe\n\n\f"},
      {"page length shortened, then a page break", ">ZM\n>PL 10\na\nb\nc\n>PL 2\n>PA\nd\n", "a\nb\nc\n\fd\n\n\f"},
      {"bold carried to the next line",
       ">ZM\n>PL 2\n" + kBold + "bold\nnext" + kBold + " x\n",
       ansi("0") + ansi("1") + "bold" + ansi("0") + "\n" + ansi("0") + ansi("1") + "next" + ansi("0") + " x\n\f"},
      {"attributes in their order", ">ZM\n>PL 1\n\x05\xf5\x05\xe9\x05\xe2X\n",
       ansi("0") + ansi("1") + ansi("2") + ansi("4") + "X" + ansi("0") + "\n\f"},
      {"centred line ignores the carried attribute", ">ZM\n>PL 3\n" + kBold + "a\n>CE b\nc\n",
       ansi("0") + ansi("1") + "a" + ansi("0") + "\n" + std::string(39, ' ') + "b\n" + ansi("0") + ansi("1") +
           "c" + ansi("0") + "\n\f"},
      {"header attributes chain", ">ZM\n>PL 3\n>HM 2\n>HE0 " + kBold + "A\n>HE1 B\nx\n",
       ansi("0") + ansi("1") + "A" + ansi("0") + "\n" + ansi("0") + ansi("1") + "B" + ansi("0") + "\nx\n\f"},
  };
  for (const Case& c : cases) EXPECT_EQ(print(c.document), c.output) << c.name;
}

TEST(DocumentPrinter, OptionsChangeTheOutput) {
  TyponSettings plain;
  plain.ansiOutput = 0;
  TyponSettings noFormFeeds;
  noFormFeeds.formFeeds = 0;
  TyponSettings tabs;
  tabs.showTabs = 1;
  TyponSettings codes;
  codes.showCodes = 1;
  codes.ansiOutput = 0;
  // ZM makes the tab in "bold\tx" reach the default stop at column 7, giving three blanks.
  const std::string document = ">ZM\n>PL 2\n" + kBold + "bold\tx\nnext" + kBold + "\n";
  struct Case {
    const char* name;
    const TyponSettings& settings;
    std::string output;
  };
  const Case cases[] = {
      {"-a", plain, "bold   x\nnext\n\f"},
      {"-f", noFormFeeds,
       ansi("0") + ansi("1") + "bold   x" + ansi("0") + "\n" + ansi("0") + ansi("1") + "next" + ansi("0") + "\n"},
      {"-vt", tabs,
       ansi("0") + ansi("1") + "bold\x10  x\x11\xd9" + ansi("0") + "\n" + ansi("0") + ansi("1") + "next" + ansi("0") +
           "\x11\xd9\n\f"},
      {"-vv -a", codes, "bbold   x\nnextb\n\f"},
  };
  for (const Case& c : cases) EXPECT_EQ(print(document, c.settings), c.output) << c.name;
}

TEST(DocumentPrinter, PageNumbersInHeaders) {
  // 1234 one-line pages each start with a numbered header; page 1234 shows as "Page 234", so only
  // the last three digits of the number are printed.
  std::string document = ">ZM\n>PL 2\n>HM 1\n>HE Page %\n" + repeat("x\n", 1234);
  std::string output = print(document);
  std::vector<std::string> pages;
  size_t start = 0;
  // Cuts the output at every form feed, one piece per page.
  for (size_t end; (end = output.find('\f', start)) != std::string::npos; start = end + 1) {
    pages.push_back(output.substr(start, end - start));
  }
  ASSERT_EQ(pages.size(), 1234u);
  EXPECT_EQ(pages[6], "Page 7\nx\n");
  EXPECT_EQ(pages[11], "Page 12\nx\n");
  EXPECT_EQ(pages[1233], "Page 234\nx\n");
}

TEST(DocumentPrinter, LayoutsWithoutRoomStillEnd) {
  // PL 5 with the default margins leaves 5 - 3 - 3 - 2 - 2 = -5 body lines, raised to 1, so each
  // page is 5 + 1 + 5 lines.
  const std::string page5 = repeat("\n", 5) + "     A\n" + repeat("\n", 5) + "\f";
  struct Case {
    const char* name;
    std::string document;
    std::string output;
  };
  const Case cases[] = {
      {"PL 5", ">PL 5\nA\nA\n", page5 + page5},
      {"PL 0", ">PL 0\nA\nB\n", "     A\n\f     B\n\f"},
      {"PL -5", ">PL -5\nA\n", "     A\n\f"},
      {"TM 30000", ">TM 30000\nA\n", repeat("\n", 68) + "     A\n" + repeat("\n", 5) + "\f"},
      {"negative margins", ">SM -5\n>TM -3\n>BM -100\n>FM -1\nA\n", "\n\nA\n" + repeat("\n", 63) + "\f"},
      {"huge margin", ">ZM\n>PL 1\n>SM 30000\nA\n", std::string(255, ' ') + "A\n\f"},
      {"huge header lines", ">ZM\n>PL 3\n>HM 32767\n>HE h\nA\n", "h\n\n\nA\n\f"},
  };
  for (const Case& c : cases) EXPECT_EQ(print(c.document), c.output) << c.name;
}

// The second document gets the default layout, ruler, margin and attributes again, not what the
// first document set.
TEST(DocumentPrinter, EachDocumentStartsFromTheDefaults) {
  StringSink sink;
  TyponSettings settings;
  DocumentPrinter printer(settings, sink);
  std::string first = ">ZM\n>PL 1\n>HE x\n>---R\n" + kBold + "a\n";
  std::string second = repeat("b\tc\n", 56);
  MemorySource firstSource(first.data(), first.size());
  MemorySource secondSource(second.data(), second.size());
  EXPECT_TRUE(printer.printDocument(firstSource));
  EXPECT_TRUE(printer.printDocument(secondSource));
  printer.flush();
  EXPECT_EQ(sink.text, ansi("0") + ansi("1") + "a" + ansi("0") + "\n\f" + kEmpty3 + "\n\n" +
                           repeat("     b      c\n", 56) + "\n\n" + kEmpty3 + "\f");
}

TEST(DocumentPrinter, LostOutputIsReported) {
  // Every write to /dev/full fails, so the test needs flush to report the lost output; it is
  // skipped where the device cannot be opened.
  FILE* full = fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  StreamSink sink(full);
  TyponSettings settings;
  DocumentPrinter printer(settings, sink);
  std::string document = repeat("line\n", 100000);
  MemorySource source(document.data(), document.size());
  printer.printDocument(source);
  EXPECT_FALSE(printer.flush());
  fclose(full);
}

}  // namespace
