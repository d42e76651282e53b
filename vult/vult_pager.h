// The pager: stops the listing after each screenful with its prompt, and lets
// the user go on a page, one line, run on without stopping, or stop.
#pragma once

#include <cstdint>
#include <cstdio>

class Pager {
 public:
  // `pageLength` lines between prompts; 0 turns the pager off, keys while
  // running on included. The prompt is written to `out`; keys come from the
  // keyboard.
  Pager(FILE* out, uint16_t pageLength) : out_(out), pageLength_(pageLength) {}

  // The step after each listed record. Returns true when the user pressed
  // Esc (or there is no keyboard to answer the prompt): the listing stops.
  bool afterRecord();

 private:
  bool prompt();
  bool checkWhileRunningOn();

  FILE* out_;
  uint16_t pageLength_;
  uint16_t lineCount_ = 0;  // records since the last prompt
};

// The page length for a listing on `fd`: the screen's rows minus one on a
// terminal, 0 (no pager) elsewhere.
uint16_t pageLengthFor(int fd);
