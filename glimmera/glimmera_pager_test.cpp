#include "glimmera_pager.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// An input that gives at most `chunk` bytes a read, as a pipe may.
class StringInput : public PagerInput {
 public:
  StringInput(std::string text, size_t chunk) : text_(std::move(text)), chunk_(chunk) {}
  long read(char* buffer, size_t size) override {
    size_t count = std::min({size, chunk_, text_.size() - offset_});
    text_.copy(buffer, count, offset_);
    offset_ += count;
    return static_cast<long>(count);
  }

 private:
  std::string text_;
  size_t chunk_;
  size_t offset_ = 0;
};

class StringOutput : public PagerOutput {
 public:
  void write(const char* bytes, size_t length) override { text.append(bytes, length); }
  std::string text;
};

// Answers prompts from a script (true goes on, false is Esc; past its end it
// goes on) and notes how much output had been written at each prompt.
class ScriptedPrompt : public PagerPrompt {
 public:
  ScriptedPrompt(const StringOutput& output, std::vector<bool> answers, bool interactive = true)
      : output_(output), answers_(std::move(answers)), interactive_(interactive) {}
  bool interactive() const override { return interactive_; }
  bool ask() override {
    promptedAt.push_back(output_.text.size());
    size_t n = promptedAt.size() - 1;
    return n < answers_.size() ? answers_[n] : true;
  }
  std::vector<size_t> promptedAt;

 private:
  const StringOutput& output_;
  std::vector<bool> answers_;
  bool interactive_;
};

// `pattern` repeated to `size` bytes.
std::string repeated(const std::string& pattern, size_t size) {
  std::string text;
  while (text.size() < size) text += pattern;
  text.resize(size);
  return text;
}

std::string lines(int count, const std::string& prefix = "line") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

// Where the n-th line feed of `text` stands (1 for the first).
size_t lineFeedAt(const std::string& text, int n) {
  size_t at = std::string::npos;
  for (int i = 0; i < n; ++i) at = text.find('\n', at + 1);
  return at;
}

struct PagerCase {
  const char* name;
  std::string input;
  std::vector<bool> answers;
  std::string expectedOutput;
  std::vector<size_t> expectedPrompts;  // output length at each prompt
  bool expectedResult;
};

std::vector<PagerCase> pagerCases() {
  std::vector<PagerCase> cases;
  std::string thirty = lines(30);
  cases.push_back({"30 lines: a prompt at the 22nd line feed and one at the end", thirty, {},
                   thirty, {lineFeedAt(thirty, 22), thirty.size()}, true});
  cases.push_back({"Esc at the first prompt leaves the 22nd line feed unwritten", thirty, {false},
                   thirty.substr(0, lineFeedAt(thirty, 22)), {lineFeedAt(thirty, 22)}, false});

  std::string clear = lines(3) + "\x1b[2Jpicture\n";
  cases.push_back({"ESC [2J prompts first and is written after the key", clear, {}, clear,
                   {lineFeedAt(clear, 3) + 1, clear.size()}, true});
  cases.push_back({"Esc at the ESC [2J prompt leaves the picture and the rest", clear, {false},
                   lines(3), {lineFeedAt(clear, 3) + 1}, false});

  for (const char* sequence : {"\x1b[A\r", "\x1b[s\r"}) {
    std::string text = lines(5) + sequence + lines(25);
    cases.push_back({"ESC [A CR or ESC [s CR gives one line feed back", text, {}, text,
                     {lineFeedAt(text, 23), text.size()}, true});
  }

  // More given back than 16 bits can count: the budget stays at its most
  // rather than wrapping round to a negative count and prompting at once.
  std::string givenBack;
  for (int i = 0; i < 32800; ++i) givenBack += "\x1b[A\r";
  givenBack += lines(30);
  cases.push_back({"a budget given back past 16 bits stays at its most", givenBack, {},
                   givenBack, {givenBack.size()}, true});

  std::string hidden = "\x1b[\n" + lines(23);
  cases.push_back({"a line feed among the three bytes read with ESC is not counted", hidden, {},
                   hidden, {lineFeedAt(hidden, 23), hidden.size()}, true});

  std::string shortTail = "abc\x1b[2";
  cases.push_back({"fewer than three bytes after a final ESC are written without a match",
                   shortTail, {}, shortTail, {shortTail.size()}, true});
  std::string escapes = "\x1b\x1b[2J";
  cases.push_back({"an ESC among the three bytes read with ESC is not matched", escapes, {},
                   escapes, {escapes.size()}, true});
  return cases;
}

// Every case gives the same bytes and prompts however the input arrives.
TEST(GlimmeraPagerTest, WritesEveryByteAndPromptsAtTheEndOfEachScreenful) {
  for (const PagerCase& test : pagerCases()) {
    for (size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(64), size_t(1) << 20}) {
      SCOPED_TRACE(std::string(test.name) + ", reads of " + std::to_string(chunk));
      StringOutput output;
      ScriptedPrompt prompt(output, test.answers);
      GlimmeraPager pager(output, prompt, 25);
      StringInput input(test.input, chunk);
      EXPECT_EQ(pager.show(input), test.expectedResult);
      EXPECT_EQ(output.text, test.expectedOutput);
      EXPECT_EQ(prompt.promptedAt, test.expectedPrompts);
    }
  }
}

