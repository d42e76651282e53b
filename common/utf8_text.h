// Pieces of UTF-8 text as they pass through writes of any size.
#pragma once

#include <cstddef>

// The length of the longest start of `bytes` that does not end inside a
// character: a last lead byte followed by fewer continuation bytes than its
// character needs is left off, so that a writer can keep it until the rest
// comes. Bytes that are not UTF-8 (a stray continuation byte, a byte that
// never begins a character) count as whole: no byte that follows could
// complete them.
size_t wholeUtf8Length(const char* bytes, size_t size);
