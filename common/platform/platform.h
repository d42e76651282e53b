// The host layer: every service the suite asks of the operating system.
// Nothing outside the host files (platform/*_<host>.cpp, one set for each
// host) calls the system directly; programs and the rest of the framework go
// through these calls. A host implements the operating system's part of them;
// what is the same on every host is written once in common/ (the directory
// search, the walk's chain of directories, the reading of drive letters).
//
// A failing call returns -1 (or null / false) and leaves a DOS-style error
// code in the current error number (see currentError()); the texts for the
// codes are the suite's own (errorText() in prompts.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// ---------------------------------------------------------------- errors

// DOS-style error codes that the framework itself sets.
enum ErrorCode : uint16_t {
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorBadHandle = 6,
  kErrorNoMemory = 8,
  kErrorNoDriver = 15,          // a drive letter that is not mapped
  kErrorNoMoreFiles = 18,
  kErrorGeneralFailure = 31,
  kErrorSharingViolation = 32,
  kErrorNoSpace = 45,
  kErrorAlreadyExists = 80,
  kErrorTooManySearches = 113,
  kErrorSearchNotOpen = 114,
  kErrorDirectoryNotEmpty = 145,  // a directory to remove still holds entries
};

// The current error number: the code left behind by the last failing call.
uint16_t currentError();
void setCurrentError(uint16_t code);

// Maps an errno value onto the suite's code (one table for the whole suite).
// For ENOENT, `path` (a host path, may be null) tells apart 2 (file missing)
// from 3 (a directory on the way is missing).
uint16_t errorCodeFromErrno(int errnoValue, const char* path = nullptr);

// Sets the current error number from errno and returns -1, for callers that
// used a C stream call (fread, fwrite, fflush, fclose) that failed.
int setErrorFromErrno(const char* path = nullptr);

// ---------------------------------------------------------------- paths

// Turns a path as the user wrote it into the host path: a leading drive
// letter ("X:", any case) becomes what that drive is on the host
// (appendDriveRoot), and '\' and '/' both become the host's separator.
// Returns false with code 15 for a drive letter the host does not have. The
// only place where paths are translated.
bool hostPath(const char* path, std::string& host);

// Writes `path`, a path to be shown, as the host's users write paths: where
// the host separates with '\' (Windows), every '/' in it, typed or joined
// in, becomes '\', so that no path shows both. Where the host separates
// with '/' the path is left as it is: a '\' there may belong to a name.
void useHostSeparator(std::string& path);

// True when `argument` begins with '/' and names a path on this host: the file
// system has an entry at that path, or at the text before its last separator
// where that text is not empty. Such an argument is an operand, never options.
bool namesHostPath(const char* argument);

// The current drive, 0 for A:.
int currentDrive();

// The host's part of the two above. appendDriveRoot appends to `host` what
// the drive `letter` (upper case) is on the host, the start of the host path
// for `path`, a path as the user wrote it that begins with "X:" and goes on
// at path + 2; false when the host has no such drive. hostSeparator is the
// character that separates directories in the host's paths. hostEntryExists
// tells whether the file system has an entry (of any kind; a link counts as
// itself) at the host path `path`.
bool appendDriveRoot(char letter, const char* path, std::string& host);
char hostSeparator();
bool hostEntryExists(const char* path);

// ---------------------------------------------------------------- system

// The system version, major * 256 + minor: 0x1400, a long-name system, on
// every host of the suite.
uint16_t systemVersion();

// The machine mode: no host of the suite runs the programs in DOS real mode.
bool isProtectedMode();

// The value of the environment variable `name` (in UTF-8), or null when it
// is not set or when the program runs with rights its user does not have
// (where the system can give a program such rights), so that the environment
// cannot steer what such a run reads.
const char* trustedEnvironment(const char* name);

// "Is a character device": the handle is a terminal.
bool isCharacterDevice(int fd);
bool streamIsTerminal(FILE* stream);

// A host file name as it may be shown on `stream`: when the stream is a
// terminal, every control character (C0 0x00-0x1F and 0x7F; C1 0x80-0x9F,
// or U+0080-U+009F where the terminal takes UTF-8) and every byte that the
// terminal's encoding cannot show becomes '?', so that a crafted name cannot
// send control sequences to the terminal; to a file or a pipe the name stays as
// it is. A name of printable ASCII alone is returned without asking whether
// the stream is a terminal.
std::string shownName(const char* name, FILE* stream);

// ---------------------------------------------------------------- open directories

// A directory the host holds open, in the host's own kind of handle (a file
// descriptor, a system handle): the framework keeps it and hands it back to
// the host's calls as it is, and never looks inside. A default one holds
// nothing.
struct DirectoryHandle {
#if defined(_WIN32)
  void* native = nullptr;  // the system's HANDLE
#else
  int native = -1;         // the descriptor
#endif
};

