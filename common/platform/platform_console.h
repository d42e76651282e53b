// Console services beyond terminal.h: for programs that keep their own model
// of the screen, raw output to the terminal, the terminal's character
// encoding and reading an input as its bytes arrive; and the keyboard's lock
// states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/terminal.h"  // consoleWriteRaw, consoleUsesUtf8

// True when the terminal driver of `stream`, a terminal, turns each line
// feed written to it into carriage return and line feed (ONLCR), as it
// usually does; also when that cannot be read.
bool terminalMapsLineFeed(FILE* stream);

// The size of the terminal under `stream`; 25 x 80 when it is none or its
// size cannot be read. On Windows the console's.
ScreenSize terminalSizeOf(FILE* stream);

// True when `stream` is the terminal the keys come from: on Linux the
// controlling terminal, by whatever name it was opened (/dev/tty, its
// /dev/pts/N); another terminal (`> /dev/pts/7`, `> /dev/tty2`) is not, nor
// is any terminal when there is no controlling one. On Windows the
// program's one console.
bool streamIsKeyboardTerminal(FILE* stream);

// Writes bytes exactly as given to the terminal under `stream`, at once and
// past what the stream's buffer holds, with no code page translation: direct
// output to the screen that the stream shows. On Windows consoleWriteRaw.
void terminalWriteRaw(FILE* stream, const char* bytes, size_t length);

// True when `stream` is a regular file (which can be read twice and ends).
bool streamIsRegularFile(FILE* stream);

// True when both streams are terminals and the same one, so that what is
// written to either appears on one screen: on Linux the same terminal
// device, by whatever name it was opened (/dev/tty is the controlling
// terminal's); standard error sent to another window, `2>/dev/pts/7`, is
// not; on Windows the program's one console.
bool streamsShareTerminal(FILE* first, FILE* second);

// Reads from the descriptor under `stream` whatever is there, waiting for at
// least one byte: a pipe or terminal gives its bytes as they arrive, a file
// up to `size` at once. The stream's own buffer is not filled, so a stream
// read this way must be read only this way; what it holds already (the
// first byte of a FIFO, which openShared reads to tell whether a writer is
// there, and pushes back) comes first. Returns the number of bytes, 0 at the
// end, or -1 with the current error number set.
long readAvailable(FILE* stream, char* buffer, size_t size);

// Reads the end of the regular file under `stream` without moving it: the
// number of bytes from where it stands to the end into `remaining`, and the
// last min(`size`, remaining) of them into `buffer`. False (current error
// number set) when they cannot be read.
bool readStreamEnd(FILE* stream, char* buffer, size_t size, uint64_t& remaining);

// Reads up to `size` bytes of the regular file under `stream` from `offset`
// (counted from the file's start) without moving the stream, so that
// several threads may read one file at once. Returns the number of bytes,
// 0 at the end, or -1 with the current error number set.
long readStreamAt(FILE* stream, uint64_t offset, char* buffer, size_t size);

// ---------------------------------------------------------------- keyboard locks

// The shift-state bits of the lock keys, as in the BIOS keyboard flag byte.
enum LockBit : uint16_t {
  kScrollLock = 0x10,
  kNumLock = 0x20,
  kCapsLock = 0x40,
};

// The keyboard lock states of one keyboard: a Linux virtual console's
// keyboard flags or an X display's keyboard.
class KeyboardLocks {
 public:
  virtual ~KeyboardLocks() = default;
  // Reads the shift state; false with a reason when it cannot be read.
  virtual bool read(uint16_t& shiftState, const char*& reason) = 0;
  // Writes the lock bits of the shift state; false with a reason on failure.
  virtual bool write(uint16_t shiftState, const char*& reason) = 0;
};

// What the search for a keyboard has to say besides the keyboard it found,
// in the host's own words: each text ends with a line end where it is said
// on lines of its own, and none names the program.
struct KeyboardSearch {
  // No keyboard was reached: why (the reason of the line that says that the
  // lock states cannot be read), and a line or more, indented by two spaces,
  // for each place tried, in the order tried.
  std::string notReached;
  std::string placesTried;
  // Said after the lock states were written: they went somewhere other than
  // where the user may look for them.
  std::string afterWrite;
  // Said after the lock states changed: the keyboard is not the user's own.
  std::string afterChange;
};

// The keyboard whose lock states are changed, the one the host reaches; on
// Linux tried in this order: the controlling terminal when it is a virtual
// console; the X display
// named by DISPLAY, through the X keyboard extension (libX11 is loaded only
// then); the console on screen (/dev/tty0) when it shows text, not a display
// server's graphics. Returns nullptr when none can be reached; `search` says
// what was tried and why each place failed. A display that takes the
// connection and never answers ends the search: the user named it, so the
// console on screen is not changed in its stead.
KeyboardLocks* findKeyboardLocks(KeyboardSearch& search);
