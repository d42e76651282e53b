// Arbitrary documents through the whole document path: none may crash, hang
// or print without end. Inputs that the fuzzer (scripts/fuzz) finds are
// kept in kFoundInputs; the seeded documents below run in every test run,
// also under the sanitizers.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fuzz/fuzz_document.h"

namespace {

size_t printBytes(const std::string& input) {
  return printFuzzedDocument(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

std::string repeat(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// Inputs that once hung or broke the printer; the first byte is the settings.
const std::string kFoundInputs[] = {
    // Bytes that take no column fill the buffer before a tab on a long ruler.
    std::string("\x01>") + std::string(1100, '-') + "\n" + repeat("\x05\x96", 500) + "\t\n",
    // A right stop reached as the buffer fills, then more bytes that take no
    // column, then bytes that are pulled into the fill.
    std::string("\x11>") + std::string(1021, '-') + "R\n\t" + repeat("\x05\x05", 400) + std::string(200, 'a'),
    // A page length cut to 0 below the lines already on the page, then the
    // end of the document.
    std::string("\x00>ZM\n>PL 30\na\nb\nc\n>PL 1\nd\n", 22),
    "\x03>PL -32768\n>TM 32767\n>HM 32767\n>FM 32767\n>BM 32767\nx\n>PA\ny\n",
};

TEST(DocumentFuzz, FoundInputs) {
  for (const std::string& input : kFoundInputs) EXPECT_GT(printBytes(input), 0u);
}

// A random document made of the pieces that matter: stored commands with
// numbers at the edges of 16 bits, rulers, control codes, tabs, long lines.
std::string randomDocument(std::mt19937& random) {
  static const char* const kCommands[] = {"PA", "PL", "CE", "HE", "FO", "TM", "BM", "HM", "FM",
                                          "SM", "OM", "EM", "ZM", "XM", ">", "!-", "-.", "XX"};
  static const char* const kNumbers[] = {"0", "1", "2", "-1", "5", "66", "-32768", "32767", "65536",
                                         "99999", "+3", "", " 7", "8", "9"};
  static const char kRulerBytes[] = "-!LR. x\0";
  auto pick = [&](size_t count) { return size_t(random() % count); };
  std::string document(1, char(random()));
  int lines = 1 + int(pick(40));
  for (int line = 0; line < lines; ++line) {
    switch (pick(6)) {
      case 0:
        document += std::string(">") + kCommands[pick(std::size(kCommands))] + " " +
                    kNumbers[pick(std::size(kNumbers))];
        break;
      case 1: {
        document += ">-";
        size_t length = pick(3) == 0 ? 1100 : pick(120);
        for (size_t i = 0; i < length; ++i) document += kRulerBytes[pick(sizeof kRulerBytes)];
        break;
      }
      default: {
        size_t length = pick(8) == 0 ? 1500 : pick(100);
        for (size_t i = 0; i < length; ++i) {
          switch (pick(8)) {
            case 0: document += '\t'; break;
            case 1: document += '\x05'; document += char(random()); break;
            case 2: document += char(random()); break;
            case 3: document += '%'; break;
            default: document += char('a' + pick(26)); break;
          }
        }
      }
    }
    document += pick(10) == 0 ? '\x8a' : '\n';
  }
  return document;
}

TEST(DocumentFuzz, RandomDocumentsEnd) {
  std::mt19937 random(1993);
  for (int i = 0; i < 400; ++i) {
    std::string document = randomDocument(random);
    // Every page is bounded by its page length and each line by its margin
    // and buffer: far below this for documents of this size.
    EXPECT_LT(printBytes(document), size_t(64) << 20) << i;
  }
}

}  // namespace
