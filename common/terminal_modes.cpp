#include "terminal_modes.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <iterator>

namespace {

// A mode that "ESC [ n h" sets and "ESC [ n l" resets ("ESC [ ? n h" for the
// private ones), with the state a terminal starts in.
struct FollowedMode {
  uint16_t number;
  bool decPrivate;
  bool onAtStart;
};

constexpr FollowedMode kFollowedModes[] = {
    {1, true, false},     // application cursor keys
    {5, true, false},     // reverse video
    {7, true, true},      // autowrap
    {9, true, false},     // mouse reporting (X10)
    {25, true, true},     // the cursor shown
    {66, true, false},    // application keypad
    {1000, true, false},  // mouse reporting: buttons, highlight, drags, any motion
    {1001, true, false},
    {1002, true, false},
    {1003, true, false},
    {1004, true, false},  // focus reports
    {1005, true, false},  // mouse coordinates as UTF-8, SGR, urxvt, pixels
    {1006, true, false},
    {1015, true, false},
    {1016, true, false},
    {2004, true, false},  // bracketed paste
    {4, false, false},    // insert mode
    {20, false, false},   // newline mode
};
constexpr size_t kFollowedCount = std::size(kFollowedModes);

// What differs from the terminal's start, kept where a signal handler may
// read it.
volatile sig_atomic_t modeChanged[kFollowedCount];
volatile sig_atomic_t alternateScreen = 0;    // 0, or the mode that chose it: 47, 1047, 1049
volatile sig_atomic_t applicationKeypad = 0;  // ESC =
volatile sig_atomic_t otherCharacterSet = 0;  // G0 is not ASCII (ESC ( 0: line drawing)
volatile sig_atomic_t shiftedOut = 0;         // SO: G1 is in use
volatile sig_atomic_t penSelected = 0;        // colours or attributes other than the default
volatile sig_atomic_t scrollingRegion = 0;    // scrolling limited to some rows (DECSTBM)
volatile sig_atomic_t midSequence = 0;        // the bytes end inside a sequence or string
// Window titles and icon names pushed on the terminal's stacks ("ESC [ 22 t")
// and not yet popped. A full reset leaves the stacks as they are.
volatile sig_atomic_t titlesPushed = 0;
volatile sig_atomic_t iconNamesPushed = 0;
// The terminal keeps this many of each (xterm's depth); more pushes are lost.
constexpr sig_atomic_t kTitleStackDepth = 10;

void forgetModes() {
  for (volatile sig_atomic_t& changed : modeChanged) changed = 0;
  for (volatile sig_atomic_t* flag :
       {&alternateScreen, &applicationKeypad, &otherCharacterSet, &shiftedOut, &penSelected,
        &scrollingRegion, &midSequence}) {
    *flag = 0;
  }
}

// Reads the bytes as a terminal does, as far as the modes go: control
// sequences with their parameters, character set designations, shifts, and
// strings (titles, colour queries), whose contents change no mode.
class ModeFollower {
 public:
  void take(const char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) takeByte(static_cast<unsigned char>(bytes[i]));
    midSequence = state_ != State::kText ? 1 : 0;
  }

 private:
  enum class State : uint8_t { kText, kEscape, kDesignate, kControl, kString, kStringEscape };
  static constexpr unsigned char kEsc = 27;
  static constexpr unsigned char kCancel = 0x18;      // CAN and SUB end a sequence
  static constexpr unsigned char kSubstitute = 0x1A;
  static constexpr size_t kMaxParameters = 32;

