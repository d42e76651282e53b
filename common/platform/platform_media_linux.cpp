#include "platform/platform_media.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>

#include "letter_case.h"
#include "dos_date_time.h"
#include "platform/platform.h"

bool lastWriteStamp(FILE* stream, uint16_t& date, uint16_t& time) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) {
    setErrorFromErrno();
    return false;
  }
  packDosDateTime(status.st_mtime, date, time);
  return true;
}

void treatFileSizeLimitAsFull() { signal(SIGXFSZ, SIG_IGN); }

std::string driveVariable(const char* path) {
  if (path[0] == '\0' || path[1] != ':' || !isAsciiLetter(path[0])) return "";
  char letter = static_cast<char>(path[0] & ~0x20);
  if (letter == 'C') return "";
  return std::string("BRINDLE_DRIVE_") + letter;
}

// ---------------------------------------------------------------- files on a medium

namespace {

// Others may neither read nor write the file while it is open (an
// open-file-description lock, released with the descriptor).
bool lockForWriting(int fd) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  if (errno == EAGAIN || errno == EACCES) errno = EBUSY;
  return false;
}

// Opens what stands at `path` to be emptied and written again, never through
// a link (ELOOP) and never waiting on a FIFO. -1 with errno set on failure;
// anything but a regular file fails with EACCES.
int openToReplace(const char* path) {
  int fd = open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  if (!lockForWriting(fd) || ftruncate(fd, 0) != 0 ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

int createNew(const char* path) {
  int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0 && !lockForWriting(fd)) {
    int saved = errno;
    close(fd);
    unlink(path);
    errno = saved;
    return -1;
  }
  return fd;
}

}  // namespace

FILE* createMediumFile(const char* name, bool replace) {
  std::string path;
  if (!hostPath(name, path)) return nullptr;
  int fd = createNew(path.c_str());
  // Something stands there: a file is emptied, a link removed as itself and
  // the file made anew. A few rounds, as another program may create or
  // remove the entry meanwhile.
  for (int round = 0; fd < 0 && errno == EEXIST && replace && round < 8; ++round) {
    fd = openToReplace(path.c_str());
    if (fd >= 0 || (errno != ELOOP && errno != ENOENT)) break;
    if (errno == ELOOP && unlink(path.c_str()) != 0 && errno != ENOENT) break;
    fd = createNew(path.c_str());
  }
  if (fd < 0) {
    setErrorFromErrno(path.c_str());
    return nullptr;
  }
  FILE* stream = fdopen(fd, "w+");
  if (stream == nullptr) {
    setErrorFromErrno(path.c_str());
    close(fd);
  }
  return stream;
}

bool isSameFile(FILE* stream, const char* name) {
  std::string path;
  struct stat open;
  struct stat named;
  if (!hostPath(name, path) || fstat(fileno(stream), &open) != 0) return false;
  auto same = [&open](const struct stat& other) {
    return other.st_dev == open.st_dev && other.st_ino == open.st_ino;
  };
  return (lstat(path.c_str(), &named) == 0 && same(named)) ||
         (stat(path.c_str(), &named) == 0 && same(named));
}

// ---------------------------------------------------------------- replacement files

