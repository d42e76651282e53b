#include "terminal_modes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string takeReset() {
  char bytes[kTerminalModesResetSize];
  return std::string(bytes, takeTerminalModesReset(bytes));
}

// Each case fed whole and cut in two at every place: the modes it leaves on,
// switched off once.
TEST(TerminalModesTest, SwitchesOffWhatTheBytesLeftOnWhereverTheyAreCut) {
  struct Case {
    std::string sent;
    std::string reset;
  };
  const Case cases[] = {
      {"\x1b[?1049hart", "\x1b[?1049l"},
      {"\x1b[?47h\x1b[?47l", ""},
      {"\x1b[?1000;1006h\x1b[?25l", "\x1b[?25h\x1b[?1000l\x1b[?1006l"},
      {"\x1b[?7l", "\x1b[?7h"},
      {"\x1b[?1h\x1b=\x1b[?2004h", "\x1b[?1l\x1b[?2004l\x1b>"},
      {"\x1b[4h\x1b[20h", "\x1b[4l\x1b[20l"},
      {"\x1b(0lqk", "\x1b(B"},
      {"\x1b(0lqk\x1b(B", ""},
      {"\x1b)0\x0elqk", "\x0f"},
      {"\x1b[1;31mred", "\x1b[0m"},
      {"\x1b[1;31mred\x1b[m", ""},
      {"\x1b[31;0m", ""},
      {"\x1b[38;5;0m", "\x1b[0m"},  // colour 0, not a reset
      {"\x1b[5;20r", "\x1b" "7" "\x1b[r" "\x1b" "8"},
      {"\x1b[5;20r\x1b[r", ""},
      {"\x1b[5;20r\x1b[1;0r", ""},
      {"\x1b[?1049h\x1b[?25l\x1b" "c", ""},  // the full reset
      // Titles pushed on the terminal's stack come back off it; a full reset
      // leaves the stack as it is.
      {"\x1b[22;2t\x1b]2;Art\x1b\\", "\x1b[23;2t"},
      {"\x1b[22;2t\x1b]2;Art\x1b\\\x1b[23;2t", ""},
      {"\x1b[22;2t\x1b[22;2t\x1b[23;2t", "\x1b[23;2t"},
      {"\x1b[22t", "\x1b[23;2t\x1b[23;1t"},
      {"\x1b[22;1t", "\x1b[23;1t"},
      {"\x1b[23;2t\x1b[22;0t\x1b[23;1t", "\x1b[23;2t"},
      {"\x1b[22;2t\x1b" "c", "\x1b[23;2t"},
      {"\x1b[22;3t\x1b[?22;2t\x1b[8;22;2t", ""},
      // Not mode changes: inside a title, another prefix, cancelled, cut
      // short by a new sequence.
      {"\x1b]0;\x9b?1049h[?25l\x07", ""},
      {"\x1b]0;title\x1b\\\x1b[?25l", "\x1b[?25h"},
      {"\x1b[>4;1m", ""},
      {"\x1b[?1049\x18h", ""},
      {"\x1b[?10\x1b[?25l", "\x1b[?25h"},
      {"\x1b(\x0e" "0", "\x1b(B\x0f"},  // a control byte acts inside a sequence
      // Cut short at the end: cancelled, so that the terminal does not take
      // what follows (the shell's prompt) as the rest.
      {"\x1b]0;no end", "\x18"},
      {"\x1b[?25l\x1b[?10", "\x18\x1b[?25h"},
  };
  for (const Case& test : cases) {
    for (size_t cut = 0; cut <= test.sent.size(); ++cut) {
      SCOPED_TRACE(testing::PrintToString(test.sent) + " cut at " + std::to_string(cut));
      forgetTerminalModes();
      followTerminalModes("\x1b[0m", 4);  // the parser between sequences
      followTerminalModes(test.sent.data(), cut);
      followTerminalModes(test.sent.data() + cut, test.sent.size() - cut);
      EXPECT_EQ(takeReset(), test.reset);
      EXPECT_EQ(takeReset(), "");  // once only
    }
  }
}

}  // namespace