  void takeByte(unsigned char c) {
    // CAN and SUB end whatever is in progress; other control bytes act
    // inside a sequence without ending it, but are text to a string.
    if (c == kCancel || c == kSubstitute) {
      state_ = State::kText;
      return;
    }
    bool inString = state_ == State::kString || state_ == State::kStringEscape;
    if (c < 0x20 && c != kEsc && !inString) {
      if (c == 0x0E) shiftedOut = 1;
      if (c == 0x0F) shiftedOut = 0;
      return;
    }
    switch (state_) {
      case State::kText:
        if (c == kEsc) state_ = State::kEscape;
        return;
      case State::kEscape: return afterEscape(c);
      case State::kDesignate: return designate(c);
      case State::kControl: return inControl(c);
      case State::kString:
        if (c == '\a') state_ = State::kText;
        if (c == kEsc) state_ = State::kStringEscape;
        return;
      case State::kStringEscape:
        // ESC \ ends the string; any other ESC ends it and begins a sequence.
        state_ = State::kText;
        if (c != '\\') {
          state_ = State::kEscape;
          takeByte(c);
        }
        return;
    }
  }

  void afterEscape(unsigned char c) {
    state_ = State::kText;
    switch (c) {
      case '[':
        state_ = State::kControl;
        private_ = other_ = false;
        count_ = 0;
        return;
      case '(': case ')': case '*': case '+':
        state_ = State::kDesignate;
        designating_ = c;
        other_ = false;
        return;
      case ']': case 'P': case '_': case '^': case 'X':
        state_ = State::kString;
        return;
      case '=': applicationKeypad = 1; return;
      case '>': applicationKeypad = 0; return;
      case 'c': forgetModes(); return;  // the full reset: the terminal as it started
      case kEsc: state_ = State::kEscape; return;
      default: return;
    }
  }

  // "ESC ( F": the set G0 stands for (B: ASCII); the other sets only count
  // while shifted in, which SO notes.
  void designate(unsigned char c) {
    if (c >= 0x20 && c <= 0x2F) {
      other_ = true;  // a set named by more than one byte
      return;
    }
    state_ = c == kEsc ? State::kEscape : State::kText;
    if (c != kEsc && designating_ == '(') otherCharacterSet = (c != 'B' || other_) ? 1 : 0;
  }

  void inControl(unsigned char c) {
    if (c == kEsc) {
      state_ = State::kEscape;
    } else if (c >= '0' && c <= '9') {
      if (count_ == 0) parameters_[count_++] = 0;
      uint32_t& value = parameters_[count_ - 1];
      value = std::min<uint32_t>(value * 10 + (c - '0'), 65535);
    } else if (c == ';' || c == ':') {
      if (count_ == 0) parameters_[count_++] = 0;
      if (count_ < kMaxParameters) parameters_[count_++] = 0;
    } else if (c >= 0x3C && c <= 0x3F) {
      // A prefix: '?' first marks a private mode, any other is not followed.
      if (c == '?' && count_ == 0 && !private_) private_ = true;
      else other_ = true;
    } else if (c >= 0x20 && c <= 0x2F) {
      other_ = true;  // an intermediate byte: another family of sequences
    } else if (c >= 0x40 && c <= 0x7E) {
      state_ = State::kText;
      if (other_) return;
      if (c == 'h' || c == 'l') setModes(c == 'h');
      if (c == 'm' && !private_) selectRendition();
      if (c == 'r' && !private_) setScrollingRegion();
      if (c == 't' && !private_) moveTitleStacks();
    }
  }

  void setModes(bool on) {
    for (size_t i = 0; i < count_; ++i) {
      uint32_t number = parameters_[i];
      if (private_ && (number == 47 || number == 1047 || number == 1049)) {
        alternateScreen = on ? static_cast<sig_atomic_t>(number) : 0;
        continue;
      }
      for (size_t k = 0; k < kFollowedCount; ++k) {
        const FollowedMode& mode = kFollowedModes[k];
        if (mode.number == number && mode.decPrivate == private_) modeChanged[k] = on != mode.onAtStart;
      }
    }
  }

  // Anything but a full reset at the end leaves a pen selected; the colour
  // numbers of 38, 48 and 58 are no resets.
  void selectRendition() {
    bool selected = false;
    for (size_t i = 0; i < count_; ++i) {
      uint32_t value = parameters_[i];
      selected = value != 0;
      if (value == 38 || value == 48 || value == 58) {
        if (i + 1 < count_ && parameters_[i + 1] == 5) i += 2;
        else if (i + 1 < count_ && parameters_[i + 1] == 2) i += 4;
      }
    }
    penSelected = selected ? 1 : 0;
  }