namespace {

// The file a signal must remove before the program ends, and the handlers
// that ran before ours. Whoever takes `removalArmed` from 1 to 0 removes the
// file (a handler, or the program itself), so it is removed once. A handler
// runs with every other signal that ends the program held, and the program
// holds them while it creates, puts in place or removes the file: no signal
// ever finds the removal half done. Only async-signal-safe calls touch them
// in a handler.
char removalPath[PATH_MAX];
std::atomic<int> removalArmed{0};
static_assert(std::atomic<int>::is_always_lock_free, "taken from 1 to 0 in a signal handler");
struct sigaction earlierActions[NSIG];

// True for a signal whose default action ends the process, and that a
// handler may take (SIGKILL cannot be). The real-time signals all end it.
bool endsTheProcess(int signalNumber) {
  switch (signalNumber) {
    case SIGHUP: case SIGINT: case SIGQUIT: case SIGILL: case SIGTRAP: case SIGABRT:
    case SIGBUS: case SIGFPE: case SIGUSR1: case SIGSEGV: case SIGUSR2: case SIGPIPE:
    case SIGALRM: case SIGTERM: case SIGSTKFLT: case SIGXCPU: case SIGXFSZ: case SIGVTALRM:
    case SIGPROF: case SIGIO: case SIGPWR: case SIGSYS:
      return true;
    default:
      return signalNumber >= SIGRTMIN && signalNumber <= SIGRTMAX;
  }
}

// The signals that end the program from outside (a user's Ctrl-C, kill, a
// hang-up, a timer): all of the above but the faults, which come from the
// instruction being run and cannot wait.
sigset_t outsideEndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    switch (signalNumber) {
      case SIGILL: case SIGTRAP: case SIGBUS: case SIGFPE: case SIGSEGV: case SIGSYS:
        continue;
      default:
        if (endsTheProcess(signalNumber)) sigaddset(&set, signalNumber);
    }
  }
  return set;
}

// Holds the signals that end the program from outside for its lifetime;
// one that arrives meanwhile is taken when it ends.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    const sigset_t held = outsideEndingSignals();
    sigprocmask(SIG_BLOCK, &held, &saved_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// True for the one caller that takes the armed removal.
bool takeRemoval() { return removalArmed.exchange(0) != 0; }

void removeAndResignal(int signalNumber) {
  int savedErrno = errno;
  if (takeRemoval()) unlink(removalPath);
  // The signal is held until this handler returns; then the earlier handler
  // (or the default action) takes it.
  sigaction(signalNumber, &earlierActions[signalNumber], nullptr);
  raise(signalNumber);
  errno = savedErrno;
}

// With the ending signals held (the caller's EndingSignalsHeld).
void armRemoval(const std::string& path) {
  if (path.size() >= sizeof removalPath) return;
  memcpy(removalPath, path.c_str(), path.size() + 1);
  removalArmed.store(1);
  ReplacementFile::keepSignalsGuarded();
}

// A hidden name beside `target` that nothing has yet: ".<name>.<6 letters>".
std::string replacementName(const std::string& target, int round) {
  size_t slash = target.rfind('/');
  std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.size() > 200) name.resize(200);  // room for the suffix within a name's 255 bytes
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    for (size_t i = 0; i < sizeof random; ++i) {
      random[i] = static_cast<unsigned char>((getpid() >> (4 * i)) + round * 7 + i);
    }
  }
  std::string suffix;
  for (unsigned char byte : random) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return directory + "." + name + "." + suffix;
}

}  // namespace

void ReplacementFile::keepSignalsGuarded() {
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (!endsTheProcess(signalNumber)) continue;
    struct sigaction current;
    if (sigaction(signalNumber, nullptr, &current) != 0) continue;
    if (current.sa_handler == SIG_IGN || current.sa_handler == removeAndResignal) continue;
    earlierActions[signalNumber] = current;
    struct sigaction action = {};
    action.sa_handler = removeAndResignal;
    action.sa_mask = outsideEndingSignals();
    sigaction(signalNumber, &action, nullptr);
  }
}

ReplacementFile::~ReplacementFile() { discard(); }

