// What PUT and GET share: the settings of a run, the one transfer buffer,
// the insert-disk pause, the overwrite question and the progress line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Create SWA and restored files without asking, replacing what is there.
// Set by the Over option or the answer All; never cleared.
extern int16_t overwriteAll;

// The one buffer all data go through, obtained once per run. Every read asks
// for up to kTransferSize bytes; the buffer holds 32 such chunks so that
// writes gather them (StagedWriter).
constexpr size_t kTransferSize = 32767;
constexpr size_t kTransferBufferSize = 32 * kTransferSize;
extern char* transferBuffer;

// Obtains transferBuffer; false when there is no memory for it.
bool obtainTransferBuffer();

// Opens an existing file to read, others may read but not write it. A
// directory is refused with "Access denied", as DOS refuses to open one.
// Null with the current error number set on failure.
FILE* openToRead(const char* name);

// Asks for a diskette and waits for any key, then blanks the prompt. Without
// a keyboard the first pause of a run goes on (so that a one-medium transfer
// works from a script); a later one writes a notice on standard error and
// returns false: the operation ends with exit status 1.
bool waitForDisk(uint32_t disk, const char* drive);

enum class OverwriteAnswer { kYes, kNo, kAll, kQuit };

// Reads keys until y, n, a or q (any case) and prints the answer's word; any
// other key rings the bell. The caller has printed and flushed its question.
// Without a keyboard the answer is Quit.
OverwriteAnswer askOverwrite();

// True when the failure (the current error number) to create `name` means
// "the file is already there" and leads to the overwrite question: file
// exists, open failed, or access denied to an entry that exists. Access
// denied where there is no entry (a directory the user may not write to) is
// an ordinary failure. The current error number is kept.
bool isExistsFailure(const char* name);

// The percentage of `done` bytes of `totalSize`, in 32-bit arithmetic that
// never overflows (the four ranges of `done`); 0 when totalSize is 0.
unsigned percentDone(uint32_t done, uint32_t totalSize);

// The progress line: the first line for a diskette, with `name` shown safely,
// then the percentage written over its start after every chunk.
void showProgressStart(const char* format, const char* name, uint32_t disk);
void showPercent(uint32_t done, uint32_t totalSize);

// Ends the progress display ("\t\t\t\t\r").
void endProgress();