TEST(GlimmeraPagerTest, BudgetAndShownFlagCarryOverFromInputToInput) {
  StringOutput output;
  ScriptedPrompt prompt(output, {});
  GlimmeraPager pager(output, prompt, 25);

  StringInput empty("", 1);
  EXPECT_TRUE(pager.show(empty));  // the shown flag starts set: an empty first input prompts
  EXPECT_EQ(prompt.promptedAt.size(), 1u);
  StringInput emptyAgain("", 1);
  EXPECT_TRUE(pager.show(emptyAgain));
  EXPECT_EQ(prompt.promptedAt.size(), 1u);

  // An input that ends exactly at a prompt shows nothing after it: no second
  // prompt at its end, and the next input starts with a full budget.
  StringInput exact(lines(22), 7);
  EXPECT_TRUE(pager.show(exact));
  EXPECT_EQ(prompt.promptedAt.size(), 2u);
  EXPECT_EQ(pager.budget(), 22);
  EXPECT_FALSE(pager.shown());
}

TEST(GlimmeraPagerTest, WithoutATerminalTheOutputIsTheSameAndNothingWaits) {
  std::string text = lines(100) + "\x1b[2J" + lines(50);
  StringOutput output;
  ScriptedPrompt prompt(output, {false}, /*interactive=*/false);
  GlimmeraPager pager(output, prompt, 25);
  StringInput input(text, 4096);
  EXPECT_TRUE(pager.show(input));
  EXPECT_EQ(output.text, text);
  EXPECT_TRUE(prompt.promptedAt.empty());
}

// The rules one byte at a time, in their plainest form: what the pager
// does in blocks and windows must come to exactly this.
class ReferencePager {
 public:
  ReferencePager(std::vector<bool> answers, int height)
      : answers_(std::move(answers)), full_(static_cast<int16_t>(height - 3)), budget_(full_) {}

  bool show(const std::string& input) {
    size_t i = 0;
    while (i < input.size()) {
      char c = input[i++];
      shown_ = true;
      if (c == 27) {
        std::string sequence = input.substr(i, 3);
        i += sequence.size();
        if (sequence == "[2J" && !prompt()) return false;
        if (sequence == "[A\r" || sequence == "[s\r") ++budget_;
        output += c + sequence;
      } else if (c == 10) {
        if (--budget_ < 1 && !prompt()) return false;
        output += c;
      } else {
        output += c;
      }
    }
    return shown_ ? prompt() : true;
  }

  std::string output;
  std::vector<size_t> promptedAt;

 private:
  bool prompt() {
    promptedAt.push_back(output.size());
    size_t n = promptedAt.size() - 1;
    budget_ = full_;
    shown_ = false;
    return n < answers_.size() ? answers_[n] : true;
  }

  std::vector<bool> answers_;
  int16_t full_;
  int16_t budget_;
  bool shown_ = true;
};

TEST(GlimmeraPagerTest, AgreesWithTheByteByByteRulesOnRandomInputs) {
  const std::vector<std::string> pieces = {
      "\n", "\x1b", "\x1b[2J", "\x1b[A\r", "\x1b[s\r", "[2J", "\r", "\x1b[1;33;44m",
      "\x1b\x1b", "\x1b[\n", "text", std::string(70, 'x'), "\xb0\xb1\xb2", "\x1b[0m\r\n"};
  std::mt19937 random(1993);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> inputs(1 + random() % 3);
    for (std::string& input : inputs) {
      size_t length = random() % 6000;
      while (input.size() < length) input += pieces[random() % pieces.size()];
    }
    std::vector<bool> answers(200);
    for (size_t i = 0; i < answers.size(); ++i) answers[i] = random() % 8 != 0;
    int height = 4 + static_cast<int>(random() % 30);
    size_t chunk = std::vector<size_t>{1, 3, 70, 200, 4096, size_t(1) << 20}[random() % 6];
    SCOPED_TRACE("round " + std::to_string(round));

    ReferencePager reference(answers, height);
    StringOutput output;
    ScriptedPrompt prompt(output, answers);
    GlimmeraPager pager(output, prompt, height);
    for (const std::string& input : inputs) {
      StringInput stream(input, chunk);
      ASSERT_EQ(pager.show(stream), reference.show(input));
    }
    ASSERT_EQ(output.text, reference.output);
    ASSERT_EQ(prompt.promptedAt, reference.promptedAt);
  }
}

