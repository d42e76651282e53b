// The host layer's copy of a stream's rest inside the kernel, for bytes that
// pass unchanged from an input to an output.
#pragma once

#include <cstdint>
#include <cstdio>

// Moves bytes from the descriptor under `from` to the one under `to`, each
// from where it stands, inside the kernel: copy_file_range between regular
// files, sendfile from a regular file to anything else (a pipe, /dev/null),
// splice from a pipe or FIFO. Stops at the input's end and wherever the
// kernel cannot go on (a file system or descriptor that does not support
// it, a failure, an output opened for appending); the caller then reads and
// writes the rest itself, which also finds the end or the reason. Neither
// stream may hold bytes of its own: `from` drained, `to` flushed. Returns
// the number of bytes moved.
uint64_t copyInKernel(FILE* from, FILE* to);
