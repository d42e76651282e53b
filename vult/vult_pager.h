// The pager: stops the listing after each screenful with its prompt, and lets
// the user go on a page, one line, run on without stopping, or stop. It
// counts the rows the terminal shows, so that a line wider than the screen
// takes as many rows as the terminal wraps it into, and no row scrolls away
// before it has been on the screen at a prompt. Stopped (Ctrl-Z) and brought
// back (fg), it cannot draw again what the shell wrote over: it writes its
// prompt anew on the line the shell left, at once when it was waiting at
// the prompt, before the next line when rows were shown since the last one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

// The terminal the listing is paged on: rows for the listing between two
// prompts (0: no pager) and its width in columns.
struct PageSize {
  uint16_t length = 0;
  uint16_t columns = 0;
};

class Pager {
 public:
  // What became of a line handed to the pager.
  enum class Outcome : uint8_t {
    kGoOn,         // shown; the listing goes on
    kStopAfter,    // shown, and Esc came at a prompt before, within or after
                   // it: the listing stops with this line
  };

  // `page.length` rows between prompts; 0 turns the pager off, keys while
  // running on included. Lines and the prompt are written to `out`; keys
  // come from the keyboard.
  Pager(FILE* out, PageSize page);

  // Writes one line of the listing (ending with its line feed) and prompts
  // where the screen is full: before the line when it would push rows not
  // yet seen off the screen, within it when it is longer than a screenful,
  // and after it when the screen is full. Whichever prompt Esc answers, the
  // line is shown whole before the listing stops.
  Outcome writeLine(std::string_view line);

 private:
  bool prompt();
  void showPrompt();
  bool checkWhileRunningOn();
  bool wentOnAfterStop();
  void write(std::string_view text);

  FILE* out_;
  PageSize page_;
  uint16_t unseenRows_ = 0;   // rows written since the last prompt
  uint16_t promptAfter_;      // the prompt comes once that many rows are unseen
  uint32_t continuesSeen_ = 0;  // continuesAfterStop() as last dealt with
};

// The rows and width for a listing on `stream`: on the keyboard's terminal,
// its rows less those the prompt takes (one on a screen at least as wide as
// the prompt); no pager elsewhere, another terminal included, where the
// listing is shown whole and no key is read.
PageSize pageSizeFor(FILE* stream);