// ---------------------------------------------------------------- files

// Opens `name` with a C mode ("r", "w", "a", optionally "b", "+", and "x" for
// create-only-when-missing) followed by a sharing part behind a comma:
// ",drw" / ",drd" (others may not read or write), ",dwr" (others may not
// write), ",dno" (others may do anything). An open that conflicts with
// another's sharing fails with 32; a "w" open takes its share before it
// truncates. An `n` in the mode ("rbn,dwr") opens regular files only and
// never waits: a FIFO, device, socket or directory fails at once with 5
// (access denied), before anything is truncated. No open ever waits on a
// FIFO (where the system has them): without `n`, a FIFO opened for
// reading is read when a writer holds its other end (a pipeline, a process
// substitution) and otherwise fails with 21 (device not ready), as does one
// opened for writing with no reader. Returns null with the current error
// number set on failure.
FILE* openShared(const char* name, const char* modeAndSharing);

// The same for an entry that a directory walk found: `name` as the host
// stores it (a backslash in it is part of the name), inside the directory
// `directory` (DirectoryChain::current).
FILE* openFoundShared(DirectoryHandle directory, const char* name, const char* modeAndSharing);

// Attribute bits of FindEntry and of the attribute calls.
enum Attribute : uint16_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrN = 0x80,
};

// The attributes of an entry as a directory search would report them (a
// symbolic link is itself, never its target). Returns -1 on failure.
int getAttributes(const char* name, uint16_t& attributes);

// Whether `name` is a directory or leads to one: through a symbolic link, a
// junction, or a volume mounted in a folder (which Windows, and wine for a
// Linux mount point, report as a reparse point rather than a directory).
bool leadsToDirectory(const char* name);

// Sets the attributes the host stores as given: the read-only bit on every
// host, the hidden, system and archive bits where the system keeps them as
// bits of their own (a symbolic link keeps what it has; its target is not
// touched). Returns 0 or -1.
int setAttributes(const char* name, uint16_t attributes);

// The same for the file open on `stream`, whatever name or link led to it.
// 0, or -1 with the current error number.
int setOpenFileAttributes(FILE* stream, uint16_t attributes);

// Deletes a file (a symbolic link is deleted as itself). 0 or -1.
int deleteFile(const char* name);

// Removes an empty directory. 0 or -1.
int removeDirectory(const char* name);

// ---------------------------------------------------------------- dates

// The local time of a host time, by the system's time zone rules (packed the
// DOS way by packDosDateTime in dos_date_time.h). False when the time cannot
// be represented.
bool localTime(time_t when, struct tm& local);

// The country information for date and time texts, from the date and time
// formats of the user's locale settings. The defaults are the "C" locale's.
struct CountryInfo {
  int dateOrder = 0;        // 0 month-day-year, 1 day-month-year, 2 year-month-day
  char dateSeparator = '/';
  char timeSeparator = ':';
  bool twelveHourClock = false;
};
CountryInfo countryInfo();

// ---------------------------------------------------------------- directory search

// One directory entry as a directory search reports it.
struct FindEntry {
  uint16_t createDate = 0;
  uint16_t createTime = 0;
  uint16_t accessDate = 0;
  uint16_t accessTime = 0;
  uint16_t writeDate = 0;
  uint16_t writeTime = 0;
  uint64_t size = 0;       // in bytes, as large as the file system allows
  uint64_t allocSize = 0;  // the bytes the file takes on the disk
  uint16_t attributes = 0;
  uint8_t nameLength = 0;
  char name[256] = {};
};

// An include bit of the framework's own, beside the attribute bits: the search
// returns directories only, so that the host need not examine the other
// entries (the subdirectory pass of a recursive file search).
constexpr uint16_t kFindDirectoriesOnly = 0x4000;

// Opens a directory search over `pathAndPattern` (a directory path followed by
// a search form with the system's simple wildcards) and fills the first entry
// that matches and whose hidden, system, volume and directory bits are all in
// `include`. Returns 0 with a handle, or -1 with code 2 (nothing found), 3
// (the directory is missing) or 113 (too many searches open).
int findFirst(const char* pathAndPattern, uint16_t include, int& handle, FindEntry& entry);

// The next entry of the search: 0, or -1 with code 18 at the end (114 for a
// handle that is not open).
int findNext(int handle, FindEntry& entry);

// Ends a search and frees its handle. 0, or -1 with code 114.
int findClose(int handle);

// ---------------------------------------------------------------- walking a tree

