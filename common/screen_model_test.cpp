#include "screen_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every cell of `row` in both models, compared by text, width and pen.
void expectSameRow(const ScreenModel& actual, const ScreenModel& expected, int row) {
  for (int column = 0; column < expected.columns(); ++column) {
    ScreenCell a = actual.cell(row, column);
    ScreenCell e = expected.cell(row, column);
    // A cell never written and a written blank look the same.
    if (a.text.empty()) a.text = U" ";
    if (e.text.empty()) e.text = U" ";
    EXPECT_EQ(a.text, e.text) << "column " << column;
    EXPECT_EQ(a.width, e.width) << "column " << column;
    EXPECT_EQ(a.pen, e.pen) << "column " << column;
  }
}

TEST(ScreenModelTest, KeepsCharactersColoursAndAttributesOfCells) {
  ScreenModel model(25, 80, true);
  model.feed("\x1b[1;33;44mAB\x1b[0;7mC\x1b[0;95;48;5;200mD\x1b[38;2;1;2;3mE");

  ScreenCell a = model.cell(0, 0);
  EXPECT_EQ(a.text, U"A");
  EXPECT_TRUE(a.pen.bold);
  EXPECT_EQ(a.pen.foreground, ScreenColour::indexed(3));
  EXPECT_EQ(a.pen.background, ScreenColour::indexed(4));

  ScreenCell c = model.cell(0, 2);
  EXPECT_TRUE(c.pen.reverse);
  EXPECT_FALSE(c.pen.bold);
  EXPECT_EQ(c.pen.foreground.kind, ScreenColour::kDefault);

  EXPECT_EQ(model.cell(0, 3).pen.foreground, ScreenColour::indexed(13));
  EXPECT_EQ(model.cell(0, 3).pen.background, ScreenColour::indexed(200));
  ScreenColour rgb = model.cell(0, 4).pen.foreground;
  EXPECT_EQ(rgb.kind, ScreenColour::kRgb);
  EXPECT_EQ(rgb.red, 1);
  EXPECT_EQ(rgb.blue, 3);
}

TEST(ScreenModelTest, FollowsCursorAndPen) {
  ScreenModel model(25, 80, true);
  model.feed("\x1b[2J\x1b[5;10Hxy\x1b[32;41m");
  EXPECT_EQ(model.cursor(), (ScreenPosition{4, 11}));
  EXPECT_EQ(model.pen().foreground, ScreenColour::indexed(2));
  EXPECT_EQ(model.pen().background, ScreenColour::indexed(1));

  model.feed("\r\n\n");
  EXPECT_EQ(model.cursor(), (ScreenPosition{6, 0}));
  model.feed("\x1b[0m");
  EXPECT_EQ(model.pen(), ScreenPen{});

  // Written to a terminal device, a line feed also returns the carriage.
  model.feed("\x1b[1;1Hab\ncd");
  EXPECT_EQ(model.cursor(), (ScreenPosition{1, 4}));
  model.setLineFeedAddsReturn(true);
  model.feed("\x1b[1;1Hab\ncd");
  EXPECT_EQ(model.cursor(), (ScreenPosition{1, 2}));
}

TEST(ScreenModelTest, KeepsTheMainScreenWhileTheAlternateOneIsShown) {
  ScreenModel model(3, 10, true);
  model.feed("main");
  model.feed("\x1b[?1049h\x1b[H\x1b[2Jother");
  EXPECT_EQ(model.rowText(0), "other     ");
  model.feed("\x1b[?1049l");
  EXPECT_EQ(model.rowText(0), "main      ");
}

TEST(ScreenModelTest, RowTextShowsUtf8AndBlanks) {
  ScreenModel model(3, 10, true);
  model.feed("a\xe2\x95\x90\x1b[5Cb");  // a, U+2550, five columns on, b
  EXPECT_EQ(model.rowText(0), "a\xe2\x95\x90     b  ");
  EXPECT_EQ(model.rowText(2), std::string(10, ' '));

  // A C1 control in UTF-8 (here U+0085, its two bytes fed apart) takes no
  // cell; the same lead byte before other characters is kept.
  model.feed("\x1b[2;1Hx\xc2");
  model.feed("\x85y\xc2\xa9");
  EXPECT_EQ(model.rowText(1), "xy\xc2\xa9       ");
  EXPECT_EQ(model.cursor(), (ScreenPosition{1, 3}));
}

