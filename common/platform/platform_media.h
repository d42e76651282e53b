// Host services for programs that fill removable media (SWAF): the
// last-write stamp of an open file, the process's file-size limit taken as
// the end of a medium, files created on a medium without ever writing
// through a link, files restored beside their target and put in its place
// only when complete, and copies between files through the kernel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

// The last-write stamp of an open file, packed the DOS way (local time,
// clamped like every other stamp). Returns false with the current error
// number set when the system cannot tell.
bool lastWriteStamp(FILE* stream, uint16_t& date, uint16_t& time);

// Makes a write beyond the process's file-size limit (ulimit -f) fail with
// code 45, as on a full medium, instead of ending the process with SIGXFSZ.
void treatFileSizeLimitAsFull();

// The environment variable that maps the drive of `path` ("BRINDLE_DRIVE_A"
// for "A:x"), or empty when `path` names no drive letter other than C:.
std::string driveVariable(const char* path);

// Creates `name` as a regular file of its directory, open for reading and
// writing with others denied both, and never follows a symbolic link there.
// Without `replace`, anything standing at the name fails with code 80. With
// `replace`, a regular file there is emptied (code 32 when another program
// holds it), a symbolic link is removed as itself and a new file made in
// its place, and anything else (a directory, a FIFO, a device) fails with
// code 5 without being opened in a way that could wait. Null with the
// current error number set on failure.
FILE* createMediumFile(const char* name, bool replace);

// True when the open `stream` is the file `name` names, by any spelling or
// link (the same device and inode as `name` itself or as what it leads to).
bool isSameFile(FILE* stream, const char* name);

// A file written beside its target and put in the target's place (rename)
// only when it is complete, so that the target is never destroyed by a run
// that fails or is interrupted. Until then it has a hidden name of its own
// in the target's directory; it is removed when the object goes without
// commit(), and also when the program ends by any signal that a handler
// may take (all but SIGKILL). One such file at a time.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Whether `target` may be replaced: nothing there, a symbolic link, or a
  // regular file the user may write. A directory, a FIFO, a socket, a
  // device or a file the user may not write fails with code 5 (false, the
  // current error number set); nothing there is touched.
  static bool mayReplace(const char* target);

  // Creates the new file for `target` (open for writing), where mayReplace
  // allows it. A regular file at the target lends its permission bits, and
  // its owner and group where the restorer may set them; its set-user-ID
  // and set-group-ID bits only when both were kept. False with the current
  // error number set on failure.
  bool create(const char* target);

  FILE* stream() const { return stream_; }

  // Closes the new file and puts it in the target's place: whatever stands
  // at the target (a file, or a symbolic link, replaced as itself) goes.
  // False with the current error number set on failure; the new file is
  // then removed.
  bool commit();

  // Closes and removes the new file; the target stays as it was.
  void discard();

  // Takes over the signals above again where a handler of the program took
  // them since (the terminal's own, say); the earlier handler still runs
  // after the file is removed.
  static void keepSignalsGuarded();

 private:
  // Closes the new file and deletes it, once the program holds it.
  void closeAndDelete();

  FILE* stream_ = nullptr;
  std::string path_;
  std::string target_;
};

// Why a copy between files stopped.
enum class CopyStop {
  kComplete,      // all bytes asked for were copied
  kSourceEnded,   // the source ended first
  kReadFailed,    // reading the source failed (current error number set)
  kWriteFailed,   // a write was short or failed: a full medium, say (ditto)
};

// Told how a copy goes on, after each piece.
class CopyProgress {
 public:
  virtual ~CopyProgress() = default;
  // The number of bytes that reached the destination so far.
  virtual void copied(uint64_t bytes) = 0;
  // True when the bytes themselves are wanted (to check them, say): the copy
  // then passes through the buffer, and moved() sees every byte that
  // reached the destination, in order, before copied() counts it.
  virtual bool wantsBytes() const { return false; }
  virtual void moved(const char* /*bytes*/, size_t /*count*/) {}
};

// Copies `length` bytes of the open file `from`, from byte `fromOffset` on,
// into the open file `to` at byte `toOffset`, in the kernel where both files
// allow it and `progress` does not want the bytes, through `buffer`
// otherwise, in pieces of at most `largestPiece` bytes (small pieces let
// progress move on a slow medium). Neither stream's position is used or
// moved, and neither may hold buffered data. `copied` gets the number of
// bytes that reached `to`, exactly, also when a write fails halfway.
CopyStop copyBetweenFiles(FILE* from, int64_t fromOffset, FILE* to, int64_t toOffset,
                          uint64_t length, char* buffer, size_t bufferSize, uint64_t largestPiece,
                          uint64_t& copied, CopyProgress* progress);

// Makes the open file `stream` exactly `length` bytes long. False with the
// current error number set on failure.
bool setFileLength(FILE* stream, uint64_t length);

// Sets the last-write time of the open `stream` to the local time `local`
// (its tm_isdst -1 lets the local rules decide). False with the current
// error number set when the system refuses it.
bool setLastWriteTime(FILE* stream, const struct tm& local);
