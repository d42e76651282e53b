#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/platform_console.h"
#include "testing/program_runner.h"

namespace {

struct PathCase {
  const char* path;
  const char* host;
};

TEST(HostPathTest, TranslatesDrivesAndSeparators) {
  setenv("BRINDLE_DRIVE_A", "/media/floppy", 1);
  setenv("BRINDLE_DRIVE_B", "/media/b/", 1);
  const PathCase cases[] = {
      {"x", "x"},
      {"C:x", "x"},
      {"c:\\tmp\\x", "/tmp/x"},
      {"C:/tmp/x", "/tmp/x"},
      {"dir\\sub/name", "dir/sub/name"},
      {"A:y", "/media/floppy/y"},
      {"a:\\y", "/media/floppy/y"},
      {"A:", "/media/floppy"},
      {"B:z", "/media/b/z"},
      {"B:\\z", "/media/b/z"},
  };
  for (const PathCase& c : cases) {
    std::string host;
    EXPECT_TRUE(hostPath(c.path, host)) << c.path;
    EXPECT_EQ(host, c.host) << c.path;
  }
  unsetenv("BRINDLE_DRIVE_Q");
  std::string host;
  EXPECT_FALSE(hostPath("Q:x", host));
  EXPECT_EQ(currentError(), kErrorNoDriver);
}

TEST(HostPathTest, AbsolutePathsThatExistAreOperands) {
  TempDir dir;
  dir.write("file", "");
  EXPECT_TRUE(namesHostPath(dir.path().c_str()));
  EXPECT_TRUE(namesHostPath(dir.file("file").c_str()));
  EXPECT_TRUE(namesHostPath(dir.file("*.bak").c_str()));   // its directory exists
  // '\' separates directories as '/' does.
  EXPECT_TRUE(namesHostPath((dir.path() + "\\file").c_str()));
  EXPECT_TRUE(namesHostPath("/tmp\\*.bak"));
  EXPECT_FALSE(namesHostPath((dir.path() + "\\missing\\x").c_str()));
  EXPECT_FALSE(namesHostPath(dir.file("missing/x").c_str()));
  EXPECT_FALSE(namesHostPath("relative"));
  for (const char* option : {"/s", "/help", "/?", "/a-r", "/o-d", "/b/onse", "/s/write", "/s\\v"}) {
    EXPECT_FALSE(namesHostPath(option)) << option;
  }
}

TEST(ErrorCodeTest, MapsErrnoOntoTheSuiteCodes) {
  const std::pair<int, uint16_t> cases[] = {
      {ENOTDIR, 3}, {EMFILE, 4},  {EACCES, 5},  {EPERM, 5},   {EISDIR, 5},  {ENOTEMPTY, 145},
      {EBADF, 6},   {ENOMEM, 8},  {EXDEV, 17},  {EROFS, 19},  {ENODEV, 21}, {ESPIPE, 25},
      {EBUSY, 32},  {ENOLCK, 33}, {E2BIG, 40},  {EINVAL, 44}, {ENOSPC, 45}, {EFBIG, 45},
      {EEXIST, 80}, {EPIPE, 31},
  };
  for (auto [errnoValue, code] : cases) EXPECT_EQ(errorCodeFromErrno(errnoValue), code) << errnoValue;

  TempDir dir;
  EXPECT_EQ(errorCodeFromErrno(ENOENT, dir.file("missing").c_str()), 2);
  EXPECT_EQ(errorCodeFromErrno(ENOENT, dir.file("nodir/missing").c_str()), 3);
}

TEST(OpenSharedTest, SharingModesConflictAsLocksDo) {
  TempDir dir;
  std::string name = dir.write("data", "contents");
  FILE* reader = openShared(name.c_str(), "rb,dwr");
  ASSERT_NE(reader, nullptr);
  FILE* secondReader = openShared(name.c_str(), "rb,dwr");
  EXPECT_NE(secondReader, nullptr);
  // A writer that denies others is refused while readers hold the file, and
  // the file is not emptied by the refused "w" open.
  EXPECT_EQ(openShared(name.c_str(), "wb,drw"), nullptr);
  EXPECT_EQ(currentError(), kErrorSharingViolation);
  EXPECT_EQ(TempDir::read(name), "contents");
  fclose(reader);
  fclose(secondReader);

  FILE* writer = openShared(name.c_str(), "wb,drw");
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(openShared(name.c_str(), "rb,dwr"), nullptr);
  EXPECT_EQ(currentError(), kErrorSharingViolation);
  FILE* unlocked = openShared(name.c_str(), "rb,dno");
  EXPECT_NE(unlocked, nullptr);
  fclose(unlocked);
  fclose(writer);
  EXPECT_EQ(TempDir::read(name), "");
}

TEST(OpenSharedTest, CreateOnlyWhenMissingAndErrors) {
  TempDir dir;
  std::string name = dir.write("exists", "x");
  EXPECT_EQ(openShared(name.c_str(), "wxb,drw"), nullptr);
  EXPECT_EQ(currentError(), kErrorAlreadyExists);
  FILE* created = openShared(dir.file("new").c_str(), "wxb,drw");
  ASSERT_NE(created, nullptr);
  fclose(created);
  EXPECT_EQ(openShared(dir.file("missing").c_str(), "rb,dwr"), nullptr);
  EXPECT_EQ(currentError(), kErrorFileNotFound);
  EXPECT_EQ(openShared(dir.file("nodir/missing").c_str(), "rb,dwr"), nullptr);
  EXPECT_EQ(currentError(), kErrorPathNotFound);
}

// With `n` nothing but a regular file opens, and nothing waits: a FIFO with
// no other end would block a plain open for ever.
TEST(OpenSharedTest, RegularOnlyRefusesSpecialFilesAtOnce) {
  TempDir dir;
  std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string file = dir.write("file", "data");
  for (const char* mode : {"rbn,dwr", "rbn,dno", "wbn,drw", "w+bn,drw", "abn,dno"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(openShared(fifo.c_str(), mode), nullptr);
    EXPECT_EQ(currentError(), kErrorAccessDenied);
    EXPECT_EQ(openShared(dir.path().c_str(), mode), nullptr);
    EXPECT_EQ(openShared("/dev/null", mode), nullptr);
  }
  FILE* reader = openShared(file.c_str(), "rbn,dwr");
  ASSERT_NE(reader, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(fread(buffer, 1, sizeof buffer, reader), 4u);
  fclose(reader);
  // A refused write open truncates nothing.
  EXPECT_EQ(TempDir::read(file), "data");
}

// Without `n` a FIFO is read when something writes into it, and refused at
// once when nothing does; no open waits.
TEST(OpenSharedTest, FifoIsReadOnlyWithAWriter) {
  TempDir dir;
  std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* mode : {"rb,dwr", "wb,drw", "ab,dno"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(openShared(fifo.c_str(), mode), nullptr);
    EXPECT_EQ(currentError(), 21);
  }
  // A reader that never reads lets the writer open and write at once.
  int idleReader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  int writer = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "abc", 3), 3);
  FILE* stream = openShared(fifo.c_str(), "rb,dwr");
  close(idleReader);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(write(writer, "de", 2), 2);
  close(writer);
  char buffer[8] = {};
  EXPECT_EQ(fread(buffer, 1, sizeof buffer, stream), 5u);
  EXPECT_STREQ(buffer, "abcde");
  fclose(stream);
}

TEST(FileOperationsTest, AttributesDeleteAndRemove) {
  TempDir dir;
  std::string file = dir.write("plain", "x");
  std::string hidden = dir.write(".hidden", "x");
  uint16_t attributes = 0;
  ASSERT_EQ(getAttributes(file.c_str(), attributes), 0);
  EXPECT_EQ(attributes, kAttrArchive);
  ASSERT_EQ(getAttributes(hidden.c_str(), attributes), 0);
  EXPECT_EQ(attributes, kAttrArchive | kAttrHidden);
  ASSERT_EQ(getAttributes(dir.path().c_str(), attributes), 0);
  EXPECT_EQ(attributes, kAttrDirectory);

  ASSERT_EQ(setAttributes(file.c_str(), kAttrReadOnly), 0);
  struct stat status;
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0222, 0u);
  ASSERT_EQ(getAttributes(file.c_str(), attributes), 0);
  EXPECT_EQ(attributes, kAttrArchive | kAttrReadOnly);
  ASSERT_EQ(setAttributes(file.c_str(), 0), 0);
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_NE(status.st_mode & S_IWUSR, 0u);