  // "ESC [ top ; bottom r": from the first row to the last (no numbers, or
  // 0 and 1) is the whole screen.
  void setScrollingRegion() {
    uint32_t top = count_ > 0 ? parameters_[0] : 0;
    uint32_t bottom = count_ > 1 ? parameters_[1] : 0;
    scrollingRegion = top <= 1 && bottom == 0 ? 0 : 1;
  }

  // "ESC [ 22 ; n t" pushes, "ESC [ 23 ; n t" pops: with n 1 the icon
  // name, 2 the title, 0 or none both.
  void moveTitleStacks() {
    uint32_t operation = count_ > 0 ? parameters_[0] : 0;
    uint32_t which = count_ > 1 ? parameters_[1] : 0;
    if ((operation != 22 && operation != 23) || which > 2) return;
    auto move = [operation](volatile sig_atomic_t& depth) {
      if (operation == 22 && depth < kTitleStackDepth) depth = depth + 1;
      if (operation == 23 && depth > 0) depth = depth - 1;
    };
    if (which != 1) move(titlesPushed);
    if (which != 2) move(iconNamesPushed);
  }

  State state_ = State::kText;
  bool private_ = false;
  bool other_ = false;
  unsigned char designating_ = 0;
  uint32_t parameters_[kMaxParameters] = {};
  size_t count_ = 0;
};

ModeFollower modeFollower;

}  // namespace

void followTerminalModes(const char* bytes, size_t length) { modeFollower.take(bytes, length); }

void forgetTerminalModes() {
  forgetModes();
  titlesPushed = 0;
  iconNamesPushed = 0;
}

bool terminalTitlePushed() { return titlesPushed != 0; }

bool terminalIconNamePushed() { return iconNamesPushed != 0; }

size_t takeTerminalModesReset(char (&out)[kTerminalModesResetSize]) {
  size_t used = 0;
  auto add = [&](const char* text) {
    for (; *text != 0 && used < kTerminalModesResetSize; ++text) out[used++] = *text;
  };
  auto addMode = [&](uint32_t number, bool decPrivate, bool on) {
    add(decPrivate ? "\x1b[?" : "\x1b[");
    char digits[8];
    size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    while (count > 0 && used < kTerminalModesResetSize) out[used++] = digits[--count];
    add(on ? "h" : "l");
  };
  // A sequence or string left unfinished is cancelled first (CAN), or the
  // terminal would take what follows as the rest of it.
  if (midSequence != 0) add("\x18");
  // Back to the normal screen: leaving 1049 also restores the cursor
  // and the pen noted when the program switched to it.
  if (alternateScreen != 0) addMode(static_cast<uint32_t>(alternateScreen), true, false);
  // The whole screen scrolls again; setting that sends the cursor home, so
  // its place is saved and restored around it.
  if (scrollingRegion != 0) add("\x1b" "7" "\x1b[r" "\x1b" "8");
  for (size_t k = 0; k < kFollowedCount; ++k) {
    const FollowedMode& mode = kFollowedModes[k];
    if (modeChanged[k] != 0) addMode(mode.number, mode.decPrivate, mode.onAtStart);
  }
  if (applicationKeypad != 0) add("\x1b>");
  if (otherCharacterSet != 0) add("\x1b(B");
  if (shiftedOut != 0) add("\x0f");
  if (penSelected != 0) add("\x1b[0m");
  // The title and icon name the window had before come back off the stacks.
  for (sig_atomic_t k = 0; k < titlesPushed; ++k) add("\x1b[23;2t");
  for (sig_atomic_t k = 0; k < iconNamesPushed; ++k) add("\x1b[23;1t");
  forgetTerminalModes();
  return used;
}
