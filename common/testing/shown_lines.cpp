/*
 * Feeds the driver's raw received bytes into a screen model, one batch per call, and reads the
 * rows above the cursor as lines. waitForLines polls untaken() through the driver's waitUntil and,
 * on success, moves taken_ past the expected lines.
 */
#include "testing/shown_lines.h"

#include <algorithm>

ShownLines::ShownLines(PtyDriver& pty, int rows, int columns) : pty_(pty), model_(rows, columns, true) {}

void ShownLines::feedNew(const std::string& output) {
  // Feeds only the bytes after fed_.
  model_.feed(output.data() + fed_, output.size() - fed_);
  fed_ = output.size();
}

std::vector<std::string> ShownLines::lines() {
  feedNew(pty_.received());
  std::vector<std::string> shown;
  for (int row = 0; row < model_.cursor().row; ++row) {
    std::string text = model_.rowText(row);
    // For an all-blank row, npos + 1 wraps to 0 and the row becomes empty.
    text.erase(text.find_last_not_of(' ') + 1);
    shown.push_back(text);
  }
  return shown;
}

std::vector<std::string> ShownLines::untaken() {
  std::vector<std::string> shown = lines();
  shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(std::min(taken_, shown.size())));
  return shown;
}

bool ShownLines::waitForLines(const std::vector<std::string>& expected, int timeoutMs) {
  const bool shown = pty_.waitUntil(
      [&](const std::string&) {
        const std::vector<std::string> now = untaken();
        return now.size() >= expected.size() && std::equal(expected.begin(), expected.end(), now.begin());
      },
      timeoutMs);
  if (shown) taken_ += expected.size();
  return shown;
}
