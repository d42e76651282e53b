// What the terminal of a PtyDriver shows, line by line: a model of its
// screen (screen_model.h) fed with everything the program wrote, so that a
// test holds wherever the bytes for the same screen differ, such as a console
// that moves the cursor where a terminal driver sends a line end.
#pragma once

#include <string>
#include <vector>

#include "screen_model.h"
#include "testing/pty_driver.h"

class ShownLines {
 public:
  // For a terminal of `rows` x `columns`, as the driver's program was
  // started with; UTF-8 text.
  ShownLines(PtyDriver& pty, int rows, int columns);

  // The lines shown in full so far: the rows above the cursor's, each without
  // its trailing blanks.
  std::vector<std::string> lines();

  // The rows shown in full that waitForLines has not taken yet.
  std::vector<std::string> untaken();

  // Waits until the lines that follow those taken so far begin with
  // `expected`, then takes them. False when the timeout passes or the
  // program's side of the terminal closes first.
  bool waitForLines(const std::vector<std::string>& expected, int timeoutMs = PtyDriver::kDefaultTimeoutMs);

 private:
  void feedNew(const std::string& output);

  PtyDriver& pty_;
  ScreenModel model_;
  size_t fed_ = 0;
  size_t taken_ = 0;
};
