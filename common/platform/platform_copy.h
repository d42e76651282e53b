// The host layer's fast copy of a stream's rest, for bytes that pass
// unchanged from an input to an output.
#pragma once

#include <cstdint>
#include <cstdio>

// Moves bytes from the descriptor under `from` to the one under `to`, each
// from where it stands, the fastest way the two allow: inside the kernel
// (copy_file_range between regular files standing at the same place within
// a page, sendfile from a regular file to anything else such as a pipe or
// /dev/null, splice from a pipe or FIFO), and between two regular files at
// different places within a page by reading and writing blocks of 1 MiB,
// since the kernel's copy then splits every page in two and is slower; so
// too from a regular file to an output opened for appending, which the
// kernel's copies refuse. Stops at the input's end and wherever it cannot go
// on (a file system or descriptor that supports none of it, a failure, a
// pipe into an output opened for appending); the caller then reads and writes the rest itself, which also
// finds the end or the reason. Moves at most `limit` bytes. Neither stream
// may hold bytes of its own: `from` drained, `to` flushed. Returns the
// number of bytes moved.
uint64_t copyRest(FILE* from, FILE* to, uint64_t limit = UINT64_MAX);

// True when `input` and `output` are one regular file (the same device and
// inode): copying the one into the other would read back what it writes, on
// and on until the disk is full (`prog log >> log`). False for a pipe,
// terminal or device, which reads something else than what it takes, and
// when either cannot be asked.
bool streamsShareRegularFile(FILE* input, FILE* output);
