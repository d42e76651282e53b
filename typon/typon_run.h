// TYPON's work over its operands.
#pragma once

#include "page_printer.h"

// Prints each operand as a document on standard output, "-" being standard
// input. An operand that cannot be opened or read is reported on standard
// output and the next one is printed. Returns the exit status: 0, or 1 when
// standard output could not take the output.
int printDocuments(const char* const* operands, int count, const TyponSettings& settings);
