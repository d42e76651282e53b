// Console services beyond terminal.h for programs that keep their own model
// of the screen: raw output to the terminal, the terminal's character
// encoding, and reading an input as its bytes arrive.
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/terminal.h"  // consoleWriteRaw, consoleUsesUtf8

// True when the terminal driver turns each line feed written to the terminal
// into carriage return and line feed (ONLCR), as it usually does.
bool consoleMapsLineFeed();

// True when `stream` is a regular file (which can be read twice and ends).
bool streamIsRegularFile(FILE* stream);

// Reads from the descriptor under `stream` whatever is there, waiting for at
// least one byte: a pipe or terminal gives its bytes as they arrive, a file
// up to `size` at once. The stream's own buffer is not used, so a stream read
// this way must be read only this way. Returns the number of bytes, 0 at the
// end, or -1 with the current error number set.
long readAvailable(FILE* stream, char* buffer, size_t size);