// Whatever the bottom row held, drawing over it and then sending redraw()
// brings back every cell, the cursor and the pen.
TEST(ScreenModelTest, RedrawRestoresSavedCellsCursorAndPen) {
  struct Case {
    const char* name;
    const char* content;  // drawn on the bottom row, from its first column
  };
  const Case cases[] = {
      {"plain text", "hello world"},
      {"ANSI colours", "\x1b[1;33;44mbold yellow on blue\x1b[0;31m red \x1b[5;7mblink reverse"},
      {"bright and extended", "\x1b[92;104mbright\x1b[38;5;123;48;5;17m indexed \x1b[38;2;10;20;30mrgb"},
      {"underline styles", "\x1b[4mone\x1b[21mtwo\x1b[24;3;9mitalic strike"},
      {"box drawing", "\x1b[36m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\xe2\x96\x91\xe2\x96\x92\xe2\x96\x93"},
      {"wide character on the edge", "\x1b[72G\x1b[35m\xe4\xb8\xad\xe6\x96\x87x"},
      {"combining mark", "e\xcc\x81t\xc3\xa9"},
      {"coloured blanks", "\x1b[45m\x1b[K\x1b[10Gx"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScreenModel model(25, 80, true);
    model.feed("\x1b[25;1H");
    model.feed(test.content);
    model.feed("\x1b[3;7H\x1b[0;1;32;45m");  // somewhere else, with a pen of its own
    ScreenPosition cursor = model.cursor();
    ScreenPen pen = model.pen();

    ScreenModel original(25, 80, true);
    original.feed("\x1b[25;1H");
    original.feed(test.content);

    SavedCells saved = model.save(24, 0, 73);
    model.feed("\x1b[25;1H\x1b[0;93;47m" + std::string(72, '#'));
    model.feed(model.redraw(saved, cursor, pen));

    expectSameRow(model, original, 24);
    EXPECT_EQ(model.cursor(), cursor);
    EXPECT_EQ(model.pen(), pen);
  }
}

TEST(ScreenModelTest, SaveClipsToTheScreenAndKeepsWideCharactersWhole) {
  ScreenModel model(5, 10, true);
  model.feed("\x1b[5;1Habc\xe4\xb8\xad\xe6\x96\x87");  // a b c, then two wide characters (4 cells)

  SavedCells clipped = model.save(4, 7, 73);
  EXPECT_EQ(clipped.from, (ScreenPosition{4, 7}));
  EXPECT_EQ(clipped.cells.size(), 3u);

  SavedCells cutLeft = model.save(4, 4, 2);  // starts on the right half of a wide character
  EXPECT_EQ(cutLeft.from.column, 3);
  EXPECT_EQ(cutLeft.cells.size(), 4u);       // ends on the left half of the next one

  EXPECT_TRUE(model.save(7, 0, 5).cells.empty());
}

// Sequences the emulator cannot hold as they stand (crafted files crashed it)
// leave the screen as the equivalent sequence a terminal acts on does, fed
// whole or a byte at a time.
TEST(ScreenModelTest, HostileSequencesActAsATerminalTakesThem) {
  struct Case {
    const char* name;
    std::string hostile;
    std::string equivalent;
  };
  std::string hundredBold = "\x1b[";
  for (int i = 0; i < 100; ++i) hundredBold += "1;";
  hundredBold += "m";
  const Case cases[] = {
      {"17 empty arguments", "\x1b[31m\x1b[;;;;;;;;;;;;;;;;m x\n", "\x1b[31m\x1b[m x\n"},
      {"100 arguments", hundredBold + "x", "\x1b[1mx"},
      {"a long rendition keeps its colours whole",
       "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;1;38;2;10;20;30;48;5;200mx",
       "\x1b[1;38;2;10;20;30;48;5;200mx"},
      {"a long rendition with sub-arguments",
       "\x1b[5;5;5;5;5;5;5;5;5;5;5;5;5;5;4:3;38:2::1:2:3mx", "\x1b[5;4:3;38:2::1:2:3mx"},
      {"arguments a cursor move has no use for",
       "\x1b[5;10;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1Hx", "\x1b[5;10Hx"},
      {"a number too long", "\x1b[99999999999999999999999999999;5Hx", "\x1b[25;5Hx"},
      {"sub-arguments beyond what is held", "\x1b[4:3:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1mx",
       "\x1b[4:3:1:1:1:1:1:1:1:1:1:1:1:1:1:1mx"},
      {"prefix bytes by the dozen", "\x1b[????????????????????25lx", "x"},
      {"intermediates by the dozen", "\x1b[1!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!pX", "X"},
      {"escape intermediates by the dozen", "\x1b((((((((((((((((((((((0qX", "qX"},
      {"a parameter behind an intermediate", "\x1b[1 5mX", "X"},
      {"a long window title", "\x1b]0;" + std::string(20000, 'a') + "\x07X", "X"},
      {"a device control string", "\x1b" "Pq#0;2;0;0;0~~\x1b\\X", "X"},
      {"an application string", "\x1b_hidden\x1b\\X", "X"},
      {"a string ended by a new sequence", "\x1b]0;title\x1b[1mX", "\x1b[1mX"},
      {"a control inside a sequence acts", "ab\x1b[3\r1mX", "ab\r\x1b[31mX"},
      {"a cancelled sequence", "\x1b[31\x18X", "\x18X"},
      {"an escape sequence no terminal knows", "\x1b\"[1bX", "1bX"},
      {"a repeat with nothing to repeat", "\x1b(0\x1b[3bX", "\x1b(0X"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScreenModel expected(25, 80, true);
    expected.feed(test.equivalent);
    ScreenModel whole(25, 80, true);
    whole.feed(test.hostile);
    ScreenModel bytewise(25, 80, true);
    for (char c : test.hostile) bytewise.feed(&c, 1);
    for (const ScreenModel* model : {&whole, &bytewise}) {
      for (int row = 0; row < 25; ++row) expectSameRow(*model, expected, row);
      EXPECT_EQ(model->cursor(), expected.cursor());
      EXPECT_EQ(model->pen(), expected.pen());
    }
  }
}

// A wide character needs two columns, even on a terminal of one (which the
// emulator could not take: found by fuzzing).
TEST(ScreenModelTest, AScreenOfOneColumnTakesWideCharacters) {
  ScreenModel model(3, 1, true);
  EXPECT_EQ(model.columns(), 2);
  model.feed("\xe4\xb8\xad\r\n\xf0\x9f\x98\x80x");
  EXPECT_EQ(model.rowText(0), "\xe4\xb8\xad");
  EXPECT_EQ(model.rowText(1), "\xf0\x9f\x98\x80");
}

// 0x80-0x9F too: code page 437's accented letters.
TEST(ScreenModelTest, ByteModeKeepsOneByteACell) {
  ScreenModel model(3, 10, false);
  model.feed("\x1b[3;1Hx\xc4\xb0\xff\x80\x9b\x9fy");
  EXPECT_EQ(model.rowText(2), "x\xc4\xb0\xff\x80\x9b\x9fy  ");
  EXPECT_EQ(model.cursor(), (ScreenPosition{2, 8}));
  EXPECT_EQ(model.cell(2, 4).text, U"\x80");
  SavedCells saved = model.save(2, 0, 8);
  std::string redrawn = model.redraw(saved, {0, 0}, ScreenPen{});
  EXPECT_NE(redrawn.find("x\xc4\xb0\xff\x80\x9b\x9fy"), std::string::npos);
}

}  // namespace
