// Whether bytes are UTF-8, checked 32 bytes at a time with the processor's
// AVX2 instructions where it has them (chosen at run time): the check of a
// whole input before its first byte goes out must keep up with a copy.
#pragma once

#include <cstddef>

// True when `length` bytes from `bytes` are UTF-8: no overlong form, no
// surrogate, nothing above U+10FFFF, and the last character whole.
bool validUtf8(const char* bytes, size_t length);

// The same a byte at a time, where the processor has no AVX2.
bool validUtf8Bytewise(const char* bytes, size_t length);
