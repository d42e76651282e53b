// What PUT and GET share: the settings of a run, the one transfer buffer,
// the insert-disk pause, the overwrite question and the progress line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/platform_media.h"

// "Read error": a file ended before the size it had when it was opened.
constexpr uint16_t kErrorReadFault = 30;

// Create SWA and restored files without asking, replacing what is there.
// Set by the Over option or the answer All; never cleared.
extern int16_t overwriteAll;

// The one buffer data go through where the kernel cannot copy them itself,
// obtained once per run: 32 of the format's chunks of kTransferSize bytes,
// so that media take few, large writes.
constexpr size_t kTransferSize = 32767;
constexpr size_t kTransferBufferSize = 32 * kTransferSize;
extern char* transferBuffer;

// Obtains transferBuffer; false when there is no memory for it.
bool obtainTransferBuffer();

// The largest piece a copy moves at a time: on a terminal one chunk of
// kTransferSize bytes, so that the percentage moves on as on a diskette
// drive of old, even on a medium smaller than the buffer; elsewhere no
// limit (nothing is drawn, and large pieces are fast).
uint64_t largestCopyPiece();

// Opens an existing regular file to read, others may read but not write
// it. A directory, a FIFO or a device is refused at once with "Access
// denied", never waited on. Null with the current error number set on
// failure.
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

// The percentage of `done` bytes of `totalSize`, in 32-bit arithmetic that
// never overflows (the four ranges of `done`); 0 when totalSize is 0.
unsigned percentDone(uint32_t done, uint32_t totalSize);

// The progress line: the first line for a diskette, with `name` shown safely,
// then the percentage written over its start after every piece copied. On a
// terminal the line is redrawn in place; to a file or a pipe it is written
// once, with its last percentage, when it is left.
void showProgressStart(const char* format, const char* name, uint32_t disk);
void showPercent(uint32_t done, uint32_t totalSize);

// Leaves the progress line before a message: the line stays, and what
// follows starts on a line of its own.
void breakProgress();

// Ends the progress display when the run is complete: a terminal erases
// the line, leaving the cursor at the start of a clean line.
void endProgress();

// Shows the percentage of a copy in progress: `base` bytes were done
// before it, of `totalSize`.
class PercentShown : public CopyProgress {
 public:
  PercentShown(uint32_t base, uint32_t totalSize) : base_(base), totalSize_(totalSize) {}
  void copied(uint64_t bytes) override;

 private:
  uint32_t base_;
  uint32_t totalSize_;
};