TEST(GlimmeraPagerTest, HitScannerFindsEveryEscapeAndLineFeedButNothingPastTheEnd) {
  std::string block(200 + HitScanner::kPadding, 'x');
  const std::vector<size_t> hits = {0, 15, 16, 63, 64, 65, 127, 150, 199};
  for (size_t at : hits) block[at] = at % 2 ? '\x1b' : '\n';
  block[200] = '\n';  // behind the end: never reported
  HitScanner scanner;
  scanner.reset(block.data(), 200);
  std::vector<size_t> found;
  for (size_t at = scanner.next(0); at < 200; at = scanner.next(at + 1)) found.push_back(at);
  EXPECT_EQ(found, hits);
  EXPECT_EQ(scanner.next(100), 127u);  // also when asked again from further back
  EXPECT_EQ(scanner.next(200), 200u);
}

// Rows as a terminal of a given width lays them out: where a new row begins
// and where the cursor ends.
TEST(RowLayoutTest, NewRowsBeginAtLineFeedsAndAtCharactersBehindAFullRow) {
  using Glyphs = RowLayoutSpec::Glyphs;
  struct Case {
    const char* name;
    std::string bytes;
    int width;
    Glyphs glyphs;
    int rows;    // begun
    int column;  // where the cursor ends
  };
  const Case cases[] = {
      {"a full row and nothing behind it", std::string(80, 'x'), 80, Glyphs::kUtf8, 0, 79},
      {"a full row and one character", std::string(81, 'x'), 80, Glyphs::kUtf8, 1, 1},
      {"214 characters", std::string(214, 'x') + "\n", 80, Glyphs::kUtf8, 3, 0},
      {"a full row then CR LF", std::string(80, 'x') + "\r\nx", 80, Glyphs::kUtf8, 1, 1},
      {"carriage returns stay in the row", "abc\rabc\rabc", 80, Glyphs::kUtf8, 0, 3},
      {"backspace at the last column", std::string(80, 'x') + "\bx", 80, Glyphs::kUtf8, 0, 79},
      {"tabs stop at the last column", "\t\t\t\t\t\t\t\t\t\t\tx", 80, Glyphs::kUtf8, 0, 79},
      {"cursor forward stops at the last column", "\x1b[200Cxy", 80, Glyphs::kUtf8, 1, 1},
      {"cursor back and column", "abcdef\x1b[3Dx\x1b[10Gy", 80, Glyphs::kUtf8, 0, 10},
      {"position", "\x1b[5;70Habcdefghijkl", 80, Glyphs::kUtf8, 1, 1},
      {"saved and restored", "ab\x1b[sxyz\x1b[uq", 80, Glyphs::kUtf8, 0, 3},
      {"private sequences move nothing", "\x1b[?25h\x1b[?7lab", 80, Glyphs::kUtf8, 0, 2},
      {"UTF-8 characters take one cell", repeated("\xc3\xa9", 81 * 2), 80, Glyphs::kUtf8, 1, 1},
      {"CJK characters take two", repeated("\xe4\xb8\xad", 41 * 3), 80, Glyphs::kUtf8, 1, 2},
      {"a wide character that does not fit", std::string(79, 'x') + "\xe4\xb8\xad", 80,
       Glyphs::kUtf8, 1, 2},
      {"code page 437 controls are glyphs", std::string(80, '\x01') + "\x1a", 80, Glyphs::kCp437,
       1, 1},
      {"code page 437 line feed", "\xdb\xdb\n", 80, Glyphs::kCp437, 1, 0},
      {"bytes: controls take no cell", std::string(90, '\x01') + "\xb0", 80, Glyphs::kBytes, 0, 1},
      {"132 columns", std::string(132, 'x') + "x", 132, Glyphs::kCp437, 1, 1},
      {"a sequence cut by a glyph byte", "\x1b[\xdbx", 80, Glyphs::kCp437, 0, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RowLayout layout;
    RowLayoutSpec spec;
    spec.width = test.width;
    spec.glyphs = test.glyphs;
    layout.reset(spec);
    int rows = 0;
    for (char c : test.bytes) rows += layout.take(static_cast<unsigned char>(c));
    EXPECT_EQ(rows, test.rows);
    // The column, seen by where the next character lands.
    int column = 0;
    if (!layout.wrapPending()) {
      RowLayout probe = layout;
      while (!probe.take('x')) ++column;
      column = test.width - column;
    } else {
      column = test.width - 1;
    }
    EXPECT_EQ(column, test.column);
  }
}

// Laid out, the pager prompts before the character that would begin the
// 23rd row of a 25-row screen, wrapped or not.
TEST(RowLayoutTest, ThePagerCountsWrappedRows) {
  class LaidOut : public StringOutput {
   public:
    RowLayoutSpec layout() const override {
      RowLayoutSpec spec;
      spec.width = 80;
      return spec;
    }
  };
  LaidOut output;
  ScriptedPrompt prompt(output, {});
  GlimmeraPager pager(output, prompt, 25);
  StringInput input(std::string(80 * 30, 'x'), 1000);
  EXPECT_TRUE(pager.show(input));
  ASSERT_EQ(prompt.promptedAt.size(), 2u);
  EXPECT_EQ(prompt.promptedAt[0], 80u * 22);  // rows 1 to 22 shown, the 23rd waits
  EXPECT_EQ(prompt.promptedAt[1], 80u * 30);
}

}  // namespace