namespace {

// Whether what stands at `path` (if anything, as `status` tells) may be
// replaced: a regular file the user may write, a symbolic link (replaced
// as itself), or nothing. A directory, a FIFO, a socket or a device is
// "Access denied", and so is a file the user may not write, though the
// directory would allow its name to be taken.
bool mayReplace(const std::string& path, bool exists, const struct stat& status) {
  if (!exists || S_ISLNK(status.st_mode)) return true;
  if (!S_ISREG(status.st_mode)) {
    setCurrentError(kErrorAccessDenied);
    return false;
  }
  if (access(path.c_str(), W_OK) != 0) {
    setErrorFromErrno(path.c_str());
    return false;
  }
  return true;
}

// The new file takes over what the replaced one had: its owner and group
// where the restorer may give them (root may; a user may give a group of
// theirs), its permission bits, and its set-user-ID and set-group-ID bits
// only when both owner and group were kept, so that no one gets a program
// running with rights its owner never gave it.
void takeOverOwnership(int fd, const struct stat& replaced) {
  struct stat made;
  if (fstat(fd, &made) != 0) return;
  if (made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid) {
    if (fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
      if (fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
        // The group stays the directory's or the restorer's.
      }
    }
    if (fstat(fd, &made) != 0) return;
  }
  mode_t mode = replaced.st_mode & 07777;
  if (made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid) {
    mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  }
  fchmod(fd, mode);
}

}  // namespace

bool ReplacementFile::mayReplace(const char* target) {
  std::string path;
  if (!hostPath(target, path)) return false;
  struct stat status;
  bool exists = lstat(path.c_str(), &status) == 0;
  return ::mayReplace(path, exists, status);
}

bool ReplacementFile::create(const char* target) {
  discard();
  if (!hostPath(target, target_)) return false;
  struct stat status;
  bool exists = lstat(target_.c_str(), &status) == 0;
  if (!::mayReplace(target_, exists, status)) return false;
  // A signal that comes while the file is made is taken once it is armed:
  // none finds it made and not yet armed.
  EndingSignalsHeld held;
  int fd = -1;
  for (int round = 0; fd < 0 && round < 100; ++round) {
    path_ = replacementName(target_, round);
    fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    setErrorFromErrno(path_.c_str());
    path_.clear();
    return false;
  }
  armRemoval(path_);
  if (exists && S_ISREG(status.st_mode)) takeOverOwnership(fd, status);
  stream_ = fdopen(fd, "w");
  if (stream_ == nullptr) {
    setErrorFromErrno();
    close(fd);
    discard();
    return false;
  }
  setvbuf(stream_, nullptr, _IONBF, 0);
  return true;
}

bool ReplacementFile::commit() {
  // Until the file is in place, or removed, a signal waits: it would find
  // the file neither beside the target nor in its place.
  EndingSignalsHeld held;
  bool closed = fclose(stream_) == 0;
  stream_ = nullptr;
  // An existing target trades names with the new file, and then goes under
  // the new file's name: a rename over it would make the file system write
  // the whole new file out at once (ext4 does, for files replaced without
  // fsync), which costs as much again as the restore. With nothing there,
  // or where names cannot be exchanged, a plain rename.
  bool exchanged = closed && renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(),
                                       RENAME_EXCHANGE) == 0;
  if (!closed || (!exchanged && rename(path_.c_str(), target_.c_str()) != 0)) {
    setErrorFromErrno(target_.c_str());
    discard();
    return false;
  }
  takeRemoval();
  // The replaced file went under the new file's name.
  if (exchanged) unlink(path_.c_str());
  path_.clear();
  return true;
}

void ReplacementFile::discard() {
  EndingSignalsHeld held;
  takeRemoval();
  closeAndDelete();
}

void ReplacementFile::closeAndDelete() {
  if (stream_ != nullptr) fclose(stream_);
  stream_ = nullptr;
  if (!path_.empty()) unlink(path_.c_str());
  path_.clear();
}

// ---------------------------------------------------------------- copies