  std::string target = dir.write("target", "keep");
  std::string link = dir.file("link");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(deleteFile(link.c_str()), 0);
  EXPECT_EQ(TempDir::read(target), "keep");

  EXPECT_EQ(deleteFile(dir.file("missing").c_str()), -1);
  EXPECT_EQ(currentError(), kErrorFileNotFound);
  std::string sub = dir.file("sub");
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  dir.write("sub/x", "");
  EXPECT_EQ(removeDirectory(sub.c_str()), -1);
  EXPECT_EQ(currentError(), kErrorDirectoryNotEmpty);
  ASSERT_EQ(deleteFile(dir.file("sub/x").c_str()), 0);
  EXPECT_EQ(removeDirectory(sub.c_str()), 0);
}

TEST(ShownNameTest, ControlCharactersAreHiddenOnlyOnATerminal) {
  const char* name = "a\x1b]0;title\x07z\x7f\x9b";
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  FILE* terminal = fdopen(slave, "w");
  EXPECT_EQ(shownName(name, terminal), "a?]0;title?z??");
  fclose(terminal);
  close(master);

  TempDir dir;
  FILE* file = fopen(dir.file("out").c_str(), "w");
  EXPECT_EQ(shownName(name, file), name);
  fclose(file);
}

// Two streams are the same terminal when they are one terminal device,
// whatever name opened it; another terminal, a file or a pipe is not.
TEST(StreamsShareTerminalTest, OnlyOneTerminalDeviceIsTheSameTerminal) {
  int master = -1, slave = -1, otherMaster = -1, otherSlave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(openpty(&otherMaster, &otherSlave, nullptr, nullptr, nullptr), 0);
  FILE* terminal = fdopen(slave, "w");
  FILE* again = fopen(ptsname(master), "w");  // the same device, opened anew
  FILE* other = fdopen(otherSlave, "w");
  TempDir dir;
  FILE* file = fopen(dir.file("out").c_str(), "w");
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  FILE* pipeOut = fdopen(pipeEnds[1], "w");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(streamsShareTerminal(terminal, terminal));
  EXPECT_TRUE(streamsShareTerminal(terminal, again));
  EXPECT_FALSE(streamsShareTerminal(terminal, other));
  EXPECT_FALSE(streamsShareTerminal(terminal, file));
  EXPECT_FALSE(streamsShareTerminal(file, file));
  EXPECT_FALSE(streamsShareTerminal(pipeOut, terminal));
  for (FILE* stream : {terminal, again, other, file, pipeOut}) fclose(stream);
  close(pipeEnds[0]);
  close(master);
  close(otherMaster);
}