// The host's part of a walk through a tree: opening, identifying and closing
// directories. Which of them stay open, and the check on the way back up,
// are DirectoryChain's (directory_chain.h), the same on every host.

// What tells one directory from every other while it exists: the same pair
// is the same directory, even when it has been moved or renamed meanwhile.
struct DirectoryIdentity {
  uint64_t volume = 0;
  uint64_t node = 0;
  bool operator==(const DirectoryIdentity&) const = default;
};

// Opens the directory `path` as the user wrote it (links in it followed; an
// empty path is the current directory). False with code 3 when it is missing
// or no directory, else the reason.
bool openDirectory(const char* path, DirectoryHandle& opened);

// Opens the subdirectory `name` (as the host stores it) of `directory`,
// relative to it and never through a symbolic link or other redirection: a
// name that has become one fails. False with the reason.
bool openSubdirectory(DirectoryHandle directory, const char* name, DirectoryHandle& opened);

// Opens the directory above `directory` as it is now. False with the reason.
bool openParentDirectory(DirectoryHandle directory, DirectoryHandle& opened);

// The identity of an open directory. False when the host cannot tell it.
bool identifyDirectory(DirectoryHandle directory, DirectoryIdentity& identity);

// Lets go of a directory that openDirectory or its kin opened.
void closeDirectory(DirectoryHandle directory);

// One reading of a directory's entries through its handle: the entries that a
// search form (the system's simple wildcards, as findFirst takes them) and an
// include set take, "." and ".." first. Each entry comes with the attributes
// the directory itself tells (directory, hidden, system, archive); its
// status is fetched only when examine() asks for it.
class DirectoryListing {
 public:
  // The last write, creation and access dates a reading packed: the entries
  // of a directory often share their seconds, and turning a time into local
  // time is the dearest part of an entry's status.
  struct PackedDate {
    time_t when = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    bool known = false;
  };

  DirectoryListing() = default;
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // Starts reading the directory `directory` (a handle that stays the
  // caller's). 0, or -1 with the reason.
  int open(DirectoryHandle directory, const char* form, uint16_t include);

  // The next entry: 1 with entry.name, entry.nameLength and entry.attributes
  // (without the read-only bit) set; 0 at the end; -1 with the reason when
  // the directory could not be read on.
  int next(FindEntry& entry);

  // Fills the rest of `entry` (dates, sizes, the full attributes), the entry
  // that next() gave last. 0, or -1 with code 2 when the entry has gone
  // meanwhile, else the reason it cannot be examined.
  int examine(FindEntry& entry);

  // Ends the reading (also done by the destructor).
  void close();

 private:
  // The part of a reading that is the same on every host
  // (directory_entry.cpp): starting it with its form and include set,
  // giving "." and ".." first when the set and the form take them, and
  // whether the form takes one of the directory's own names.
  void startReading(const char* form, uint16_t include);
  bool nextDotEntry(FindEntry& entry);
  bool formTakes(const char* name) const;

  void* directory_ = nullptr;  // the host's state of the reading
  std::string form_;
  uint16_t include_ = 0;
  int dotsGiven_ = 0;
  bool examined_ = false;  // the last entry's status is already in it
  PackedDate lastDates_[3];
};

// ---------------------------------------------------------------- acting on found entries

// Entries that a walk found are acted on where it found them: `directory` is
// the handle of the directory holding the entry (DirectoryChain::current),
// `name` the entry's name as the host stores it. Nothing is ever followed
// through a symbolic link, so a name swapped for a link or a directory after
// the search cannot redirect the operation elsewhere.

// Deletes the entry: an empty directory when `isDirectory`, else a file or a
// link as itself. 0, or -1 with the current error number.
int deleteFoundEntry(DirectoryHandle directory, const char* name, bool isDirectory);

// Whether deleteFoundEntry could delete the entry now: the system would let
// the program remove it from its directory. 0, or -1 with the current error
// number (5 when the program may not). Checked before anything irreversible
// is done to the entry.
int checkFoundEntryDeletable(DirectoryHandle directory, const char* name);

// Sets the attributes of the entry as setAttributes() does; the target of a
// symbolic link is never touched. 0, or -1 with the current error number.
int setFoundAttributes(DirectoryHandle directory, const char* name, uint16_t attributes);

// Overwrites the data of a regular file with zeros and flushes them to the
// disk, with others denied reading and writing meanwhile (code 32 when
// another program holds the file). Only the data the file really holds is
// overwritten: the ranges of a sparse file that hold none stay so, and the
// file takes no more room. 0 when the zeros are on the disk; 1 when the
// entry is a symbolic link or another redirection (nothing is written); -1
// with the current error number when opening, writing or flushing failed.
int zeroFoundFile(DirectoryHandle directory, const char* name);
