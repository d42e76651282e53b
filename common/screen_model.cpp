#include "screen_model.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>

namespace {

// libvterm marks the right half of a wide character with this code.
constexpr uint32_t kWideContinuation = 0xFFFFFFFF;

// libvterm takes the code points U+0080-U+009F (C1 controls) as text of
// width -1: each one moves its cursor back and overwrites cells, and the
// model no longer matches the screen. On a byte-mode terminal those bytes
// are characters of one cell each, as the rest of the upper half; the model
// holds them as private-use stand-ins, which take one cell.
constexpr uint32_t kC1StandIn = 0xE000;  // + the byte
constexpr uint8_t kUtf8C1Lead = 0xC2;    // lead byte of U+0080-U+00BF

bool isC1(uint32_t code) { return code >= 0x80 && code <= 0x9F; }

ScreenColour colourFromTerminal(const VTermColor& colour, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
    return {};
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return ScreenColour::indexed(colour.indexed.idx);
  return {ScreenColour::kRgb, 0, colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

void appendColour(std::string& out, const ScreenColour& colour, int base, int brightBase) {
  switch (colour.kind) {
    case ScreenColour::kDefault:
      return;
    case ScreenColour::kIndexed:
      if (colour.index < 8) {
        out += ';' + std::to_string(base + colour.index);
      } else if (colour.index < 16) {
        out += ';' + std::to_string(brightBase + colour.index - 8);
      } else {
        out += ';' + std::to_string(base + 8) + ";5;" + std::to_string(colour.index);
      }
      return;
    case ScreenColour::kRgb:
      out += ';' + std::to_string(base + 8) + ";2;" + std::to_string(colour.red) + ';' +
             std::to_string(colour.green) + ';' + std::to_string(colour.blue);
      return;
  }
}

// Replies the emulated terminal would send (device attributes, cursor reports)
// have no one to go to.
void discardOutput(const char*, size_t, void*) {}

}  // namespace

ScreenModel::ScreenModel(int rows, int columns, bool utf8)
    : rows_(std::max(rows, 1)), columns_(std::max(columns, 1)), utf8_(utf8) {
  terminal_ = vterm_new(rows_, columns_);
  // libvterm's own byte mode maps the upper half through a 7-bit character
  // set and loses the byte; a byte-mode terminal is modelled as a UTF-8 one
  // that is fed each upper-half byte as the code point of the same number.
  vterm_set_utf8(terminal_, 1);
  vterm_output_set_callback(terminal_, discardOutput, nullptr);
  screen_ = vterm_obtain_screen(terminal_);
  // Terminals keep a second screen for full-screen programs; so does the model.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  state_ = vterm_obtain_state(terminal_);
}

ScreenModel::~ScreenModel() { vterm_free(terminal_); }

void ScreenModel::feed(const char* bytes, size_t length) {
  if (length == 0) return;
  if (utf8_ && !lineFeedAddsReturn_ && !c1LeadHeld_ && memchr(bytes, kUtf8C1Lead, length) == nullptr) {
    vterm_input_write(terminal_, bytes, length);
    return;
  }
  std::string seen;
  seen.reserve(length * 2 + 1);
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = uint8_t(bytes[i]);
    if (utf8_) {
      // A UTF-8 terminal shows a C1 control as nothing; its lead byte waits
      // until the next byte tells whether it begins one.
      if (c1LeadHeld_) {
        c1LeadHeld_ = false;
        if (isC1(byte)) continue;
        seen += char(kUtf8C1Lead);
      }
      if (byte == kUtf8C1Lead) {
        c1LeadHeld_ = true;
        continue;
      }
    }
    if (byte == '\n' && lineFeedAddsReturn_) seen += '\r';
    if (utf8_) {
      seen += char(byte);
    } else {
      appendUtf8(seen, isC1(byte) ? kC1StandIn + byte : char32_t(byte));
    }
  }
  vterm_input_write(terminal_, seen.data(), seen.size());
}

ScreenPosition ScreenModel::cursor() const {
  VTermPos position;
  vterm_state_get_cursorpos(state_, &position);
  return {position.row, position.col};
}

ScreenPen ScreenModel::pen() const {
  ScreenPen pen;
  VTermValue value;
  auto flag = [&](VTermAttr attribute) {
    return vterm_state_get_penattr(state_, attribute, &value) && value.boolean;
  };
  pen.bold = flag(VTERM_ATTR_BOLD);
  pen.italic = flag(VTERM_ATTR_ITALIC);
  pen.blink = flag(VTERM_ATTR_BLINK);
  pen.reverse = flag(VTERM_ATTR_REVERSE);
  pen.strike = flag(VTERM_ATTR_STRIKE);
  if (vterm_state_get_penattr(state_, VTERM_ATTR_UNDERLINE, &value)) {
    pen.underline = uint8_t(value.number);
  }
  if (vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &value)) {
    pen.foreground = colourFromTerminal(value.color, false);
  }
  if (vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &value)) {
    pen.background = colourFromTerminal(value.color, true);
  }
  return pen;
}

