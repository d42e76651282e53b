// A model of the terminal's screen, kept with the libvterm emulator: fed with
// every byte a program sends to the terminal, it knows what each cell shows
// (characters, colours, attributes), where the cursor stands and which colours
// are selected, so that a part of the screen can be saved and later redrawn
// exactly. The model only computes; sending the bytes is the caller's task.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;
class SequenceGuard;
class ScreenArena;

// A colour as the terminal keeps it: the terminal's default, an index into its
// palette (0-7 normal, 8-15 bright, 16-255 the extended palette) or RGB.
struct ScreenColour {
  enum Kind : uint8_t { kDefault, kIndexed, kRgb };
  Kind kind = kDefault;
  uint8_t index = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  static ScreenColour indexed(uint8_t index) { return {kIndexed, index, 0, 0, 0}; }
  bool operator==(const ScreenColour&) const = default;
};

// How characters are drawn: the attributes and colours of select graphic
// rendition (SGR).
struct ScreenPen {
  bool bold = false;
  bool italic = false;
  bool blink = false;
  bool reverse = false;
  bool strike = false;
  uint8_t underline = 0;  // 0 none, 1 single, 2 double, 3 curly
  ScreenColour foreground;
  ScreenColour background;

  bool operator==(const ScreenPen&) const = default;
};

// One character cell of the screen.
struct ScreenCell {
  std::u32string text;  // the character and its combining marks; empty when never written
  int width = 1;        // 2 for a wide character; 0 for the right half of one
  ScreenPen pen;
};

// A cell position, counted from 0 (the terminal's own sequences count from 1).
struct ScreenPosition {
  int row = 0;
  int column = 0;
  bool operator==(const ScreenPosition&) const = default;
};

// A run of cells of one row, as save() took them.
struct SavedCells {
  ScreenPosition from;
  std::vector<ScreenCell> cells;
};

// Told, while bytes are fed, what changes on a model's screen.
class ScreenWatcher {
 public:
  virtual ~ScreenWatcher() = default;
  // Cells [first, end) of `row` may show something else now.
  virtual void changed(int row, int first, int end) = 0;
  // The whole screen scrolled up: its top rows left it, first the top one,
  // with the cells they had. The rows below moved up with whatever they
  // showed; the rows that came in at the bottom are reported as changed.
  virtual void scrolledOff(const std::vector<std::vector<ScreenCell>>& rows) = 0;
};

class ScreenModel {
 public:
  // A blank screen of `rows` x `columns` (at least 1 x 2: a wide character
  // needs two columns) with the cursor at the top left. With
  // `utf8` the terminal takes its input as UTF-8, otherwise one byte a cell
  // (0x80-0x9F included). C1 controls encoded in UTF-8 take no cell.
  ScreenModel(int rows, int columns, bool utf8);
  ~ScreenModel();
  ScreenModel(const ScreenModel&) = delete;
  ScreenModel& operator=(const ScreenModel&) = delete;

  // Takes bytes as the terminal receives them, in the order it receives them.
  // Any bytes at all: control sequences beyond what the emulator can hold
  // are reduced to what a terminal would act on before they reach it.
  void feed(const char* bytes, size_t length);
  // The bytes fed are those written to a terminal device whose driver turns
  // each line feed into carriage return and line feed (ONLCR).
  void setLineFeedAddsReturn(bool adds) { lineFeedAddsReturn_ = adds; }
  void feed(std::string_view bytes) { feed(bytes.data(), bytes.size()); }

  // False when the memory for the model could not be had: it then takes
  // what it is fed and keeps nothing, every cell blank, the cursor at the
  // top left.
  bool usable() const { return terminal_ != nullptr; }

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  bool utf8() const { return utf8_; }

  ScreenPosition cursor() const;
  // The colours and attributes that the next character would be drawn with.
  ScreenPen pen() const;
  // A cell; a position off the screen gives a blank cell.
  ScreenCell cell(int row, int column) const;

  // The text a row shows, as UTF-8 (in byte mode, one byte a cell), blank
  // cells as spaces, trailing blanks kept.
  std::string rowText(int row) const;
  // The text of cells as rowText gives it (the right halves of wide
  // characters take no place), such as the rows a watcher saw scroll off.
  std::string cellsText(const std::vector<ScreenCell>& cells) const;

  // Takes `count` cells of `row` from `column`, clipped to the screen and
  // widened so that no wide character is cut in half.
  SavedCells save(int row, int column, int count) const;

  // The bytes that draw `saved` where it was taken, then move the cursor to
  // `cursor` and select `pen`: what the terminal must receive to look as it
  // did when the cells, the cursor and the pen were noted.
  std::string redraw(const SavedCells& saved, ScreenPosition cursor, const ScreenPen& pen) const;

  // The bytes that draw `saved` where it was taken (the pen left as the
  // last cell's).
  std::string draw(const SavedCells& saved) const;

  // Reports to `watcher` (or to nobody, with null) what the bytes fed from
  // now on change.
  void watch(ScreenWatcher* watcher);

  // The sequence that moves the cursor to a position (CUP).
  static std::string moveCursor(ScreenPosition position);
  // The sequence that selects a pen from scratch (SGR 0 and what the pen has).
  static std::string selectPen(const ScreenPen& pen);

 private:
  void appendCharacter(std::string& out, const ScreenCell& cell) const;
  friend class ScreenModelEvents;  // libvterm's callbacks

  int rows_;
  int columns_;
  bool utf8_;
  bool lineFeedAddsReturn_ = false;
  bool c1LeadHeld_ = false;  // UTF-8: a fed 0xC2 not yet passed on
  std::unique_ptr<ScreenArena> arena_;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  std::unique_ptr<SequenceGuard> guard_;
  ScreenWatcher* watcher_ = nullptr;
  std::vector<std::vector<ScreenCell>> leaving_;  // rows pushed off, not yet reported
};