namespace {

// The kernel copies this much at a time, so that progress can be shown.
constexpr uint64_t kKernelPiece = 8u << 20;

// A page of the page cache: reads that start on one touch one page fewer
// per piece, and copy from whole pages.
constexpr size_t kPage = 4096;

// Copies through the buffer, from `copied` bytes on: pread, then pwrite
// until the piece is out. With `alignReads`, every read starts on a page
// boundary of the source, the bytes in front of the one wanted read along
// and left aside (pieces are then whole pages, shorter by those bytes).
CopyStop copyThroughBuffer(int in, int64_t fromOffset, int out, int64_t toOffset, uint64_t length,
                           char* buffer, size_t piece, bool alignReads, uint64_t& copied,
                           CopyProgress* progress) {
  while (copied < length) {
    const int64_t at = fromOffset + static_cast<int64_t>(copied);
    const size_t lead = alignReads ? static_cast<size_t>(at % kPage) : 0;
    size_t want = static_cast<size_t>(std::min<uint64_t>(length - copied, piece - lead));
    ssize_t got = pread(in, buffer, want + lead, at - static_cast<int64_t>(lead));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      setErrorFromErrno();
      return CopyStop::kReadFailed;
    }
    if (got <= static_cast<ssize_t>(lead)) return CopyStop::kSourceEnded;
    char* const bytes = buffer + lead;
    got -= static_cast<ssize_t>(lead);
    for (ssize_t done = 0; done < got;) {
      ssize_t put = pwrite(out, bytes + done, static_cast<size_t>(got - done),
                           toOffset + static_cast<int64_t>(copied));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        if (put == 0) errno = ENOSPC;
        setErrorFromErrno();
        if (progress != nullptr && done > 0) {
          progress->moved(bytes, static_cast<size_t>(done));
          progress->copied(copied);
        }
        return CopyStop::kWriteFailed;
      }
      done += put;
      copied += static_cast<uint64_t>(put);
    }
    if (progress != nullptr) {
      progress->moved(bytes, static_cast<size_t>(got));
      progress->copied(copied);
    }
  }
  return CopyStop::kComplete;
}

}  // namespace

CopyStop copyBetweenFiles(FILE* from, int64_t fromOffset, FILE* to, int64_t toOffset,
                          uint64_t length, char* buffer, size_t bufferSize, uint64_t largestPiece,
                          uint64_t& copied, CopyProgress* progress) {
  const int in = fileno(from);
  const int out = fileno(to);
  copied = 0;
  // The kernel's copy while it moves bytes. Whatever else it answers (not
  // supported here, the source's end, a failure) the buffer takes over,
  // and tells a read failure from a write failure exactly.
  const uint64_t kernelPiece = std::min(largestPiece, kKernelPiece);
  while (copied < length && (progress == nullptr || !progress->wantsBytes())) {
    loff_t inAt = fromOffset + static_cast<loff_t>(copied);
    loff_t outAt = toOffset + static_cast<loff_t>(copied);
    ssize_t moved = copy_file_range(in, &inAt, out, &outAt,
                                    static_cast<size_t>(std::min(length - copied, kernelPiece)), 0);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) break;
    copied += static_cast<uint64_t>(moved);
    if (progress != nullptr) progress->copied(copied);
  }
  const size_t piece = static_cast<size_t>(std::min<uint64_t>(bufferSize, largestPiece));
  // Pieces of the size asked for stay exactly that size (each one a step of
  // the progress shown); pieces as large as the buffer are read in whole
  // pages.
  const bool alignReads = piece >= 2 * kPage && largestPiece > bufferSize;
  return copyThroughBuffer(in, fromOffset, out, toOffset, length, buffer,
                           alignReads ? piece / kPage * kPage : piece, alignReads, copied,
                           progress);
}

bool setFileLength(FILE* stream, uint64_t length) {
  if (ftruncate(fileno(stream), static_cast<off_t>(length)) != 0) {
    setErrorFromErrno();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- dates

bool setLastWriteTime(FILE* stream, const struct tm& local) {
  struct tm asked = local;
  struct timespec times[2] = {};
  times[0].tv_nsec = UTIME_OMIT;  // the last access stays
  times[1].tv_sec = mktime(&asked);
  if (futimens(fileno(stream), times) != 0) {
    setErrorFromErrno();
    return false;
  }
  return true;
}
