// Fields of stored files and program headers: words and double words with
// the low byte first, whatever byte order the host has.
#pragma once

#include <cstdint>

// Stores `value` into the two bytes at `at`, low byte first.
inline void putLe16(uint8_t* at, uint16_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

// Stores `value` into the four bytes at `at`, low byte first.
inline void putLe32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

// The word stored low byte first in the two bytes at `at`.
inline uint16_t getLe16(const uint8_t* at) { return uint16_t(at[0] | (at[1] << 8)); }

// The double word stored low byte first in the four bytes at `at`.
inline uint32_t getLe32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