ScreenCell ScreenModel::cell(int row, int column) const {
  ScreenCell result;
  VTermScreenCell raw;
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_ ||
      !vterm_screen_get_cell(screen_, VTermPos{row, column}, &raw)) {
    return result;
  }
  if (raw.chars[0] == kWideContinuation) {
    result.width = 0;
  } else {
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) {
      uint32_t code = raw.chars[i];
      if (!utf8_ && isC1(code - kC1StandIn)) code -= kC1StandIn;
      result.text += char32_t(code);
    }
    result.width = std::max(int(raw.width), 1);
  }
  result.pen.bold = raw.attrs.bold;
  result.pen.italic = raw.attrs.italic;
  result.pen.blink = raw.attrs.blink;
  result.pen.reverse = raw.attrs.reverse;
  result.pen.strike = raw.attrs.strike;
  result.pen.underline = uint8_t(raw.attrs.underline);
  result.pen.foreground = colourFromTerminal(raw.fg, false);
  result.pen.background = colourFromTerminal(raw.bg, true);
  return result;
}

std::string ScreenModel::rowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    ScreenCell c = cell(row, column);
    if (c.width == 0) continue;
    appendCharacter(text, c);
  }
  return text;
}

SavedCells ScreenModel::save(int row, int column, int count) const {
  SavedCells saved;
  if (row < 0 || row >= rows_) return saved;
  int first = std::clamp(column, 0, columns_);
  int last = std::clamp(column + std::max(count, 0), first, columns_);  // one past
  if (first < last && first > 0 && cell(row, first).width == 0) --first;
  if (last > first && last < columns_ && cell(row, last - 1).width == 2) ++last;
  saved.from = {row, first};
  for (int c = first; c < last; ++c) saved.cells.push_back(cell(row, c));
  return saved;
}

void ScreenModel::appendCharacter(std::string& out, const ScreenCell& cell) const {
  if (cell.text.empty()) {
    out += ' ';
    return;
  }
  for (char32_t code : cell.text) {
    if (utf8_) {
      appendUtf8(out, code);
    } else {
      out += code < 0x100 ? char(code) : '?';
    }
  }
}

std::string ScreenModel::redraw(const SavedCells& saved, ScreenPosition cursor,
                                const ScreenPen& pen) const {
  std::string out;
  if (!saved.cells.empty()) {
    out += moveCursor(saved.from);
    const ScreenPen* current = nullptr;
    for (const ScreenCell& c : saved.cells) {
      // The right half of a wide character is drawn with its left half. One
      // whose left half lies outside the run cannot be drawn alone; a blank
      // keeps the columns in step.
      if (c.width == 0 && current != nullptr) continue;
      if (current == nullptr || !(*current == c.pen)) {
        out += selectPen(c.pen);
        current = &c.pen;
      }
      appendCharacter(out, c);
    }
  }
  out += moveCursor(cursor);
  out += selectPen(pen);
  return out;
}

std::string ScreenModel::moveCursor(ScreenPosition position) {
  return "\x1b[" + std::to_string(position.row + 1) + ';' + std::to_string(position.column + 1) +
         'H';
}

std::string ScreenModel::selectPen(const ScreenPen& pen) {
  std::string out = "\x1b[0";
  if (pen.bold) out += ";1";
  if (pen.italic) out += ";3";
  if (pen.underline == 1) out += ";4";
  if (pen.underline == 2) out += ";21";
  if (pen.underline == 3) out += ";4:3";
  if (pen.blink) out += ";5";
  if (pen.reverse) out += ";7";
  if (pen.strike) out += ";9";
  appendColour(out, pen.foreground, 30, 90);
  appendColour(out, pen.background, 40, 100);
  out += 'm';
  return out;
}
