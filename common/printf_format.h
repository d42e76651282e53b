// The compiler's check of a printf-like function's format and arguments.
// GCC is asked for the GNU formats: under mingw-w64 plain printf would mean
// Microsoft's, which lack %llu and %zu, while the suite's stdio there takes
// the GNU ones. Clang knows no GNU formats by name and checks printf as them.
#pragma once

#if defined(__clang__)
#define BRINDLE_PRINTF_FORMAT(formatIndex, firstArgument) \
  __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define BRINDLE_PRINTF_FORMAT(formatIndex, firstArgument) \
  __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#endif