// The keyboard's terminal is the controlling one, by whatever name it was
// opened: /dev/tty and its own /dev/pts name are one terminal, with one
// size; another terminal has its own and is no keyboard's. Checked in a
// child that has a session of its own with the first terminal as its
// controlling one; its exit status is the number of the first check that
// failed, counted from 1.
TEST(StreamsShareTerminalTest, TheControllingTerminalByAnyNameIsTheKeyboards) {
  int master = -1, slave = -1, otherMaster = -1, otherSlave = -1;
  struct winsize size = {};
  size.ws_row = 30;
  size.ws_col = 100;
  struct winsize otherSize = {};
  otherSize.ws_row = 12;
  otherSize.ws_col = 40;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  ASSERT_EQ(openpty(&otherMaster, &otherSlave, nullptr, nullptr, &otherSize), 0);
  TempDir dir;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(255);
    FILE* terminal = fdopen(slave, "w");
    FILE* byTty = fopen("/dev/tty", "w");
    FILE* other = fdopen(otherSlave, "w");
    FILE* file = fopen(dir.file("out").c_str(), "w");
    if (byTty == nullptr || file == nullptr) _exit(254);
    auto sizeIs = [](FILE* stream, int rows, int columns) {
      ScreenSize got = terminalSizeOf(stream);
      return got.rows == rows && got.columns == columns;
    };
    const bool checks[] = {
        streamIsKeyboardTerminal(terminal),
        streamIsKeyboardTerminal(byTty),
        !streamIsKeyboardTerminal(other),
        !streamIsKeyboardTerminal(file),
        streamsShareTerminal(terminal, byTty),
        streamsShareTerminal(byTty, terminal),
        !streamsShareTerminal(byTty, other),
        sizeIs(byTty, 30, 100),
        sizeIs(other, 12, 40),
        sizeIs(file, 25, 80),
    };
    for (size_t i = 0; i < sizeof checks / sizeof checks[0]; ++i) {
      if (!checks[i]) _exit(static_cast<int>(i) + 1);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int fd : {master, slave, otherMaster, otherSlave}) close(fd);
}

// On a terminal, C1 controls and bytes that are not valid in the locale's
// encoding are shown as '?' as the C0 controls are; valid characters stay.
TEST(ShownNameTest, C1ControlsAndInvalidBytesFollowTheLocale) {
  const struct {
    const char* locale;
    const char* name;
    const char* shown;
  } cases[] = {
      {"C.UTF-8", "a\xc2\x9b" "2J", "a?2J"},           // U+009B, the 8-bit CSI
      {"C.UTF-8", "caf\xc3\xa9", "caf\xc3\xa9"},         // é
      {"C.UTF-8", "a\x9b" "b\xff", "a?b?"},              // bytes that start no character
      {"C.UTF-8", "\xc0\xaf\xed\xa0\x80", "?????"},      // overlong, surrogate
      {"C.UTF-8", "\xe2\x82", "??"},                      // cut short
      {"C.UTF-8", "\xe2\x82\xac\xf0\x9f\x98\x80", "\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"C", "a\x9b" "2J", "a?2J"},
      {"C", "caf\xc3\xa9", "caf??"},                    // not ASCII: not valid here
      {"C", "\x1b\x7f~", "??~"},
  };
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  FILE* terminal = fdopen(slave, "w");
  const char* saved = getenv("LC_ALL");
  const std::string savedValue = saved != nullptr ? saved : "";
  for (const auto& c : cases) {
    setenv("LC_ALL", c.locale, 1);
    EXPECT_EQ(shownName(c.name, terminal), c.shown) << c.locale << " " << c.name;
  }
  if (saved != nullptr) {
    setenv("LC_ALL", savedValue.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  fclose(terminal);
  close(master);
}

TEST(SystemTest, FactsOfTheHost) {
  EXPECT_EQ(systemVersion(), 0x1400);
  EXPECT_TRUE(isProtectedMode());
  EXPECT_EQ(currentDrive(), 2);
}

}  // namespace
